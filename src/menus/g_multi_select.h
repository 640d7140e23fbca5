// Local input assignment (app mode 8): the two players' devices and its start.
#pragma once
#include <cstdint>

extern int32_t multi_select_input_p1;  // 1 keyboard and mouse, 2 controller
extern int32_t multi_select_input_p2;

// The start button: two players, character selection (app mode 6) at once.
void multi_select_do_start();
