// Status display and low-stat warning: the column of vital values at the top left of a view
// (hit points, absorb shield, mana, hunger, energy, then the world layer, clock, season, invasion
// and game style lines) and the pulsing edge tint with shaking icons while a value is low.
//
// Use: ui_status_init() in ui_init; ui_warning_process() in ui_update;
//      ui_status_draw() and ui_warning_draw() in ui_draw.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

constexpr int max_player_status_vertices = 90;
constexpr int max_warning_vertices = 24;

// The vital values of the current client's player; all 0 without a player.
struct ui_status_values {
  int32_t hit_points, max_hit_points;
  int32_t mana, max_mana;
  int32_t energy, max_energy;
  int32_t hunger, max_hunger;
  bool wand_selected;
};

struct ui_warning_state_data {
  bool active;
  uint8_t pad[3];
  int32_t alpha;       // 0..96
  int32_t alpha_step;  // +3 or -3
  uint32_t colour;
  vector2d hp_offset, energy_offset, hunger_offset;  // each -2..2
};
extern ui_warning_state_data ui_warning_state[4];
extern uint32_t status_model, warning_model;

// Reads the current client's player's values (zeros, reported, without one).
ui_status_values ui_get_status_values();
// Whether value / maximum in whole percent is 19 or less; a maximum of 0 or less is never low.
bool ui_stat_is_low(int32_t value, int32_t maximum);
// The energy percentage as the status display shows it (rounded half up, 0..100; 0 without a maximum).
int32_t ui_status_energy_percent(int32_t energy, int32_t maximum);
// The clock line's text ("Time: h:mmam" / "pm").
void ui_status_clock_text(int32_t hour, int32_t time, int32_t next_hour, char *out, int32_t capacity);
// Resets every client's warning record and creates the status and warning models; frees them.
void ui_status_init();
void ui_status_free();
void ui_status_draw();
void ui_warning_process();
void ui_warning_draw();
