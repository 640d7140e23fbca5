// The records the network's whole-unit hash reads byte for byte: the unit and every subsystem's
// record in its custom data. A gap between two fields holds bytes that no assignment writes, so
// two copies in step could hash differently and the disagreement records would show a difference
// that is not there. The records' headers are read here with padding as an error (the other
// headers they include first, as they are), so a field that leaves a gap fails the build.
#include <gtest/gtest.h>

#include "core/ec_excel.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
#include "environment/g_ambient.h"
#include "environment/g_objects.h"
#include "items/g_items.h"
#include "monsters/g_npcs.h"
#include "monsters/monster_record.h"
#include "player/player_defs.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#pragma GCC diagnostic pop

namespace {

TEST(UnitRecordLayout, EveryCustomRecordFitsTheUnitsCustomData) {
  for (size_t size : {sizeof(pcd_data), sizeof(monster_custom_data), sizeof(missile_custom_data),
                      sizeof(item_custom_data), sizeof(npc_custom_data), sizeof(ambient_custom_data), sizeof(ocd)})
    EXPECT_LE(size, (size_t)unit_custom_data_size);
}

}  // namespace
