// Community screen (app mode 5).
#include "menus/g_community.h"

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_texture.h"
#include "menus/g_menu_common.h"
#include "native_platform.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"

// Runs a menu screen whose buttons open web pages through the system shell, plus a Back button to
// the main menu. Entering creates the graphics, registers one window and adds the buttons; each
// frame then redraws everything from the link table and the current button states. Clicks come
// back through the callbacks stored in the button records, while controller input goes through
// community_nav, which points at the focus variables kept here. The exit handler releases what the
// enter handler made, so frames may run only between the two.
KVT_STATE button_definition_data community_link_buttons[num_community_links];
KVT_STATE button_definition_data community_back_button;
KVT_STATE button_definition_data *community_controller_button;
KVT_STATE int32_t community_hover_button_id;
KVT_STATE static button_definition_data *cc_previous_button;
KVT_STATE static window_definition_data community_window;
KVT_STATE static uint32_t community_texture;
KVT_STATE static uint32_t community_material;
KVT_STATE static uint32_t community_icon_model;
KVT_STATE static uint32_t community_frame_model;

namespace {

// A row's index serves several purposes: it picks the button record, sets the vertical position
// and is the number the click callbacks pass to open_link. Reordering the rows therefore means
// changing those callbacks as well.
struct community_link_row {
  int32_t id;
  int32_t caption;
  uint32_t frame_colour;
  // The boxes end at 0.48 or start at 0.52, and the gap keeps texture filtering at an icon's edge
  // from picking up its neighbour.
  box icon;  // u0, v0, u1, v1 in the 2 x 2 atlas
  void (*on_click)(int32_t, bool);
  const char *address;
};

// clang-format off
const community_link_row community_links[num_community_links] = {
    {community_chat_invite_id, 3236, 0xFF29429Eu, {0.00f, 0.52f, 0.48f, 1.00f}, community_do_chat_invite, "https://chat.cinderdeep.example/invite"},
    {community_social_feed_id, 3237, 0xFF32A6EEu, {0.52f, 0.00f, 1.00f, 0.48f}, community_do_social_feed, "https://social.cinderdeep.example/"},
    {community_forum_id,       3239, 0xFFFF3F18u, {0.00f, 0.00f, 0.48f, 0.48f}, community_do_forum,       "https://forum.cinderdeep.example/"},
    {community_wiki_id,        3238, 0xFF9F4D07u, {0.52f, 0.52f, 1.00f, 1.00f}, community_do_wiki,        "https://wiki.cinderdeep.example/"},
};
// clang-format on

constexpr const char *community_file = "ui_gfx\\community.rz6";
constexpr int32_t community_layer = 4;
constexpr int32_t back_string = string_id_menu_back_small;
constexpr int32_t link_frame_piece = 82;       // the sheet's plain button frame
constexpr int32_t highlight_frame_piece = 81;  // the sheet's hovered button frame
constexpr uint32_t white = 0xFFFFFFFFu;

// Holds addresses, not values, so the shared menu helpers work on this screen's current focus and
// can change it.
constexpr menu_controller_nav community_nav = {&community_controller_button, &community_back_button,
                                               &cc_previous_button, true};

struct link_layout {
  float c, width, height, step, x0, y0;
};

// Both the button rectangles and the drawing come from this function, which keeps the clickable
// area under the picture. With ui_scale 1, c is 4, so a button is 512 x 96 and the step 112. In a
// 1920 x 1080 view the column is 3 * 112 + 96 = 432 high, giving x0 = 704 and y0 = 324. The 3
// counts the steps between four rows and must follow the number of links.
link_layout layout() {
  const float c = 4.0f * ui_scale, h = 24.0f * c, e = 4.0f * c + h;
  const float W = (float)menu_view_width(), H = (float)menu_view_height();
  return link_layout{c, 128.0f * c, h, e, (W - 128.0f * c) / 2.0f, (H - (3.0f * e + h)) / 2.0f};
}

void create_links() {
  const link_layout l = layout();
  for (int32_t i = 0; i < num_community_links; i++) {
    button_definition_data &b = community_link_buttons[i];
    b = button_definition_data{};
    b.window_id = community_window_id;
    b.text_string_id = community_links[i].caption;
    b.popup_string_id = -1;
    b.button_id = community_links[i].id;
    b.x = menu_round(l.x0);
    // Rounding the step before multiplying keeps the spacing equal in whole pixels: 324, 436, 548,
    // 660 in the example at layout.
    b.y = menu_round(l.y0) + i * menu_round(l.step);
    b.width = menu_round(l.width);
    b.height = menu_round(l.height);
    b.on_left_click = community_links[i].on_click;
    // The first button has no upper and the last no lower neighbour, so the chain does not wrap
    // around.
    b.neighbour_up = i > 0 ? &community_link_buttons[i - 1] : nullptr;
    b.neighbour_down = i + 1 < num_community_links ? &community_link_buttons[i + 1] : nullptr;
    b.on_navigate = community_button_navigate;
  }
}

void create_back() {
  const float s = menu_text_scale();
  button_definition_data &b = community_back_button;
  b = button_definition_data{};
  b.window_id = community_window_id;
  b.text_string_id = back_string;
  b.popup_string_id = -1;
  b.button_id = community_back_id;
  b.x = 32;
  // Keeps the button's lower edge 96 pixels above the bottom of the view. At height 1080 and s = 3
  // the button is 48 high, so y is 1080 - 96 - 48 = 936.
  b.y = menu_view_height() - 96 - menu_round(16.0f * s);
  b.width = menu_round(96.0f * s);
  b.height = menu_round(16.0f * s);
  b.on_left_click = community_do_back;
  b.on_mouse_over = community_button_hover;
  b.on_navigate = community_controller_back_to_buttons;
}

void add_icon_quad(float x0, float y0, float x1, float y1, const box &uv) {
  vro_quad_corners(x0, y0, x1, y1, uv.x0, uv.y0, uv.x1, uv.y1,
                   [](float x, float y, float u, float v) { ui_add_vert(x, y, u, v, white); });
}

// Frames and icons use different materials and so need separate models, yet both are gathered in
// the same interface vertex buffer. The frames must be copied out before the first icon is added,
// or they would land in the icon model.
void draw_community_link_btns() {
  const link_layout l = layout();
  const float caption_scale = 3.0f * ui_scale;
  // Last frame's vertices have to go first, since this frame's are added anew.
  if (community_frame_model != invalid_id) vro_model_reset_vertices(community_frame_model);
  if (community_icon_model != invalid_id) vro_model_reset_vertices(community_icon_model);
  num_ui_verts = 0;
  for (int32_t i = 0; i < num_community_links; i++) {
    const float y0 = l.y0 + (float)i * l.step, x1 = l.x0 + l.width;
    ui_add_polys(l.x0, y0, x1, y0 + l.height, &ui_uv_boxes[link_frame_piece], community_links[i].frame_colour);
    // The highlight is laid over the tinted frame, not drawn in its place, so the link's colour
    // remains beneath it.
    if (ui_core_get_button_state(&community_link_buttons[i]) > 0)
      ui_add_polys(l.x0, y0, x1, y0 + l.height, &ui_uv_boxes[highlight_frame_piece], white);
    menu_draw_string_id(l.x0 + 0.3f * l.width, y0 + (l.height - 16.0f * caption_scale) / 2.0f,
                        (uint32_t)community_links[i].caption, white, caption_scale);
  }
  ui_copy_verts_to_model(community_frame_model, max_community_vertices, "num_ui_verts <= max_community_vertices");
  // The icon is a square of 0.7 button heights, centred in the left 30 percent of the button; the
  // caption starts where that part ends. For a 512 x 96 button the side is 67.2, the left margin
  // (153.6 - 67.2) / 2 = 43.2 and the top margin 14.4.
  const float a = 0.7f * l.height;
  for (int32_t i = 0; i < num_community_links; i++) {
    const float left = l.x0 + (0.3f * l.width - a) / 2.0f, top = l.y0 + (float)i * l.step + (l.height - a) / 2.0f;
    add_icon_quad(left, top, left + a, top + a, community_links[i].icon);
  }
  ui_copy_verts_to_model(community_icon_model, max_community_vertices, "num_ui_verts <= max_community_vertices");
}

void open_link(int32_t link) {
  channel_play(sound_ui_click, 1.0f);
  wchar16 address[128];
  int32_t n = 0;
  // Widens byte by byte, which is right only for plain ASCII addresses. The limit of 127 leaves
  // room for the closing zero; anything longer is cut.
  for (const char *p = community_link_address(link); *p && n < 127; p++) address[n++] = (wchar16)*p;
  address[n] = 0;
  KVT_ShellExecuteW(nullptr, nullptr, address, nullptr, nullptr, 1);
}

}  // namespace

// An index out of range yields an empty string instead of null, so open_link can read the first
// character without a test.
const char *community_link_address(int32_t link) {
  if (!KVT_ASSERT(link >= 0 && link < num_community_links)) return "";
  return community_links[link].address;
}

void g_community_image_init() {
  // Set explicitly because draw_community_link_btns compares the model ids with invalid_id before
  // emptying them.
  community_texture = community_material = community_icon_model = community_frame_model = invalid_id;
  community_hover_button_id = -1;
  app_mode_data &m = app_mode_table[appmode_community];
  m.enter = appmode_community_init;
  m.exit = appmode_community_exit;
  m.frame = appmode_community_frame;
  // Mouse and keyboard use the handlers common to the menus; the controller needs its own, as they
  // have to pass community_nav.
  m.mouse_move = appmode_menu_mousemove;
  m.left_button = appmode_menu_lbutton;
  m.key_down = appmode_menu_keydown;
  m.controller_axis = appmode_community_controller_axis;
  m.controller_button = appmode_community_controller_button;
}

// Creation follows dependency: texture, then material, then icon model. The frame model uses the
// interface's ui_material, so the shared interface setup comes before it.
void appmode_community_init() {
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  vro_texture_safe_new(&community_texture, community_file);
  vro_material_safe_new(&community_material, material_type_ui, community_texture, community_layer);
  vro_model_safe_new(&community_icon_model, community_material, max_community_vertices);
  vro_model_safe_new(&community_frame_model, ui_gfx.ui_material, max_community_vertices);
  community_window = window_definition_data{community_window_id, 0, 0, menu_view_width(), menu_view_height(), nullptr};
  // The window goes in before the buttons, which refer to it by window_id.
  ui_core_window_add(&community_window);
  create_back();
  create_links();
  ui_core_button_add(&community_back_button);
  for (button_definition_data &b : community_link_buttons) ui_core_button_add(&b);
  community_hover_button_id = -1;
  // Forgets the button remembered on an earlier visit.
  cc_previous_button = nullptr;
  community_controller_button = &community_link_buttons[0];
  // With a controller in use, the hover id, the focus pointer and the controller position must all
  // name the first link from the start.
  if (controller_is_active()) {
    community_hover_button_id = community_chat_invite_id;
    controller_set_left_mode(3);
    ui_core_button_set_controller_pos(community_controller_button);
  }
  ui_core_refresh_mouse();
}

// Models go before the material they use, and the material before its texture. The interface's
// ui_material is only borrowed by the frame model, so it is not freed here.
void appmode_community_exit() {
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
  vro_model_safe_free(&community_icon_model);
  vro_model_safe_free(&community_frame_model);
  vro_material_safe_free(&community_material);
  vro_texture_safe_free(&community_texture);
}

// All text has to be added between ui_font_reset and ui_font_draw. The cursor follows the font,
// and rendering comes last, once every model is filled.
void appmode_community_frame() {
  menu_frame_step();
  ui_font_reset();
  menu_common_draw_background(true);
  draw_community_link_btns();
  menu_highlight_begin();
  menu_draw_text_button(&community_back_button, ui_core_get_button_state(&community_back_button), true,
                        menu_text_scale());
  menu_highlight_end();
  debug_draw_overlay();
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}

void appmode_community_controller_axis(int axis, int value) { menu_nav_controller_axis(&community_nav, axis, value); }
void appmode_community_controller_button(bool pressed, int sdl_button) {
  menu_nav_controller_button(&community_nav, pressed, sdl_button);
}

void community_button_hover(int32_t id) { menu_hover_sound(&community_hover_button_id, id); }

button_definition_data *community_button_navigate(button_definition_data *button, int32_t direction) {
  return menu_navigate_to_back(&community_nav, button, direction);
}

// Ignores the button passed in, because the target is the link remembered in cc_previous_button.
// That pointer must be set by then, so Back has to be reached from a link first.
button_definition_data *community_controller_back_to_buttons(button_definition_data *, int32_t direction) {
  return menu_navigate_back_to_previous(&community_nav, direction, "cc_previous_button != NULL");
}

// Only stores the next mode; nothing is torn down inside the callback.
void community_do_back(int32_t id, bool) {
  if (!KVT_ASSERT_TEXT(id == community_back_id, "id == community_back_id")) return;
  channel_play(sound_ui_click, 1.0f);
  next_app_mode = appmode_main_menu;
}

// Like the other link callbacks, accepts only its own button id, so a wrongly bound button opens
// nothing. The number passed on is the row in community_links: chat 0, social feed 1, forum 2,
// wiki 3.
void community_do_chat_invite(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == community_chat_invite_id, "id == community_chat_invite_id")) open_link(0);
}
void community_do_social_feed(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == community_social_feed_id, "id == community_social_feed_id")) open_link(1);
}
void community_do_forum(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == community_forum_id, "id == community_forum_id")) open_link(2);
}
void community_do_wiki(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == community_wiki_id, "id == community_wiki_id")) open_link(3);
}
