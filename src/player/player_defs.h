// The player record: the per-type record of a player unit, laid out in its unit's 6144-byte
// custom-data area, and the character's look. The fields keep the order and widths of the
// character save (the save table writes them one by one); explicit padding fields fill the
// alignment gaps, so a record holds no undefined byte.
//
// Invariants:
// - Created by player_init_common (new characters and loaded ones) or read by the player loader;
//   lives with its unit and goes with it (do_player_free).
// - Every container slot (equipment, inventory, ancient bar, bank, altar, buyback, fridge, vendor
//   stock) holds an item id or invalid_id; slot 0 of the equipment is never filled.
// - Render particles and emitters named here (bars, fire, porting) are invalid_id when absent.
// - recipe_components_stale, dash_kind, world_boss_id and the healing and taken statistics are run
//   time only (never saved).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "game/game_defs.h"
#include "items/item_defs.h"
#include "ui/ui_defs.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

constexpr int num_game_styles = 5;
constexpr int num_character_races = 2;
constexpr int num_sexes = 2;
constexpr int num_transforms = 3;
constexpr int num_survival_pages = 5;
constexpr int num_inventory_slots = 46;
constexpr int num_hotbar_slots = 6;
constexpr int num_ancient_bar_slots = 6;
constexpr int num_controller_hotbar = 4;
constexpr int max_banking_slots = 360;
constexpr int start_banking_slots = 60;
constexpr int num_altar_slots = 8;
constexpr int num_buyback_slots = 6;
constexpr int num_fridge_slots = 8;
constexpr int max_inventory_block_types = 256;
constexpr int num_building_types = 16;
constexpr int max_recipe_states = 512;
constexpr int max_quest_states = 64;
constexpr int max_achievements = 32;
constexpr int num_unlock_flag_words = 4;
constexpr int num_mushroom_colors = 16;
constexpr int max_monster_pets = 8;
constexpr int num_vendor_inventories = 9;
constexpr int vendor_items_per_list = 16;
constexpr int max_vendor_items = 256;
constexpr int num_dps_seconds = 10;
constexpr int current_player_data_version = 93;
constexpr int survival_tree_stamp = 22;
constexpr int start_energy = 40000;
constexpr int player_autosave_steps = 18000;
constexpr int max_player_buffs = 64;

enum quest_state_id : uint8_t {
  quest_state_hidden = 0,
  quest_state_new = 1,
  quest_state_active = 2,
  quest_state_complete = 3,
  quest_state_finished = 4,
  num_quest_states = 5,
};

// Bits of pcd.experience_flags, consumed by the player step.
// clang-format off
constexpr uint32_t experience_flag_level_up  = 1u << 0;
constexpr uint32_t experience_flag_level_4   = 1u << 1;
constexpr uint32_t experience_flag_level_5   = 1u << 2;
constexpr uint32_t experience_flag_level_10  = 1u << 3;
constexpr uint32_t experience_flag_level_15  = 1u << 4;
constexpr uint32_t experience_flag_level_20  = 1u << 5;
constexpr uint32_t experience_flag_level_50  = 1u << 6;
constexpr uint32_t experience_flag_level_60  = 1u << 7;
constexpr uint32_t experience_flag_level_70  = 1u << 8;
constexpr uint32_t experience_flag_level_80  = 1u << 9;
constexpr uint32_t experience_flag_level_90  = 1u << 10;
constexpr uint32_t experience_flag_level_100 = 1u << 11;

// Player unit flag bits (besides the unit subsystem's own names).
constexpr uint32_t player_flag_angle_locked  = 0x00004000;
constexpr uint32_t player_flag_held_pose     = 0x00232000;
constexpr uint32_t player_flag_held_default  = 0x00200000;
constexpr uint32_t player_flag_exhausted     = 0x00400000;
constexpr uint32_t player_flag_crouching     = 0x00800000;
constexpr uint32_t player_flag_in_air        = 0x01000000;
constexpr uint32_t player_flag_hurt_flash    = 0x02000000;

// Key flags of a client.
constexpr uint32_t key_flag_left             = 0x01;
constexpr uint32_t key_flag_right            = 0x02;
constexpr uint32_t key_flag_up               = 0x04;
constexpr uint32_t key_flag_crouch           = 0x08;
constexpr uint32_t key_flag_jump             = 0x10;
constexpr uint32_t key_flag_shift            = 0x20;
constexpr uint32_t key_flag_right_button     = 0x40;
constexpr uint32_t key_flag_repeat_planting  = 0x80;
constexpr uint32_t key_flag_ctrl             = 0x100;
constexpr uint32_t key_flag_rapid_harvest    = 0x400;
// clang-format on

// The look of a character: copied byte for byte into the save and its header.
struct player_look_data {
  int32_t skin_color;
  int32_t hair_color;
  int32_t sex;
  int32_t head_choice;
  int32_t hair_choice;
  int32_t overlay_choice;
  int32_t hat_look;
  int32_t hat_tech;
  int32_t back_look;
  int32_t helm_look;
  int32_t chest_look;
  int32_t arms_look;
  int32_t legs_look;
  int32_t feet_look;
  int32_t wand_look;
  int32_t pick_look;
  int32_t axe_look;
  int32_t staff_look;
  int32_t melee_look_a;
  int32_t melee_look_b;
  int32_t melee_look_c;
  int32_t transform;
  int32_t race;
  int32_t outfit_look;
  uint8_t reserved[60];
};
static_assert(sizeof(player_look_data) == 156);
static_assert(offsetof(player_look_data, hat_look) == 24);
static_assert(offsetof(player_look_data, back_look) == 32);
static_assert(offsetof(player_look_data, wand_look) == 56);
static_assert(offsetof(player_look_data, melee_look_c) == 80);
static_assert(offsetof(player_look_data, transform) == 84);
static_assert(offsetof(player_look_data, race) == 88);
static_assert(offsetof(player_look_data, outfit_look) == 92);
static_assert(offsetof(player_look_data, reserved) == 96);

// The player record (the custom data of a player unit).
struct pcd_data {
  // identity and style
  int32_t race;
  int32_t game_style;
  uint32_t town_id;
  uint32_t map_state;
  int32_t character_tag;
  // attributes, experience and survival
  int32_t attack_power_points;
  int32_t vitality_points;
  int32_t intelligence_points;
  int32_t old_attribute_points;
  int32_t dexterity_points;
  int32_t vigor_points;
  int32_t old_experience;
  uint64_t experience;
  int32_t leveling_points;
  int32_t orbs;
  int32_t spare_word_a;
  uint32_t experience_flags;
  int32_t survival_rank;
  int32_t survival_experience;
  int32_t survival_points;
  uint32_t survival_tree[num_survival_pages];
  int32_t survival_tree_version;
  // currencies
  int32_t gold;
  int32_t crystal_shards;
  int32_t compost;
  uint32_t event_currency;
  int32_t second_event_currency;
  int32_t quartz;
  int32_t heroic_emblems;
  int32_t altar_flag;
  // vital values and bars
  int32_t max_hit_points;
  int32_t hit_timer;
  uint32_t fire_emitter_id;
  int32_t max_mana;
  int32_t absorb_shield_max;
  int32_t recharge_count;
  int32_t recharge_max;
  uint32_t recharge_bar_id;
  vector2d recharge_bar_position;
  uint32_t recharge_bar_black_id;
  vector2d recharge_bar_black_position;
  // survival needs and sleep
  int32_t energy;
  int32_t max_energy;
  bool sleeping;
  uint8_t pad_sleeping[3];
  int32_t sleep_mark_timer;
  vector2d sleep_offset;
  float sleep_angle;
  int32_t sleep_rate;
  int32_t sleep_counter;
  int32_t hunger;
  int32_t max_hunger;
  int32_t drop_sequence;
  // movement and actions
  int32_t drowning_count;
  int32_t action_mode;
  uint32_t button_state;
  uint32_t confused_key_mask;
  float move_direction;
  int32_t jump_count;
  int32_t terminal_fall_ticks;
  int32_t fall_ticks;
  int32_t held_handedness;
  int32_t animation_mode;
  float swing_angle;
  vector2d weapon_flash_offset;
  vector2d wand_tip_position;
  vector2d aim_direction;
  float wand_angle;
  uint32_t shot_counter;
  int32_t tool_timer;
  bool chop_phase;
  bool pulaski_chopping;
  uint8_t pad_chop[2];
  int32_t melee_frame;
  int32_t melee_frame_timer;
  int32_t melee_frame_steps;
  int32_t melee_swinging;
  uint32_t swoosh_color;
  uint32_t back_layer_frame;
  int32_t deepest_row;
  // homestone and porting
  uint32_t homestone_id;
  bool homestone_return_set;
  uint8_t pad_homestone[3];
  vector2d homestone_return_location;
  uint32_t homestone_return_world;
  int32_t porting;
  vector2d porting_destination;
  uint32_t porting_world;
  uint32_t porting_emitter_id;
  // containers and the held item
  uint32_t hotbar_selection;
  uint32_t controller_hotbar[num_controller_hotbar];
  uint32_t equipment[num_equipment_slots];
  uint32_t inventory[num_inventory_slots];
  uint32_t ancient_bar[num_ancient_bar_slots];
  int32_t spare_word_b;
  uint32_t dropped_item_list;
  uint32_t layer_state;
  uint32_t mouse_item_id;
  int32_t mouse_item_stack_mode;
  bool mouse_item_active;
  uint8_t pad_mouse_item[3];
  int32_t mouse_item_from_location;
  int32_t mouse_item_from_index;
  int32_t mouse_item_count;
  uint32_t bank[max_banking_slots];
  int32_t num_banking_slots;
  uint32_t bank_flags;
  uint8_t spare_byte;
  uint8_t pad_spare_byte[3];
  uint32_t altar[num_altar_slots];
  uint32_t buyback[num_buyback_slots];
  uint32_t fridge[num_fridge_slots];
  // buildings, recipes, quests and achievements
  uint16_t block_inventory[max_inventory_block_types];
  uint8_t building_counts[num_building_types];
  uint32_t building_saved_unit_list[num_building_types];
  uint32_t building_saved_blueprint_id[num_building_types];
  uint8_t barn_state;
  uint8_t recipe_states[max_recipe_states];
  bool recipe_components_stale;
  uint8_t quest_states[max_quest_states];
  uint8_t quest_objectives[max_quest_states];
  uint8_t pad_quests[2];
  uint32_t active_quests[max_quest_states];
  int32_t num_active_quests;
  int32_t quest_timer;
  uint32_t next_quest;
  int32_t fireworks_countdown;
  uint32_t start_quest;
  uint32_t achievement_states[max_achievements];
  uint32_t achievement_data[max_achievements];
  uint32_t story_flags;
  uint32_t unlock_flags[num_unlock_flag_words];
  // mushrooms and look
  uint32_t mushroom_type_info[num_mushroom_colors];
  player_look_data look;
  int32_t saved_head_choice;
  // map runs, death, invasion and autosave
  uint32_t difficulty;
  int32_t map_start_level;
  uint32_t map_progress;
  uint32_t map_kill_points;
  uint32_t map_status;
  ivector2d death_location;
  uint32_t death_world;
  uint32_t invasion_chance;
  uint32_t invasion_hour;
  uint32_t invasion_happening;
  uint32_t autosave_counter;
  // bar particles
  uint32_t hp_bar_visible;
  uint32_t hp_bar_timer;
  uint32_t hp_bar_id;
  vector2d hp_bar_position;
  uint32_t hp_bar_black;
  vector2d hp_bar_black_position;
  uint32_t shield_bar_id;
  vector2d shield_bar_position;
  uint32_t shield_bar_black;
  vector2d shield_bar_black_position;
  // pets
  int32_t ambient_type;
  uint32_t ambient_id;
  uint32_t linked_unit_id;
  uint32_t monster_pet_ids[max_monster_pets];
  int32_t buff_save_count;
  // dash and whirlwind
  int32_t dash_kind;
  vector2d dash_direction;
  float dash_distance;
  float whirlwind_angle;
  int32_t whirlwind_ticks;
  int32_t whirlwind_rate;
  // vendor stock
  uint32_t vendor_items[max_vendor_items];
  bool vendor_refresh;
  uint8_t pad_vendor_refresh[3];
  uint32_t world_boss_id;
  // damage statistics
  int32_t dps_damage;
  int32_t dps_heals;
  int32_t dps_taken;
  int32_t dps_ticks;
  int32_t dps_history[num_dps_seconds];
  int32_t heals_history[num_dps_seconds];
  int32_t taken_history[num_dps_seconds];
  int32_t dps_index;
  uint32_t dps_peak;
  uint32_t pad_end;
};

// Offsets inside the custom-data area (the record fills it from offset 0).
static_assert(offsetof(pcd_data, race) == 0);
static_assert(offsetof(pcd_data, character_tag) == 16);
static_assert(offsetof(pcd_data, experience) == 48);
static_assert(offsetof(pcd_data, experience_flags) == 68);
static_assert(offsetof(pcd_data, survival_tree) == 84);
static_assert(offsetof(pcd_data, gold) == 108);
static_assert(offsetof(pcd_data, max_hit_points) == 140);
static_assert(offsetof(pcd_data, energy) == 192);
static_assert(offsetof(pcd_data, sleeping) == 200);
static_assert(offsetof(pcd_data, sleep_mark_timer) == 204);
static_assert(offsetof(pcd_data, hunger) == 228);
static_assert(offsetof(pcd_data, action_mode) == 244);
static_assert(offsetof(pcd_data, chop_phase) == 320);
static_assert(offsetof(pcd_data, melee_frame) == 324);
static_assert(offsetof(pcd_data, homestone_id) == 352);
static_assert(offsetof(pcd_data, hotbar_selection) == 392);
static_assert(offsetof(pcd_data, equipment) == 412);
static_assert(offsetof(pcd_data, inventory) == 460);
static_assert(offsetof(pcd_data, ancient_bar) == 644);
static_assert(offsetof(pcd_data, mouse_item_id) == 680);
static_assert(offsetof(pcd_data, bank) == 704);
static_assert(offsetof(pcd_data, num_banking_slots) == 2144);
static_assert(offsetof(pcd_data, altar) == 2156);
static_assert(offsetof(pcd_data, block_inventory) == 2244);
static_assert(offsetof(pcd_data, building_counts) == 2756);
static_assert(offsetof(pcd_data, building_saved_unit_list) == 2772);
static_assert(offsetof(pcd_data, recipe_states) == 2901);
static_assert(offsetof(pcd_data, quest_states) == 3414);
static_assert(offsetof(pcd_data, active_quests) == 3544);
static_assert(offsetof(pcd_data, start_quest) == 3816);
static_assert(offsetof(pcd_data, achievement_states) == 3820);
static_assert(offsetof(pcd_data, story_flags) == 4076);
static_assert(offsetof(pcd_data, mushroom_type_info) == 4096);
static_assert(offsetof(pcd_data, look) == 4160);
static_assert(offsetof(pcd_data, difficulty) == 4320);
static_assert(offsetof(pcd_data, map_start_level) == 4324);
static_assert(offsetof(pcd_data, map_status) == 4336);
static_assert(offsetof(pcd_data, autosave_counter) == 4364);
static_assert(offsetof(pcd_data, hp_bar_id) == 4376);
static_assert(offsetof(pcd_data, monster_pet_ids) == 4436);
static_assert(offsetof(pcd_data, dash_kind) == 4472);
static_assert(offsetof(pcd_data, vendor_items) == 4500);
static_assert(offsetof(pcd_data, vendor_refresh) == 5524);
static_assert(offsetof(pcd_data, world_boss_id) == 5528);
static_assert(offsetof(pcd_data, dps_damage) == 5532);
static_assert(offsetof(pcd_data, dps_peak) == 5672);
static_assert(sizeof(pcd_data) == 5680);
static_assert(sizeof(pcd_data) <= unit_custom_data_size);
static_assert(alignof(pcd_data) <= 8);
