// Timed tiles: tiles that turn into another tile after a number of steps, kept on one list per
// world (world_data.timed_list, linked through dungeon_location.timed_next).
#pragma once

// One step of the countdown of every world's timed tiles.
void dungeon_update_timed_tiles();
// Turns every timed tile into its final tile and empties the lists.
void dungeon_finish_timed_tiles();
// Dust under the timed tiles of the current client's view, each looked at every tenth step.
void dungeon_spawn_timed_tile_dust();
