// The platform layer's table of what it needs from above it (native_app): the automation hooks
// of the event pump, the game's clients for the input layer, the game's leave actions for the
// session, and the level generator's census for the stuck guard.
#include <cstdio>
#include <cstring>

#include "app_frame.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "environment/g_sky.h"
#include "game/g_game.h"
#include "game/g_save_load.h"
#include "gfx/vro_view.h"
#include "mod_local_coop.h"
#include "native_services.h"
#include "ui/g_ui.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "world/g_rlg.h"

namespace {

// Adapts the game's global state and functions to the callbacks gathered in native_app, through
// which the platform layer calls upward. The client callbacks share game_globals.client: selecting
// sets it, asking for the current one searches for it, and leaving changes the game state of
// whichever client it points to. The census and the state dump only read the game's data and print
// to standard error. The search answers -1 if the pointer matches no entry of the client array.
int current_client() {
  for (int c = 0; c < max_clients; c++)
    if (game_globals.client == &client[c]) return c;
  return -1;
}

// Makes a player's client current and records its input kind. A client without a player id is
// refused before anything changes, so the previous selection stays. The player number indexes the
// array directly and must be within it.
client_data *select_client(int player, int kind) {
  client_data *c = &client[player];
  if (c->player_id == invalid_id) return nullptr;
  c->client_kind = kind;
  game_globals.client = c;
  return c;
}

void leave_client() {
  if (game_globals.client) game_globals.client->game_state = game_state_none;
}

const void *world_block() { return world_rlg; }

// Size of the histogram of layer 0 values; the last bin also collects everything above it.
constexpr int census_values = 4096;
constexpr int zone_rows = 320;
constexpr int zones = 5;
constexpr int listed_values = 8;

// The most frequent values of layer 0 in one zone of rows and the set cells of the other layers.
void print_zone(const rlg_world_data &w, int zone, uint32_t census[census_values]) {
  // The caller passes the same array for each zone, and the listing below zeroes bins, so it has
  // to start clean every time.
  for (int v = 0; v < census_values; v++) census[v] = 0;
  int set[4] = {0, 0, 0, 0};
  // Zone 2, for example, covers rows 640 to 959; the second test stops a zone at the world's last
  // row.
  for (int row = zone * zone_rows; row < (zone + 1) * zone_rows && row < irlg_height; row++) {
    for (int col = 0; col < irlg_width; col++) {
      int v = w.fore[row][col];
      // Out-of-range values are clamped to stay inside the array: -3 counts as 0 and 5000 as 4095.
      census[v < 0 ? 0 : (v >= census_values - 1 ? census_values - 1 : v)]++;
      set[0] += w.back[row][col] != 0;
      set[1] += w.farback[row][col] != 0;
      set[2] += w.mask[row][col] != 0;
      set[3] += w.prop[row][col] != 0;
    }
  }
  fprintf(stderr, "  zone %d layer 0:", zone);
  // Repeated selection instead of a sort: each pass finds the largest remaining count, prints it
  // and zeroes it so the next pass finds the runner-up. A zone with fewer than eight distinct
  // values ends early.
  for (int listed = 0; listed < listed_values; listed++) {
    int best = -1;
    for (int v = 0; v < census_values; v++)
      if (census[v] && (best < 0 || census[v] > census[best])) best = v;  // ties: the smaller value
    if (best < 0) break;
    fprintf(stderr, " type %d x%u", best, census[best]);
    census[best] = 0;
  }
  fprintf(stderr, " | set cells in layers 1-4: %d %d %d %d\n", set[0], set[1], set[2], set[3]);
}

void world_census() {
  uint32_t census[census_values];
  if (world_rlg)
    for (int zone = 0; zone < zones; zone++) print_zone(world_rlg->worlds[0], zone, census);
}

void save_game() { game_save(0, 0); }

// The hash step's dump on standard error: each live player, the cursors and devices, and the
// counts of live units by type.
void state_dump(uint32_t step, uint32_t hash) {
  constexpr int types = 8;
  int count[types] = {};
  // The scan covers the slots reached so far but never more than the table holds, and none when
  // there is no table.
  int end = unit_hash_table ? (unit_slots_reached < unit_hash_size ? unit_slots_reached : unit_hash_size) : 0;
  for (int slot = 0; slot < end; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    const unit &u = unit_hash_table[slot];
    // Types outside 0 to 7 are left out of the totals; 6 and 7 are added together as "other" in
    // the last line.
    if (u.unit_type >= 0 && u.unit_type < types) count[u.unit_type]++;
    if (u.unit_type != unit_type_player) continue;
    fprintf(stderr, "native input:   player unit %x class %d level %d at %.3f,%.3f forces %.3f,%.3f data", u.id,
            u.unit_class, u.level, (double)u.position.x, (double)u.position.y, (double)u.forces.x, (double)u.forces.y);
    for (int w = 0; w < 16; w++) {
      uint32_t word;
      // Copying the bytes reads each word without relying on the alignment or declared type of
      // custom_data.
      memcpy(&word, u.custom_data + 4 * w, 4);
      fprintf(stderr, " %x", word);
    }
    fprintf(stderr, "\n");
  }
  // The pad handle is a pointer cut to 32 bits to suit %x, so on a 64-bit build only its low half
  // appears.
  fprintf(stderr,
          "native input:   cursors %d,%d and %d,%d; mouse scale %.3f,%.3f; game width %d height %d views %d; client "
          "devices %d %d; pad handle %x present %d\n",
          cursor_positions[0].x, cursor_positions[0].y, cursor_positions[1].x, cursor_positions[1].y,
          (double)mouse_scale.x, (double)mouse_scale.y, screen_size.x, screen_size.y, num_views, client[0].client_kind,
          client[1].client_kind, (uint32_t)(uintptr_t)main_gamepad, controller_is_connected ? 1 : 0);
  fprintf(
      stderr,
      "native input: step %u state hash %08x (random state %08x; units: players %d monsters %d missiles %d items %d "
      "objects %d npcs %d other %d)\n",
      step, hash, KVT_native_rand_state(), count[0], count[1], count[2], count[3], count[4], count[5],
      count[6] + count[7]);
}

}  // namespace

// The adapters above have internal linkage, so other source files reach them only through this
// table. Designated initializers must follow the order in which native_services declares its
// members.
const native_services native_app = {
    .local_coop_key = KVT_mod_local_coop_key,
    .frame = KVT_native_frame,
    .current_client = current_client,
    .select_client = select_client,
    .leave_client = leave_client,
    .force_shutdown = game_force_shutdown,
    .return_to_main_menu = game_return_to_mainmenu,
    .save_game = save_game,
    .state_dump = state_dump,
    .world_block = world_block,
    .world_census = world_census,
    .script_restart = KVT_native_script_restart,
    .config_reloaded = clouds_set_unit,
    .interface_scale = ui_set_scale_from_resolution,
};
