// Achievement table rows (xls\achievement.zdt).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int num_achievements = 20;

struct achievement_definition_data {
  char achievement[64];
  int32_t reserved_64;  // set by no column
  int32_t name_string;  // string id
  int32_t desc_string;  // string id
  int32_t points;
};
static_assert(sizeof(achievement_definition_data) == 80);
static_assert(offsetof(achievement_definition_data, name_string) == 68);
static_assert(offsetof(achievement_definition_data, points) == 76);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern achievement_definition_data *achievement_definitions;
extern int32_t num_achievement_definitions;
// Describes these tables to the data-table loader with their derived fields (image-init).
void ui_defs_image_init();
