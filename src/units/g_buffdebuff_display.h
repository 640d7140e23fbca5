// Buff display and buff save records: the hover labels and icons of a player's buffs along the
// top of its view, and the saved form of a buff list (buffdebuff_save_data, 488 bytes an entry)
// with the reading of the oldest one-file saves' shared buff table. Save records come from files
// and the network: the readers check types, durations and list links before use.
//
// Use: the list operations call add_new_buffdebuff_label when a player's entry is created and
//      remove_buffdebuff_label when it goes; both re-lay out the player's labels.
//      n = buffdebuff_get_list_count(u->buffdebuff_list, table, capacity);
//      buffdebuff_set_list_to_save_data(dest, u->buffdebuff_list, table, capacity);   (n x 488 bytes)
//      u->buffdebuff_list = buffdebuff_load_save_data_to_list(u, src, n, table, capacity);
//      old_buffdebuff_load(data, size, version) before the one-file save's units are read, then
//      u->buffdebuff_list = buffdebuff_convert_old_to_new(old_head, table, capacity) per unit.
#pragma once
#include "units/g_buffdebuff.h"

struct safestring;

// ---- Display ------------------------------------------------------------------------------------

constexpr int32_t buffdebuff_label_window = 109;  // interface window of each client
constexpr int max_bd_verts = 384;                 // six a icon: 64 icons
constexpr int num_bd_icon_columns = 8;
constexpr int num_bd_icon_rows = 16;

// One icon vertex: position, depth, w, texture coordinates and colour (seven words).
struct bd_vertex {
  float x, y, z, w, u, v;
  uint32_t colour;
};
static_assert(sizeof(bd_vertex) == 28);

extern bd_vertex bd_verts[max_bd_verts];
extern int32_t num_bd_verts;
extern float buffdebuff_area_bottom;  // lowest y the icons reached in the last drawing, 0 without icons
extern uint32_t buffdebuff_model_id;  // the icon model, invalid_id before the graphics are loaded

// What the display asks of the interface and the view; bound by buffdebuff_display_image_init to
// the view, the interface core (window 109 and its labels), the crafting panel, the boss bar and
// the font; tests may rebind them.
struct buffdebuff_display_import_table {
  int32_t (*view_width)();       // the drawing width, halved when two views are shown
  bool (*crafting_visible)();    // the current client's crafting panel is shown
  bool (*boss_caption_shown)();  // the current client's boss hit-point bar has a caption
  float (*font_scale)();         // the interface metrics' font scale
  // Opens the pass-through window of the current client.
  void (*window_create)(int32_t window_id, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void (*label_add)(int32_t window_id, label_definition_data *label);
  void (*label_remove)(int32_t window_id, label_definition_data *label);  // reports "found" when not held
  float (*draw_text)(float x, float y, const safestring *text, uint32_t colour, float scale, bool interface_layer);
  float (*text_width)(const safestring *text, float scale);
};
extern buffdebuff_display_import_table buffdebuff_display_imports;

// Binds the display imports and empties the icon vertices (KVT_image_init).
void buffdebuff_display_image_init();
// Creates window 109 for the current client and makes it pass-through.
void buffdebuff_create_label_window();
// Fills the entry's label, registers it with the current client's label window, re-lays out all.
void add_new_buffdebuff_label(unit *player, buffdebuff_data *table, uint32_t index, uint32_t capacity);
// Unregisters the entry's label from the window and re-lays out the rest.
void remove_buffdebuff_label(unit *player, buffdebuff_data *table, uint32_t index, uint32_t capacity);
// Re-lays out the labels of the current client's player.
void buffdebuff_redo_labels();
// Places the labels of the player's entries: debuffs first, then buffs, right to left in rows.
void player_redo_label_locations(unit *player, buffdebuff_data *table, uint32_t capacity);
// Rebuilds the icon vertices of the player's entries for this frame (table capacity 64).
void unit_draw_buffdebuff(unit *player, buffdebuff_data *table);
// Appends one icon vertex; refused ("num_bd_verts < max_bd_verts") when the array is full.
void add_bd_vert(float x, float y, float u, float v);
// One icon at (x, y) with its stack number and remaining time.
void buffdebuff_draw_icon(int32_t duration, int32_t icon, float x, float y, int32_t stack_size);
// The remaining-time text of a duration in steps: "%is", "%im" or "%ih"; empty when negative.
void buffdebuff_time_text(int32_t duration, safestring *text);

// ---- Save records -------------------------------------------------------------------------------

constexpr int num_old_buff_debuffs = 256;
constexpr int num_old_label_words = 7;

// One record of the oldest saves' shared buff table, in its in-memory layout (524 bytes). The
// label words are kept as read but never reach a live entry.
struct old_buffdebuff_data {
  int32_t buffdebuff_type;
  unit_stats stats;
  int32_t duration;
  int32_t stack_size;
  uint32_t item_id;
  uint32_t emitter_id;
  uint32_t label_words[num_old_label_words];
  int32_t next;
};
static_assert(sizeof(old_buffdebuff_data) == 524);
static_assert(offsetof(old_buffdebuff_data, item_id) == 484);
static_assert(offsetof(old_buffdebuff_data, label_words) == 492);
static_assert(offsetof(old_buffdebuff_data, next) == 520);
extern old_buffdebuff_data old_buff_debuffs[num_old_buff_debuffs];

// Entries on the list from head (0 for invalid_id); stops at an index outside the table or after
// capacity entries (a list never holds more).
uint32_t buffdebuff_get_list_count(uint32_t head, const buffdebuff_data *table, uint32_t capacity);
// Writes one 488-byte record per entry from head into save_data (sized by the count above); false
// (asserted "save_data", "buff_debuffs", "list < max_size") on a missing argument or bad link.
bool buffdebuff_set_list_to_save_data(uint8_t *save_data, uint32_t head, const buffdebuff_data *table,
                                      uint32_t capacity);
// Reads count records (count x 488 bytes) into free entries of the table as a new list in saved
// order; the head, or invalid_id for an empty list or on failure (a type out of range, a duration
// of 0, a full table), in which case no entry stays taken.
uint32_t buffdebuff_load_save_data_to_list(unit *u, const uint8_t *save_data, uint32_t count, buffdebuff_data *table,
                                           uint32_t capacity);
// Reads the oldest saves' 256-record buff table of a save version from size bytes; false when the
// data is short or a record's type is out of range.
bool old_buffdebuff_load(const uint8_t *data, uint32_t size, int32_t save_version);
// Copies the old list from old_head into free entries of the table; the new head, invalid_id for
// an empty list or on failure (no entry stays taken). An old index outside 0..255, a free old
// record or a list longer than the old table ends the list there.
uint32_t buffdebuff_convert_old_to_new(uint32_t old_head, buffdebuff_data *table, uint32_t capacity);
