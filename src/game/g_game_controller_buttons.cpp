// Game controller events of the game mode: the axis and button handlers, the buttons in play (B
// with its selection memory, the hotbar buttons, the map, the utility menu, the inventory), the
// buttons of the interface modes (the in-game menu, the focus button, paging the open panel,
// binding a hotbar slot to a controller button) and the end of movement before a panel opens.
//
// The handlers act on the client's stored controller state (the events the input layer
// delivered, recorded or exchanged); the axis handler only stores and steps the interface, the
// walking and aiming happen in the client step.
#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_game_controller.h"
#include "game/g_game_input.h"
#include "generated/kvt_ids.h"
#include "items/g_items_pickup.h"
#include "native/native_input.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_inventory.h"
#include "player/g_player_ranged.h"
#include "player/g_player_skills.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_vendor.h"
#include "units/g_client.h"
#include "units/g_units.h"

// Routes controller events to play or to the interface. Each handler first selects the client,
// then stores the event, and only then asks for the left-stick mode, which decides who gets it:
// the interface modes lead to the menu, the focus button, the map and the open panel in that
// order, the other modes to the buttons in play. The focus button and its predecessor in ui_core
// are shared with the stick pointer of the client step. B also carries the selection from its
// press over to its release through the variable below.
KVT_STATE int32_t b_button_selected_id;

namespace {

// SDL game-controller buttons.
enum sdl_pad_button : int32_t {
  // The two numberings overlap with different meanings: 7 is the left stick's click here and d-pad
  // up in the game's list. An SDL number has to pass through controller_sdl_to_button before it is
  // compared with a g_ value.
  sdl_a = 0,
  sdl_b = 1,
  sdl_x = 2,
  sdl_y = 3,
  sdl_back = 4,
  sdl_start = 6,
  sdl_left_stick = 7,
  sdl_right_stick = 8,
  sdl_left_shoulder = 9,
  sdl_right_shoulder = 10,
  sdl_dpad_up = 11,
  sdl_dpad_down = 12,
  sdl_dpad_left = 13,
  sdl_dpad_right = 14,
};

// Game buttons (the controller module's numbering).
enum game_pad_button : int32_t {
  g_a = 0,
  g_b = 1,
  g_x = 2,
  g_y = 3,
  g_start = 6,
  // The four d-pad values must stay adjacent, because the focus handling tests them as the range
  // g_up to g_right.
  g_up = 7,
  g_down = 8,
  g_left = 9,
  g_right = 10,
  // Stick pushes counted as buttons; the interface reads their pressed state to move the menu
  // selection or the focus.
  g_stick_up = 11,
  g_stick_down = 12,
  g_stick_left = 13,
  g_stick_right = 14,
  // The right shoulder comes before the left here, the reverse of the SDL order.
  g_right_shoulder = 15,
  g_left_shoulder = 16,
};

constexpr int32_t map_state_large_view = 2;
constexpr int32_t survival_mode_tree = 2;
// -1 is a real category and the first page, so the crafting pages run from -1 to 10.
constexpr int32_t crafting_category_first = -1, crafting_category_last = 10;
constexpr int32_t vault_left_arrow_id = 14300, vault_right_arrow_id = 14301;

// The left-stick mode the handlers go by: the stored one while the controller is in use, else
// rest, so that the buttons still act in play.
int32_t handler_left_mode() {
  if (!controller_is_active()) return left_mode_rest;
  int32_t mode = left_mode_rest;
  controller_get_modes(&mode, nullptr);
  return mode;
}

bool interface_mode(int32_t mode) { return mode == left_mode_interface_steps || mode == left_mode_interface_pointer; }

// The left trigger acts as the shift key of the other buttons; any step outside the dead zone
// counts as held.
bool left_trigger_held() { return controller_get_axis(controller_axis_left_trigger) != 0; }

ui_core_data &core() { return ui_core[ui_core_get_client_id()]; }

void focus_on(button_definition_data *button) {
  ui_core_data &c = core();
  // Focusing the same button again must leave the predecessor alone, or the d-pad could no longer
  // return to it.
  if (button == c.game_ui_controller_button) return;
  c.previous_controller_button = c.game_ui_controller_button;
  c.game_ui_controller_button = button;
}

void move_focus(int32_t direction) {
  button_definition_data *focus = core().game_ui_controller_button;
  button_definition_data *next = nullptr;
  switch (direction) {
    case g_up:
      next = ui_core_button_controller_up(focus);
      break;
    case g_down:
      next = ui_core_button_controller_down(focus);
      break;
    case g_left:
      next = ui_core_button_controller_left(focus);
      break;
    default:
      next = ui_core_button_controller_right(focus);
      break;
  }
  // Without a neighbour in that direction the focus stays where it is.
  if (next && next != focus) focus_on(next);
}

// Press and release are sent together, because the click is made when the controller button has
// already been released.
void click_left(uint32_t modifiers) {
  process_lbutton(true, modifiers);
  process_lbutton(false, modifiers);
}

void click_right(uint32_t modifiers) {
  process_rbutton(true, modifiers);
  process_rbutton(false, modifiers);
}

// The buttons of a focus button in an open panel; true when the button was taken.
bool game_ui_standard_controller_button(int32_t g, int32_t state) {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return false;
  const bool lt = left_trigger_held();
  ui_core_data &c = core();
  const bool pressed = state == button_state_pressed, released = state == button_state_released;
  // A, B and start act on their release and the d-pad on its press. Other states of these buttons
  // are not taken here and go on to the caller's next checks.
  const bool dpad = g >= g_up && g <= g_right;
  if (c.game_ui_controller_button) {
    if (g == g_a && released) {
      if (!lt) {
        click_left(0);
      } else {
        // The shift-click chain: into the open storage panel, the crafting panel, the bag.
        if (ui_altar_shown() || ui_vendor_is_shown() || ui_refrigerator_is_active() || ui_banker_is_active())
          click_right(ui_key_flag_shift);
        // These are separate tests, not alternatives: each runs after the click before it, so
        // crafting and the bag open together get one shift-click each.
        if (ui_crafting_shown()) click_left(ui_key_flag_shift);
        if (ui_inventory_open()) click_left(ui_key_flag_shift);
      }
      return true;
    }
    if (g == g_start && released) {
      game_close_any_ui();
      return true;
    }
    if (g == g_b && released) {
      // Any use attached to the cursor is cancelled before the click. With the trigger held, seeds
      // are tried last, after the selection and the interface have both declined.
      item_cancel_cursor_use();
      if (!lt)
        click_right(0);
      else if (!ui_selection_lbutton() && !ui_core_operate())
        player_operate_hotbar_seeds(true);
      return true;
    }
    // With the left trigger held the d-pad is left to the caller, which uses left and right to
    // bind a hotbar slot.
    if (dpad && pressed && !lt) {
      move_focus(g);
      return true;
    }
    return false;
  }
  // With no focus, the first d-pad press returns to the button focused last instead of moving. The
  // memory is cleared so that it serves once, and the pointer is brought along before the refresh.
  if (dpad && pressed && c.previous_controller_button) {
    c.game_ui_controller_button = c.previous_controller_button;
    c.previous_controller_button = nullptr;
    ui_core_button_set_controller_pos_to_controller_button();
    ui_core_refresh_mouse();
    return true;
  }
  // A over the vendor window but not on a focus button still counts as a click in that window.
  if (g == g_a && pressed && ui_vendor_is_shown() && ui_core_mouse_window_id() == vendor_window_id) {
    vendor_window_left_clicked();
    return true;
  }
  return false;
}

// A page index moved by one when it stays within first..last; false when it would leave.
bool step_page(int32_t *page, int32_t step, int32_t first, int32_t last) {
  const int32_t next = *page + step;
  // Pages do not wrap round: at category 10 a step of 1 gives 11, which is refused and leaves the
  // page as it was. An empty panel has last = -1 and refuses both directions.
  if (next < first || next > last) return false;
  *page = next;
  return true;
}

// Binds the controller button g to the hotbar or ancient slot under the focus, unless another
// binding already holds that slot.
void player_set_hotbar_button(int32_t g) {
  if (!ui_inventory_open()) return;
  unit *player = unit_from_id(game_globals.client->player_id);
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT_TEXT(pcd, "pcd")) return;
  // Bindings are frozen during a recharge or a whirlwind.
  if (pcd->recharge_count != 0 || (player->flags & unit_flag_whirlwind)) return;
  const int32_t k = controller_button_to_hotbar_button(g);
  if (k < 0 || k >= num_controller_hotbar) return;
  const int32_t slot = hotbar_get_controller_selection_slot();
  if (!KVT_ASSERT_TEXT(slot >= 0 && slot < num_controller_binding_slots, "slot != invalid_id")) return;
  // The older binding wins: if button 0 holds slot 3, binding button 1 to slot 3 does nothing.
  // Button 0 must first be bound elsewhere, which frees the slot.
  for (int32_t j = 0; j < num_controller_hotbar; j++)
    if (j != k && pcd->controller_hotbar[j] == (uint32_t)slot) return;
  pcd->controller_hotbar[k] = (uint32_t)slot;
}

// Paging the open panel with the shoulders; true when the event ends here.
bool page_open_panel(int32_t g, int32_t state) {
  // Pages turn on the press. The step has a meaning only together with shoulder, since every other
  // button also yields -1.
  const bool shoulder = state == button_state_pressed && (g == g_right_shoulder || g == g_left_shoulder);
  const int32_t step = g == g_right_shoulder ? 1 : -1;
  const uint32_t ci = ui_core_get_client_id();
  // Tested before the panels, so the shoulders turn the ancient page even when crafting is open
  // beside the inventory.
  if (shoulder && ui_inventory_open() && current_ancient_rank != -1) {
    item_change_ancient_page(step);
    return true;
  }
  if (ui_crafting_shown()) {
    // A shoulder press that cancels a cursor use is spent on that and turns no page.
    if (shoulder && !item_cancel_cursor_use() &&
        step_page(&crafting[ci].category, step, crafting_category_first, crafting_category_last))
      crafting_refresh_recipe_buttons(ci);
    // The event goes on although crafting is shown, so that a hotbar slot can still be bound with
    // the inventory open beside it.
    return false;
  }
  if (ui_banker_is_active()) {
    banker_panel_data &b = banker[ci];
    // The popup and hover text belong to the old page, so they are cleared once the page has
    // really changed. The event ends here whether or not a page was turned.
    if (shoulder && step_page(&b.banker_page, step, 0, b.num_pages - 1)) {
      ui_clear_popup();
      ui_clear_hover();
      channel_play(sound_ui_click, 1.0f);
    }
    return true;
  }
  if (ui_vendor_is_shown()) {
    vendor_panel_data &v = vendor[ci];
    if (shoulder && step_page(&v.vendor_page, step, 0, v.vendor_num_pages - 1)) {
      ui_clear_popup();
      ui_clear_hover();
      channel_play(sound_ui_click, 1.0f);
    }
    return true;
  }
  if (ui_survival_panel_mode() == survival_mode_tree) {
    if (shoulder && step_page(&survival[ci].survival_page, step, 0, num_ui_survival_pages - 1)) {
      // The old page's buttons go before the new ones are made, and the controller's place in the
      // tree is reset after both.
      survival_remove_tree_buttons(ci);
      set_tree_page_buttons(ci);
      survival_controller_reset();
    }
    return true;
  }
  if (ui_story_log_is_open()) {
    if (shoulder && step_page(&story[ci].page, step, story_type_page_1, story_type_page_13)) story_log_fill_page(ci);
    return true;
  }
  if (achievement_panel_is_open()) {
    achievement_panel_data &a = achievement_panel[ci];
    if (shoulder) step_page(&a.page, step, 0, a.page_count - 1);
    return true;
  }
  if (ui_vault_is_active()) {
    // The vault is paged through its own arrow handlers, called with the ids of the two arrow
    // buttons.
    if (shoulder) {
      if (step > 0)
        vault_right_arrow_clicked(vault_right_arrow_id);
      else
        vault_left_arrow_clicked(vault_left_arrow_id);
    }
    return true;
  }
  // With no paged panel open the event goes on only if the inventory is open, which binding a slot
  // requires.
  return !ui_inventory_open();
}

// The buttons while the left stick drives the interface (modes 3 and 4).
void handle_controller_button_menu_ui(int32_t sdl_button, int32_t state) {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  const int32_t g = controller_sdl_to_button(sdl_button);
  // An active menu takes every button before the focus, panels or map can see it.
  if (ui_menu_is_active()) {
    ui_menu_controller_button(g, state);
    return;
  }
  if (game_ui_standard_controller_button(g, state)) return;
  // Reached when the focus handling did not take start. The press is swallowed too, and the panel
  // closes on the release.
  if (sdl_button == sdl_start) {
    if (state == button_state_released) game_close_any_ui();
    return;
  }
  if (ui_map_is_open()) {
    ui_map_controller_button(g, state);
    return;
  }
  if (page_open_panel(g, state)) return;
  // Binding needs the trigger held at the moment the button is released, with the focus inside the
  // hotbar window. For example, left trigger with d-pad left: the press passes the focus handling
  // untouched and the release binds the slot.
  if (state != button_state_released || !left_trigger_held()) return;
  const button_definition_data *focus = core().game_ui_controller_button;
  if (!focus || focus->window_id != hotbar_window_id) return;
  if (g == g_x || g == g_y || g == g_left || g == g_right) player_set_hotbar_button(g);
}

// B in play: the right button held, seeds or a rapid harvest on the press, the selection's
// action on the release when the selection is still the one of the press.
void handle_b_button(int32_t state) {
  client_data *c = game_globals.client;
  if (!KVT_ASSERT_TEXT(c, "game_globals.client")) return;
  if (c->game_state != game_state_playing || interface_mode(handler_left_mode())) return;
  // The flag follows the button before anything can return early, so a cancelled cursor use does
  // not leave it out of step. The release also ends repeated planting and rapid harvest.
  if (state == button_state_pressed || state == button_state_held)
    c->key_flags |= key_flag_right_button;
  else
    c->key_flags &= (uint16_t) ~(key_flag_right_button | key_flag_repeat_planting | key_flag_rapid_harvest);
  // A cancelled cursor use consumes the event; neither seeds nor the selection act on it.
  if (item_cancel_cursor_use()) return;
  const bool lt = left_trigger_held();
  if (state == button_state_pressed) {
    // Remembered even when nothing is selected, so that -1 on the release matches a press on
    // nothing.
    b_button_selected_id = (int32_t)ui_get_selected_id();
    if (lt)
      player_attempt_rapid_harvest();
    else
      player_operate_hotbar_seeds(true);
    return;
  }
  if (state != button_state_released) return;
  const int32_t selected = (int32_t)ui_get_selected_id();
  // The selection may change while B is down; the release then does nothing rather than act on a
  // unit that was not pressed.
  if (selected != b_button_selected_id) return;
  if (lt || selected == -1) {
    ui_selection_rbutton(lt);
    return;
  }
  unit *u = unit_from_id((uint32_t)selected);
  if (!KVT_ASSERT_TEXT(u, "selected")) return;
  // Objects and NPCs are offered the left-button action first; the right-button action follows if
  // that declines, and directly for other units.
  if ((u->unit_type == unit_type_object || u->unit_type == unit_type_npc) && ui_selection_lbutton()) return;
  ui_selection_rbutton(false);
}

void hotbar_button(int32_t g, int32_t state) {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  // The two changes of state are passed on; a held state is dropped.
  if (state == button_state_pressed) player_use_hotbar_button(g, button_state_pressed);
  if (state == button_state_released) player_use_hotbar_button(g, button_state_released);
}

void open_inventory(bool with_crafting) {
  if (ui_inventory_open()) return;
  // Movement has to end while the game still owns the stick, since the walk flags are no longer
  // renewed once the interface takes it over.
  controller_end_movement();
  ui_toggle_inventory();
  // The call is a toggle, so it is made only when crafting is hidden; otherwise it would close the
  // panel.
  if (with_crafting && !ui_crafting_shown()) ui_crafting_toggle();
}

// The buttons in play.
void handle_controller_button_game(int32_t sdl_button, int32_t state) {
  client_data *c = game_globals.client;
  const bool pressed = state == button_state_pressed, released = state == button_state_released;
  // The large map leaves the game's buttons in play, so start and d-pad up and down ask for it and
  // pass the event to the map.
  const bool large_map = ui_map_state(c->client_id) == map_state_large_view;
  switch (sdl_button) {
    case sdl_a:
      // The flag lasts from press to release, so the jump can see how long A is held.
      if (pressed) c->key_flags |= key_flag_jump;
      if (released) c->key_flags &= (uint16_t)~key_flag_jump;
      break;
    case sdl_b:
      handle_b_button(state);
      break;
    case sdl_x:
    case sdl_y:
    case sdl_dpad_left:
    case sdl_dpad_right:
      hotbar_button(controller_sdl_to_button(sdl_button), state);
      break;
    case sdl_back:
      // Acts on the release, so the same click of the button cannot reach the map's own handler
      // after the map has opened.
      if (released) {
        controller_end_movement();
        ui_map_toggle();
      }
      break;
    case sdl_start:
      if (!released) break;
      if (large_map) {
        ui_map_controller_button(g_start, button_state_released);
      } else {
        controller_end_movement();
        game_start_utility_menu();
      }
      break;
    case sdl_left_stick:
      if (pressed) {
        item_cancel_cursor_use();
        player_hit_sleep_button();
      }
      // Releasing the stick's click clears the latch for the next press.
      if (released) c->sleep_latch = false;
      break;
    case sdl_right_stick:
      if (!pressed) break;
      item_cancel_cursor_use();
      // The click recharges a selected wand and otherwise changes the layer state.
      if (player_has_wand_selected())
        player_recharge();
      else
        player_update_layer_state();
      break;
    case sdl_left_shoulder:
    case sdl_right_shoulder:
      if (!pressed) break;
      item_cancel_cursor_use();
      player_wheel_hotbar_selection(sdl_button == sdl_right_shoulder ? 1 : -1);
      break;
    case sdl_dpad_up:
      // The map gets each state of the button. Opening the inventory needs no state test, because
      // open_inventory returns at once when it is already open.
      if (large_map)
        ui_map_controller_button(g_up, state);
      else
        open_inventory(true);
      break;
    case sdl_dpad_down:
      if (large_map)
        ui_map_controller_button(g_down, state);
      else
        open_inventory(false);
      break;
    default:
      break;
  }
}

// The stick while it drives the interface: the menu selection, or the focus button by steps.
void handle_controller_axis_ui(int32_t mode) {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  // The returned direction is not used here; the stick's button states are read after this call.
  if (mode == left_mode_interface_steps) controller_get_ui_left_stick_direction();
  if (ui_menu_is_active()) {
    if (controller_get_button_state(g_stick_up) == button_state_pressed) {
      ui_menu_up();
      ui_menu_snap_cursor();
    }
    if (controller_get_button_state(g_stick_down) == button_state_pressed) {
      ui_menu_down();
      ui_menu_snap_cursor();
    }
    return;
  }
  // Focus steps belong to mode 3. In pointer mode the focus follows the cursor, which
  // update_left_stick_cursor moves in the client step.
  if (!core().game_ui_controller_button || mode != left_mode_interface_steps) return;
  // Pairs each stick direction with the d-pad value move_focus expects. The first pressed one
  // wins, so a diagonal moves the focus once, up or down before left or right.
  const int32_t directions[][2] = {
      {g_stick_up, g_up}, {g_stick_down, g_down}, {g_stick_left, g_left}, {g_stick_right, g_right}};
  for (const auto &d : directions) {
    if (controller_get_button_state(d[0]) == button_state_pressed) {
      move_focus(d[1]);
      return;
    }
  }
}

}  // namespace

void game_select_controller_client() {
  // The client is replaced on every event, also by null, so a choice left from an earlier event
  // cannot receive this one.
  game_globals.client = KVT_input_net_session() ? KVT_input_select_client() : nullptr;
  if (game_globals.client) return;
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    if (c.client_kind == client_kind_single || c.client_kind == client_kind_second) {
      game_globals.client = &c;
      return;
    }
  }
}

void appmode_game_controller_axis(int axis, int value) {
  game_select_controller_client();
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  // The value is stored before the mode is asked for. Outside the interface modes nothing more
  // happens here; process_controller_axis uses the stored value later.
  controller_handle_axis_input(axis, value);
  const int32_t mode = handler_left_mode();
  if (interface_mode(mode)) handle_controller_axis_ui(mode);
}

void appmode_game_controller_button(bool down, int sdl_button) {
  game_select_controller_client();
  client_data *c = game_globals.client;
  if (!KVT_ASSERT_TEXT(c, "game_globals.client")) return;
  // Turns the raw up or down into the pressed, held or released state the handlers test, recorded
  // under the client's own controller.
  const int32_t state = handle_my_button_input(c->controller_id, down, controller_sdl_to_button(sdl_button));
  if (interface_mode(handler_left_mode())) {
    handle_controller_button_menu_ui(sdl_button, state);
    return;
  }
  handle_controller_button_game(sdl_button, state);
}

void controller_end_movement() {
  client_data *c = game_globals.client;
  if (!KVT_ASSERT_TEXT(c, "game_globals.client")) return;
  // Targeting ends first, while the client is still in play. Jump and the button flags are not
  // cleared here; their own release events do that.
  if (skill_targeting_active) player_end_skill_targeting();
  // process_controller_axis rewrites the walk flags only in the rest and pushed-far modes, so a
  // flag left set here would keep the player walking behind the open panel.
  c->key_flags &= (uint16_t) ~(key_flag_left | key_flag_right | key_flag_up | key_flag_crouch);
}
