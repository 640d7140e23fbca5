// The data tables of the records of ui/ (see ui_defs.h).
#include "ui/ui_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

KVT_STATE achievement_definition_data *achievement_definitions;
KVT_STATE int32_t num_achievement_definitions;

void ui_defs_image_init() {
  data_table_describe(table_achievement, "xls\\achievement.zdt", &achievement_definitions,
                      &num_achievement_definitions);
}
