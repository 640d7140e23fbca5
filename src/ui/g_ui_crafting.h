// Crafting panel: the per-client strip (window 119) at the top of a view listing the recipes the
// player knows, ten at a time, filtered by twelve category tabs; a click on a slot crafts its
// recipe. The recipe rows, the state bytes, crystal costs and the recipe popup are in
// g_ui_recipes.h. Geometry is in interface units: px(v) = floor(v * ui_scale_x3 + 0.5).
//
// Use: ui_crafting_init() from ui_init; ui_crafting_toggle() opens or closes the current client's
//      panel; ui_crafting_panel_draw() each frame, ui_crafting_update() each step.
#pragma once
#include "core/ec_types.h"
#include "items/item_defs.h"
#include "ui/g_ui_core.h"

constexpr int32_t num_crafting_slots_across = 10;
constexpr int32_t num_crafting_categories = 12;
constexpr int32_t crafting_window_id = 119;
constexpr int32_t crafting_button_id_start = 10000;
constexpr int32_t crafting_left_arrow_id = 11000;
constexpr int32_t crafting_right_arrow_id = 11001;
constexpr int32_t category_button_id_start = 11010;
constexpr int32_t max_crafting_panel_vertices = 180;
constexpr int32_t max_crafting_icon_vertices = 60;
constexpr int32_t max_crafting_overlay_vertices = 60;
constexpr int32_t crafting_new_recipe_steps = 180;

// One client's panel. Invariant: 0 <= scroll <= max(0, num_recipes_listed - 10) after every
// show and refresh; slot i stands for recipes[scroll + i] while that lies below num_recipes_listed.
struct crafting_panel_data {
  button_definition_data slot_buttons[num_crafting_slots_across];
  button_definition_data left_arrow_button;
  button_definition_data right_arrow_button;
  button_definition_data category_buttons[num_crafting_categories];
  int32_t category;  // -1 all recipes, else 0..10
  int32_t recipes[num_recipes];
  int32_t num_recipes_listed;
  int32_t num_slots_shown;
  int32_t scroll;
  bool visible;
  int32_t new_recipe_timer;
};
extern crafting_panel_data crafting[4];
extern uint32_t crafting_panel_model, crafting_icon_model, crafting_overlay_model;

// Image set-up: models unset, every record closed.
void ui_crafting_image_init();
// Creates the three models; every client closed, scroll 0, category -1.
void ui_crafting_init();
void ui_crafting_free();
// Opens or closes the current client's panel; whether it is shown.
void ui_crafting_toggle();
bool ui_crafting_shown();
// Hides the current client's crafting panel (the boss bar takes its place).
void ui_crafting_hide();
// Stores the crafting panel's category (-1 all, else 0..10) for the current client.
void ui_crafting_set_category(int32_t category);
// Rebuilds a client's slot and arrow buttons after its recipe list changed.
void crafting_refresh_recipe_buttons(uint32_t client_id);
// The wheel over the panel; true when taken.
bool crafting_mousewheel(int32_t delta);
// Adds window 119 with its tabs and slots for a client (the panel's visible flag is the caller's).
void ui_crafting_show(uint32_t client_id);
// Builds a client's recipe list and adds its slot and arrow buttons.
void crafting_setup_recipe_buttons(uint32_t client_id);
// Links each tab down to the slot below it.
void crafting_link_category_buttons(uint32_t client_id);
// The recipe a slot of a client stands for now; -1 for a slot past the list.
int32_t crafting_slot_recipe(uint32_t client_id, int32_t slot);
void crafting_left_clicked(int32_t button_id, bool shift);
void crafting_mouse_over(int32_t button_id);
void crafting_arrow_clicked(int32_t button_id, bool shift);
void category_left_clicked(int32_t button_id, bool shift);
// Whether the recipe's station (if any) stands near the player.
bool recipe_nearby_ok(int32_t recipe);
// Whether the recipe's unique product (homestone, a building) is at its limit.
bool recipe_has_unique_max_built(int32_t recipe);
// Builds the current client's three models for this frame.
void ui_crafting_panel_draw();
// One step of the current client's new-recipe timer.
void ui_crafting_update();
