// Player save and load: the save table, the player part's writer and reader, the id remapping
// and the save header's questions about the current player.
#include "player/g_player_save.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "environment/environment_defs.h"
#include "game/g_loading.h"
#include "gfx/vro_model.h"
#include "player/g_player_create.h"
#include "player/player_local.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "world/g_dungeon.h"

// Turns a player's record into save bytes and back by walking one table whose rows give a first
// data version, a type, an offset into pcd_data and a count. Saving writes the rows in order and
// then the buffs; loading reads just the rows the record's version knows, so row order and sizes
// are the file format. player_load binds a client slot and initialises the player before the saved
// values go over it, then checks them and rebuilds what follows from them, undoing the links on
// failure. Saved unit ids stay old until player_remap_ids translates them.
KVT_STATE int32_t respec_notice;
KVT_STATE bool redo_initial_achievements;
KVT_STATE bool ancient_unlocks_pending;
KVT_STATE int32_t character_save_number;

// Scratch records of one player_save (64 buffs at most).
KVT_STATE static uint8_t player_buff_scratch[max_player_buffs * buff_save_record_size];

// Rows store byte offsets into pcd_data, so fields may move within the struct without changing the
// file; what fixes the file is the order, type and count of the rows.
#define PF(f) (int32_t) offsetof(pcd_data, f)
// Bytes per id, used to address the later part of an array that grew. The bank began with 144
// slots, and rows of versions 26, 70 and 80 add 48, 96 and 72 behind them, 360 together. Enlarging
// the first row instead would shift everything after it in older saves.
constexpr int32_t u4 = 4;

// clang-format off
const savefile_table_entry savefile_table[num_savefile_rows + 1] = {
  {1, 0, PF(game_style), 1},              {1, 0, PF(attack_power_points), 1},   {1, 0, PF(vitality_points), 1},
  {1, 0, PF(intelligence_points), 1},     {1, 0, PF(old_attribute_points), 1},  {1, 0, PF(dexterity_points), 1},
  {1, 0, PF(vigor_points), 1},            {1, 0, PF(old_experience), 1},        {1, 0, PF(leveling_points), 1},
  {1, 0, PF(survival_rank), 1},           {1, 0, PF(survival_experience), 1},   {1, 0, PF(survival_points), 1},
  {1, 1, PF(survival_tree), 8},           {1, 0, PF(survival_tree_version), 1}, {1, 0, PF(gold), 1},
  {1, 0, PF(crystal_shards), 1},          {1, 0, PF(max_hit_points), 1},        {1, 0, PF(hit_timer), 1},
  {1, 1, PF(fire_emitter_id), 1},         {1, 0, PF(max_mana), 1},              {1, 0, PF(absorb_shield_max), 1},
  {1, 0, PF(recharge_count), 1},          {1, 0, PF(recharge_max), 1},          {1, 1, PF(recharge_bar_id), 1},
  {1, 2, PF(recharge_bar_position), 1},   {1, 1, PF(recharge_bar_black_id), 1}, {1, 2, PF(recharge_bar_black_position), 1},
  {1, 0, PF(energy), 1},                  {1, 0, PF(max_energy), 1},            {1, 5, PF(sleeping), 1},
  {1, 8, 0, 3},                           {1, 0, PF(sleep_mark_timer), 1},      {1, 2, PF(sleep_offset), 1},
  {1, 6, PF(sleep_angle), 1},             {1, 0, PF(sleep_rate), 1},            {1, 0, PF(hunger), 1},
  {1, 0, PF(max_hunger), 1},              {1, 0, PF(drop_sequence), 1},         {1, 0, PF(action_mode), 1},
  {1, 1, PF(button_state), 1},            {1, 1, PF(confused_key_mask), 1},     {1, 6, PF(move_direction), 1},
  {1, 0, PF(jump_count), 1},              {1, 0, PF(terminal_fall_ticks), 1},   {1, 0, PF(held_handedness), 1},
  {1, 0, PF(animation_mode), 1},          {1, 6, PF(swing_angle), 1},           {1, 2, PF(weapon_flash_offset), 1},
  {1, 2, PF(wand_tip_position), 1},       {1, 2, PF(aim_direction), 1},         {1, 6, PF(wand_angle), 1},
  {1, 1, PF(shot_counter), 1},            {1, 0, PF(tool_timer), 1},            {1, 5, PF(chop_phase), 1},
  {1, 5, PF(pulaski_chopping), 1},        {1, 8, 0, 2},                         {1, 0, PF(melee_frame), 1},
  {1, 0, PF(melee_frame_timer), 1},       {1, 0, PF(melee_frame_steps), 1},     {1, 0, PF(melee_swinging), 1},
  {1, 0, PF(deepest_row), 1},             {1, 1, PF(homestone_id), 1},          {1, 5, PF(homestone_return_set), 1},
  {1, 8, 0, 3},                           {1, 2, PF(homestone_return_location), 1}, {1, 0, PF(porting), 1},
  {1, 2, PF(porting_destination), 1},     {1, 1, PF(porting_emitter_id), 1},    {1, 1, PF(hotbar_selection), 1},
  {1, 1, PF(equipment), 10},              {1, 1, PF(inventory), 36},            {1, 1, PF(ancient_bar), 6},
  {1, 0, PF(spare_word_b), 1},            {1, 1, PF(mouse_item_id), 1},         {1, 0, PF(mouse_item_stack_mode), 1},
  {1, 5, PF(mouse_item_active), 1},       {1, 8, 0, 3},                         {1, 0, PF(mouse_item_from_location), 1},
  {1, 0, PF(mouse_item_from_index), 1},   {1, 1, PF(bank), 144},                {1, 0, PF(num_banking_slots), 1},
  {1, 1, PF(altar), 8},                   {1, 1, PF(buyback), 6},               {1, 4, PF(building_counts), 5},
  {1, 4, PF(recipe_states), 512},         {1, 4, PF(quest_states), 64},         {1, 4, PF(quest_objectives), 64},
  {1, 1, PF(active_quests), 64},          {1, 0, PF(num_active_quests), 1},     {1, 0, PF(quest_timer), 1},
  {1, 1, PF(next_quest), 1},              {1, 1, PF(mushroom_type_info), 8},    {1, 7, PF(look), 88},
  {1, 0, PF(saved_head_choice), 1},       {1, 1, PF(difficulty), 1},            {1, 3, PF(death_location), 1},
  {1, 1, PF(invasion_chance), 1},         {1, 1, PF(invasion_hour), 1},         {1, 1, PF(invasion_happening), 1},
  {1, 1, PF(autosave_counter), 1},        {1, 1, PF(hp_bar_visible), 1},        {1, 1, PF(hp_bar_timer), 1},
  {1, 1, PF(hp_bar_id), 1},               {1, 2, PF(hp_bar_position), 1},       {1, 1, PF(hp_bar_black), 1},
  {1, 2, PF(hp_bar_black_position), 1},   {1, 0, PF(ambient_type), 1},          {1, 1, PF(ambient_id), 1},
  {1, 1, PF(linked_unit_id), 1},          {1, 1, PF(monster_pet_ids), 8},       {2, 1, PF(fridge), 8},
  {3, 2, PF(dash_direction), 1},          {3, 0, PF(dash_distance), 1},         {4, 6, PF(whirlwind_angle), 1},
  {4, 0, PF(whirlwind_ticks), 1},         {4, 0, PF(whirlwind_rate), 1},        {6, 4, PF(building_counts) + 5, 11},
  {8, 1, PF(bank_flags), 1},              {9, 1, PF(shield_bar_id), 1},         {9, 2, PF(shield_bar_position), 1},
  {9, 1, PF(shield_bar_black), 1},        {9, 2, PF(shield_bar_black_position), 1}, {14, 0, PF(compost), 1},
  {14, 1, PF(vendor_items), 128},         {14, 5, PF(vendor_refresh), 1},       {16, 0, PF(drowning_count), 1},
  {16, 1, PF(porting_world), 1},          {16, 1, PF(homestone_return_world), 1}, {16, 1, PF(death_world), 1},
  {17, 1, PF(map_state), 1},              {17, 1, PF(event_currency), 1},       {18, 1, PF(equipment) + 10 * u4, 1},
  {18, 1, PF(back_layer_frame), 1},       {24, 10, PF(experience), 1},          {26, 1, PF(bank) + 144 * u4, 48},
  {26, 1, PF(inventory) + 36 * u4, 10},   {29, 1, PF(dropped_item_list), 1},    {31, 0, PF(orbs), 1},
  {31, 0, PF(spare_word_a), 1},           {33, 0, PF(character_tag), 1},        {38, 1, PF(building_saved_unit_list), 16},
  {42, 0, PF(dps_damage), 1},             {42, 0, PF(dps_ticks), 1},            {42, 0, PF(dps_history), 10},
  {42, 0, PF(dps_index), 1},              {43, 0, PF(sleep_counter), 1},        {45, 0, PF(fall_ticks), 1},
  {46, 1, PF(story_flags), 1},            {47, 4, PF(barn_state), 1},           {48, 0, PF(fireworks_countdown), 1},
  {50, 1, PF(building_saved_blueprint_id), 16}, {52, 7, PF(look), 156},         {52, 8, 0, 468},
  {52, 0, PF(race), 1},                   {52, 0, PF(quartz), 1},               {52, 1, PF(town_id), 1},
  {52, 4, PF(spare_byte), 1},             {52, 1, PF(mushroom_type_info) + 8 * u4, 8}, {52, 1, PF(unlock_flags), 4},
  {53, 1, PF(equipment) + 11 * u4, 1},    {55, 1, PF(controller_hotbar), 4},    {55, 1, PF(layer_state), 1},
  {57, 1, PF(achievement_states), 32},    {57, 1, PF(achievement_data), 32},    {62, 0, PF(map_start_level), 1},
  {64, 0, PF(buff_save_count), 1},        {67, 1, PF(map_progress), 1},         {67, 1, PF(map_kill_points), 1},
  {67, 1, PF(map_status), 1},             {70, 1, PF(bank) + 192 * u4, 96},     {74, 1, PF(start_quest), 1},
  {80, 11, PF(block_inventory), 256},     {80, 1, PF(bank) + 288 * u4, 72},     {89, 1, PF(vendor_items) + 128 * u4, 128},
  {90, 1, PF(experience_flags), 1},       {90, 1, PF(swoosh_color), 1},         {90, 0, PF(second_event_currency), 1},
  {91, 0, PF(mouse_item_count), 1},       {91, 0, PF(heroic_emblems), 1},       {91, 0, PF(altar_flag), 1},
  {0, 9, 0, 0},
};
// clang-format on
#undef PF

namespace {

// Highest difficulty accepted, itself included.
constexpr int32_t max_difficulty = 11;

// Bytes one element takes in the file. Records and padding are counted in bytes, so their count is
// their size; the end row and an unknown type give 0, which the writer and reader refuse.
uint32_t type_width(int32_t type) {
  switch (type) {
    case savefile_type_int:
    case savefile_type_uint:
    case savefile_type_float:
      return 4;
    case savefile_type_vector2d:
    case savefile_type_ivector2d:
    case savefile_type_int64:
      return 8;
    case savefile_type_int16:
      return 2;
    case savefile_type_byte:
    case savefile_type_bool:
    case savefile_type_record:
    case savefile_type_padding:
      return 1;
    default:
      return 0;
  }
}

// Whether every row's elements lie inside the player record (checked once per use; the table is
// constant, so this only guards edits of it).
bool row_fits(const savefile_table_entry *e) {
  // Padding exists only in the file and names no field, so there is nothing to bound.
  if (e->type == savefile_type_padding) return true;
  // Worked out in 64 bits so that a large offset plus a large count can't wrap around and seem to
  // fit.
  uint64_t end = (uint64_t)e->field + (uint64_t)e->count * type_width(e->type);
  return e->field >= 0 && e->count > 0 && end <= sizeof(pcd_data);
}

}  // namespace

// Size of one row in the file: 144 ids take 576 bytes, a record row of 88 takes 88. A null row or
// a negative count gives 0.
uint32_t savefile_size(const savefile_table_entry *entry) {
  if (!entry || entry->count < 0) return 0;
  return (uint32_t)entry->count * type_width(entry->type);
}

// Length of the table part as a save of that version wrote it. A version 3 record has the rows of
// versions 1 to 3 and nothing of the whirlwind rows, which came with 4.
uint32_t savefile_table_size(int32_t data_version) {
  uint32_t n = 0;
  for (const savefile_table_entry *e = savefile_table; e->type != savefile_type_end; e++)
    if (data_version >= e->version_added) n += savefile_size(e);
  return n;
}

// Writes one row and returns its length, or 0 when refused, so the caller's position moves only
// over bytes really written. The caller must have made sure of the room at out.
uint32_t savefile_save(const savefile_table_entry *entry, uint8_t *out, const uint8_t *record) {
  if (!KVT_ASSERT_TEXT(entry, "savedef")) return 0;
  if (!KVT_ASSERT_TEXT(out, "save_data")) return 0;
  if (!KVT_ASSERT_TEXT(record, "custom_data_start")) return 0;
  uint32_t write_size = savefile_size(entry);
  if (!KVT_ASSERT(write_size != 0) || !KVT_ASSERT(row_fits(entry))) return 0;
  // Padding is written as zeros, so the same record gives the same bytes each time.
  if (entry->type == savefile_type_padding)
    memset(out, 0, write_size);
  else
    memcpy(out, record + entry->field, write_size);
  return write_size;
}

// Mirror of savefile_save: returns the bytes consumed, 0 when refused. It doesn't know the input's
// length; player_read_rows checks that for the whole table beforehand.
uint32_t savefile_load(const savefile_table_entry *entry, const uint8_t *in, uint8_t *record) {
  if (!KVT_ASSERT_TEXT(entry, "savedef")) return 0;
  if (!KVT_ASSERT_TEXT(in, "load_data")) return 0;
  if (!KVT_ASSERT_TEXT(record, "custom_data_start")) return 0;
  uint32_t read_size = savefile_size(entry);
  if (!KVT_ASSERT(read_size != 0) || !KVT_ASSERT(row_fits(entry))) return 0;
  // Nothing is stored, but the bytes still count as read; otherwise the following rows would be
  // taken from the wrong place.
  if (entry->type == savefile_type_padding) return read_size;
  uint8_t *dest = record + entry->field;
  memcpy(dest, in, read_size);
  // A raw byte such as 7 copied into a bool would be an invalid value for the compiler, so it is
  // brought to 1.
  if (entry->type == savefile_type_bool)  // a bool holds 0 or 1 only
    for (int32_t i = 0; i < entry->count; i++) dest[i] = dest[i] != 0;
  if (entry->type == savefile_type_float || entry->type == savefile_type_vector2d) {
    // A vector2d is checked as two floats: a count of 1 with width 8 gives 2 rounds. Integer
    // vectors need no such test.
    for (int32_t i = 0; i < entry->count * (int32_t)(type_width(entry->type) / 4); i++) {
      float f;
      // Copied through a local because the value is held as bytes; reading it through a float
      // pointer would break the aliasing rules.
      memcpy(&f, dest + 4 * i, 4);
      if (!std::isfinite(f)) memset(dest + 4 * i, 0, 4);  // never a NaN into positions and angles
    }
  }
  return read_size;
}

// ---- buff table of a player's slot -------------------------------------------------------------

// The client slot whose player is this unit, or -1.
static int32_t slot_of_player(const unit *player) {
  // The slot also picks the player's row of player_buff_debuff_tables, so callers need it before
  // they touch the buffs.
  for (int32_t c = 0; c < max_clients; c++)
    if (client[c].player_id == player->id) return c;
  return -1;
}

// The same sum that player_save holds against its capacity, so a buffer of this size is enough as
// long as no buff is added in between.
uint32_t player_get_custom_save_size(unit *player) {
  if (!KVT_ASSERT(player)) return 0;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return 0;
  int32_t slot = slot_of_player(player);
  if (!KVT_ASSERT_TEXT(slot >= 0, "client_id < max_clients")) return 0;
  uint32_t buffs =
      buffdebuff_get_list_count(player->buffdebuff_list, player_buff_debuff_tables[slot], max_player_buff_debuffs);
  return player_table_save_size + buff_save_record_size * buffs;
}

// Collects the buffs and checks the room before the first byte goes to out, so those refusals
// leave the buffer untouched. Returns the bytes written, 0 on refusal.
uint32_t player_save(uint8_t *out, uint32_t capacity, unit *player) {
  if (!KVT_ASSERT_TEXT(out, "save_data")) return 0;
  if (!KVT_ASSERT(player)) return 0;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return 0;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return 0;
  // The buffs of the slot that holds this player, whichever client is current.
  int32_t slot = slot_of_player(player);
  if (!KVT_ASSERT_TEXT(slot >= 0, "client_id < max_clients")) return 0;
  const buffdebuff_data *table = player_buff_debuff_tables[slot];
  uint32_t buffs = buffdebuff_get_list_count(player->buffdebuff_list, table, max_player_buff_debuffs);
  // Must be set before the rows are written: the count travels in its own table row, and the
  // reader learns from it how many buff records follow the table.
  pcd->buff_save_count = (int32_t)buffs;
  // An empty list skips the conversion and counts as success. The scratch buffer is shared by all
  // saves, so its content is good only until the next one.
  bool set_list_ok = buffs == 0 || buffdebuff_set_list_to_save_data(player_buff_scratch, player->buffdebuff_list, table,
                                                                    max_player_buff_debuffs);
  if (!KVT_ASSERT(set_list_ok)) return 0;
  uint32_t total = player_table_save_size + buffs * buff_save_record_size;
  // Compared with the full length, table and buffs together, because the row writer itself knows
  // no limit.
  if (!KVT_ASSERT_TEXT(capacity >= total, "save_size <= capacity")) return 0;
  uint32_t pos = 0;
  // Writes the rows of every version, so the output has the current layout whatever version the
  // player was loaded from.
  for (const savefile_table_entry *e = savefile_table; e->type != savefile_type_end; e++)
    pos += savefile_save(e, out + pos, (const uint8_t *)pcd);
  // The records follow the last row directly, which is where player_read_buffs expects them.
  memcpy(out + pos, player_buff_scratch, (size_t)buffs * buff_save_record_size);
  return pos + buffs * buff_save_record_size;
}

// ---- load ---------------------------------------------------------------------------------------

namespace {

// Brings a record older than version 4 to version 4.
void player_fix_before_v4(unit *player, pcd_data *pcd) {
  // Read once up front, since the last step changes data_version. A version 1 record passes
  // through all three steps, a version 3 record only through the last.
  int32_t v = player->data_version;
  // Version 1 has no fridge row, and an empty slot must hold invalid_id, because 0 could be taken
  // for a real item.
  if (v < 2)
    for (uint32_t &id : pcd->fridge) id = invalid_id;
  if (v <= 2) {
    pcd->dash_direction = vector2d{0.0f, 0.0f};
    pcd->dash_distance = 0.0f;
  }
  if (v <= 3) {
    pcd->whirlwind_angle = 0.0f;
    pcd->whirlwind_ticks = 0;
    pcd->whirlwind_rate = 0;
    // Rows newer than version 4 need nothing here: the fields keep what player_init_common left in
    // them.
    player->data_version = 4;
  }
}

// The ranges later code indexes tables with; a record outside them is refused.
bool player_record_in_range(const pcd_data *pcd) {
  const player_look_data &look = pcd->look;
  // Goes through all the states and reports once at the end, instead of once for each bad quest.
  bool quests_ok = true;
  for (uint8_t s : pcd->quest_states) quests_ok &= s < num_quest_states;
  // The chain stops at the first failed range, so a bad record gives one report. Fields that are
  // unsigned, or cast to it, need only the upper bound.
  return KVT_ASSERT(pcd->hotbar_selection < (uint32_t)num_hotbar_slots) &&
         KVT_ASSERT(pcd->ambient_type >= -1 && pcd->ambient_type < num_ambient_types) &&
         KVT_ASSERT(pcd->difficulty <= (uint32_t)max_difficulty) &&
         KVT_ASSERT(pcd->num_banking_slots >= 0 && pcd->num_banking_slots <= max_banking_slots) &&
         KVT_ASSERT(look.sex >= 0 && look.sex < num_sexes) &&
         KVT_ASSERT(look.race >= 0 && look.race < num_character_races) &&
         KVT_ASSERT(look.transform >= 0 && look.transform < num_transforms) &&
         KVT_ASSERT(look.skin_color >= 0 && look.hair_color >= 0 && look.head_choice >= 0 && look.hair_choice >= 0 &&
                    look.overlay_choice >= -1) &&  // -1: no overlay, as creation leaves it
         KVT_ASSERT_TEXT(quests_ok, "quest_state < num_quest_states");
}

// The active-quest list follows from the quest states; a saved list is never trusted.
void player_rebuild_active_quests(pcd_data *pcd) {
  // Lists the quests from new through complete in ascending order. It relies on
  // player_record_in_range having passed the states; entries past num_active_quests mean nothing.
  pcd->num_active_quests = 0;
  for (uint32_t q = 0; q < (uint32_t)num_quests; q++) {
    uint8_t s = pcd->quest_states[q];
    if (s >= quest_state_new && s <= quest_state_complete) pcd->active_quests[pcd->num_active_quests++] = q;
  }
}

// Runtime handles a save carries from the game that wrote it: none of them exists here.
void player_reset_handles(pcd_data *pcd) {
  // Cleared instead of translated: player_remap_ids leaves these eight alone, and an old number
  // kept here could match something unrelated in the running game.
  pcd->fire_emitter_id = invalid_id;
  pcd->porting_emitter_id = invalid_id;
  pcd->recharge_bar_id = invalid_id;
  pcd->recharge_bar_black_id = invalid_id;
  pcd->hp_bar_id = invalid_id;
  pcd->hp_bar_black = invalid_id;
  pcd->shield_bar_id = invalid_id;
  pcd->shield_bar_black = invalid_id;
}

// Reads the table part; the bytes consumed, or false when the input is short.
bool player_read_rows(unit *player, pcd_data *pcd, const uint8_t *in, uint32_t avail, uint32_t *pos) {
  // The needed length depends on the record's own version and is checked once for the whole table,
  // so the rows can then be read without a limit of their own.
  uint32_t need = savefile_table_size(player->data_version);
  if (!KVT_ASSERT_TEXT(avail >= need, "load_size")) return false;
  // A row newer than the record isn't in the input, so it is skipped without moving the position
  // and its field keeps its initial value.
  for (const savefile_table_entry *e = savefile_table; e->type != savefile_type_end; e++)
    if (player->data_version >= e->version_added) *pos += savefile_load(e, in + *pos, (uint8_t *)pcd);
  return true;
}

// Runs after the table part, which supplies both the number of buffs and the position where they
// begin.
bool player_read_buffs(unit *player, pcd_data *pcd, const uint8_t *in, uint32_t avail, uint32_t *pos, uint32_t slot) {
  // Older records carry no buffs behind the table; that is a normal load with an empty list.
  if (player->data_version < player_buff_save_version) return true;
  int32_t n = pcd->buff_save_count;
  // The count comes from the file, so it is bounded before it serves as a length.
  if (!KVT_ASSERT(n >= 0 && n <= max_player_buffs)) return false;
  // Divides the bytes left instead of multiplying the count, so nothing can overflow. The
  // subtraction can't go below zero, since player_read_rows has already found the table part
  // within avail.
  if (!KVT_ASSERT_TEXT((avail - *pos) / buff_save_record_size >= (uint32_t)n, "load_size")) return false;
  player->buffdebuff_list = invalid_id;
  if (n == 0) return true;
  // A record the buff loader refuses (reported there) leaves the list empty: the player loads
  // without those buffs rather than not at all.
  player->buffdebuff_list = buffdebuff_load_save_data_to_list(player, in + *pos, (uint32_t)n,
                                                              player_buff_debuff_tables[slot], max_player_buff_debuffs);
  *pos += (uint32_t)n * buff_save_record_size;
  return true;
}

// The record's own checks and the game-wide values a primary player sets.
bool player_apply_loaded(unit *player, pcd_data *pcd, int32_t hit_points, int32_t mana, bool primary) {
  // Comes first because the values checked here index tables in the steps that follow.
  if (!player_record_in_range(pcd)) return false;
  // Hit points above the maximum are cut down to it: 120 with a maximum of 100 loads as 100. Mana,
  // in contrast, makes the load fail when it is out of range.
  player->stats.hit_points = hit_points < pcd->max_hit_points ? hit_points : pcd->max_hit_points;
  // The unsigned compare also catches a negative value: -1 becomes 4294967295 and exceeds the
  // maximum.
  if (!KVT_ASSERT_TEXT((uint32_t)mana <= (uint32_t)pcd->max_mana, "mana <= pcd->max_mana")) return false;
  player->stats.mana = mana;
  // Only the primary player's style goes on to become the game's style in player_load, so only
  // there is it required to be valid.
  if (primary) {
    if (!KVT_ASSERT_TEXT(pcd->game_style >= 0, "pcd->game_style >= 0")) return false;
    if (!KVT_ASSERT_TEXT(pcd->game_style < num_game_styles, "pcd->game_style < num_game_styles")) return false;
  }
  return true;
}

}  // namespace

// Takes back what player_load bound: the slot's buffs and the slot, the tile and team links.
static void player_unload_links(unit *player) {
  // Found through client[].player_id, so this must come before that field is cleared below. A
  // player without a slot skips the buff and client part.
  int32_t slot = slot_of_player(player);
  if (slot >= 0) {
    buffdebuff_data *table = player_buff_debuff_tables[slot];
    uint32_t i = player->buffdebuff_list;
    // An index outside the table, such as invalid_id or a next of -1 seen as unsigned, ends the
    // walk. The counter n ends it too if a damaged list runs in a circle.
    for (uint32_t n = 0; i < max_player_buff_debuffs && n < max_player_buff_debuffs; n++) {
      // Fetched first, because the entry and its link are wiped on the next line.
      uint32_t next = (uint32_t)table[i].next;
      table[i] = buffdebuff_data{};
      table[i].next = -1;
      i = next;
    }
    // Clears the current client only when it is this one, so unloading another player leaves the
    // current one in place.
    if (game_globals.client == &client[slot]) game_globals.client = nullptr;
    client[slot].player_id = invalid_id;
    num_clients--;
  }
  player->buffdebuff_list = invalid_id;
  // Leaves the team only if it had joined, since a load can fail before or after that point.
  if (player->flags & unit_flag_team_good) team_remove_from_good_guys(player);
  dungeon_remove_unit(player);
  if (player->model_id != invalid_id) vro_model_safe_free(&player->model_id);
}

void player_unload(unit *player) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT(player->unit_type == unit_type_player)) return;
  // The links go first: finding the slot and leaving the tile and team need the unit's id and
  // flags, which are gone after unit_free.
  player_unload_links(player);
  unit_free(player);
}

// Returns the client bound to the player, or null on failure, when the unit still belongs to the
// caller. used is written only on success.
client_data *player_load(const uint8_t *in, uint32_t avail, unit *player, uint32_t *used, bool primary) {
  if (!KVT_ASSERT_TEXT(in, "load_data") || !KVT_ASSERT(used)) return nullptr;
  if (!KVT_ASSERT(player) || !KVT_ASSERT(player->unit_type == unit_type_player)) return nullptr;
  if (!KVT_ASSERT(player->data_version >= 1 && player->data_version <= current_player_data_version)) return nullptr;
  // Tested before client_add, so input too short for the table is turned away while there is
  // nothing to undo.
  if (!KVT_ASSERT_TEXT(avail >= savefile_table_size(player->data_version), "load_size")) return nullptr;
  client_data *previous = game_globals.client;
  client_data *c = client_add(player);
  if (!KVT_ASSERT_TEXT(c, "client")) return nullptr;
  game_globals.client = c;  // stays current when the load succeeds; a failed one puts back the previous
  // Set aside because player_init_common sets up the unit in between; player_apply_loaded puts
  // them back once the maxima have been read.
  int32_t hit_points = player->stats.hit_points, mana = player->stats.mana;
  player->buffdebuff_list = invalid_id;  // the header's index names no entry of this table
  // Initialising a player can touch game-wide settings, so they are kept across the call; only a
  // primary player changes them, further down.
  const game_setting_snapshot settings = game_settings_keep();
  player_init_common(player, player->unit_class, 0, true, primary);
  game_settings_restore(settings);
  pcd_data *pcd = pcd_of(player);
  uint32_t pos = 0;
  // A missing record counts as a failed load here and takes the same way out as bad input.
  bool ok = pcd && player_read_rows(player, pcd, in, avail, &pos);
  if (ok) {
    // Old records are completed before the checks and before the buffs are read. The buff reader
    // sees version 4 for them, not the original number.
    player_fix_before_v4(player, pcd);
    ok = player_apply_loaded(player, pcd, hit_points, mana, primary) &&
         player_read_buffs(player, pcd, in, avail, &pos, c->client_id);
  }
  if (!ok) {
    // Take the unit's slot, buffs and links back so the caller can drop the unit.
    player_unload_links(player);
    // Set after the unlinking, which may have cleared the current client because it was the new
    // one.
    game_globals.client = previous;
    return nullptr;
  }
  // Done only for an accepted record, since both steps overwrite loaded fields with values that
  // don't come from the save.
  player_rebuild_active_quests(pcd);
  player_reset_handles(pcd);
  // The difficulty was held to at most max_difficulty and the style to its range, so both can be
  // passed on directly; further players leave the game's own settings alone.
  if (primary) {
    game_style = pcd->game_style;
    config.default_style = pcd->game_style;
    game_set_difficulty((int32_t)pcd->difficulty);
  }
  // The saved counter belongs to the earlier session; from 0 the count starts anew.
  pcd->autosave_counter = 0;
  *used = pos;
  return c;
}

// ---- ids and the save header -------------------------------------------------------------------

namespace {

// Replaces saved ids by the ones the units have in this game. Empty slots stay empty, because
// invalid_id has no counterpart to look up.
void remap_ids(uint32_t *ids, int32_t n) {
  for (int32_t i = 0; i < n; i++)
    if (ids[i] != invalid_id) ids[i] = unit_get_remap_id(ids[i]);
}

// The record of the player with that id, or null.
pcd_data *pcd_of_id(uint32_t player_id) {
  // The bound keeps invalid_id and stray numbers away from the unit lookup. A unit of another type
  // gives null, since its custom_data isn't a player record.
  if (player_id >= (uint32_t)max_units) return nullptr;
  unit *u = unit_from_id(player_id);
  return u && u->unit_type == unit_type_player ? reinterpret_cast<pcd_data *>(u->custom_data) : nullptr;
}

}  // namespace

// Works on the current client's player and should run once per load, after the units' new ids are
// known.
void player_remap_ids() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !player) return;
  // A second pass would treat new ids as old ones and point the slots at other units, so the flag
  // refuses it.
  if (!KVT_ASSERT_TEXT((player->flags & unit_flag_remap_done) == 0, "( player->flags & unit_flag_remap_done ) == 0"))
    return;
  player->flags |= unit_flag_remap_done;
  remap_ids(&pcd->homestone_id, 1);
  remap_ids(pcd->equipment, num_equipment_slots);
  remap_ids(pcd->inventory, num_inventory_slots);
  remap_ids(pcd->ancient_bar, num_ancient_bar_slots);
  remap_ids(&pcd->dropped_item_list, 1);
  remap_ids(&pcd->mouse_item_id, 1);
  // Covers the whole bank, not just the opened slots, so that no old id stays behind in a slot
  // opened later.
  remap_ids(pcd->bank, max_banking_slots);
  remap_ids(pcd->altar, num_altar_slots);
  remap_ids(pcd->buyback, num_buyback_slots);
  remap_ids(pcd->fridge, num_fridge_slots);
  // Each building type has one saved blueprint and one unit list, both held as a single id.
  for (int32_t i = 0; i < num_building_types; i++) {
    remap_ids(&pcd->building_saved_blueprint_id[i], 1);
    remap_ids(&pcd->building_saved_unit_list[i], 1);
  }
  remap_ids(&pcd->ambient_id, 1);
  remap_ids(&pcd->linked_unit_id, 1);
  remap_ids(pcd->monster_pet_ids, max_monster_pets);
  // Goes list by list, each starting at its number times vendor_items_per_list.
  for (int32_t g = 0; g < max_vendor_items / vendor_items_per_list; g++)
    remap_ids(pcd->vendor_items + g * vendor_items_per_list, vendor_items_per_list);
}

void player_load_name(uint32_t client_id, uint32_t player_id, const char *name) {
  if (!KVT_ASSERT_TEXT(client_id < (uint32_t)max_clients, "client_id < max_clients")) return;
  if (!KVT_ASSERT(player_id != invalid_id)) return;
  // The slot must hold exactly this player, so a name can't end up on whoever uses the slot now.
  if (!KVT_ASSERT_TEXT(client[client_id].player_id == player_id, "client[ client_id ].player_id == player_id")) return;
  unit *player = player_id < (uint32_t)max_units ? unit_from_id(player_id) : nullptr;
  if (!KVT_ASSERT(player) || !KVT_ASSERT(name)) return;
  safestring_create_from_char(&player->name, name);
}

// Fills the save header's fields from the current player. If there is none the outputs stay as
// they were, so the caller should set them beforehand.
void player_get_save_info(char *name, int32_t *level, int32_t *character_class, player_look_data *look, int32_t *style,
                          bool *alive, int32_t *character_tag, uint32_t *town_id, uint32_t *map_state) {
  if (!KVT_ASSERT_TEXT(name, "character_name") || !KVT_ASSERT_TEXT(level, "character_level") ||
      !KVT_ASSERT_TEXT(look, "character_look") || !KVT_ASSERT_TEXT(style, "character_game_style") ||
      !KVT_ASSERT_TEXT(alive, "character_alive") ||
      !KVT_ASSERT(character_class && character_tag && town_id && map_state))
    return;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !player) return;
  constexpr int32_t name_size = 64;  // the save header's name field
  // Leaves room for the closing zero: a name of 70 characters is cut to 63 with the zero at index
  // 63. The caller's buffer must therefore hold 64 bytes. A negative length gives an empty name.
  int32_t n = player->name.length < 0 ? 0 : player->name.length < name_size ? player->name.length : name_size - 1;
  // Keeps only the low 8 bits of a character, so text beyond that range doesn't come through
  // unchanged.
  for (int32_t i = 0; i < n; i++) name[i] = (char)(player->name.text[i] & 0xFF);
  name[n] = 0;
  *level = player->level;
  *character_class = player->unit_class;
  *look = pcd->look;
  *style = pcd->game_style;
  *alive = player->stats.hit_points > 0;
  *character_tag = pcd->character_tag;
  *town_id = pcd->town_id;
  *map_state = pcd->map_state;
}

// An id that isn't a player's gives false, so callers may ask about any unit.
bool player_has_pet_id(uint32_t player_id, uint32_t unit_id) {
  const pcd_data *pcd = pcd_of_id(player_id);
  if (!pcd) return false;
  for (uint32_t id : pcd->monster_pet_ids)
    if (id == unit_id) return true;
  return false;
}

bool player_has_ambient_pet_id(uint32_t player_id, uint32_t unit_id) {
  const pcd_data *pcd = pcd_of_id(player_id);
  // Compares with the one ambient pet; the monster pets are a separate list with its own question
  // above.
  return pcd && pcd->ambient_id == unit_id;
}
