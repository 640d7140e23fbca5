// Interface frame: scale, interface graphics, the shared vertex buffers and the order in which
// the interface of a client is set up, drawn and stepped.
#include "ui/g_ui.h"

#include <cmath>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_splash.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "native/native_input.h"
#include "native/native_platform.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_status.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "ui/ui_sheet_pieces.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Holds the interface's shared state and runs its life cycle: image set-up, graphics, creation,
// drawing, stepping and freeing. ui_image_init marks the ids as invalid, ui_init_graphics makes
// the textures and materials, and ui_init then builds models on those materials, so they must run
// in that order. Drawing code appends vertices to one shared buffer, and ui_copy_verts_to_model
// moves the batch into a model and empties the buffer for the next user. ui_draw and ui_update
// call the individual panels in a fixed order.
KVT_STATE float ui_scale;
KVT_STATE float ui_scale_x3;
KVT_STATE float ui_scale_metrics[4];
KVT_STATE box ui_uv_boxes[num_ui_pieces];
KVT_STATE ui_graphics_data ui_gfx;
KVT_STATE ui_vertex ui_verts[max_ui_verts];
KVT_STATE int32_t num_ui_verts;
KVT_STATE ui_alpha_vertex alpha_ui_verts[max_alpha_ui_verts];
KVT_STATE int32_t num_alpha_ui_verts;
KVT_STATE uint32_t ui_last_tick_time;
KVT_STATE bool achievements_enabled;

namespace {

// Side of the interface sheet in pixels; piece boxes are divided by it to get texture coordinates.
constexpr float sheet_size = 1024.0f;
constexpr uint32_t depth_vert_colour = 0xFF004040u;

// clang-format off
constexpr float metric_rows[3][4] = {{1.0f, 2.0f, 2.0f, 1.0f}, {1.5f, 3.0f, 3.0f, 1.5f}, {2.0f, 4.0f, 4.0f, 2.0f}};
// clang-format on

constexpr auto pixel_box_table = ui_sheet_pieces();

// Two or more views count as split unless the input layer reports full views.
bool split_views() { return num_views >= 2 && !KVT_input_full_views(); }

void free_material(uint32_t *id) { vro_material_safe_free(id); }

}  // namespace

// Gives other modules access to the constant table by reference, without a copy.
const ui_pixel_box (&ui_pixel_boxes)[num_ui_pieces] = pixel_box_table.b;

// Puts ids to invalid_id before anything is created. Later code compares model ids with invalid_id
// to tell whether a model exists, so a zero left here would pass for a real id.
void ui_image_init() {
  ui_gfx = ui_graphics_data{invalid_id, invalid_id, invalid_id, invalid_id, invalid_id,
                            invalid_id, invalid_id, invalid_id, invalid_id};
  // These values match a scale of 1, which is a 1920 by 1080 screen, until
  // ui_set_scale_from_resolution runs.
  ui_scale = 1.0f;
  ui_scale_x3 = 3.0f;
  for (int i = 0; i < 4; i++) ui_scale_metrics[i] = metric_rows[0][i];
  ui_font_image_init();
  ui_core_image_init();
  messages_model = popup_model = mouse_item_model = invalid_id;
  menu_material = menu_model = boss_bar_model = status_model = warning_model = blink_material = blink_model =
      invalid_id;
  hotbar_base_model = hotbar_icon_model = hotbar_overlay_model = invalid_id;
  for (ui_selection_data &s : selection) s = ui_selection_data{invalid_id, 0, {0, 0, 0}, -1, -1};
  pending_notice_id = -1;
  current_ancient_id = current_ancient_rank = -1;
  ui_inventory_image_init();
  ui_crafting_image_init();
  ui_vendor_image_init();
  ui_banker_image_init();
  ui_vault_image_init();
  ui_refrigerator_image_init();
  ui_achievement_image_init();
  ui_story_log_image_init();
  ui_quest_image_init();
  ui_altar_image_init();
  ui_ancients_image_init();
  ui_town_image_init();
  ui_map_image_init();
  level_up_image_init();
  ui_survival_image_init();
}

// Derives the scale from the size relative to 1920 by 1080, then picks a row of metrics by three
// times the scale. 3840 by 2160 gives scale 2, ui_scale_x3 6 and the last row; 2400 by 1350 gives
// 1.25, 3.75 and the middle row.
void ui_set_scale_from_resolution(int32_t width, int32_t height) {
  const float a = (float)width / 1920.0f, b = (float)height / 1080.0f;
  float scale;
  // An unsplit screen takes the smaller ratio so the layout fits both ways; split views take the
  // average. Split at 3840 by 1080, the ratios 2 and 1 give 1.5.
  if (!split_views())
    scale = std::isnan(a) ? b : (a < b ? a : b);
  else
    scale = (a + b) * 0.5f;
  ui_scale = scale;
  ui_scale_x3 = scale * 3.0f;
  const int row = ui_scale_x3 <= 3.0f ? 0 : (ui_scale_x3 <= 4.0f ? 1 : 2);
  for (int i = 0; i < 4; i++) ui_scale_metrics[i] = metric_rows[row][i];
  // Below scale 1 the first row would be too large, so its last two entries shrink with the scale:
  // at 1280 by 720 they become about 1.33 and 0.67.
  if (scale < 1.0f) {
    ui_scale_metrics[3] = scale;
    ui_scale_metrics[2] = 2.0f * scale;
  }
  // Must follow the small-scale step, which overwrites the same two entries. Split at scale 0.5,
  // they go from 1.0 and 0.5 to 2.0 and 1.0.
  if (split_views()) {
    ui_scale_metrics[2] += 1.0f;
    ui_scale_metrics[3] += 0.5f;
  }
}

void ui_build_uv_boxes() {
  for (int i = 0; i < num_ui_pieces; i++) {
    const ui_pixel_box &p = ui_pixel_boxes[i];
    // A piece at x 512 with width 256 gets u from 0.5 to 0.75.
    ui_uv_boxes[i] = box{(float)p.x / sheet_size, (float)p.y / sheet_size, (float)(p.x + p.width) / sheet_size,
                         (float)(p.y + p.height) / sheet_size};
  }
}

// Each texture is requested before the materials that take its id. The item icon texture is not
// made here, so it has to exist already.
void ui_init_graphics() {
  vro_texture_safe_new(&ui_gfx.ui_texture, "ui_gfx\\ui.rz6");
  vro_material_safe_new(&ui_gfx.ui_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 2);
  vro_material_safe_new(&ui_gfx.ui_panel_material, material_type_ui, ui_gfx.ui_texture, 4);
  vro_material_safe_new(&ui_gfx.ui_popup_material, material_type_ui, ui_gfx.ui_texture, 6);
  vro_material_safe_new(&ui_gfx.item_icon_material, material_type_ui, item_icon_gfx.texture_id, 3);
  // Without the item icon texture the mouse item material is not created.
  if (KVT_ASSERT_TEXT(item_icon_gfx.texture_id != invalid_id, "item_icon_texture_id != invalid_id"))
    vro_material_safe_new(&ui_gfx.mouse_item_material, material_type_ui, item_icon_gfx.texture_id, 6);
  // The overlay is drawn without a texture, hence the invalid id.
  vro_material_safe_new(&ui_gfx.ui_overlay_material, material_type_alpha_ui, invalid_id, 17);
  vro_texture_safe_new(&font_texture, "ui_gfx\\arial_font.rz6");
  vro_material_safe_new(&ui_gfx.font_material, material_type_ui_linear, font_texture, 5);
  vro_material_safe_new(&ui_gfx.font_top_material, material_type_ui_linear, font_texture, 7);
  ui_build_uv_boxes();
  ui_font_build_glyph_uvs();
}

// Frees the materials before the textures they refer to. The item icon texture is left alone
// because it was not created here.
void ui_free_graphics() {
  for (uint32_t *id :
       {&ui_gfx.ui_material, &ui_gfx.ui_panel_material, &ui_gfx.item_icon_material, &ui_gfx.mouse_item_material,
        &ui_gfx.ui_popup_material, &ui_gfx.ui_overlay_material, &ui_gfx.font_material, &ui_gfx.font_top_material})
    free_material(id);
  vro_texture_safe_free(&font_texture);
  vro_texture_safe_free(&ui_gfx.ui_texture);
}

void ui_add_vert(float x, float y, float u, float v, uint32_t colour) {
  // When the buffer is full the vertex is dropped and the count stays within the array.
  if (!KVT_ASSERT(num_ui_verts < max_ui_verts)) return;
  ui_verts[num_ui_verts++] = ui_vertex{x, y, 0.0f, 1.0f, u, v, colour};
}

// Like ui_add_vert but with a caller-given z. The colour argument is ignored: these vertices carry
// depth_vert_colour.
void ui_add_depth_vert(float x, float y, float u, float v, float z, uint32_t) {
  if (!KVT_ASSERT(num_ui_verts < max_ui_verts)) return;
  ui_verts[num_ui_verts++] = ui_vertex{x, y, z, 1.0f, u, v, depth_vert_colour};
}

// Lets vro_quad_corners produce the corners and appends each through ui_add_vert, so the quad
// lands in the shared buffer in one colour.
void ui_add_polys(float x0, float y0, float x1, float y1, const box *uvs, uint32_t colour) {
  if (!KVT_ASSERT(uvs != NULL)) return;
  vro_quad_corners(x0, y0, x1, y1, uvs->x0, uvs->y0, uvs->x1, uvs->y1,
                   [&](float x, float y, float u, float v) { ui_add_vert(x, y, u, v, colour); });
}

// Fills a separate buffer with its own count; these vertices have no texture coordinates.
void alpha_ui_add_vert(float x, float y, float z, uint32_t colour) {
  if (!KVT_ASSERT(num_alpha_ui_verts < max_alpha_ui_verts)) return;
  alpha_ui_verts[num_alpha_ui_verts++] = ui_alpha_vertex{x, y, z, 1.0f, colour};
}

// Ends a batch. The result says only whether the batch fitted the capacity, so it is also true
// when the batch was empty or the model id invalid.
bool ui_copy_verts_to_model(uint32_t model_id, int32_t capacity, const char *assertion) {
  const bool fits = KVT_ASSERT_TEXT(num_ui_verts <= capacity, assertion);
  if (fits && model_id != invalid_id && num_ui_verts > 0) vro_model_add_vertices(model_id, num_ui_verts, ui_verts);
  // Cleared in every case, even when nothing was copied; otherwise leftover vertices would turn up
  // in the next model. A batch that is too big is dropped whole, not cut short.
  num_ui_verts = 0;
  return fits;
}

// Goes from the current client to its player unit and draws that unit's buff table; any failed
// step draws nothing.
void player_draw_buffs() {
  const client_data *c = game_globals.client;
  if (!KVT_ASSERT_TEXT(c, "game_globals.client")) return;
  if (!KVT_ASSERT_TEXT(c->player_id != invalid_id, "game_globals.client->player_id != invalid_id")) return;
  unit *player = unit_from_id(c->player_id);
  if (!KVT_ASSERT(player)) return;
  uint32_t capacity = 0;
  buffdebuff_data *table = player_get_buff_debuff_table(player, &capacity);
  unit_draw_buffdebuff(player, table);
}

// Halves the width with two or more views, whatever KVT_input_full_views says, unlike split_views.
int32_t ui_view_width() { return num_views >= 2 ? screen_size.x / 2 : screen_size.x; }

// Needs ui_init_graphics to have run, because the models made here take their materials from
// ui_gfx.
void ui_init() {
  ui_core_init();
  ui_inventory_init();
  ui_crafting_init();
  ui_status_init();
  ui_popup_init();
  vro_model_safe_new(&mouse_item_model, ui_gfx.mouse_item_material, max_mouse_item_vertices);
  ui_messages_reset();
  vro_model_safe_new(&messages_model, ui_gfx.ui_material, max_message_vertices);
  ui_menu_init();
  ui_font_init();
  ui_blink_reset();
  ui_boss_hp_bar_init();
  ui_quest_init();
  ui_story_log_init();
  level_up_init();
  for (ui_selection_data &s : selection) s.unit_id = invalid_id;
  ui_vendor_init();
  ui_banker_init();
  ui_refrigerator_init();
  ui_vault_init();
  ui_altar_init();
  ui_ancients_init();
  ui_town_init();
  ui_survival_init();
  ui_hotbar_init();
  ui_achievement_init();
  ui_map_create();
  achievements_enabled = true;
  ui_cursor_init();
  // Read last, so the time spent on set-up lies before the stored tick.
  ui_last_tick_time = KVT_native_ticks();
}

// Counterpart of ui_init: the core part is set up first there and freed last here.
void ui_free() {
  ui_quest_free();
  ui_story_log_free();
  ui_achievement_free();
  ui_inventory_free();
  ui_crafting_free();
  ui_vendor_free();
  ui_banker_free();
  ui_vault_free();
  ui_refrigerator_free();
  ui_altar_free();
  ui_ancients_free();
  ui_town_free();
  ui_hotbar_free();
  ui_map_free();
  level_up_free();
  ui_survival_free();
  ui_boss_hp_bar_free();
  ui_blink_free();
  ui_menu_free();
  ui_status_free();
  ui_cursor_free();
  ui_font_free();
  vro_model_safe_free(&messages_model);
  vro_model_safe_free(&mouse_item_model);
  vro_model_safe_free(&popup_model);
  ui_core_free();
}

void ui_draw() {
  ui_hotbar_draw();
  ui_popup_draw();
  ui_inventory_draw();
  ui_crafting_panel_draw();
  ui_status_draw();
  ui_mouse_item_draw();
  ui_quest_draw();
  ui_story_log_draw();
  level_up_draw();
  ui_vendor_draw();
  ui_banker_draw();
  ui_vault_draw();
  ui_altar_panel_draw();
  survival_button_draw();
  ui_refrigerator_draw();
  ancient_panel_draw();
  collector_popup_draw(ui_client_index());
  town_popup_draw(ui_client_index());
  // The menu and the messages exclude each other. The model of the one not shown is emptied, so
  // that its vertices from an earlier frame do not stay on screen; the id checks cover a model
  // that does not exist.
  if (ui_menu_is_active()) {
    ui_menu_draw();
    if (messages_model != invalid_id) vro_model_reset_vertices(messages_model);
  } else {
    if (menu_model != invalid_id) vro_model_reset_vertices(menu_model);
    ui_messages_draw();
  }
  ui_boss_hp_bar_draw();
  player_draw_buffs();
  ui_achievement_banner_draw();
  achievement_panel_draw();
  ui_map_draw();
  ui_font_draw();
  ui_warning_draw();
  ui_blink_draw();
  // The cursor comes last, after the panels, text and warnings.
  ui_cursor_draw();
}

// Advances the interface by one step without drawing; messages are handled before the warnings,
// pulses and panels.
void ui_update() {
  ui_process_messages();
  ui_warning_process();
  ui_quest_pulse_step();
  ui_crafting_update();
  // Called even while the map is off; the second argument tells it whether the map is showing in
  // some state.
  ui_process_map(true, ui_map_get_state() != map_state_off);
  ui_blink_step();
  achievement_banner_step();
}
