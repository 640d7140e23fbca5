// KVT_PLAY_FIRST_QUEST: a new character played through its first quest by a player's input
// alone, as the main loop delivers it to the game mode (keys, pointer moves, button presses): it
// walks to the sticks that lie on the surface and picks them up with right clicks, crafts a
// workbench in the crafting panel, places it beside itself, crafts its class weapon at it, takes
// the first quest's reward in the quest dialog, spends the level's points in the level-up popup,
// takes the level-up quest's reward, and punches the nearest monster to death. It reads the world
// only to know where to point and walk (where the sticks and the monster are, where a button is);
// it never sets a quest's state or objective, an item or a recipe. Each step of the plan is
// reported on standard error ("native: first quest: ..."), and every 30 steps a line with the
// player's experience and the quests' states.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "app_test_hooks.h"
#include "core/ec_cursor.h"
#include "core/gdi_main.h"
#include "environment/g_objects.h"
#include "game/g_quests.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "player/g_player_recipes.h"
#include "player/player_defs.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_quest.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

namespace {

constexpr int32_t object_sticks = 28, object_workbench = 5;
constexpr int32_t item_stick = 85, item_workbench = 88;
constexpr int32_t sticks_wanted = 5;  // two for the quest and the weapon, three for the workbench
constexpr unsigned key_left = 'a', key_right = 'd', key_jump = ' ', key_crafting = 'p', key_quests = 'k',
                   key_escape = 27;

enum phase : int32_t {
  phase_start,
  phase_gather,
  phase_take_quest,
  phase_craft_bench,
  phase_place_bench,
  phase_craft_weapon,
  phase_first_reward,
  phase_level_up,
  phase_level_reward,
  phase_hunt,
  phase_done,
};
const char *const phase_names[] = {"start",
                                   "gather sticks",
                                   "take the first quest",
                                   "craft the workbench",
                                   "place the workbench",
                                   "craft the weapon",
                                   "take the first reward",
                                   "spend the level's points",
                                   "take the level-up reward",
                                   "hunt",
                                   "done"};

struct play_state {
  int64_t first_step;   // game step of play step 0, -1 before
  int32_t phase;        // phase
  uint32_t phase_from;  // play step the phase began
  uint32_t target;      // the object or monster walked to
  int32_t held_key;     // the walking key held, 0 none
  float last_x;         // the player's x when last looked at (stuck test)
  uint32_t still;       // play steps without moving while walking
  int32_t tries;        // actions tried in this phase
  uint64_t experience_before_kill;
  int32_t level_before_kill;
  int32_t weapon_recipe;
  float start_x;  // where the player stood at the start
};
constexpr play_state fresh_play = {-1, phase_start, 0, invalid_id, 0, 0.0f, 0, 0, 0, 0, -1, 0.0f};
play_state play = fresh_play;

uint32_t client_of() { return game_globals.client ? game_globals.client->client_id : 0; }

// ---- input through the game mode's handlers --------------------------------------------------

void key(unsigned k, bool down) {
  const app_mode_data &m = app_mode_table[current_app_mode];
  if (down && m.key_down) m.key_down(k);
  if (!down && m.key_up) m.key_up(k);
}

void press(unsigned k) { key(k, true), key(k, false); }

void pointer(int x, int y) {
  const app_mode_data &m = app_mode_table[current_app_mode];
  if (m.mouse_move) m.mouse_move(x, y, 0);
}

void button(bool right, bool down) {
  const app_mode_data &m = app_mode_table[current_app_mode];
  void (*b)(bool, unsigned) = right ? m.right_button : m.left_button;
  if (b) b(down, 0);
}

void click(bool right) { button(right, true), button(right, false); }

void hold_walk(int32_t k) {
  if (play.held_key == k) return;
  if (play.held_key) key((unsigned)play.held_key, false);
  play.held_key = k;
  if (k) key((unsigned)k, true);
}

// The window point of a world point: the view maps the window linearly onto the world.
bool screen_of(vector2d w, int *x, int *y) {
  vector3d a{}, b{};
  vro_view_to_world(client_of(), ivector2d{0, 0}, &a);
  vro_view_to_world(client_of(), ivector2d{100, 100}, &b);
  if (std::fabs(b.x - a.x) < 1e-6f || std::fabs(b.y - a.y) < 1e-6f) return false;
  *x = (int)std::lround((w.x - a.x) * 100.0f / (b.x - a.x));
  *y = (int)std::lround((w.y - a.y) * 100.0f / (b.y - a.y));
  return true;
}

bool button_point(const button_definition_data *b, int *x, int *y) { return app_test_button_point(b, x, y); }

// Points at a button; answers whether it is shown. The click comes a step later.
bool point_at_button(const button_definition_data *b) {
  int x = 0, y = 0;
  if (!button_point(b, &x, &y)) return false;
  pointer(x, y);
  return true;
}

// ---- what the player sees --------------------------------------------------------------------

bool live(uint32_t id, int32_t type) {
  if (id == invalid_id) return false;
  const unit *u = unit_from_id(id & unit_id_mask);
  return u && u->id == id && u->unit_type == type && !(u->flags & unit_flag_delete);
}

// The nearest live unit of a type (and class, unless -1) in the player's world within reach tiles.
uint32_t nearest(const unit *player, int32_t type, int32_t unit_class, float reach) {
  uint32_t best = invalid_id;
  float best_d = reach;
  for (int32_t i = 0; unit_hash_table && i < max_units; i++) {
    const unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.unit_type != type || (unit_class >= 0 && u.unit_class != unit_class) ||
        u.world_id != player->world_id || (u.flags & unit_flag_delete))
      continue;
    const float d = std::fabs(u.position.x - player->position.x) + std::fabs(u.position.y - player->position.y);
    if (d < best_d) best_d = d, best = u.id;
  }
  return best;
}

// The nearest monster within reach tiles that gives experience and keeps to its zone (not a
// roaming or special monster).
uint32_t nearest_prey(const unit *player, float reach) {
  uint32_t best = invalid_id;
  float best_d = reach;
  for (unit *m = monster_active_list; m; m = m->type_next) {
    if (m->world_id != player->world_id || (m->flags & unit_flag_delete) || m->unit_class < 0 ||
        m->unit_class >= num_monster_definitions)
      continue;
    const monster_definition_data &row = monster_definitions[m->unit_class];
    if (!row.gives_exp || row.zone < 0 || row.flies) continue;
    const float d = std::fabs(m->position.x - player->position.x) + std::fabs(m->position.y - player->position.y);
    if (d < best_d) best_d = d, best = m->id;
  }
  return best;
}

// Whether any unit but the player's own preview overlaps the tile (edges touching count).
bool unit_on_tile(uint32_t world_id, int tx, int ty) {
  const uint32_t preview = place_object_id[client_of()];
  for (int32_t i = 0; unit_hash_table && i < max_units; i++) {
    const unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.world_id != world_id || u.id == preview || (u.flags & unit_flag_delete)) continue;
    if (u.unit_type != unit_type_object && u.unit_type != unit_type_npc && u.unit_type != unit_type_monster &&
        u.unit_type != unit_type_player)
      continue;
    const float left = u.position.x - u.width * 0.5f, right = u.position.x + u.width * 0.5f;
    const float top = u.position.y - u.height, bottom = u.position.y;
    if (right >= (float)tx - 0.05f && left <= (float)tx + 1.05f && bottom >= (float)ty - 0.05f &&
        top <= (float)ty + 1.05f)
      return true;
  }
  return false;
}

int32_t recipe_making(int32_t item_class) {
  for (int32_t r = 0; recipe_definitions && r < num_recipe_definitions; r++)
    if (recipe_definitions[r].final_item == item_class && player_has_unlocked_recipe(player_get_unit(), r)) return r;
  return -1;
}

int32_t slot_of_recipe(int32_t recipe) {
  for (int32_t slot = 0; slot < num_crafting_slots_across; slot++)
    if (crafting_slot_recipe(client_of(), slot) == recipe) return slot;
  return -1;
}

// ---- the plan --------------------------------------------------------------------------------

void next_phase(uint32_t t, int32_t p) {
  play.phase = p;
  play.phase_from = t;
  play.tries = 0;
  play.target = invalid_id;
  fprintf(stderr, "native: first quest: step %u (game step %u): %s\n", t, t + (uint32_t)play.first_step,
          phase_names[p]);
}

// Walks toward a unit; true once within reach tiles of it (the walking key let go).
bool walk_to(uint32_t t, const unit *player, const unit *goal, float reach) {
  const float dx = goal->position.x - player->position.x;
  if (std::fabs(dx) <= reach) {
    hold_walk(0);
    return true;
  }
  hold_walk(dx > 0 ? (int32_t)key_right : (int32_t)key_left);
  // Stuck against a rise: a jump.
  if (std::fabs(player->position.x - play.last_x) < 0.01f) {
    if (++play.still % 10 == 0) press(key_jump);
  } else {
    play.still = 0;
  }
  play.last_x = player->position.x;
  (void)t;
  return false;
}

// Crafting a recipe through the panel: open it, choose the recipe's tab, click the recipe; true
// once the panel shows the recipe and it was clicked.
bool craft_step(uint32_t d, int32_t recipe) {
  if (recipe < 0) return false;
  const uint32_t c = client_of();
  const uint32_t k = d % 20;
  if (k == 0 && !ui_crafting_shown()) press(key_crafting);
  if (k == 4 && ui_crafting_shown())
    point_at_button(&crafting[c].category_buttons[recipe_definitions[recipe].category + 1]);
  if (k == 6 && ui_crafting_shown()) click(false);
  if (k == 10 && ui_crafting_shown()) {
    const int32_t slot = slot_of_recipe(recipe);
    const uint8_t *states = player_get_recipe_states();
    fprintf(stderr, "native: first quest: recipe %d in slot %d, state %x, station near %d, pointer item %x\n", recipe,
            slot, states ? states[recipe] : 0,
            recipe_definitions[recipe].nearby_object < 0 ||
                    player_is_nearby_object(recipe_definitions[recipe].nearby_object)
                ? 1
                : 0,
            player_get_pcd(player_get_unit())->mouse_item_id);
    if (slot >= 0) point_at_button(&crafting[c].slot_buttons[slot]);
  }
  if (k == 12 && ui_crafting_shown() && slot_of_recipe(recipe) >= 0) {
    click(false);
    return true;
  }
  return false;
}

// Takes a quest through the quest dialog: opens it, goes on to the quest, and clicks OK (which
// starts a new quest and takes a complete one's reward); true once the quest is in the state.
bool dialog_ok(uint32_t since, unit *player, uint32_t quest, int32_t until_state) {
  const uint32_t c = client_of();
  if (player_get_quest_state(player, quest) >= until_state) {
    if (ui_quest_dialog_state() == quest_ui_state_dialog) press(key_quests);
    return true;
  }
  const uint32_t k = since % 30;
  if (k == 0 && ui_quest_dialog_state() != quest_ui_state_dialog) press(key_quests);
  // The dialog shows one quest at a time: on to the next until it is the one.
  if (k == 6 && ui_quest_dialog_state() == quest_ui_state_dialog) {
    const quest_ui_data &q = quest_ui[c];
    const int32_t shown =
        q.current_index >= 0 && q.current_index < q.num_active_quests ? q.active_quests[q.current_index] : -1;
    fprintf(stderr, "native: first quest: dialog shows quest %d of %d\n", shown, q.num_active_quests);
    point_at_button(shown == (int32_t)quest ? &q.ok_button : &q.next_button);
  }
  if (k == 8 && ui_quest_dialog_state() == quest_ui_state_dialog) click(false);
  return false;
}

void report(uint32_t d, const unit *player, const pcd_data *pcd) {
  if (d % 30 != 0) return;
  fprintf(
      stderr,
      "native: first quest line %u: phase %d, at %.1f,%.1f, level %d, experience %llu, sticks %d, quests 0=%d "
      "3=%d 21=%d 24=%d 25=%d 27=%d, objectives %d\n",
      d, play.phase, (double)player->position.x, (double)player->position.y, player->level,
      (unsigned long long)pcd->experience, player_get_inventory_item_count(const_cast<unit *>(player), item_stick),
      player_get_quest_state(const_cast<unit *>(player), 0), player_get_quest_state(const_cast<unit *>(player), 3),
      player_get_quest_state(const_cast<unit *>(player), 21), player_get_quest_state(const_cast<unit *>(player), 24),
      player_get_quest_state(const_cast<unit *>(player), 25), player_get_quest_state(const_cast<unit *>(player), 27),
      player_get_quest_objectives(const_cast<unit *>(player), (uint32_t)pcd->start_quest));
}

void act(uint32_t d, unit *player, pcd_data *pcd) {
  const uint32_t since = d - play.phase_from;
  const uint32_t c = client_of();
  const uint32_t start = pcd->start_quest;
  switch (play.phase) {
    case phase_start:
      if (d >= 30) {
        fprintf(stderr, "native: first quest: class %d, style %d, start quest %u\n", player->unit_class, game_style,
                start);
        play.start_x = player->position.x;
        next_phase(d, phase_gather);
      }
      break;
    case phase_gather: {
      if (player_get_inventory_item_count(player, item_stick) >= sticks_wanted) {
        hold_walk(0);
        next_phase(d, phase_take_quest);
        break;
      }
      if (!live(play.target, unit_type_object)) play.target = nearest(player, unit_type_object, object_sticks, 200.0f);
      const unit *goal = live(play.target, unit_type_object) ? unit_from_id(play.target & unit_id_mask) : nullptr;
      if (!goal) break;
      if (!walk_to(d, player, goal, 1.0f)) break;
      int x = 0, y = 0;
      if (since % 10 == 0 && screen_of(vector2d{goal->position.x, goal->position.y - 0.4f}, &x, &y)) pointer(x, y);
      if (since % 10 == 3) {
        click(true);
        if (++play.tries % 6 == 0) play.target = invalid_id;
      }
      break;
    }
    case phase_craft_bench:
      if (player_get_inventory_item_count(player, item_workbench) > 0 || pcd->mouse_item_id != invalid_id) {
        if (ui_crafting_shown()) press(key_crafting);
        next_phase(d, phase_place_bench);
        break;
      }
      craft_step(since, recipe_making(item_workbench));
      break;
    case phase_place_bench: {
      if (player_is_nearby_object(object_workbench) && pcd->mouse_item_id == invalid_id) {
        next_phase(d, phase_craft_weapon);
        break;
      }
      // The workbench on the pointer goes into the last hotbar slot; the key of the hotbar slot
      // that holds it takes it in hand.
      if (pcd->mouse_item_id != invalid_id) {
        if (since % 20 == 0) point_at_button(hotbar_get_hotbar_button(num_hotbar_slots - 1));
        if (since % 20 == 2) click(false);
        break;
      }
      int32_t slot = -1;
      for (int32_t i = 0; i < num_hotbar_slots; i++)
        if (pcd->inventory[i] != invalid_id && item_get_class(pcd->inventory[i]) == item_workbench) slot = i;
      if (slot < 0) {
        // Put down: walk up to it.
        const uint32_t bench = nearest(player, unit_type_object, object_workbench, 60.0f);
        const unit *goal =
            bench != invalid_id && bench != place_object_id[c] ? unit_from_id(bench & unit_id_mask) : nullptr;
        if (goal) walk_to(d, player, goal, 1.5f);
        break;
      }
      if ((int32_t)pcd->hotbar_selection != slot) {
        if (since % 20 == 0) press('1' + (unsigned)slot);
        break;
      }
      // Then put down on a free tile over solid ground beside the player (the nearest first).
      int x = 0, y = 0;
      bool found = false;
      vector2d spot{};
      const int px = (int)std::floor(player->position.x), py = (int)std::floor(player->position.y - 0.01f);
      for (int dx : {2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7, 8, -8, 9, -9, 10, -10})
        for (int dy = -5; dy <= 5 && !found; dy++) {
          const int tx = px + dx, ty = py + dy;
          // The object's box reaches the next column's edge: both columns free and on ground.
          const uint32_t w = player->world_id;
          if (found || dungeon_location_is_solid(w, tx, ty) || dungeon_location_is_solid(w, tx + 1, ty) ||
              dungeon_location_is_solid(w, tx, ty - 1) || !dungeon_location_is_solid(w, tx, ty + 1) ||
              !dungeon_location_is_solid(w, tx + 1, ty + 1))
            continue;
          const vector2d at{(float)tx + 0.5f, (float)ty + 0.5f};
          if (unit_on_tile(w, tx, ty)) continue;
          found = true;
          spot = at;
        }
      // No room here (a slope, or things in the way): back toward where the game began.
      if (!found) {
        hold_walk(player->position.x > play.start_x ? (int32_t)key_left : (int32_t)key_right);
        if (std::fabs(player->position.x - play.last_x) < 0.01f && ++play.still % 10 == 0) press(key_jump);
        play.last_x = player->position.x;
        break;
      }
      hold_walk(0);
      if (since % 20 == 5 && screen_of(spot, &x, &y)) pointer(x, y);
      // Held for a few steps: the player's step places while the button is held.
      if (since % 20 == 10) button(false, true);
      if (since % 20 == 14) button(false, false);
      break;
    }
    case phase_craft_weapon: {
      if (player_get_quest_state(player, start) >= quest_state_complete) {
        if (ui_crafting_shown()) press(key_crafting);
        next_phase(d, phase_first_reward);
        break;
      }
      if (play.weapon_recipe < 0) {
        for (int32_t cls : {157, 420, 438, 464, 547, 561})
          if (play.weapon_recipe < 0) play.weapon_recipe = recipe_making(cls);
        fprintf(stderr, "native: first quest: weapon recipe %d\n", play.weapon_recipe);
      }
      craft_step(since, play.weapon_recipe);
      break;
    }
    case phase_take_quest:
      if (dialog_ok(since, player, start, quest_state_active)) next_phase(d, phase_craft_bench);
      break;
    case phase_first_reward:
      if (dialog_ok(since, player, start, quest_state_finished)) next_phase(d, phase_level_up);
      break;
    case phase_level_reward:
      if (dialog_ok(since, player, game_style == 3 || game_style == 4 ? 27u : 3u, quest_state_finished))
        next_phase(d, phase_hunt);
      break;
    case phase_level_up: {
      if (player_get_quest_objectives(player, game_style == 3 || game_style == 4 ? 27u : 3u) == 1) {
        next_phase(d, phase_level_reward);
        break;
      }
      const uint32_t k = since % 40;
      if (k == 0 && level_up_popup_mode() != level_up_mode_popup) point_at_button(&level_up[c].hud_button);
      if (k == 2 && level_up_popup_mode() != level_up_mode_popup) click(false);
      if (k == 10 && level_up_popup_mode() == level_up_mode_popup) point_at_button(&level_up[c].plus_buttons[0]);
      if (k == 12 && level_up_popup_mode() == level_up_mode_popup) click(false);
      if (k == 20 && level_up_popup_mode() == level_up_mode_popup) point_at_button(&level_up[c].accept_button);
      if (k == 22 && level_up_popup_mode() == level_up_mode_popup) click(false);
      break;
    }
    case phase_hunt: {
      if (!live(play.target, unit_type_monster)) {
        if (play.target != invalid_id) {
          button(false, false);
          fprintf(stderr, "native: first quest: monster gone; level %d -> %d, experience %llu -> %llu\n",
                  play.level_before_kill, player->level, (unsigned long long)play.experience_before_kill,
                  (unsigned long long)pcd->experience);
          if (player->level > play.level_before_kill || pcd->experience > play.experience_before_kill) {
            hold_walk(0);
            next_phase(d, phase_done);
            break;
          }
        }
        play.target = nearest_prey(player, 40.0f);
        if (play.target == invalid_id) hold_walk(0);
        play.experience_before_kill = pcd->experience;
        play.level_before_kill = player->level;
        if (play.target != invalid_id) {
          const unit *m = unit_from_id(play.target & unit_id_mask);
          fprintf(stderr, "native: first quest: monster %x of class %d at %.1f,%.1f chosen (player at %.1f,%.1f)\n",
                  play.target, m->unit_class, (double)m->position.x, (double)m->position.y, (double)player->position.x,
                  (double)player->position.y);
        }
        break;
      }
      const unit *goal = unit_from_id(play.target & unit_id_mask);
      int x = 0, y = 0;
      if (screen_of(vector2d{goal->position.x, goal->position.y - 0.5f}, &x, &y)) pointer(x, y);
      if (!walk_to(d, player, goal, 1.2f)) {
        if (since % 2 == 0) button(false, false);
        break;
      }
      button(false, true);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void app_play_first_quest_reset() { play = fresh_play; }

void app_play_first_quest(uint32_t s) {
  if (!getenv("KVT_PLAY_FIRST_QUEST") || current_app_mode != appmode_game) return;
  unit *player = player_get_unit();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!player || !pcd) return;
  if (play.first_step < 0) play.first_step = s;
  const uint32_t d = s - (uint32_t)play.first_step;
  act(d, player, pcd);
  report(d, player, pcd);
}
