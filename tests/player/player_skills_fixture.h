// Shared set-up of the class-skill tests: the item world with a current player, a monster table
// of bare rows, and the services the skills call outside the player recorded by wrapped calls
// (damage, missiles, effects, sounds, buffs, the monsters' reactions and summons).
#pragma once
#include <map>
#include <vector>

#include "items/item_fixture.h"
#include "monsters/monster_defs.h"
#include "player/player_defs.h"

struct recorded_aoe {
  vector2d at;
  float radius;
  int32_t damage, damage_type;
  uint32_t trigger_flags;  // the player's word while the damage is dealt
};
struct recorded_missile {
  int32_t type;
  vector2d from, direction;
  unit_stats stats;
};
struct recorded_buff {
  uint32_t unit_id;
  int32_t type, rank;
  uint32_t item_id;
};
struct recorded_hit {
  uint32_t target_id;
  unit_stats stats;
};
struct recorded_particle {
  uint32_t flags;
  vector2d at, direction;
  float speed;
  int32_t life;
  float size_start, size_end;
  uint32_t colour_start, colour_end;
};

struct skill_services {
  bool can_ancient = true;
  std::vector<recorded_aoe> aoes;
  std::vector<std::vector<int32_t>> fires;  // column, row, radius
  std::vector<recorded_missile> missiles;
  std::vector<std::pair<uint32_t, float>> distances;
  std::vector<recorded_hit> hits;
  std::vector<std::pair<uint32_t, int32_t>> undefended;
  std::vector<uint32_t> reacted;
  std::vector<recorded_particle> particles;
  int32_t lightning = 0;
  std::vector<std::vector<int32_t>> emitters;  // type, life
  int32_t gore = 0;
  std::vector<int32_t> sounds, messages;
  std::vector<uint32_t> colours;
  std::vector<recorded_buff> buffs;
  std::vector<int32_t> min_max_types;
  std::vector<int32_t> heals;
  std::vector<std::pair<uint32_t, vector2d>> yanks;
  int32_t landings = 0;
  std::vector<int32_t> created;  // monster classes
  std::vector<vector2d> created_at;
  std::vector<std::pair<uint32_t, uint32_t>> masters;
  int32_t pet_updates = 0;
  std::vector<uint32_t> recalculated, off_team, died, deleted;
  std::vector<int32_t> turned_off;
  std::vector<std::pair<uint32_t, int32_t>> healed_percent;
  std::vector<int32_t> ambient_spawned;
  std::vector<uint32_t> ambient_deleted;
  std::vector<uint32_t> stacks_removed;  // buff indexes
  std::vector<unit *> ancients_used;
  // Buff state the skills read: trees by buff type, ranks, the index of buff 63.
  std::map<int32_t, const uint8_t *> trees;
  std::map<int32_t, int32_t> ranks;
  uint32_t ice_buff_index = 0;
};
extern skill_services ss;

struct Skills : ItemWorld {
  pcd_data *pcd = nullptr;
  std::vector<monster_definition_data> monster_rows;

  void SetUp() override;
  void TearDown() override;
  // A tree ancient of the class on the ancient bar slot with the node ranks (node, rank).
  uint32_t tree_ancient(int32_t item_class, int32_t slot, const std::vector<std::pair<int, int>> &nodes);
  // A monster of team 2 whose feet stand on tile (column, row).
  static unit *monster_on(int32_t column, int32_t row, uint32_t extra_flags = 0);
  vector2d centre() const { return vector2d{player->position.x, player->position.y - player->height * 0.5f}; }
};
