// The watch and test hooks of the automation hook: each KVT_* variable below observes or exercises
// one game feature at fixed game steps while a game runs (appmode_game), and reports on standard
// error. They change game state only where their variable asks for it, so a run without them is
// the plain game.
#include "app_test_hooks.h"

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "gfx/vro_view.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "menus/g_char_slot.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_npcs.h"
#include "monsters/monster_record.h"
#include "player/g_player.h"
#include "player/g_player_clock.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "player/player_defs.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "vfx/g_particles.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_query.h"

namespace {

constexpr int num_watched_types = 8;  // unit types 0..7 of the ancient test
constexpr int num_ancient_slots = 6;
constexpr uint32_t default_hooks_start_step = 300;
constexpr uint32_t ancient_period = 150;

struct ancient_test_state {
  int32_t slot;  // slot under test, -1 before the first
  int32_t before[num_watched_types];
  int32_t most[num_watched_types];
};

ancient_test_state ancient = {-1, {}, {}};

// The game step the NPC, blueprint, quest and ancient hooks start at: KVT_TEST_HOOKS_STEP, 300
// when unset or not a number from 1 to 10000000 (a run whose game starts late sets it later).
uint32_t hooks_start_step() {
  const char *text = getenv("KVT_TEST_HOOKS_STEP");
  if (!text || !*text) return default_hooks_start_step;
  char *end = nullptr;
  const long value = strtol(text, &end, 10);
  return *end == 0 && value >= 1 && value <= 10000000 ? (uint32_t)value : default_hooks_start_step;
}

unit *current_player() { return player_get_unit(); }

// Live units by type (types 0..7; the table has seven).
void count_units(int32_t counts[num_watched_types]) {
  memset(counts, 0, sizeof(int32_t) * num_watched_types);
  if (!unit_hash_table) return;
  for (int32_t i = 0; i < max_units; i++) {
    const unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i)) continue;
    if (u.unit_type >= 0 && u.unit_type < num_watched_types) counts[u.unit_type]++;
  }
}

// ---- KVT_WATCH_TOWN --------------------------------------------------------------------------

void watch_town(uint32_t s) {
  if (!getenv("KVT_WATCH_TOWN") || s % 120 != 0) return;
  fprintf(stderr, "native: town frame %u: invaders left %d, hour %d", s, invaders_left, current_hour);
  unit *player = current_player();
  if (player) {
    int32_t chance = 0, hour = 0, happening = 0;
    player_get_invasion(&chance, &hour, &happening);
    fprintf(stderr, ", chance %d hour %d happening %d ok %d, player at %.0f,%.0f world %d\n", chance, hour, happening,
            player_okay_for_invasions() ? 1 : 0, (double)player->position.x, (double)player->position.y,
            (int)player->world_id);
  } else {
    fprintf(stderr, "\n");
  }
  int32_t counts[num_watched_types];
  count_units(counts);
  int32_t invaders = 0;
  for (int32_t i = 0; unit_hash_table && i < max_units; i++) {
    unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i)) continue;
    if (u.unit_type == unit_type_npc || u.unit_type == unit_type_ambient) {
      uint32_t data = 0;
      memcpy(&data, u.custom_data, sizeof data);
      fprintf(stderr, "native:   %s class %d flags %x data %x world %d at %.0f,%.0f\n",
              u.unit_type == unit_type_npc ? "npc" : "type6", u.unit_class, u.flags, data, (int)u.world_id,
              (double)u.position.x, (double)u.position.y);
    }
    if (u.unit_type == unit_type_monster) {
      const monster_custom_data *mcd = monster_get_custom_data(&u);
      if (mcd && (mcd->flags & monster_flags_invader)) invaders++;
    }
  }
  fprintf(stderr, "native:   units by type:");
  for (int32_t t = 0; t < num_watched_types; t++)
    if (counts[t] > 0) fprintf(stderr, " %d:%d", t, counts[t]);
  fprintf(stderr, " | monsters flagged invader %d\n", invaders);
}

// ---- KVT_WATCH_PLAYER ------------------------------------------------------------------------

// Solid tiles in the box of 9 by 7 tiles around the player's tile: digging lowers it, placing raises it.
int32_t solid_tiles_near(const unit &player) {
  const int32_t px = (int32_t)player.position.x, py = (int32_t)player.position.y;
  int32_t solid = 0;
  for (int32_t y = py - 3; y <= py + 3; y++)
    for (int32_t x = px - 4; x <= px + 4; x++)
      if (dungeon_location_is_solid(player.world_id, x, y)) solid++;
  return solid;
}

// Live monsters of the player's world within 24 tiles of it.
int32_t monsters_near(const unit &player) {
  int32_t near = 0;
  for (int32_t i = 0; unit_hash_table && i < max_units; i++) {
    const unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.unit_type != unit_type_monster || u.world_id != player.world_id) continue;
    const float dx = u.position.x - player.position.x, dy = u.position.y - player.position.y;
    if (dx * dx + dy * dy <= 24.0f * 24.0f) near++;
  }
  return near;
}

// Every 10 steps of a game: where each local player is and what it holds, for the end-to-end
// tests. The first client's line is "player frame", a further client's "player N frame".
void watch_player(uint32_t s) {
  if (!getenv("KVT_WATCH_PLAYER") || s % 10 != 0) return;
  for (int32_t c = 0; c < max_clients; c++) {
    if (client[c].player_id == invalid_id) continue;
    unit *player = unit_from_id(client[c].player_id);
    const pcd_data *pcd = player && player->unit_type == unit_type_player ? player_get_pcd(player) : nullptr;
    if (!pcd) continue;
    vector3d pointer{0.0f, 0.0f, 0.0f};
    vro_view_to_world((uint32_t)c, cursor_get_position((uint32_t)c), &pointer);
    int32_t items = 0, blocks = 0;
    for (uint32_t id : pcd->inventory)
      if (id != invalid_id && id != 0) items++;
    for (uint16_t count : pcd->block_inventory) blocks += count;
    char who[16] = "player";
    if (c > 0) snprintf(who, sizeof who, "player %d", c + 1);
    fprintf(stderr,
            "native: %s frame %u: at %.1f,%.1f world %d, hit points %d, gold %d, items %d, blocks %d, solid near %d, "
            "monsters near %d, pointer at %.1f,%.1f, game state %d\n",
            who, s, (double)player->position.x, (double)player->position.y, (int)player->world_id,
            player->stats.hit_points, pcd->gold, items, blocks, solid_tiles_near(*player), monsters_near(*player),
            (double)pointer.x, (double)pointer.y, client[c].game_state);
  }
}

// ---- KVT_WATCH_CARRY -------------------------------------------------------------------------

std::string carried_last[max_clients];

// What a player carries: its gold, each filled inventory slot (slot=class*stack) and each block
// kind it holds (kind=count).
std::string carried_text(const pcd_data &pcd) {
  std::string text = "gold " + std::to_string(pcd.gold) + "; items";
  for (int32_t slot = 0; slot < num_inventory_slots; slot++) {
    const uint32_t id = pcd.inventory[slot];
    if (id == invalid_id || id == 0) continue;
    text += " " + std::to_string(slot) + "=" + std::to_string(item_get_class(id)) + "*" +
            std::to_string(item_get_stack_count(id));
  }
  text += "; blocks";
  for (int32_t kind = 0; kind < max_inventory_block_types; kind++)
    if (pcd.block_inventory[kind] != 0)
      text += " " + std::to_string(kind) + "=" + std::to_string(pcd.block_inventory[kind]);
  return text;
}

// Every step of a game: what each local player carries, printed when it differs from what was last
// printed for that player, so a test can compare the carried things before a save and after a load.
void watch_carry(uint32_t s) {
  if (!getenv("KVT_WATCH_CARRY")) return;
  for (int32_t c = 0; c < max_clients; c++) {
    if (client[c].player_id == invalid_id) continue;
    unit *player = unit_from_id(client[c].player_id);
    const pcd_data *pcd = player && player->unit_type == unit_type_player ? player_get_pcd(player) : nullptr;
    if (!pcd) continue;
    std::string text = carried_text(*pcd);
    if (text == carried_last[c]) continue;
    fprintf(stderr, "native: player %d carries at frame %u: %s\n", c + 1, s, text.c_str());
    carried_last[c] = std::move(text);
  }
}

// ---- KVT_TEST_MONSTER ------------------------------------------------------------------------

uint32_t test_monster_id = invalid_id;
vector2d test_monster_at{0.0f, 0.0f};  // where it was last seen alive

// The player of local player n (1 or 2), or the current one for 0; null when there is none.
unit *local_player(int n) {
  if (n == 0) return current_player();
  if (n < 1 || n > max_clients || client[n - 1].player_id == invalid_id) return nullptr;
  unit *u = unit_from_id(client[n - 1].player_id);
  return u && u->unit_type == unit_type_player ? u : nullptr;
}

// KVT_TEST_MONSTER="class,step,dx[,dy[,player]]": at that game step a monster of the class is made
// dx tiles right of the player (left for a negative dx) and dy tiles below its feet (above for a
// negative dy; 0 when left out), at the level its depth gives; every 10 steps after, its hit points
// (0 once it is gone) are printed, so a played fight can be followed. The player is the current
// one, or local player 1 or 2 when named.
void test_monster(uint32_t s) {
  const char *text = getenv("KVT_TEST_MONSTER");
  int monster_class = -1, step = -1, which = 0;
  float dx = 0.0f, dy = 0.0f;
  if (!text || sscanf(text, "%d,%d,%f,%f,%d", &monster_class, &step, &dx, &dy, &which) < 3 || step < 0) return;
  unit *player = local_player(which);
  if (!player) return;
  if (s == (uint32_t)step) {
    const vector2d at{player->position.x + dx, player->position.y + dy};
    test_monster_id = monster_create(monster_class, player->world_id, &at, -1, 0);
    test_monster_at = at;
    const unit *m = test_monster_id == invalid_id ? nullptr : unit_from_id(test_monster_id & unit_id_mask);
    fprintf(stderr, "native: test monster class %d made at %.1f,%.1f: %s, hit points %d\n", monster_class, (double)at.x,
            (double)at.y, m ? "yes" : "no", m ? m->stats.hit_points : 0);
    return;
  }
  if (s < (uint32_t)step || test_monster_id == invalid_id || (s - (uint32_t)step) % 10 != 0) return;
  const unit *m = unit_from_id(test_monster_id & unit_id_mask);
  const bool alive =
      m && m->id == test_monster_id && m->unit_type == unit_type_monster && !(m->flags & unit_flag_delete);
  fprintf(stderr, "native: test monster frame %u: hit points %d\n", s, alive ? m->stats.hit_points : 0);
  if (alive) {
    test_monster_at = m->position;
    return;
  }
  test_monster_id = invalid_id;
  // What lies within 6 tiles of where it died: its drops (gold is item class 0).
  for (int32_t i = 0; unit_hash_table && i < max_units; i++) {
    const unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.unit_type != unit_type_item || u.world_id != player->world_id) continue;
    if (std::fabs(u.position.x - test_monster_at.x) > 6.0f || std::fabs(u.position.y - test_monster_at.y) > 6.0f)
      continue;
    fprintf(stderr, "native: test monster drop: item class %d, stack %d at %.1f,%.1f\n", u.unit_class,
            item_get_stack_count(u.id), (double)u.position.x, (double)u.position.y);
  }
}

// ---- KVT_TEST_HURT -----------------------------------------------------------------------------

// KVT_TEST_HURT="step,percent[;step,percent...]": at each game step every local player's hit
// points become that percentage (1..100) of its maximum, as a fight would leave them, and
// "native: test hurt at frame %u: player %d has %d of %d hit points" is printed per player.
// Outside input: at most 16 entries, each checked.
void test_hurt(uint32_t s) {
  const char *text = getenv("KVT_TEST_HURT");
  if (!text) return;
  const char *p = text;
  for (int entry = 0; entry < 16 && *p; entry++) {
    char *end = nullptr;
    const long step = strtol(p, &end, 10);
    if (end == p || *end != ',') return;
    p = end + 1;
    const long percent = strtol(p, &end, 10);
    if (end == p || (*end != ';' && *end != 0)) return;
    p = *end ? end + 1 : end;
    if (step < 0 || (uint64_t)step != s || percent < 1 || percent > 100) continue;
    for (int n = 1; n <= max_clients; n++) {
      unit *player = local_player(n);
      pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
      if (!pcd || pcd->max_hit_points <= 0) continue;
      player->stats.hit_points = (int32_t)((int64_t)pcd->max_hit_points * percent / 100);
      if (player->stats.hit_points < 1) player->stats.hit_points = 1;
      fprintf(stderr, "native: test hurt at frame %u: player %d has %d of %d hit points\n", s, n,
              player->stats.hit_points, pcd->max_hit_points);
    }
  }
}

// ---- KVT_TEST_PAD ----------------------------------------------------------------------------

struct test_pad_state {
  int32_t joystick;  // index of the attached virtual pad, -1 before (or when it failed)
  bool tried;        // the attach was tried
  int64_t start;     // the first step of the game mode, -1 before
  int64_t due;       // the step of the next token
  size_t position;   // offset of the next token in the script
};

constexpr test_pad_state fresh_pad = {-1, false, -1, -1, 0};
test_pad_state pad = fresh_pad;

// Attaches the virtual pad (a game controller with every axis and button); SDL announces it like a
// plugged-in pad, and the main loop opens it. Without a window's focus SDL would drop its input.
void test_pad_attach() {
  pad.tried = true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  pad.joystick = SDL_JoystickAttachVirtualEx(&desc);
  if (pad.joystick < 0)
    fprintf(stderr, "native: test pad - could not attach: %s\n", SDL_GetError());
  else
    fprintf(stderr, "native: test pad attached\n");
}

// Moves the virtual pad, then hands the controller events SDL made of it to the current mode at
// once, so that they reach the game before its next step (whatever the frame timing).
void test_pad_apply(const app_test_pad_token &t) {
  SDL_Joystick *joystick = main_gamepad ? SDL_GameControllerGetJoystick(main_gamepad) : nullptr;
  if (!joystick || pad.joystick < 0) {
    fprintf(stderr, "native: test pad - not open, token dropped\n");
    return;
  }
  const int set = t.kind == app_test_pad_axis ? SDL_JoystickSetVirtualAxis(joystick, t.index, (Sint16)t.value)
                                              : SDL_JoystickSetVirtualButton(joystick, t.index, (Uint8)t.value);
  if (set != 0) fprintf(stderr, "native: test pad - the open pad is not the test pad: %s\n", SDL_GetError());
  SDL_GameControllerUpdate();
  SDL_Event events[16];
  int n = 0;
  while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP)) > 0)
    for (int i = 0; i < n; i++) app_event_dispatch(&events[i]);
}

// KVT_TEST_PAD: the virtual pad is attached at the first step; from the first step of the game
// mode the script's tokens run like the test keys' (see app_test_pad_token).
void test_pad(uint32_t s) {
  const char *script = getenv("KVT_TEST_PAD");
  if (!script) return;
  if (!pad.tried) test_pad_attach();
  if (current_app_mode != appmode_game) return;
  if (pad.start < 0) pad.start = pad.due = (int64_t)s;
  const size_t length = strlen(script);
  while ((int64_t)s >= pad.due && pad.position < length) {
    size_t at = pad.position;
    while (at < length && script[at] == ' ') at++;
    size_t end = at;
    while (end < length && script[end] != ' ') end++;
    pad.position = end;
    if (end == at) break;
    app_test_pad_token t{};
    if (!app_test_pad_parse(script + at, end - at, &t)) {
      fprintf(stderr, "native: test pad - step %u: not a token: %.*s\n", s, (int)(end - at < 40 ? end - at : 40),
              script + at);
      continue;
    }
    if (t.kind == app_test_pad_wait) {
      pad.due = (int64_t)s + t.value;
      continue;
    }
    fprintf(stderr, "native: test pad - step %u: %.*s\n", s, (int)(end - at), script + at);
    test_pad_apply(t);
  }
}

// ---- KVT_TEST_BLUEPRINT, KVT_TEST_SEASON, KVT_TEST_NPCS ----------------------------------------

void test_blueprint(uint32_t s) {
  const char *text = getenv("KVT_TEST_BLUEPRINT");
  if (!text || s != hooks_start_step()) return;
  unit *player = current_player();
  if (!player) return;
  const int32_t type = atoi(text);
  if (type < 0 || type >= num_blueprint_types) return;  // outside input: no such layout
  blueprint_fill_arrays(type);
  int32_t codes = 0;
  for (int32_t j = 0; j < blueprint_size; j++) {
    for (int32_t i = 0; i < blueprint_size; i++) {
      const int32_t code = blueprint_layers.spawns[j * blueprint_size + i];
      if (code == blueprint_code_none) continue;
      fprintf(stderr, "native:   spawn code %d at %d,%d\n", code, i, j);
      codes++;
    }
  }
  fprintf(stderr, "native: blueprint type %d has %d spawn codes; spawning at the player\n", type, codes);
  dungeon_spawn_blueprint(player->world_id, (int32_t)player->position.x, (int32_t)player->position.y, invalid_id,
                          blueprint_layers.spawns);
}

void test_season(uint32_t s) {
  const char *text = getenv("KVT_TEST_SEASON");
  if (!text || s != 600) return;
  const int32_t season = atoi(text);
  if (season < 0 || season >= num_seasons) return;  // outside input: no such season
  current_season = season;
  objects_update_seasons_gfx();
}

// A place dx tiles right of the player on its row (x wrapped into the world), raised out of solid
// ground onto its top: the ground rises and falls beside the player, and a unit put into a solid
// tile is a fault of its own (the dungeon's placement asserts that its tile is free).
vector2d place_beside(const unit *player, uint32_t world_id, float dx) {
  vector2d at{player->position.x + dx, player->position.y};
  if (at.x < 0.0f) at.x += (float)irlg_width;
  if (at.x >= (float)irlg_width) at.x -= (float)irlg_width;
  for (int rise = 0; rise < 8; rise++) {
    const float row = std::floor(at.y - 0.001f);  // the tile the unit's feet stand in
    if (row < 0.0f || !dungeon_location_is_solid(world_id, (int32_t)at.x, (int32_t)row)) break;
    at.y = row - 0.0001f;  // on its top, as a unit standing on the ground
  }
  return at;
}

void test_npcs(uint32_t s) {
  const char *text = getenv("KVT_TEST_NPCS");
  if (!text || s != hooks_start_step()) return;
  unit *player = current_player();
  if (!player) return;
  int32_t i = 0;
  for (const char *p = text; *p && i < max_npcs;) {
    char *end = nullptr;
    const long npc_class = strtol(p, &end, 10);
    if (end == p) break;
    const vector2d at = place_beside(player, world_main, -12.0f + 3.0f * (float)i);
    if (npc_class >= 0 && npc_class < num_npc_types) npc_spawn(world_main, &at, (int32_t)npc_class);
    i++;
    p = end;
  }
}

// KVT_TEST_OBJECTS="class class ...": at the hooks' step the objects of those classes stand on the
// player's row, three tiles apart from twelve tiles left of the player, as KVT_TEST_NPCS places its
// NPCs; "class@dx" puts one dx tiles right of the player instead (left when negative, at most 12),
// so that an object stands within the player's reach (3.5 tiles) beside NPCs that take the three
// places there (the pictures open an altar's and a refrigerator's panel). A class the objects table
// lacks keeps its place and is skipped; an offset that is not a number up to 12 skips its entry.
void test_objects(uint32_t s) {
  const char *text = getenv("KVT_TEST_OBJECTS");
  if (!text || s != hooks_start_step()) return;
  unit *player = current_player();
  if (!player) return;
  int32_t i = 0;
  for (const char *p = text; *p && i < 16;) {
    char *end = nullptr;
    const long object_class = strtol(p, &end, 10);
    if (end == p) break;
    float dx = -12.0f + 3.0f * (float)i;
    bool ok = object_class >= 0 && object_class < num_object_definitions;
    if (*end == '@') {
      const char *offset = end + 1;
      dx = strtof(offset, &end);
      ok = ok && end != offset && std::isfinite(dx) && std::fabs(dx) <= 12.0f;
    }
    if (ok) {
      const vector2d at = place_beside(player, player->world_id, dx);
      object_create(player->world_id, &at, (int32_t)object_class, 0);
    }
    i++;
    p = end;
  }
}

// ---- KVT_TEST_QUESTS -------------------------------------------------------------------------

// The k-th number of a blank-separated list; false when the list is shorter.
bool nth_number(const char *text, int32_t k, long *out) {
  const char *p = text;
  for (int32_t i = 0;; i++) {
    char *end = nullptr;
    const long value = strtol(p, &end, 10);
    if (end == p) return false;
    if (i == k) {
      *out = value;
      return true;
    }
    p = end;
  }
}

void test_quests(uint32_t s) {
  const char *text = getenv("KVT_TEST_QUESTS");
  if (!text || s < hooks_start_step() || (s - hooks_start_step()) % 60 != 0) return;
  long quest = 0;
  if (!nth_number(text, (int32_t)((s - hooks_start_step()) / 60), &quest)) return;
  unit *player = current_player();
  if (!player || quest < 0 || quest >= num_quests) return;  // outside input: no such quest
  player_set_quest_state(player, (uint32_t)quest, quest_state_complete);
  quest_complete_ok((int32_t)quest);
  fprintf(stderr, "native: quest %ld completed; started quests now:", quest);
  for (uint32_t q = 0; q < (uint32_t)num_quests; q++) {
    const int32_t state = player_get_quest_state(player, q);
    if (state > 0) fprintf(stderr, " %u=%d", q, state);
  }
  fprintf(stderr, "\nnative:   inventory item classes:");
  const pcd_data *pcd = player_get_pcd(player);
  for (int32_t slot = 0; pcd && slot < num_inventory_slots; slot++)
    if (pcd->inventory[slot] != invalid_id) fprintf(stderr, " %d", item_get_class(pcd->inventory[slot]));
  fprintf(stderr, "\n");
}

// ---- KVT_TEST_DROP ---------------------------------------------------------------------------

void count_currency(int32_t *pumpkins, int32_t *snowflakes, bool print) {
  *pumpkins = *snowflakes = 0;
  int32_t printed = 0;
  for (int32_t i = 0; unit_hash_table && i < max_units; i++) {
    unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.unit_type != unit_type_item) continue;
    if (u.unit_class != 533 && u.unit_class != 1022) continue;
    (u.unit_class == 533 ? *pumpkins : *snowflakes) += 1;
    if (print && printed < 2) {
      fprintf(stderr, "native:   item %x class %d stack %d at %.0f,%.0f\n", u.id, u.unit_class,
              item_get_stack_count(u.id), (double)u.position.x, (double)u.position.y);
      printed++;
    }
  }
}

void test_drop(uint32_t s) {
  if (!getenv("KVT_TEST_DROP") || (s != 300 && s != 660)) return;
  unit *player = current_player();
  if (!player) return;
  int32_t pumpkins = 0, snowflakes = 0;
  count_currency(&pumpkins, &snowflakes, true);
  int32_t run = 0;
  for (int32_t i = 0; unit_hash_table && i < max_units && run < 40; i++) {
    unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.unit_type != unit_type_monster || u.stats.hit_points <= 0) continue;
    if (!monster_will_give_exp(&u, player)) continue;
    if (run < 3)
      fprintf(stderr, "native:   monster class %d level %d gives exp %d (player level %d)\n", u.unit_class, u.level, 1,
              player->level);
    monster_drop_seasonal_currency(&u, player, true);
    run++;
  }
  int32_t pumpkins_after = 0, snowflakes_after = 0;
  count_currency(&pumpkins_after, &snowflakes_after, false);
  fprintf(stderr, "native: season %d, drop run for %d monsters: pumpkins %d -> %d, snowflakes %d -> %d\n",
          current_season, run, pumpkins, pumpkins_after, snowflakes, snowflakes_after);
}

// ---- KVT_TEST_ANCIENT ------------------------------------------------------------------------

void list_particles(const unit *player) {
  for (int32_t i = 0; i < max_particles; i++) {
    const particle_data &p = particles[i];
    if ((p.particle_type != particle_type_plain && p.particle_type != particle_type_textured) || !p.position) continue;
    fprintf(stderr,
            "native:   particle %d kind %d at %.2f, %.2f (player %.2f, %.2f) size %.3f x %.3f depth %.2f colour %08x "
            "lit %d\n",
            i, p.particle_type, (double)p.position->x, (double)p.position->y, (double)player->position.x,
            (double)player->position.y, (double)p.width, (double)p.height, (double)p.depth, p.color, p.unlit ? 0 : 1);
  }
}

// ---- KVT_WATCH_MEMORY ------------------------------------------------------------------------

// Bytes of [p, p + n) the process holds in memory of its own, whole pages counted: pages that
// are present and mapped by this process alone (/proc/self/pagemap bits 63 and 56), so pages
// never touched and pages only read (which map the shared zero page) count nothing.
uint64_t resident_bytes(const void *p, size_t n) {
  if (!p || n == 0) return 0;
  FILE *pagemap = fopen("/proc/self/pagemap", "rb");
  if (!pagemap) return 0;
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  uintptr_t at = (uintptr_t)p & ~(page - 1);
  const uintptr_t end = ((uintptr_t)p + n + page - 1) & ~(page - 1);
  static uint64_t entries[4096];
  uint64_t resident = 0;
  while (at < end) {
    const size_t pages = (end - at) / page < 4096 ? (end - at) / page : 4096;
    if (fseeko(pagemap, (off_t)(at / page * sizeof(uint64_t)), SEEK_SET) != 0) break;
    if (fread(entries, sizeof(uint64_t), pages, pagemap) != pages) break;
    for (size_t i = 0; i < pages; i++)
      if ((entries[i] >> 63 & 1) && (entries[i] >> 56 & 1)) resident += page;
    at += pages * page;
  }
  fclose(pagemap);
  return resident;
}

long status_kib(const char *field) {
  FILE *f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  const size_t n = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, n) == 0 && line[n] == ':') {
      kib = atol(line + n + 1);
      break;
    }
  fclose(f);
  return kib;
}

// Every n steps of a game (KVT_WATCH_MEMORY=n): the process's resident memory, the game image's
// and every tracked block's of 1 MiB or more (allocated and resident), for the memory script.
void watch_memory(uint32_t s) {
  const char *text = getenv("KVT_WATCH_MEMORY");
  const int every = text ? atoi(text) : 0;
  if (every <= 0 || s % (uint32_t)every != 0) return;
  constexpr int big_block = 1 << 20;
  fprintf(stderr, "native: memory frame %u: VmRSS %ld kB, VmHWM %ld kB, game image %llu of %llu kB resident\n", s,
          status_kib("VmRSS"), status_kib("VmHWM"),
          (unsigned long long)(resident_bytes(kvt_image_begin, kvt_image_size()) >> 10),
          (unsigned long long)(kvt_image_size() >> 10));
  const struct mallinfo2 heap = mallinfo2();
  fprintf(stderr,
          "native:   memory C heap: %zu kB in the main arena (%zu kB in use, %zu kB free), %zu kB mapped blocks\n",
          heap.arena >> 10, heap.uordblks >> 10, heap.fordblks >> 10, heap.hblkhd >> 10);
  uint64_t small_allocated = 0, small_resident = 0;
  int small_count = 0;
  for (int slot = 0; slot < memory_hash_tbl_size; slot++) {
    void *block = nullptr;
    int size = 0;
    if (!memory_slot_live(slot, &block, &size)) continue;
    const uint64_t resident = resident_bytes(block, (size_t)size);
    if (size < big_block) {
      small_count++;
      small_allocated += (uint64_t)size;
      small_resident += resident < (uint64_t)size ? resident : (uint64_t)size;
      continue;
    }
    char name[600];
    memory_slot_describe(slot, name, sizeof name);
    fprintf(stderr, "native:   memory block %llu kB allocated, %llu kB resident at %p: %s\n",
            (unsigned long long)((uint64_t)size >> 10), (unsigned long long)(resident >> 10), block, name);
  }
  fprintf(stderr, "native:   memory blocks under 1 MiB: %d, %llu kB allocated, %llu kB resident\n", small_count,
          (unsigned long long)(small_allocated >> 10), (unsigned long long)(small_resident >> 10));
}

}  // namespace

bool app_test_pad_parse(const char *token, size_t n, app_test_pad_token *out) {
  *out = app_test_pad_token{};
  char text[40];
  if (n == 0 || n >= sizeof text) return false;
  memcpy(text, token, n);
  text[n] = 0;
  char *end = nullptr;
  if (text[0] >= '0' && text[0] <= '9') {
    errno = 0;
    const long long steps = strtoll(text, &end, 10);
    if (*end != 0) return false;
    out->kind = app_test_pad_wait;
    out->value = errno == ERANGE || steps > INT32_MAX ? INT32_MAX : (int32_t)steps;
    return true;
  }
  char *equals = strchr(text, '=');
  if (!equals || equals[1] == 0) return false;
  *equals = 0;
  errno = 0;
  long long value = strtoll(equals + 1, &end, 10);
  if (*end != 0) return false;
  if (errno == ERANGE) value = value < 0 ? INT32_MIN : INT32_MAX;
  const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(text);
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text);
  // SDL's lookups also take names by their prefix; a name must be one of them in full.
  if (axis != SDL_CONTROLLER_AXIS_INVALID && strcmp(SDL_GameControllerGetStringForAxis(axis), text) == 0) {
    out->kind = app_test_pad_axis;
    out->index = axis;
    out->value = value < -32768 ? -32768 : value > 32767 ? 32767 : (int32_t)value;
    return true;
  }
  if (button != SDL_CONTROLLER_BUTTON_INVALID && button < SDL_CONTROLLER_BUTTON_MISC1 &&
      strcmp(SDL_GameControllerGetStringForButton(button), text) == 0) {
    out->kind = app_test_pad_button;
    out->index = button;
    out->value = value != 0 ? 1 : 0;
    return true;
  }
  return false;
}

void app_test_ancient(uint32_t s) {
  if (current_app_mode != appmode_game || !getenv("KVT_TEST_ANCIENT") || s < hooks_start_step()) return;
  unit *player = current_player();
  if (!player) return;
  int32_t counts[num_watched_types];
  count_units(counts);
  for (int32_t t = 0; t < num_watched_types; t++)
    if (counts[t] > ancient.most[t]) ancient.most[t] = counts[t];
  const uint32_t into = (s - hooks_start_step()) % ancient_period;
  const int32_t slot = (int32_t)((s - hooks_start_step()) / ancient_period);
  if (slot >= num_ancient_slots) return;
  if (into == 0) {
    ancient.slot = slot;
    memcpy(ancient.before, counts, sizeof counts);
    memcpy(ancient.most, counts, sizeof counts);
    const uint32_t id = player_get_hotbar_ancient_id(player, slot);
    const int32_t item_class = id != invalid_id ? item_get_class(id) : -1;
    fprintf(stderr, "native: ancient slot %d: item class %d%s\n", slot, item_class,
            item_class >= 0 ? " - using it" : " (empty)");
    if (item_class >= 0) player_use_hotbar_ancient(slot);
  } else if (into == 8 || into == 20) {
    list_particles(player);
  } else if (into == 149 && ancient.slot == slot) {
    fprintf(stderr,
            "native:   afterwards (most at one time, before -> after): missiles %d -> %d, monsters %d -> %d, items %d "
            "-> %d, objects %d -> %d, type 6: %d -> %d, type 7: %d -> %d\n",
            ancient.before[unit_type_missile], ancient.most[unit_type_missile], ancient.before[unit_type_monster],
            ancient.most[unit_type_monster], ancient.before[unit_type_item], ancient.most[unit_type_item],
            ancient.before[unit_type_object], ancient.most[unit_type_object], ancient.before[6], ancient.most[6],
            ancient.before[7], ancient.most[7]);
  }
}

namespace {

// ---- KVT_WATCH_SLOTS -------------------------------------------------------------------------

// Every 10 steps of character selection: how each slot's character file was read (used, damaged
// or empty), for the tests of damaged saves.
void watch_slots(uint32_t s) {
  if (current_app_mode != appmode_char_select || !getenv("KVT_WATCH_SLOTS") || s % 10 != 0) return;
  fprintf(stderr, "native: slots frame %u:", s);
  for (int32_t i = 0; i < num_character_slots; i++) {
    const character_slot_data &slot = character_slots[i];
    fprintf(stderr, " %d %s", (int)i + 1, slot.active ? "used" : slot.damaged ? "damaged" : "empty");
  }
  fprintf(stderr, "\n");
}

}  // namespace

void app_test_hooks_reset() {
  ancient = ancient_test_state{-1, {}, {}};
  test_monster_id = invalid_id;
  test_monster_at = vector2d{0.0f, 0.0f};
  for (std::string &text : carried_last) text.clear();
  if (pad.joystick >= 0) SDL_JoystickDetachVirtual(pad.joystick);
  pad = fresh_pad;
  app_test_day_reset();
  app_play_first_quest_reset();
}

void app_watch_and_test_hooks(uint32_t s) {
  watch_slots(s);
  test_pad(s);
  if (current_app_mode != appmode_game) return;
  watch_town(s);
  watch_player(s);
  watch_carry(s);
  watch_memory(s);
  test_monster(s);
  test_hurt(s);
  test_blueprint(s);
  test_season(s);
  test_drop(s);
  test_npcs(s);
  test_objects(s);
  test_quests(s);
  app_test_day(s);
  app_play_first_quest(s);
}
