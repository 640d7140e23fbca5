// The world block is written with every local player's previews taken out of the world: a block
// preview standing on a tile is never saved as a real block, and it stands again after the save.
// The player places a block (its action mode); its world and its per-step placing, which puts the
// block preview back, are wrapped here (by mangled name).
#include <gtest/gtest.h>

#include <vector>

#include "core/gdi_main.h"
#include "player/g_player.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_save.h"
#include "world/g_dungeon_select.h"
#include "world_fixture.h"

namespace {

constexpr int32_t preview_tile = 30;
constexpr ivector2d preview_at{50, 330};
int32_t update_place_calls;
uint32_t update_place_keys;
bool update_place_as_its_client;  // the placing player's client was the one being processed

void stand_preview(uint32_t c = 0) {
  block_place_location[c] = preview_at;
  place_selection.layer[c] = tile_layer_fore;
  block_preview_saved_tile[c] = 0;
  world_list[world_main].dungeon[preview_at.y][preview_at.x].tile[tile_layer_fore] = preview_tile;
}

}  // namespace

extern "C" {
uint32_t __wrap__Z19player_get_world_idv() { return world_main; }
void __wrap__Z19player_update_placeP4unitjb(unit *player, uint32_t keys, bool) {
  update_place_calls++;
  update_place_keys = keys;
  update_place_as_its_client = game_globals.client && game_globals.client->player_id == player->id;
  stand_preview(game_globals.client ? game_globals.client->client_id : 0);
}
}

TEST_F(world_unit_test, a_block_preview_is_taken_out_of_the_world_around_a_save) {
  clear_rows(world_main, 320, 340);
  unit *player = make_unit(unit_type_player, world_main, 50.5f, 335.0f);
  ASSERT_NE(player, nullptr);
  client[0].player_id = player->id;
  player_get_pcd(player)->action_mode = 8;  // placing a block
  num_local_players = 1;
  stand_preview();
  update_place_calls = 0;

  std::vector<uint8_t> buffer(game_file_memory_size);
  unit *players[max_clients] = {};
  const int32_t taken = dungeon_save_take_out_previews(players);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(world_list[world_main].dungeon[preview_at.y][preview_at.x].tile[tile_layer_fore], 0);
  const uint32_t size = dungeon_save(buffer.data(), (uint32_t)buffer.size(), false, true);
  dungeon_save_put_back_previews(players, taken);
  ASSERT_GT(size, 0u);
  // The preview stands again, rebuilt by the player's placing.
  EXPECT_EQ(update_place_calls, 1);
  EXPECT_EQ(update_place_keys, 0u);
  EXPECT_EQ(world_list[world_main].dungeon[preview_at.y][preview_at.x].tile[tile_layer_fore], preview_tile);
  // The saved world holds no block there.
  ASSERT_TRUE(dungeon_load_v5(buffer.data(), size, 8, false, true));
  EXPECT_EQ(world_list[world_main].dungeon[preview_at.y][preview_at.x].tile[tile_layer_fore], 0);
  client[0].player_id = invalid_id;
}

// The second of two local players places a block while the first is the client being processed
// (the first chose "Save Game"): its preview is taken out and rebuilt as its own client's, and the
// first is the current client again afterwards.
TEST_F(world_unit_test, the_second_players_preview_is_put_back_as_its_own_clients) {
  clear_rows(world_main, 320, 340);
  unit *first = make_unit(unit_type_player, world_main, 40.5f, 335.0f);
  unit *second = make_unit(unit_type_player, world_main, 50.5f, 335.0f);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  client[0].player_id = first->id;
  client[1].player_id = second->id;
  client[0].client_id = 0;
  client[1].client_id = 1;
  player_get_pcd(second)->action_mode = 8;
  num_local_players = 2;
  stand_preview(1);
  update_place_calls = 0;
  game_globals.client = &client[0];

  unit *players[max_clients] = {};
  const int32_t taken = dungeon_save_take_out_previews(players);
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(world_list[world_main].dungeon[preview_at.y][preview_at.x].tile[tile_layer_fore], 0);
  EXPECT_EQ(game_globals.client, &client[0]);
  dungeon_save_put_back_previews(players, taken);
  EXPECT_EQ(update_place_calls, 1);
  EXPECT_TRUE(update_place_as_its_client);
  EXPECT_EQ(game_globals.client, &client[0]);
  EXPECT_EQ(world_list[world_main].dungeon[preview_at.y][preview_at.x].tile[tile_layer_fore], preview_tile);
  client[0].player_id = client[1].player_id = invalid_id;
  num_local_players = 1;
}
