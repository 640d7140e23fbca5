// Interface core: per-client windows, buttons and labels, hit tests, clicks and controller focus.
#include "ui/g_ui_core.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_cursor.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "ui/g_ui_selection.h"
#include "ui/ui_local.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Routes pointer and controller input to windows, buttons and labels, with separate state for each
// client. Windows form a linked list of slots, and each window heads its own list of element slots
// that point to button or label records owned by the caller. A pointer move finds the first window
// in the list under the pointer, then its first element there, and stores both slots; the click
// and operate calls act on those stored slots. Changes to the lists therefore refresh the hover
// where a stored slot could go stale. The current client must be set before a call, as it selects
// the state.
KVT_STATE ui_core_data ui_core[4];
KVT_STATE int32_t current_ancient_id;
KVT_STATE int32_t current_ancient_rank;

namespace {

constexpr int32_t direction_up = 1, direction_down = 2, direction_left = 4, direction_right = 8;

ui_core_data &core() { return ui_core[ui_client_index()]; }

ivector2d current_cursor() { return cursor_positions[ui_client_index()]; }

// Both edges count as inside, so a box from 105 to 115 covers 11 pixels.
bool inside(int32_t px, int32_t py, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return px >= left && px <= right && py >= top && py <= bottom;
}

// The element's box in view pixels (inclusive).
void element_box(const ui_core_data &c, const ui_element_data &e, int32_t *l, int32_t *t, int32_t *r, int32_t *b) {
  // Element positions are relative to their window, which is why moving a window needs no change
  // to its elements. Window left 100, button x 5 and width 10 give 105..115.
  const ui_window_slot &w = c.ui_windows[e.window];
  int32_t x, y, width, height;
  if (e.button) {
    x = e.button->x, y = e.button->y, width = e.button->width, height = e.button->height;
  } else {
    x = e.label_definition->x, y = e.label_definition->y;
    width = e.label_definition->width, height = e.label_definition->height;
  }
  *l = w.left + x, *t = w.top + y, *r = w.left + x + width, *b = w.top + y + height;
}

bool element_hit(const ui_core_data &c, const ui_element_data &e, int32_t px, int32_t py) {
  int32_t l, t, r, b;
  element_box(c, e, &l, &t, &r, &b);
  return inside(px, py, l, t, r, b);
}

bool cursor_on_element(const ui_core_data &c, const ui_element_data &e) {
  const ivector2d at = current_cursor();
  return element_hit(c, e, at.x, at.y);
}

void set_hover_popup(int32_t string_id) {
  ui_selection_data &s = selection[ui_client_index()];
  // The ancient's id and rank are dropped only when the popup changes. Hovering on over the same
  // string keeps them, since this runs again on each pointer move.
  if (!(s.hover_id == string_id && s.hover_kind != 0)) {
    current_ancient_id = -1;
    current_ancient_rank = -1;
  }
  s.hover_id = string_id;
  s.hover_kind = 2;
}

// The records are cleared byte by byte before their fields are set: assigning a braced record
// would copy a stack temporary's padding bytes into the game image, which every fresh process
// must build alike.
void clear_element(ui_element_data &e) {
  // Zero is a valid slot, so the links must be set to -1 after the clear to mark the end of a
  // list.
  memset(&e, 0, sizeof e);
  e.window = e.next_element = -1;
}

void clear_window(ui_window_slot &w) {
  memset(&w, 0, sizeof w);
  w.first_element = w.next_window = -1;
}

// Unlinks the window slot from the window list.
void unlink_window(ui_core_data &c, int32_t slot) {
  if (c.first_window == slot) {
    c.first_window = c.ui_windows[slot].next_window;
    return;
  }
  for (int32_t w = c.first_window; w != -1; w = c.ui_windows[w].next_window)
    if (c.ui_windows[w].next_window == slot) {
      c.ui_windows[w].next_window = c.ui_windows[slot].next_window;
      return;
    }
}

// Unlinks and frees the element of the window slot that matches; false when none does.
template <typename Match>
bool remove_element(ui_core_data &c, int32_t window, Match match) {
  // Walks by the address of the link rather than by slot, so the head of the list and a middle
  // element are unlinked by the same assignment.
  int32_t *link = &c.ui_windows[window].first_element;
  while (*link != -1) {
    ui_element_data &e = c.ui_elements[*link];
    if (match(e)) {
      // The slot number is saved because the next assignment overwrites *link, and the element's
      // next link must be read before clearing sets it to -1.
      const int32_t slot = *link;
      *link = e.next_element;
      clear_element(c.ui_elements[slot]);
      return true;
    }
    link = &e.next_element;
  }
  return false;
}

// A new element at the head of the window's list; false when the table is full.
bool add_element(ui_core_data &c, int32_t window, button_definition_data *button, label_definition_data *label) {
  // The new element's next link takes the old head before the head is replaced. An element added
  // later is therefore hit first where two overlap.
  const int32_t slot = get_next_available_element();
  if (slot == -1) return false;
  ui_element_data &e = c.ui_elements[slot];
  e = ui_element_data{1, button, label, 0, window, c.ui_windows[window].first_element};
  c.ui_windows[window].first_element = slot;
  return true;
}

// Steps 6 to 9 of the hover update inside the window under the pointer; false on a broken list.
bool hover_elements(ui_core_data &c, int32_t x, int32_t y, int32_t previous) {
  for (int32_t i = c.ui_windows[c.mouse_over_window].first_element; i != -1; i = c.ui_elements[i].next_element) {
    ui_element_data &e = c.ui_elements[i];
    if (!KVT_ASSERT_TEXT(e.used, "ui_core[ client_id ].ui_elements[elist].used")) return false;
    if (e.button) {
      if (!element_hit(c, e, x, y)) {
        e.element_state = 0;
        continue;
      }
      c.mouse_over_element = i;
      if (previous != i) button_clear_down(previous);
      // Only an idle button is raised to hovered; a pressed one keeps state 2 while the pointer
      // moves within it.
      if (e.element_state == 0) e.element_state = 1;
      // A disabled button still becomes the hovered element and covers what lies behind it, but it
      // runs no callback and sets no popup.
      if (e.button->button_flags & button_flag_disabled) return true;
      // A button's own callback takes the place of its popup string, whereas a label below may use
      // both.
      if (e.button->on_mouse_over)
        e.button->on_mouse_over(e.button->button_id);
      else if (e.button->popup_string_id != -1)
        set_hover_popup(e.button->popup_string_id);
      return true;
    }
    if (!KVT_ASSERT_TEXT(e.label_definition, "ui_core[ client_id ].ui_elements[ elist ].label_definition_data"))
      return false;
    if (!element_hit(c, e, x, y)) continue;
    c.mouse_over_label = i;
    button_clear_down(previous);
    if (e.label_definition->on_mouse_over) e.label_definition->on_mouse_over(e.label_definition->label_id);
    if (e.label_definition->popup_string_id != -1) set_hover_popup(e.label_definition->popup_string_id);
    return true;
  }
  // Reached when the pointer is in the window but on none of its elements: the old press is
  // dropped and the popup goes away.
  button_clear_down(previous);
  ui_clear_hover();
  return true;
}

// The hovered element for a pointer action: -1 none, -2 when the slot is found free.
int32_t hovered_button(ui_core_data &c) {
  const int32_t mef = c.mouse_over_element;
  if (mef == -1) return -1;
  if (!KVT_ASSERT_TEXT(c.ui_elements[mef].used, "ui_core[ client_id ].ui_elements[ mef ].used")) return -2;
  return mef;
}

// Tries the button's own on_navigate first and the fixed neighbour second. With no target the same
// button comes back, so a caller can store the result without testing for the end of a row.
// Nothing here writes game_ui_controller_button.
button_definition_data *navigate(button_definition_data *button, int32_t direction, button_definition_data *neighbour) {
  if (!KVT_ASSERT_TEXT(button, "current_button")) return nullptr;
  button_definition_data *target = button->on_navigate ? button->on_navigate(button, direction) : nullptr;
  if (!target) target = neighbour;
  if (!target) return button;
  // The cursor moves before the refresh, because the refresh hit-tests at the stored cursor
  // position.
  ui_core_button_set_controller_pos(target);
  ui_clear_hover();
  ui_core_refresh_mouse();
  return target;
}

}  // namespace

// Falls back to 0 without a client or when its id is out of range, so the result can index the
// per-client arrays directly.
uint32_t ui_client_index() {
  if (!game_globals.client) return 0;
  const uint32_t id = game_globals.client->client_id;
  if (!KVT_ASSERT_TEXT(id < (uint32_t)max_clients, "game_globals.client->client_id < max_clients")) return 0;
  return id;
}

uint32_t ui_core_get_client_id() { return ui_client_index(); }

namespace {

// Zeroed memory is not an empty core: a zero link would name slot 0. This must run before the
// lists are first walked.
void empty_core(ui_core_data &c) {
  for (ui_window_slot &w : c.ui_windows) clear_window(w);
  for (ui_element_data &e : c.ui_elements) clear_element(e);
  c.first_window = c.mouse_over_window = c.mouse_over_element = c.mouse_over_label = -1;
  c.game_ui_controller_button = c.previous_controller_button = c.stored_controller_button = nullptr;
}

}  // namespace

void ui_core_init() { empty_core(core()); }

// Unlike ui_core_init, which resets only the current client, this prepares the cores of all four
// without needing a client.
void ui_core_image_init() {
  for (ui_core_data &c : ui_core) empty_core(c);
}

void ui_core_free() {
  ui_core_data &c = core();
  for (ui_window_slot &w : c.ui_windows) clear_window(w);
  for (ui_element_data &e : c.ui_elements) clear_element(e);
  // The hover slots are left as they were. The click and operate calls test first_window before
  // reading them, and the next pointer move sets them anew.
  c.first_window = -1;
  c.game_ui_controller_button = c.stored_controller_button = nullptr;
}

// Turns a window id into its slot, which is what the lists link by. A missing id raises the
// assert, so this is no way to probe whether a window is open.
int32_t get_window_from_id(int32_t window_id) {
  const ui_core_data &c = core();
  for (int32_t w = c.first_window; w != -1; w = c.ui_windows[w].next_window)
    if (c.ui_windows[w].used && c.ui_windows[w].window_id == window_id) return w;
  KVT_ASSERT_TEXT(false, "found");
  return -1;
}

// Scans the whole table even after a free slot is found, since a window with the same id may sit
// in a later slot. Returns the lowest free slot, or -1 for a duplicate id or a full table.
int32_t get_next_available_window(int32_t new_id) {
  const ui_core_data &c = core();
  int32_t count = 0, free_slot = -1;
  for (int32_t i = 0; i < max_windows; i++) {
    if (!c.ui_windows[i].used) {
      if (free_slot == -1) free_slot = i;
      continue;
    }
    count++;
    if (!KVT_ASSERT_TEXT(c.ui_windows[i].window_id != new_id, "ui_core[ client_id ].ui_windows[i].window_id != new_id"))
      return -1;
  }
  if (!KVT_ASSERT_TEXT(count < max_windows, "count < max_windows")) return -1;
  return free_slot;
}

// The table is shared by the client's windows, so many elements in one window leave fewer for the
// others.
int32_t get_next_available_element() {
  const ui_core_data &c = core();
  int32_t index = 0;
  while (index < max_elements && c.ui_elements[index].used) index++;
  if (!KVT_ASSERT_TEXT(index < max_elements, "index < max_elements")) return -1;
  return index;
}

void ui_core_window_add(const window_definition_data *window) {
  if (!KVT_ASSERT_TEXT(window, "win")) return;
  const int32_t slot = get_next_available_window(window->window_id);
  if (slot == -1) return;
  ui_core_data &c = core();
  // The -1 starts an empty element list, and the old head becomes next_window. The newest window
  // is thus tested first and lies above older ones where they overlap.
  c.ui_windows[slot] =
      ui_window_slot{1, window->window_id, window->left, window->top, window->right, window->bottom, -1, c.first_window,
                     0, window->on_click};
  c.first_window = slot;
  // The new window may have opened under a resting pointer, so the hover is worked out again
  // without waiting for a move.
  ui_core_refresh_mouse();
}

// Takes the window's elements with it, so buttons and labels need no removal of their own first.
// The caller's records are not freed, only the slots that point to them.
void ui_core_window_remove(int32_t window_id) {
  const int32_t slot = get_window_from_id(window_id);
  if (slot == -1) return;
  ui_core_data &c = core();
  ui_window_slot &w = c.ui_windows[slot];
  if (!KVT_ASSERT_TEXT(w.used, "ui_core[ client_id ].ui_windows[wlist].used")) return;
  unlink_window(c, slot);
  for (int32_t e = w.first_element; e != -1;) {
    // Read before the clear, which sets the link to -1 and would end the walk after one element.
    const int32_t next = c.ui_elements[e].next_element;
    clear_element(c.ui_elements[e]);
    e = next;
  }
  clear_window(w);
  // Without this the stored hover could still name a freed slot, and the next click would fail the
  // used check in hovered_button.
  ui_core_refresh_mouse();
}

void ui_core_window_move(int32_t window_id, int32_t left, int32_t top) {
  const int32_t slot = get_window_from_id(window_id);
  if (slot == -1) return;
  ui_window_slot &w = core().ui_windows[slot];
  // The far edges shift by the same distance and must go first, while left and top still hold the
  // old position. Moving 10..50 to 30 adds 20 and gives 30..70.
  w.right += left - w.left;
  w.bottom += top - w.top;
  w.left = left;
  w.top = top;
}

// Lets a left press that hits no button fall through to whatever is behind the interface. Buttons
// in the window still take their clicks.
void ui_core_window_passthrough(int32_t window_id) {
  const int32_t slot = get_window_from_id(window_id);
  if (slot == -1) return;
  core().ui_windows[slot].passthrough = 1;
  core().ui_windows[slot].on_click = nullptr;
}

// The window named by the button must already be open. The record is kept by pointer, so it has to
// outlive its element.
void ui_core_button_add(button_definition_data *button) {
  if (!KVT_ASSERT_TEXT(button, "button")) return;
  if (!KVT_ASSERT(button->window_id >= mm_window_id)) return;
  const int32_t win = get_window_from_id(button->window_id);
  if (!KVT_ASSERT_TEXT(win != -1, "win != invalid_id")) return;
  // The element is added inside the assert's argument, so this relies on the macro evaluating that
  // argument in every build.
  KVT_ASSERT_TEXT(add_element(core(), win, button, nullptr), "new_button != invalid_id");
}

void ui_core_label_add(int32_t window_id, label_definition_data *label) {
  if (!KVT_ASSERT_TEXT(label, "label")) return;
  const int32_t win = get_window_from_id(window_id);
  if (!KVT_ASSERT_TEXT(win != -1, "win != invalid_id")) return;
  KVT_ASSERT_TEXT(add_element(core(), win, nullptr, label), "new_label != invalid_id");
}

// Searches the list itself instead of calling get_window_from_id, so a window that is already
// closed is passed over quietly; a label missing from an open window raises the assert.
void ui_core_label_remove(int32_t window_id, label_definition_data *label) {
  ui_core_data &c = core();
  for (int32_t w = c.first_window; w != -1; w = c.ui_windows[w].next_window) {
    if (c.ui_windows[w].window_id != window_id) continue;
    if (!KVT_ASSERT_TEXT(remove_element(c, w, [&](const ui_element_data &e) { return e.label_definition == label; }),
                         "found"))
      return;
    ui_core_refresh_mouse();
    return;
  }
}

// Only sets a flag on the record. The button stays in its window and still catches the pointer,
// but its click handlers no longer run.
void ui_core_button_disable(button_definition_data *button) {
  if (KVT_ASSERT_TEXT(button, "button")) button->button_flags |= button_flag_disabled;
}

void ui_core_button_enable(button_definition_data *button) {
  if (KVT_ASSERT_TEXT(button, "button")) button->button_flags &= ~button_flag_disabled;
}

// Unlike the label version, this raises the assert both when the window is gone and when the
// button is not in it.
void ui_core_button_remove(button_definition_data *button) {
  if (!KVT_ASSERT_TEXT(button, "button")) return;
  ui_core_data &c = core();
  for (int32_t w = c.first_window; w != -1; w = c.ui_windows[w].next_window) {
    if (c.ui_windows[w].window_id != button->window_id) continue;
    if (remove_element(c, w, [&](const ui_element_data &e) { return e.button == button; })) {
      ui_core_refresh_mouse();
      return;
    }
  }
  KVT_ASSERT_TEXT(false, "found");
}

// Returns true when the window under the pointer is the same as before, including none before and
// none now. It returns false when no window exists or a list is broken. Moving between two buttons
// of one window still counts as the same.
bool ui_core_mousemove(int32_t x, int32_t y, int32_t) {
  ui_core_data &c = core();
  const int32_t previous_element = c.mouse_over_element, previous_window = c.mouse_over_window;
  // Cleared before the search, so the early returns below leave nothing hovered.
  c.mouse_over_window = c.mouse_over_element = c.mouse_over_label = -1;
  if (c.first_window == -1) {
    ui_clear_hover();
    return false;
  }
  for (int32_t w = c.first_window; w != -1; w = c.ui_windows[w].next_window) {
    const ui_window_slot &win = c.ui_windows[w];
    if (!KVT_ASSERT_TEXT(win.used, "ui_core[ client_id ].ui_windows[ mwf ].used")) return false;
    if (inside(x, y, win.left, win.top, win.right, win.bottom)) {
      c.mouse_over_window = w;
      break;
    }
  }
  bool same = true;
  if (c.mouse_over_window != previous_window) {
    // Leaving a window drops the press begun there, so a release elsewhere followed by a return
    // does not count as a click.
    button_clear_down(previous_element);
    same = false;
  }
  if (c.mouse_over_window == -1) {
    ui_clear_hover();
    return same;
  }
  if (!hover_elements(c, x, y, previous_element)) return false;
  return same;
}

void ui_core_refresh_mouse() {
  const ivector2d at = current_cursor();
  ui_core_mousemove(at.x, at.y);
}

// A click needs a press and a release on the same button: the press sets the down flag, and the
// release fires only if it is still set. Leaving the button clears it through button_clear_down.
// The cursor is tested again here, since the window may have moved after the last hover update.
bool button_lbutton(ui_element_data *element, bool down, bool shift) {
  if (!KVT_ASSERT_TEXT(element, "element") || !KVT_ASSERT_TEXT(element->button, "button")) return false;
  button_definition_data &b = *element->button;
  if ((b.button_flags & button_flag_disabled) || !cursor_on_element(core(), *element) || !b.on_left_click) return false;
  if (down) {
    b.button_flags |= button_flag_left_down;
    element->element_state = 2;
    return true;
  }
  if (!(b.button_flags & button_flag_left_down)) return false;
  // Set before the callback, which may close the window and free this element's slot; writing
  // afterwards would mark a cleared or reused slot.
  element->element_state = 1;
  b.on_left_click(b.button_id, shift);
  return true;
}

bool button_rbutton(ui_element_data *element, bool down, bool shift) {
  if (!KVT_ASSERT_TEXT(element, "element") || !KVT_ASSERT_TEXT(element->button, "button")) return false;
  button_definition_data &b = *element->button;
  if ((b.button_flags & button_flag_disabled) || !cursor_on_element(core(), *element) || !b.on_right_click)
    return false;
  if (down) {
    b.button_flags |= button_flag_right_down;
    element->element_state = 2;
    return true;
  }
  // A release without a matching press runs nothing, but it is still reported as handled, unlike a
  // left release.
  if (b.button_flags & button_flag_right_down) b.on_right_click(b.button_id, shift);
  return true;
}

bool button_operate(ui_element_data *element) {
  if (!KVT_ASSERT_TEXT(element, "element") || !KVT_ASSERT_TEXT(element->button, "button")) return false;
  button_definition_data &b = *element->button;
  // Operating also requires a right-click handler, even though only on_operate is called and its
  // result is passed on.
  if ((b.button_flags & button_flag_disabled) || !b.on_operate || !cursor_on_element(core(), *element) ||
      !b.on_right_click)
    return false;
  return b.on_operate(b.button_id);
}

void button_clear_down(int32_t element_slot) {
  // Hover updates pass the previous slot without checking it, and -1 for no element ends here.
  if (element_slot < 0 || element_slot >= max_elements) return;
  ui_element_data &e = core().ui_elements[element_slot];
  // Labels and freed slots have no button record, so only their state is reset.
  if (e.button) e.button->button_flags &= ~(button_flag_left_down | button_flag_right_down);
  e.element_state = 0;
}

// True means the interface used the click. A press on a button that does not react is still
// swallowed because a window lies under it, but such a release is not.
bool ui_core_lbutton(bool down, int32_t key_flags) {
  ui_core_data &c = core();
  if (c.first_window == -1) return false;
  const int32_t mef = hovered_button(c);
  if (mef == -2) return false;
  if (mef != -1) {
    if (button_lbutton(&c.ui_elements[mef], down, (key_flags & ui_key_flag_shift) != 0)) return true;
    return down && c.mouse_over_window != -1;
  }
  if (!down || c.mouse_over_window == -1) return false;
  const ui_window_slot &w = c.ui_windows[c.mouse_over_window];
  // The press is reported as unused, so the caller can act on what lies behind the window.
  if (w.passthrough) return false;
  // A window without a handler still uses up the press, which keeps it from reaching what lies
  // behind.
  if (w.on_click) w.on_click();
  return true;
}

bool ui_core_rbutton(bool down, int32_t key_flags) {
  ui_core_data &c = core();
  if (c.first_window == -1) return false;
  const int32_t mef = hovered_button(c);
  if (mef == -2) return false;
  if (mef != -1 && button_rbutton(&c.ui_elements[mef], down, (key_flags & ui_key_flag_shift) != 0)) return true;
  return down && c.mouse_over_window != -1;
}

bool ui_core_operate() {
  ui_core_data &c = core();
  if (c.first_window == -1) return false;
  const int32_t mef = hovered_button(c);
  if (mef == -2) return false;
  if (mef != -1) return button_operate(&c.ui_elements[mef]);
  return c.mouse_over_window != -1;
}

// Gives 0 for idle, 1 for hovered, 2 for pressed and 3 for disabled. The disabled flag is tested
// first and hides the others; a button that was never added counts as idle.
int32_t ui_core_get_button_state(const button_definition_data *button) {
  if (!KVT_ASSERT_TEXT(button, "button")) return 0;
  if (button->button_flags & button_flag_disabled) return 3;
  for (const ui_element_data &e : core().ui_elements)
    if (e.used && e.button == button) return e.element_state;
  return 0;
}

// A label under the pointer gives null, since only buttons are stored in mouse_over_element.
button_definition_data *ui_core_get_mouse_over_button() {
  const ui_core_data &c = core();
  if (c.first_window == -1 || c.mouse_over_element == -1) return nullptr;
  return c.ui_elements[c.mouse_over_element].button;
}

button_definition_data *ui_core_button_controller_up(button_definition_data *button) {
  // The null test protects the read of the neighbour, which happens before navigate can check the
  // button.
  return navigate(button, direction_up, button ? button->neighbour_up : nullptr);
}
button_definition_data *ui_core_button_controller_down(button_definition_data *button) {
  return navigate(button, direction_down, button ? button->neighbour_down : nullptr);
}
button_definition_data *ui_core_button_controller_left(button_definition_data *button) {
  return navigate(button, direction_left, button ? button->neighbour_left : nullptr);
}
button_definition_data *ui_core_button_controller_right(button_definition_data *button) {
  return navigate(button, direction_right, button ? button->neighbour_right : nullptr);
}

void ui_core_button_set_controller_pos(const button_definition_data *button) {
  if (!KVT_ASSERT_TEXT(button, "current_button")) return;
  // Picks the point on the button where the cursor lands, used for both axes. A size of 50 gives
  // 40 with flag 1, 45 with flag 2 and 25 with neither; flag 1 wins if both are set.
  auto anchor = [&](int32_t size) {
    if (button->anchor_flags & 1u) return size * 4 / 5;
    if (button->anchor_flags & 2u) return size * 9 / 10;
    return size / 2;
  };
  int32_t x = button->x + anchor(button->width), y = button->y + anchor(button->height);
  // A window_id of -1 means that the button's position is already in view pixels; otherwise the
  // window's corner is added.
  if (button->window_id != -1) {
    const ui_core_data &c = core();
    int32_t index = -1;
    for (int32_t w = c.first_window; w != -1; w = c.ui_windows[w].next_window)
      if (c.ui_windows[w].used && c.ui_windows[w].window_id == button->window_id) index = w;
    if (!KVT_ASSERT_TEXT(index != -1, "index != invalid_id")) return;
    x += c.ui_windows[index].left;
    y += c.ui_windows[index].top;
  }
  cursor_set_position(x, y);
}

void ui_core_button_set_controller_pos_to_controller_button() {
  const button_definition_data *b = core().game_ui_controller_button;
  if (!KVT_ASSERT_TEXT(b, "ui_core[ client_id ].game_ui_controller_button != NULL")) return;
  ui_core_button_set_controller_pos(b);
}

// Takes a window slot, not a window id. The first button in list order whose enlarged box holds
// the point wins, which need not be the nearest one.
bool snapto_button_in_window(int32_t window_slot, int32_t x, int32_t y) {
  const ui_core_data &c = core();
  if (!KVT_ASSERT_TEXT(window_slot >= 0 && window_slot < max_windows && c.ui_windows[window_slot].used,
                       "ui_core[ client_id ].ui_windows[ window_id ].used"))
    return false;
  for (int32_t i = c.ui_windows[window_slot].first_element; i != -1; i = c.ui_elements[i].next_element) {
    const ui_element_data &e = c.ui_elements[i];
    if (!e.button) continue;
    int32_t l, t, r, b;
    element_box(c, e, &l, &t, &r, &b);
    // Grows the box by 8 pixels on each side so that a near miss still snaps. The centre stays
    // put: 105..115 becomes 97..123, and both have their middle at 110.
    l -= 8, t -= 8, r += 8, b += 8;
    if (!inside(x, y, l, t, r, b)) continue;
    cursor_set_position(l + (r - l) / 2, t + (b - t) / 2);
    return true;
  }
  return false;
}

// Counts used slots rather than walking the list, so the order of the windows plays no part.
int32_t ui_num_open_windows() {
  int32_t count = 0;
  for (const ui_window_slot &w : core().ui_windows) count += w.used ? 1 : 0;
  return count;
}
