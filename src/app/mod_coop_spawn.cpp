// Co-op spawn placement.
#include "mod_coop_spawn.h"

#include <cstdio>
#include <cstdlib>

#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "native_input.h"
#include "ui/g_ui_messages.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// Gathers the local players around a meeting point in world 0 once after each loading. The loading
// call sets a flag, and the spawn call does nothing until it finds that flag, then clears it, so
// it can be called repeatedly. With at least two players it greets the joiner, picks the Homestone
// or else the dungeon start, and moves each eligible player beside it.
KVT_STATE static bool loading_seen;

namespace {

// Characters without the terminator, so a caller's line needs 100 bytes.
constexpr size_t max_greeting = 99;

void greet_joiner() {
  const char *name = getenv("KVT_NET_JOINER_NAME");
  if (!KVT_input_net_session() || !name) return;
  char line[max_greeting + 1];
  mod_coop_spawn_greeting(name, line);
  safestring text;
  safestring_create_from_char(&text, line);
  ui_message_add_str(&text, 0xFFFFFF00u, 0);
}

// The first Homestone of world 0 in table order; false when there is none.
bool find_homestone(vector2d *at) {
  // A null table ends the loop at once, leaving the caller's point untouched.
  for (int slot = 0; unit_hash_table && slot < unit_slots_reached && slot < unit_hash_size; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    const unit &u = unit_hash_table[slot];
    if (u.unit_type == unit_type_object && u.unit_class == object_class_homestone && u.world_id == 0) {
      *at = u.position;
      return true;
    }
  }
  return false;
}

}  // namespace

// The name comes from the environment: the line is cut at its room (a long name loses its end and
// the rest of the line, never overruns), and always terminated.
void mod_coop_spawn_greeting(const char *name, char *line) {
  if (snprintf(line, max_greeting + 1, "%.*s has joined the game", (int)max_greeting, name ? name : "") < 0)
    line[0] = 0;
}

void KVT_mod_coop_spawn_loading() { loading_seen = true; }

void KVT_mod_coop_spawn() {
  if (!loading_seen) return;
  // Cleared before the player count is checked, so a solo load uses up the flag too.
  loading_seen = false;
  if (num_local_players < 2) return;
  greet_joiner();
  vector2d meet = {0, 0};
  bool homestone = find_homestone(&meet);
  if (!homestone) dungeon_get_start(&meet, 0);
  // In a net session client 0 stays where it is.
  int first = KVT_input_net_session() ? 1 : 0;
  int placed = 0;
  for (int c = first; c < num_local_players && c < 4 && c < max_clients; c++) {
    uint32_t id = client[c].player_id;
    if (id >= (uint32_t)unit_hash_size || !unit_slot_is_live((int)(id & unit_id_mask))) continue;
    unit *u = &unit_hash_table[id & unit_id_mask];
    // A live slot may hold another unit, so the full id must match before anything is moved.
    if (u->id != id || u->unit_type != unit_type_player || u->world_id != 0) continue;
    float side = (c + placed) % 2 == 0 ? -1.0f : 1.0f;
    vector2d target = {meet.x + (float)(placed / 2 + 1) * 2.5f * side, meet.y};
    // Holds the offset from the current position, not the target: from x 10 to 12.5 it is 2.5. It
    // must be set before dungeon_move_unit.
    u->unwrapped_position.x = target.x - u->position.x;
    u->unwrapped_position.y = target.y - u->position.y;
    dungeon_move_unit(u);
    placed++;
  }
  fprintf(stderr, "mod coop spawn: %d players placed at %s (%.0f, %.0f)\n", placed,
          homestone ? "the Homestone" : "the world's start on the surface", (double)meet.x, (double)meet.y);
}
