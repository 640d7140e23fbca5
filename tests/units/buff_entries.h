// Building a player's buff list by hand in the tests.
#pragma once

#include <cstdint>

#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_units.h"

// Links a fresh entry in slot of client 0's table at the head of the player's list (so it is drawn
// after the older ones).
inline void buff_entry_push(unit *player, uint32_t slot, int32_t type, int32_t duration, int32_t stack) {
  buffdebuff_data &e = player_buff_debuff_tables[0][slot];
  e = buffdebuff_data{};
  e.buffdebuff_type = type;
  e.duration = duration;
  e.stack_size = stack;
  e.next = (int32_t)player->buffdebuff_list;
  player->buffdebuff_list = slot;
}
