// kvt-data: compiles the readable data sources of the test pack into the pack's entries.
//
//   kvt-data all <data dir> <pack root>     every table of <data dir>/tables and the strings
//   kvt-data table <name> <in.tsv> <pack root>   one table
//
// A table source is tab-separated text: a header row of column names (fields of the game's own
// row struct, from the same headers the game includes), then one row per record. Each row is
// filled into a zeroed struct and the records are written back to back to
// <pack root>/xls/<name>.zdt. The string source (data/strings/strings.tsv: id, string_token,
// string) is written as <pack root>/xls/strings.txt with CR LF line ends, as the game reads it.
// Any malformed cell stops the build with the file, line and column.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "environment/environment_defs.h"
#include "game/game_defs.h"
#include "items/item_defs.h"
#include "monsters/monster_defs.h"
#include "sound/sound_defs.h"
#include "tsv_lines.h"
#include "ui/ui_defs.h"
#include "units/unit_defs.h"
#include "vfx/vfx_defs.h"
#include "world/world_defs.h"

namespace {

// The kind picks both the parser and the number of bytes fill_cell writes: 4 for col_i32, col_u32
// and col_f32, 1 for col_u8, 8 for col_i64 and col_u64, and the length of the cell for col_text.
// It must therefore agree with the width of the struct field it is given for.
enum column_kind { col_text, col_i32, col_u32, col_f32, col_u8, col_i64, col_u64 };

// Ties a column name in a source's header row to a place in the record. `offset` counts from the
// start of the struct; `size` is the field's full size and is read only for text, where it sets
// the longest cell that fits. Numeric kinds write their own fixed width whatever `size` says.
struct column_def {
  const char *name;
  column_kind kind;
  size_t offset;
  size_t size;
};

// Builds a column_def from a struct field, using the field's spelling as the column name, so
// renaming a field in the game's header also renames the column the .tsv must use. The sizeof
// operand is not evaluated, so the null pointer is never read.
#define COL(type, field, kind) \
  { #field, kind, offsetof(type, field), sizeof(((type *)nullptr)->field) }

// The order of entries in these column arrays has no effect on the output, because the place of a
// value comes from its offset. A struct field without an entry cannot be set from a source and
// stays zero in the records.
const column_def sounds_columns[] = {
    COL(sound_definition_data, sound, col_text),     COL(sound_definition_data, is_music, col_u8),
    COL(sound_definition_data, is_combat, col_u8),   COL(sound_definition_data, loops, col_u8),
    COL(sound_definition_data, volume_mod, col_f32), COL(sound_definition_data, num_alts, col_i32),
    COL(sound_definition_data, filename1, col_text), COL(sound_definition_data, filename2, col_text),
    COL(sound_definition_data, filename3, col_text), COL(sound_definition_data, filename4, col_text),
};
const column_def damage_types_columns[] = {
    COL(damage_type_definition_data, damage_type, col_text),
};
const column_def block_textures_columns[] = {
    COL(block_texture_definition_data, block_texture, col_text),
    COL(block_texture_definition_data, alternates, col_i32),
    COL(block_texture_definition_data, tech, col_i32),
};
// A col_i32 cell must be a decimal number. A name written in dig_item, for instance, stops the
// build, as nothing here turns names into row numbers.
const column_def props_columns[] = {
    COL(prop_definition_data, prop_type, col_text),   COL(prop_definition_data, pixel_x, col_i32),
    COL(prop_definition_data, pixel_y, col_i32),      COL(prop_definition_data, pixel_width, col_i32),
    COL(prop_definition_data, pixel_height, col_i32), COL(prop_definition_data, world_z, col_f32),
    COL(prop_definition_data, can_flip, col_u8),      COL(prop_definition_data, dig_item, col_i32),
    COL(prop_definition_data, map_red, col_i32),      COL(prop_definition_data, map_green, col_i32),
    COL(prop_definition_data, map_blue, col_i32),
};
// The flags are col_u8 and take 0, 1 or an empty cell, while the colour parts are col_i32 and are
// checked against the int32_t range alone.
const column_def tiles_columns[] = {
    COL(tile_definition_data, rlg_tile, col_text),
    COL(tile_definition_data, dig_sound, col_i32),
    COL(tile_definition_data, hp, col_i32),
    COL(tile_definition_data, item, col_i32),
    COL(tile_definition_data, dirt_overlay, col_u8),
    COL(tile_definition_data, creep_kill, col_u8),
    COL(tile_definition_data, paladin_replace, col_u8),
    COL(tile_definition_data, blocks_ambient, col_u8),
    COL(tile_definition_data, is_stone, col_u8),
    COL(tile_definition_data, is_dirt, col_u8),
    COL(tile_definition_data, is_ore, col_u8),
    COL(tile_definition_data, light, col_i32),
    COL(tile_definition_data, dig_prop, col_i32),
    COL(tile_definition_data, dirt_zone, col_i32),
    COL(tile_definition_data, dirt_red, col_i32),
    COL(tile_definition_data, dirt_green, col_i32),
    COL(tile_definition_data, dirt_blue, col_i32),
    COL(tile_definition_data, texture_top, col_i32),
    COL(tile_definition_data, texture_front, col_i32),
    COL(tile_definition_data, texture_side, col_i32),
    COL(tile_definition_data, texture_bottom, col_i32),
    COL(tile_definition_data, map_red, col_i32),
    COL(tile_definition_data, map_green, col_i32),
    COL(tile_definition_data, map_blue, col_i32),
};
const column_def equipment_slots_columns[] = {
    COL(equipment_slot_definition_data, equipment_slot, col_text),
    COL(equipment_slot_definition_data, display_string, col_i32),
    COL(equipment_slot_definition_data, has_stats, col_u8),
};
// The kind follows the width of the struct field, not its name: is_runeword and is_crop are
// col_i32 and take numbers beyond 0 and 1, unlike is_ore or is_pick beside them.
const column_def items_columns[] = {
    COL(item_definition_data, item_type, col_text),
    COL(item_definition_data, display_string, col_i32),
    COL(item_definition_data, desc_string, col_i32),
    COL(item_definition_data, use_sound, col_i32),
    COL(item_definition_data, inv_sound, col_i32),
    COL(item_definition_data, gfx_offset, col_i32),
    COL(item_definition_data, weapon_end_x, col_f32),
    COL(item_definition_data, weapon_end_y, col_f32),
    COL(item_definition_data, descent_drop, col_u8),
    COL(item_definition_data, show_ilevel, col_u8),
    COL(item_definition_data, show_desc, col_u8),
    COL(item_definition_data, char_bound, col_u8),
    COL(item_definition_data, slot, col_i32),
    COL(item_definition_data, icon, col_i32),
    COL(item_definition_data, rightarm_index, col_i32),
    COL(item_definition_data, handed, col_i32),
    COL(item_definition_data, weapon_type, col_i32),
    COL(item_definition_data, is_pick, col_u8),
    COL(item_definition_data, is_axe, col_u8),
    COL(item_definition_data, is_hoe, col_u8),
    COL(item_definition_data, potion_type, col_i32),
    COL(item_definition_data, is_scroll, col_u8),
    COL(item_definition_data, is_mushroom, col_u8),
    COL(item_definition_data, is_ancient, col_u8),
    COL(item_definition_data, ancient_rarity, col_i32),
    COL(item_definition_data, ancient_ranks, col_i32),
    COL(item_definition_data, ancient_version, col_i32),
    COL(item_definition_data, unique_rarity, col_i32),
    COL(item_definition_data, region, col_i32),
    COL(item_definition_data, is_blueprint, col_u8),
    COL(item_definition_data, is_runeword, col_i32),
    COL(item_definition_data, is_ambient, col_u8),
    COL(item_definition_data, is_crop, col_i32),
    COL(item_definition_data, is_ore, col_u8),
    COL(item_definition_data, is_metal_bar, col_u8),
    COL(item_definition_data, is_special, col_u8),
    COL(item_definition_data, can_enchant, col_u8),
    COL(item_definition_data, season_flags, col_i32),
    COL(item_definition_data, block_class, col_i32),
    COL(item_definition_data, object_class, col_i32),
    COL(item_definition_data, operate_class, col_i32),
    COL(item_definition_data, extra_percent, col_i32),
    COL(item_definition_data, is_consumable, col_u8),
    COL(item_definition_data, feed, col_i32),
    COL(item_definition_data, slevel_req, col_i32),
    COL(item_definition_data, stack_count, col_i32),
    COL(item_definition_data, auto_pickup, col_u8),
    COL(item_definition_data, slot_shape, col_i32),
    COL(item_definition_data, crystal_shape, col_i32),
    COL(item_definition_data, damage_type, col_i32),
    COL(item_definition_data, min_damage, col_i32),
    COL(item_definition_data, max_damage, col_i32),
    COL(item_definition_data, atk_rate, col_i32),
    COL(item_definition_data, emblem_cost, col_i32),
    COL(item_definition_data, compost_cost, col_i32),
    COL(item_definition_data, gold_cost, col_i32),
    COL(item_definition_data, sell_percent, col_i32),
    COL(item_definition_data, can_trash, col_u8),
};
// Five numbered groups, 0 to 4, of weight, item and table. A source may leave out the columns of
// groups it does not use; those fields are then zero in its records.
const column_def treasure_columns[] = {
    COL(treasure_definition_data, treasure_table, col_text), COL(treasure_definition_data, weight_0, col_i32),
    COL(treasure_definition_data, item_0, col_i32),          COL(treasure_definition_data, table_0, col_i32),
    COL(treasure_definition_data, weight_1, col_i32),        COL(treasure_definition_data, item_1, col_i32),
    COL(treasure_definition_data, table_1, col_i32),         COL(treasure_definition_data, weight_2, col_i32),
    COL(treasure_definition_data, item_2, col_i32),          COL(treasure_definition_data, table_2, col_i32),
    COL(treasure_definition_data, weight_3, col_i32),        COL(treasure_definition_data, item_3, col_i32),
    COL(treasure_definition_data, table_3, col_i32),         COL(treasure_definition_data, weight_4, col_i32),
    COL(treasure_definition_data, item_4, col_i32),          COL(treasure_definition_data, table_4, col_i32),
};
const column_def monster_sprites_columns[] = {
    COL(monster_sprite_definition_data, monster_sprite_sheet, col_text),
    COL(monster_sprite_definition_data, active, col_u8),
    COL(monster_sprite_definition_data, filename, col_text),
    COL(monster_sprite_definition_data, palette_file, col_text),
    COL(monster_sprite_definition_data, height, col_i32),
};
const column_def monsters_columns[] = {
    COL(monster_definition_data, code_name, col_text),
    COL(monster_definition_data, display_string, col_i32),
    COL(monster_definition_data, ultra_string, col_i32),
    COL(monster_definition_data, title, col_u8),
    COL(monster_definition_data, can_deactivate, col_u8),
    COL(monster_definition_data, sprite_sheet, col_i32),
    COL(monster_definition_data, idle_sound, col_i32),
    COL(monster_definition_data, attack_sound, col_i32),
    COL(monster_definition_data, ultra_100, col_u8),
    COL(monster_definition_data, can_be_unique, col_u8),
    COL(monster_definition_data, is_demon, col_u8),
    COL(monster_definition_data, is_undead, col_u8),
    COL(monster_definition_data, flies, col_u8),
    COL(monster_definition_data, fly_bob, col_u8),
    COL(monster_definition_data, waller, col_u8),
    COL(monster_definition_data, gives_exp, col_u8),
    COL(monster_definition_data, hp, col_i32),
    COL(monster_definition_data, ultra_hp, col_i32),
    COL(monster_definition_data, regen_per_sec, col_i32),
    COL(monster_definition_data, world_width, col_f32),
    COL(monster_definition_data, world_height, col_f32),
    COL(monster_definition_data, damage_type, col_i32),
    COL(monster_definition_data, min_damage, col_i32),
    COL(monster_definition_data, max_damage, col_i32),
    COL(monster_definition_data, atk_rate, col_i32),
    COL(monster_definition_data, atk_range, col_f32),
    COL(monster_definition_data, ranged_atk, col_u8),
    COL(monster_definition_data, fast_atk_anim, col_u8),
    COL(monster_definition_data, speed, col_f32),
    COL(monster_definition_data, jump_speed, col_f32),
    COL(monster_definition_data, anim_speed, col_f32),
    COL(monster_definition_data, has_wand, col_u8),
    COL(monster_definition_data, rotate_x, col_f32),
    COL(monster_definition_data, rotate_y, col_f32),
    COL(monster_definition_data, wand_end_x, col_f32),
    COL(monster_definition_data, wand_end_y, col_f32),
    COL(monster_definition_data, zone, col_i32),
    COL(monster_definition_data, surface_respawn, col_u8),
    COL(monster_definition_data, nightmare, col_u8),
    COL(monster_definition_data, badlands_zone, col_i32),
    COL(monster_definition_data, gold_drop, col_u8),
    COL(monster_definition_data, survival_drop, col_u8),
    COL(monster_definition_data, drop_rate, col_i32),
    COL(monster_definition_data, treasure, col_i32),
};
// These records have no text column; the first field is the number `level`. xp_per_mob is 64 bits
// wide, so it takes values above 2147483647, which the col_i32 columns refuse.
const column_def monster_scaling_columns[] = {
    COL(monster_scaling_definition_data, level, col_i32),
    COL(monster_scaling_definition_data, monster_hp_scale, col_f32),
    COL(monster_scaling_definition_data, monster_dmg_scale, col_f32),
    COL(monster_scaling_definition_data, armor, col_i32),
    COL(monster_scaling_definition_data, monster_hp_creative, col_f32),
    COL(monster_scaling_definition_data, monster_dmg_creative, col_f32),
    COL(monster_scaling_definition_data, expected_plr_armor, col_i32),
    COL(monster_scaling_definition_data, xp_per_mob, col_i64),
};
const column_def objects_columns[] = {
    COL(object_definition_data, object_type, col_text),   COL(object_definition_data, display_string, col_i32),
    COL(object_definition_data, use_sound, col_i32),      COL(object_definition_data, can_deactivate, col_u8),
    COL(object_definition_data, is_chopable, col_u8),     COL(object_definition_data, can_select, col_u8),
    COL(object_definition_data, can_operate, col_u8),     COL(object_definition_data, can_pickup, col_u8),
    COL(object_definition_data, shift_pickup, col_u8),    COL(object_definition_data, is_tall_object, col_u8),
    COL(object_definition_data, open_crafting, col_u8),   COL(object_definition_data, interact_quantity, col_i32),
    COL(object_definition_data, interact_item, col_i32),  COL(object_definition_data, extra_percent, col_i32),
    COL(object_definition_data, replace, col_i32),        COL(object_definition_data, pickup_item, col_i32),
    COL(object_definition_data, new_world_item, col_i32), COL(object_definition_data, place_ground, col_u8),
    COL(object_definition_data, check_nearby, col_u8),    COL(object_definition_data, growth_rate, col_i32),
    COL(object_definition_data, rot_rate, col_i32),       COL(object_definition_data, perennial, col_i32),
    COL(object_definition_data, season_flags, col_i32),   COL(object_definition_data, season_item, col_i32),
    COL(object_definition_data, hit_points, col_i32),     COL(object_definition_data, light_flicker, col_u8),
    COL(object_definition_data, light_radius, col_f32),   COL(object_definition_data, light_red, col_i32),
    COL(object_definition_data, light_green, col_i32),    COL(object_definition_data, light_blue, col_i32),
    COL(object_definition_data, world_width, col_f32),    COL(object_definition_data, world_height, col_f32),
    COL(object_definition_data, world_depth, col_f32),    COL(object_definition_data, animates, col_u8),
    COL(object_definition_data, pixel_x, col_i32),        COL(object_definition_data, pixel_y, col_i32),
    COL(object_definition_data, pixel_width, col_i32),    COL(object_definition_data, pixel_height, col_i32),
    COL(object_definition_data, wrld_width_var, col_f32), COL(object_definition_data, wrld_height_var, col_f32),
};
const column_def emitters_columns[] = {
    COL(emitter_definition_data, emitter_type, col_text),
    COL(emitter_definition_data, rate, col_i32),
    COL(emitter_definition_data, attach_unit, col_u8),
};
const column_def missiles_columns[] = {
    COL(missile_definition_data, missile_type, col_text),
    COL(missile_definition_data, velocity, col_f32),
    COL(missile_definition_data, collision_radius, col_f32),
    COL(missile_definition_data, drawn_diameter, col_f32),
    COL(missile_definition_data, red, col_i32),
    COL(missile_definition_data, green, col_i32),
    COL(missile_definition_data, blue, col_i32),
    COL(missile_definition_data, emitter, col_i32),
    COL(missile_definition_data, inaccurate, col_u8),
    COL(missile_definition_data, hits_units, col_u8),
    COL(missile_definition_data, gravity, col_u8),
    COL(missile_definition_data, is_beam, col_u8),
    COL(missile_definition_data, damage_type, col_i32),
    COL(missile_definition_data, texture_index, col_i32),
    COL(missile_definition_data, texture_rotate, col_u8),
};
// Quantities, items and mushrooms are separate columns numbered from 1 to 4, not arrays, since COL
// needs a plain field name to use as the column name.
const column_def recipes_columns[] = {
    COL(recipe_definition_data, recipe_name, col_text),   COL(recipe_definition_data, desc_string, col_i32),
    COL(recipe_definition_data, sort_order, col_i32),     COL(recipe_definition_data, reveal_group, col_i32),
    COL(recipe_definition_data, category, col_i32),       COL(recipe_definition_data, final_item, col_i32),
    COL(recipe_definition_data, final_quantity, col_i32), COL(recipe_definition_data, quantity_1, col_i32),
    COL(recipe_definition_data, quantity_2, col_i32),     COL(recipe_definition_data, quantity_3, col_i32),
    COL(recipe_definition_data, quantity_4, col_i32),     COL(recipe_definition_data, item_1, col_i32),
    COL(recipe_definition_data, item_2, col_i32),         COL(recipe_definition_data, item_3, col_i32),
    COL(recipe_definition_data, item_4, col_i32),         COL(recipe_definition_data, mushroom_1, col_i32),
    COL(recipe_definition_data, mushroom_2, col_i32),     COL(recipe_definition_data, mushroom_3, col_i32),
    COL(recipe_definition_data, mushroom_4, col_i32),     COL(recipe_definition_data, nearby_object, col_i32),
    COL(recipe_definition_data, crystal_shards, col_i32), COL(recipe_definition_data, compost, col_i32),
};
const column_def runewords_columns[] = {
    COL(runeword_definition_data, runeword, col_text),     COL(runeword_definition_data, final_item, col_i32),
    COL(runeword_definition_data, armor_slot, col_i32),    COL(runeword_definition_data, any_weapon, col_u8),
    COL(runeword_definition_data, weapon_type, col_i32),   COL(runeword_definition_data, any_crystal, col_u8),
    COL(runeword_definition_data, runeword_item, col_i32), COL(runeword_definition_data, item_1, col_i32),
    COL(runeword_definition_data, item_2, col_i32),        COL(runeword_definition_data, item_3, col_i32),
    COL(runeword_definition_data, item_4, col_i32),        COL(runeword_definition_data, item_5, col_i32),
    COL(runeword_definition_data, item_6, col_i32),        COL(runeword_definition_data, item_7, col_i32),
};
const column_def quests_columns[] = {
    COL(quest_definition_data, quest, col_text),
    COL(quest_definition_data, hidden, col_u8),
    COL(quest_definition_data, title, col_i32),
    COL(quest_definition_data, text, col_i32),
    COL(quest_definition_data, num_objectives, col_i32),
    COL(quest_definition_data, obj_text_1, col_i32),
    COL(quest_definition_data, obj_text_2, col_i32),
    COL(quest_definition_data, obj_text_3, col_i32),
    COL(quest_definition_data, obj_text_1c, col_i32),
    COL(quest_definition_data, obj_text_2c, col_i32),
    COL(quest_definition_data, obj_text_3c, col_i32),
    COL(quest_definition_data, obj_1_multi, col_u8),
    COL(quest_definition_data, obj_2_multi, col_u8),
    COL(quest_definition_data, obj_3_multi, col_u8),
    COL(quest_definition_data, complete_text, col_i32),
    COL(quest_definition_data, reward, col_i32),
    COL(quest_definition_data, reward_stack_size, col_i32),
    COL(quest_definition_data, experience, col_i32),
    COL(quest_definition_data, survival_exp, col_i32),
    COL(quest_definition_data, next_quest, col_i32),
};
// exp_needed is unsigned 64-bit and goes through parse_unsigned, so a leading minus sign is an
// error there; survival_exp_needed is a signed 32-bit field and stops at 2147483647.
const column_def levels_columns[] = {
    COL(level_definition_data, level, col_i32),      COL(level_definition_data, hit_points, col_i32),
    COL(level_definition_data, exp_needed, col_u64), COL(level_definition_data, death_cost, col_i32),
    COL(level_definition_data, stomach, col_i32),    COL(level_definition_data, survival_exp_needed, col_i32),
};
const column_def character_classes_columns[] = {
    COL(character_class_definition_data, object_type, col_text),
    COL(character_class_definition_data, char_class_string, col_i32),
    COL(character_class_definition_data, char_class_desc, col_i32),
    COL(character_class_definition_data, is_locked, col_u8),
    COL(character_class_definition_data, uses_int, col_u8),
    COL(character_class_definition_data, weapon_flags, col_i32),
    COL(character_class_definition_data, ancient_1, col_i32),
    COL(character_class_definition_data, ancient_5, col_i32),
    COL(character_class_definition_data, ancient_10, col_i32),
    COL(character_class_definition_data, ancient_15, col_i32),
    COL(character_class_definition_data, ancient_20, col_i32),
};
const column_def ambient_columns[] = {
    COL(ambient_definition_data, code_name, col_text),
    COL(ambient_definition_data, sprite_filename, col_text),
    COL(ambient_definition_data, is_flying, col_u8),
};
const column_def achievement_columns[] = {
    COL(achievement_definition_data, achievement, col_text),
    COL(achievement_definition_data, name_string, col_i32),
    COL(achievement_definition_data, desc_string, col_i32),
    COL(achievement_definition_data, points, col_i32),
};
const column_def story_columns[] = {
    COL(story_definition_data, story_type, col_text),
    COL(story_definition_data, text_filename, col_text),
};

// Describes one table to compile_table. `record_size` is the whole struct including padding, so
// consecutive records in the .zdt file lie as they would in an array of that struct.
struct table_def {
  const char *name;
  size_t record_size;
  const column_def *columns;
  size_t num_columns;
};

#define TABLE(name, type) \
  { #name, sizeof(type), name##_columns, sizeof(name##_columns) / sizeof(column_def) }

// The 22 tables in the game's load order.
const table_def tables[] = {
    TABLE(sounds, sound_definition_data),
    TABLE(damage_types, damage_type_definition_data),
    TABLE(block_textures, block_texture_definition_data),
    TABLE(props, prop_definition_data),
    TABLE(tiles, tile_definition_data),
    TABLE(equipment_slots, equipment_slot_definition_data),
    TABLE(items, item_definition_data),
    TABLE(treasure, treasure_definition_data),
    TABLE(monster_sprites, monster_sprite_definition_data),
    TABLE(monsters, monster_definition_data),
    TABLE(monster_scaling, monster_scaling_definition_data),
    TABLE(objects, object_definition_data),
    TABLE(emitters, emitter_definition_data),
    TABLE(missiles, missile_definition_data),
    TABLE(recipes, recipe_definition_data),
    TABLE(runewords, runeword_definition_data),
    TABLE(quests, quest_definition_data),
    TABLE(levels, level_definition_data),
    TABLE(character_classes, character_class_definition_data),
    TABLE(ambient, ambient_definition_data),
    TABLE(achievement, achievement_definition_data),
    TABLE(story, story_definition_data),
};

// Ends the process at once with status 1, so callers need no error path, and [[noreturn]] lets
// them carry on as if the check had passed. Output files finished before the failure stay on disk.
[[noreturn]] void fail(const std::string &where, const std::string &what) {
  std::fprintf(stderr, "kvt-data: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

std::vector<std::string> split_tabs(const std::string &line) { return tsv_split_tabs(line); }
std::vector<std::string> read_lines(const std::string &path) { return tsv_read_lines(path, "kvt-data"); }

// `where` is used for messages only. The bounds are inclusive and are applied after the text has
// parsed as a whole.
long long parse_integer(const std::string &cell, const std::string &where, long long lo, long long hi) {
  // An empty cell means zero and returns before the bounds are looked at, so a caller whose range
  // excludes 0 would still get 0.
  if (cell.empty()) return 0;
  // strtoll sets errno when a number overflows but never clears it, so a value left by an earlier
  // call would make a good cell look bad.
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(cell.c_str(), &end, 10);
  // `*end` catches trailing characters: "12abc" stops at 'a' and "1.5" stops at the point. With
  // base 10, "0x10" stops at 'x' and is refused, while "010" is ten.
  if (errno || *end || end == cell.c_str()) fail(where, "not an integer: '" + cell + "'");
  if (v < lo || v > hi) fail(where, "out of range: '" + cell + "'");
  return v;
}

// Separate from parse_integer because values above 9223372036854775807 do not fit a signed long
// long. There are no bounds here; the limit is that of unsigned long long.
unsigned long long parse_unsigned(const std::string &cell, const std::string &where) {
  if (cell.empty()) return 0;
  errno = 0;
  char *end = nullptr;
  // strtoull accepts a minus sign and wraps the result, so "-1" would come back as
  // 18446744073709551615 without an error. The sign has to be caught before the conversion.
  if (cell[0] == '-') fail(where, "negative value for an unsigned field: '" + cell + "'");
  unsigned long long v = std::strtoull(cell.c_str(), &end, 10);
  if (errno || *end || end == cell.c_str()) fail(where, "not an unsigned integer: '" + cell + "'");
  return v;
}

// Converts one cell and stores it at its field's offset. The record must be zeroed beforehand,
// since text writes just its own bytes and relies on the zeros that follow.
void fill_cell(uint8_t *record, const column_def &col, const std::string &cell, const std::string &where) {
  uint8_t *field = record + col.offset;
  switch (col.kind) {
    case col_text:
      // A cell as long as the field is refused too, which leaves at least one zero byte as the
      // terminator: a 32-byte field takes 31 bytes of text. The count is in bytes, so a UTF-8
      // letter may use several.
      if (cell.size() >= col.size) fail(where, "text longer than " + std::to_string(col.size - 1) + " bytes");
      std::memcpy(field, cell.data(), cell.size());
      break;
    case col_i32: {
      int32_t v = (int32_t)parse_integer(cell, where, INT32_MIN, INT32_MAX);
      // memcpy puts the value into the byte buffer without needing it to be aligned for int32_t.
      // The bytes keep the order of the machine that runs this tool.
      std::memcpy(field, &v, 4);
      break;
    }
    case col_u32: {
      unsigned long long v = parse_unsigned(cell, where);
      if (v > UINT32_MAX) fail(where, "out of range: '" + cell + "'");
      uint32_t u = (uint32_t)v;
      std::memcpy(field, &u, 4);
      break;
    }
    case col_f32: {
      float v = 0.0f;
      // An empty cell skips strtof and stores 0.0, in line with the integer kinds.
      if (!cell.empty()) {
        char *end = nullptr;
        v = std::strtof(cell.c_str(), &end);
        // The isfinite test refuses "inf" and "nan", which strtof reads as valid, and also numbers
        // too large for a float such as 1e50, which come back as infinity. That is why errno is
        // not needed here.
        if (*end || end == cell.c_str() || !std::isfinite(v)) fail(where, "not a number: '" + cell + "'");
      }
      std::memcpy(field, &v, 4);
      break;
    }
    // An empty cell is an unset flag. A 2 fails with "out of range", and words such as "true" fail
    // as not an integer.
    case col_u8: {
      // Every one-byte column is a flag; the game reads anything but 0 and 1 as undefined.
      uint8_t v = (uint8_t)parse_integer(cell, where, 0, 1);
      std::memcpy(field, &v, 1);
      break;
    }
    case col_i64: {
      // The bounds are the full int64_t range, so the check against them lets every parsed value
      // through; a number that is too large is caught earlier by strtoll setting errno.
      int64_t v = (int64_t)parse_integer(cell, where, INT64_MIN, INT64_MAX);
      std::memcpy(field, &v, 8);
      break;
    }
    case col_u64: {
      uint64_t v = parse_unsigned(cell, where);
      std::memcpy(field, &v, 8);
      break;
    }
  }
}

// Replaces the whole file. It takes the finished bytes, so callers build their output in memory
// first and do not touch an older file until their source has been checked to the end.
void write_file(const std::filesystem::path &path, const std::string &bytes) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps the bytes as they are. In text mode on Windows a 0x0A byte inside a record
  // would grow to two bytes and shift what follows, and the CR LF of the string table would become
  // CR CR LF.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
  // A file that could not be opened leaves the stream in a failed state, and writing to it keeps
  // it so. This one test therefore covers the open as well as the write.
  if (!out) fail(path.string(), "cannot write");
}

// Compiles one table source; answers the number of records.
size_t compile_table(const table_def &table, const std::string &source, const std::filesystem::path &root) {
  std::vector<std::string> lines = read_lines(source);
  // Besides giving a clear message, this guarantees lines[0] below and keeps the count returned at
  // the end from wrapping below zero.
  if (lines.empty()) fail(source, "no header row");
  std::vector<std::string> header = split_tabs(lines[0]);
  // Holds one entry per source column, in the order of the header row, pointing into the static
  // column array. Sources may order their columns freely and omit some, and the rows then need no
  // further lookups by name.
  std::vector<const column_def *> map;
  for (size_t h = 0; h < header.size(); h++) {
    const column_def *found = nullptr;
    for (size_t c = 0; c < table.num_columns; c++)
      if (header[h] == table.columns[c].name) found = &table.columns[c];
    // Names must match exactly, including case. A misspelt column stops the build here; if it were
    // skipped, its field would be zero in all the records with nothing to show for it.
    if (!found) fail(source + ":1", "unknown column '" + header[h] + "'");
    // Compares with the columns to the left. A second copy would write over the first, and for
    // text it could mix them: "abcd" followed by "xy" would leave "xycd" in the field.
    for (size_t k = 0; k < h; k++)
      if (header[k] == header[h]) fail(source + ":1", "column '" + header[h] + "' given twice");
    map.push_back(found);
  }
  std::string out;
  // One buffer is reused for all rows and copied to `out` after each.
  std::vector<uint8_t> record(table.record_size);
  for (size_t l = 1; l < lines.size(); l++) {
    std::vector<std::string> cells = split_tabs(lines[l]);
    std::string at = source + ":" + std::to_string(l + 1);
    // The counts must be equal because the cell index is also used for `map` and `header`: an
    // extra cell would read past their ends, and a short row usually means a lost tab that has
    // moved values into the wrong columns.
    if (cells.size() != header.size())
      fail(at, std::to_string(cells.size()) + " cells, the header has " + std::to_string(header.size()));
    // Clears what the previous row left. Without it "ore" written over "stone" would read "orene",
    // as only three bytes are copied. It also makes padding bytes and the fields of omitted
    // columns zero, so the same source gives the same file.
    std::fill(record.begin(), record.end(), 0);
    // The location passed on has the form "file:line (column)", for example "items.tsv:2 (slot)"
    // for the first record, so a parse failure names the exact cell.
    for (size_t h = 0; h < cells.size(); h++) fill_cell(record.data(), *map[h], cells[h], at + " (" + header[h] + ")");
    // No header or count goes into the output; its length is the number of records times
    // record_size.
    out.append((const char *)record.data(), record.size());
  }
  // Reached once every row has passed, so a bad row leaves an earlier .zdt of this table as it
  // was. A source with just a header row gives an empty file.
  write_file(root / "xls" / (std::string(table.name) + ".zdt"), out);
  return lines.size() - 1;
}

// The string table as the game reads it: a header line, then id, token and text per line, each
// line ended by CR LF; every cell non-empty, tokens below 64 bytes, lines below 2047 bytes.
size_t compile_strings(const std::string &source, const std::filesystem::path &root) {
  std::vector<std::string> lines = read_lines(source);
  // Unlike a table source, the columns here have a fixed order and none may be left out, because
  // the rows are copied through as whole lines instead of being taken apart by column name. The
  // empty test comes first so that lines[0] exists.
  if (lines.empty() || lines[0] != "id\tstring_token\tstring")
    fail(source + ":1", "header must be id, string_token, string");
  std::string out = "id\tstring_token\tstring\r\n";
  // One flag per id, indexed by the id itself. Ids may come in any order and may leave gaps; only
  // repeats are refused.
  std::vector<bool> seen;
  for (size_t l = 1; l < lines.size(); l++) {
    std::string at = source + ":" + std::to_string(l + 1);
    std::vector<std::string> cells = split_tabs(lines[l]);
    if (cells.size() != 3) fail(at, "a string row has three cells");
    // This must run before the id is parsed, because parse_integer takes an empty cell as 0 and a
    // missing id would pass as id 0.
    for (const std::string &c : cells)
      if (c.empty()) fail(at, "empty cell (the game rejects the whole table)");
    // The range of 0 to 1048576 makes the cast to size_t valid and bounds the size of `seen`, so a
    // mistyped id of many digits ends in a message instead of a huge allocation.
    long long id = parse_integer(cells[0], at, 0, 1 << 20);
    // Grows just far enough to index this id, with the new flags false: id 5 as the first row
    // gives a size of 6. The later lookup relies on this.
    if ((size_t)id >= seen.size()) seen.resize((size_t)id + 1);
    if (seen[(size_t)id]) fail(at, "id given twice");
    seen[(size_t)id] = true;
    if (cells[1].size() >= 64) fail(at, "token longer than 63 bytes");
    // The 2 stands for the CR LF added on output. A source line may thus have up to 2045 bytes,
    // its two tabs included; 2046 bytes would make 2048 and fail.
    if (lines[l].size() + 2 > 2047) fail(at, "line longer than the game reads");
    // The bytes are read as unsigned so that UTF-8 text passes: where char is signed, bytes from
    // 0x80 up would be negative and count as below 32. Tabs are let through because the loop runs
    // over the whole line with its separators.
    for (unsigned char ch : lines[l])
      if (ch < 32 && ch != '\t') fail(at, "control character in a cell");
    // The line is copied as written, not rebuilt from its cells, so the id keeps its spelling,
    // leading zeros included.
    out += lines[l] + "\r\n";
  }
  write_file(root / "xls" / "strings.txt", out);
  return lines.size() - 1;
}

// Returns a pointer into the static `tables` array, which the caller does not own, or null for a
// name that is not listed. "strings" is not listed, as it has its own format and its own compile
// function.
const table_def *find_table(const std::string &name) {
  for (const table_def &t : tables)
    if (name == t.name) return &t;
  return nullptr;
}

// Status 2 marks a wrong command line, while fail ends with 1 for a bad source or a failed write,
// so a build script can tell the two apart.
int usage() {
  std::fprintf(stderr,
               "usage: kvt-data all <data dir> <pack root>\n"
               "       kvt-data table <name> <in.tsv> <pack root>\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  // argc includes the program name, so this form has three arguments. The argument count is tested
  // first, which means argv[1] is read only when it exists.
  if (argc == 4 && std::string(argv[1]) == "all") {
    std::filesystem::path data = argv[2], root = argv[3];
    // Each table is compiled on its own and needs nothing from the ones before it. The first bad
    // source ends the run: the tables before it have already been written, while the later ones
    // and the string table have not.
    for (const table_def &t : tables)
      compile_table(t, (data / "tables" / (std::string(t.name) + ".tsv")).string(), root);
    compile_strings((data / "strings" / "strings.tsv").string(), root);
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "table") {
    // Handled before find_table, which would answer null for this name. The comma operator drops
    // the row count so that the exit status is 0 and not the number of strings.
    if (std::string(argv[2]) == "strings") return compile_strings(argv[3], argv[4]), 0;
    const table_def *t = find_table(argv[2]);
    // fail does not return, so `t` can be dereferenced below without another test.
    if (!t) fail(argv[2], "no such table");
    compile_table(*t, argv[3], argv[4]);
    return 0;
  }
  return usage();
}
