// The chances of a hit's triggers, each at its edge: a hit of 100 with the chance's draw scripted to
// the last value that fires and to the first that does not, and what the trigger leaves (a buff,
// a death) looked at after each. A chance that moves by one shows on one side or the other.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "player/g_player.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"

namespace {

// The draws of this program (tagged and plain) answer the scripted values first, then the real
// generator's.
std::deque<int> scripted;
}  // namespace

extern "C++" int __real__Z11KVT_rand_atPKci(const char *, int) asm("__real__Z11KVT_rand_atPKci");
extern "C++" int __real__Z8kvt_randv() asm("__real__Z8kvt_randv");
extern "C++" int wrapped_rand_at(const char *, int) asm("__wrap__Z11KVT_rand_atPKci");
int wrapped_rand_at(const char *file, int line) {
  if (scripted.empty()) return __real__Z11KVT_rand_atPKci(file, line);
  const int v = scripted.front();
  scripted.pop_front();
  return v;
}
extern "C++" int wrapped_rand() asm("__wrap__Z8kvt_randv");
int wrapped_rand() {
  if (scripted.empty()) return __real__Z8kvt_randv();
  const int v = scripted.front();
  scripted.pop_front();
  return v;
}

namespace {

struct chance_case {
  const char *what;
  int32_t target_type, attacker_type;
  std::function<void(unit *t, unit *a, unit_stats &s)> setup;
  int before;                // the hit's draws before the chance's
  int modulus, last_firing;  // the chance's draw: draw % modulus <= last_firing fires
  std::function<bool(unit *t, unit *a)> fired;
};

struct DamageChances : CombatWorld {
  void SetUp() override {
    CombatWorld::SetUp();
    game_globals.client = nullptr;
    game_globals.difficulty = 0;
    num_local_players = 1;
    memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
    memset(player_buff_debuff_tables, 0, sizeof player_buff_debuff_tables);
  }
  void TearDown() override {
    game_globals.client = nullptr;
    game_globals.difficulty = 0;
    clients_init();
  }
  // One hit of 100 with the chance's draw at `value` and every other draw, before it and after it,
  // at `others`; whether the trigger fired.
  bool hit(const chance_case &c, int value, int others) {
    TearDown();
    SetUp();  // a fresh image for every hit
    clients_init();
    unit *t = place(c.target_type, 50.5f, 99.9f, 0.8f, 1.5f, world_secret);
    t->flags |= c.target_type == unit_type_player ? unit_flag_team_good : unit_flag_team_bad;
    t->stats.hit_points = 1000;
    unit *a = place(c.attacker_type, 52.5f, 99.9f, 0.8f, 1.5f, world_secret);
    a->flags |= c.attacker_type == unit_type_player ? unit_flag_team_good : unit_flag_team_bad;
    a->stats.hit_points = 1000;
    // A player in the hit is the current client's (its buffs live in that client's table).
    if (c.attacker_type == unit_type_player) game_globals.client = client_add(a);
    if (c.target_type == unit_type_player) game_globals.client = client_add(t);
    unit_stats s{};
    s.min_damage = s.max_damage = 100;
    c.setup(t, a, s);
    scripted.assign((size_t)c.before, others);
    scripted.push_back(value);
    for (int i = 0; i < 8; i++) scripted.push_back(others);
    logged_asserts([&] { unit_take_damage(t->id, &s, a->id, invalid_id); });
    scripted.clear();
    const bool fired = c.fired(t, a);
    unit_remove_all_buffdebuffs(t, false);
    unit_remove_all_buffdebuffs(a, false);
    game_globals.client = nullptr;
    return fired;
  }
};

// The trigger fires at its last firing value and not one above, whatever the other draws are.
void expect_edge(DamageChances &f, const chance_case &c) {
  for (int others : {0, 999}) {
    EXPECT_TRUE(f.hit(c, c.last_firing, others)) << c.what << ": draw " << c.last_firing << ", others " << others;
    EXPECT_FALSE(f.hit(c, c.last_firing + 1, others))
        << c.what << ": draw " << c.last_firing + 1 << ", others " << others;
  }
}

bool has_buff(unit *u, int32_t type) { return unit_find_buffdebuff_type(u, type) != invalid_id; }

TEST_F(DamageChances, each_trigger_fires_up_to_its_chance_and_not_past_it) {
  const chance_case cases[] = {
      {"deep wounds: below 50", unit_type_monster, unit_type_player,
       [](unit *, unit *, unit_stats &s) { s.trigger_flags = 1u << 20; }, 5, 100, 49,
       [](unit *, unit *a) { return has_buff(a, 64); }},
      {"deep wounds with the rogue's first bit: below 80", unit_type_monster, unit_type_player,
       [](unit *, unit *, unit_stats &s) {
         s.trigger_flags = 1u << 20;
         s.rogue_flags = 1u << 0;
       },
       5, 100, 79, [](unit *, unit *a) { return has_buff(a, 64); }},
      {"returned melee damage makes the attacker bleed: 24 or less", unit_type_player, unit_type_monster,
       [](unit *t, unit *, unit_stats &) {
         t->stats.trigger2_flags = 1u << 25;
         t->stats.attribute2_flags = 1u << 20;
       },
       9, 100, 24, [](unit *, unit *a) { return has_buff(a, 90); }},
      {"poison on difficulty 0: below 30", unit_type_monster, unit_type_npc,
       [](unit *, unit *, unit_stats &s) { s.damage_type = damage_type_poison; }, 3, 100, 29,
       [](unit *t, unit *) { return has_buff(t, 40); }},
      {"poison on difficulty 1 against resistance 5: below 15", unit_type_monster, unit_type_npc,
       [](unit *t, unit *, unit_stats &s) {
         game_globals.difficulty = 1;
         s.damage_type = damage_type_poison;
         t->stats.resistances[damage_type_poison] = 5;
       },
       3, 100, 14, [](unit *t, unit *) { return has_buff(t, 40); }},
      {"poison from a monster of level 20 against resistance 5: below 35", unit_type_player, unit_type_monster,
       [](unit *t, unit *a, unit_stats &s) {
         a->level = 20;
         s.damage_type = damage_type_poison;
         t->stats.resistances[damage_type_poison] = 5;
       },
       6, 100, 34, [](unit *t, unit *) { return has_buff(t, 40); }},
      {"the paladin's burning of a purified target: 9 or less", unit_type_monster, unit_type_player,
       [](unit *t, unit *, unit_stats &s) {
         s.paladin_flags = 1u << 0;
         t->stats.status_flags |= unit_status_purified;
       },
       5, 100, 9, [](unit *t, unit *) { return has_buff(t, 42); }},
      {"execution: below the attack's execute", unit_type_monster, unit_type_player,
       [](unit *, unit *a, unit_stats &s) {
         s.execute = 30;
         a->stats.expansion_stats[4] = 60;  // 100 % of its health is below 50 + 60
       },
       2, 100, 29, [](unit *t, unit *) { return t->stats.hit_points <= 0; }},
      {"the freeze holds below ten times the deep freeze's rank", unit_type_monster, unit_type_player,
       [](unit *t, unit *a, unit_stats &) {
         a->stats.trigger2_flags = 1u << 19;
         unit_buffdebuff_add(a, 166, 3, invalid_id);
         unit_buffdebuff_add(t, 41, 0, invalid_id);
         t->stats.status_flags |= unit_status_frozen;
       },
       2, 100, 29, [](unit *t, unit *) { return has_buff(t, 41); }},
  };
  for (const chance_case &c : cases) expect_edge(*this, c);
}

// The cleric's second smite on a kill: the attacker's buff 85 taken twice at 49 or less.
TEST_F(DamageChances, the_clerics_kill_smite_comes_twice_at_49_or_less) {
  const chance_case c{"cleric",
                      unit_type_monster,
                      unit_type_player,
                      [](unit *t, unit *, unit_stats &s) {
                        t->stats.hit_points = 100;  // this hit kills
                        s.trigger_flags = 1u << 26;
                        s.cleric_flags = 1u << 0;
                      },
                      5,
                      100,
                      49,
                      [](unit *, unit *a) { return unit_find_buffdebuff_stack_size(a, 85) >= 2; }};
  expect_edge(*this, c);
}

// The kill heals of an attacking player: 10 % of its maximum hit points when its draw % 100 is
// below 50 (below 75 with the paladin's bit 5) for the second trigger word's bit 2, and at 4 or
// less for the first word's bit 4.
TEST_F(DamageChances, the_kill_heals_come_up_to_their_chances) {
  const auto kill = [](unit *t, unit *a) {
    t->stats.hit_points = 100;  // this hit kills
    a->stats.hit_points = 100;
    player_get_pcd(a)->max_hit_points = 1000;
  };
  const auto healed = [](unit *, unit *a) { return a->stats.hit_points >= 200; };
  const chance_case cases[] = {
      {"the second word's kill heal: below 50", unit_type_monster, unit_type_player,
       [kill](unit *t, unit *a, unit_stats &s) {
         kill(t, a);
         s.trigger2_flags = 1u << 2;
       },
       5, 100, 49, healed},
      {"with the paladin's bit 5: below 75", unit_type_monster, unit_type_player,
       [kill](unit *t, unit *a, unit_stats &s) {
         kill(t, a);
         s.trigger2_flags = 1u << 2;
         s.paladin_flags = 1u << 5;
       },
       5, 100, 74, healed},
      {"the first word's kill heal: 4 or less", unit_type_monster, unit_type_player,
       [kill](unit *t, unit *a, unit_stats &s) {
         kill(t, a);
         s.trigger_flags = 1u << 4;
       },
       5, 100, 4, healed},
  };
  for (const chance_case &c : cases) expect_edge(*this, c);
}

}  // namespace
