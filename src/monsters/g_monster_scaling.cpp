// Monster level and stat scaling: the lookups over the 110-row scaling table.
#include "monsters/g_monster_scaling.h"

#include "core/ec_assert.h"
#include "monsters/monster_defs.h"

int32_t monster_get_expected_armor(int32_t level) {
  if (!KVT_ASSERT(level > 0) || !KVT_ASSERT(level <= num_scaling_definitions)) return 0;
  if (!KVT_ASSERT(scaling_definitions)) return 0;
  const monster_scaling_definition_data &row = scaling_definitions[level - 1];
  if (!KVT_ASSERT_TEXT(row.level == level, "scaling_definitions[ index ].level == ilevel")) return 0;
  return row.expected_plr_armor;
}
