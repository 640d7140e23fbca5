// Shared set-up of the ranged and forms tests: the item fixture's world and current player, a
// wand in hotbar slot 0, and fakes (tests/player/player_ranged_fixture.cpp) for the services the
// shots, the recharge and the dash ask for: they record the missiles, sounds, emitters, bar
// particles, paladin blocks, digs, area effects, zone objectives, achievements, looks and cooldowns.
#pragma once
#include <utility>
#include <vector>

#include "items/item_fixture.h"
#include "player/player_defs.h"
#include "units/g_buffdebuff.h"

struct fired_missile {
  int32_t missile_type;
  int32_t min_damage, max_damage, damage_type;
  uint32_t weapon_flags;
  vector2d position, direction;
};

struct area_effect {
  float radius;
  int32_t kind;   // buff type, or the damage
  int32_t value;  // rank, or the damage type
};

struct ranged_services {
  std::vector<fired_missile> missiles;
  std::vector<uint32_t> sounds;
  std::vector<std::pair<int32_t, int32_t>> emitters;  // type, life
  std::vector<uint32_t> removed_emitters;
  std::vector<std::pair<uint32_t, float>> plain_particles;                   // colour, width
  std::vector<std::pair<uint32_t, std::pair<float, float>>> particle_sizes;  // id, (width, height)
  std::vector<std::pair<int32_t, int32_t>> paladin_blocks;                   // column, row
  std::vector<std::pair<int32_t, int32_t>> digs;                             // centre column, row
  std::vector<area_effect> aoe_buffs, aoe_damage;
  std::vector<int32_t> zones_reached;
  std::vector<uint32_t> achievements;
  std::vector<std::pair<uint32_t, int32_t>> cooldowns;  // item, class (-1: the cloak's)
  int32_t finished_dashes = 0, looks = 0, muzzle_flashes = 0;
  bool skills_allowed = true;                        // what the common skill test answers
  std::vector<std::pair<uint32_t, int32_t>> storms;  // item, percent of the tree firestorms cast
  vector2d storm_location{0.0f, 0.0f};
  int32_t delivery_missile = 5;  // what the held wand fires
  uint32_t delivery_flags = 0;
  uint32_t next_particle = 100;  // ids the plain particles get
};
extern ranged_services rs;

struct RangedWorld : ItemWorld {
  pcd_data *pcd = nullptr;
  uint32_t wand = invalid_id;

  void SetUp() override;
  // The player's newest entry of a buff type, null without one.
  buffdebuff_data *entry_of(int32_t type);
  // Adds a buff of type and rank to the player (its own draws not counted).
  buffdebuff_data *give(int32_t type, int32_t rank, uint32_t item_id = invalid_id);
};
