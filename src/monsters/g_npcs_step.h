// Town NPCs' step: animation, the stock refresh requests, facing the player, the firefly's drift,
// the watcher's head and blink, the banker's vault, the seasonal quest markers and sounds.
//
// Use: process_npcs() once per world step, after the items.
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// One step of every town character (once per world step, after the items).
void process_npcs();
// Turns the NPC towards a position (wrap-aware; exactly above it looks left).
void face_player(unit *npc, const vector2d *position);
// Plays a sound unless the NPC's last one still plays; update_npc_sound forgets a stopped one.
void npc_play_sound(unit *npc, uint32_t sound_id);
void update_npc_sound(unit *npc);
