// Monster level and stat scaling: the lookups over the 110-row scaling table.
//
// Use: int32_t armour = monster_get_expected_armor(level);
#pragma once
#include <cstdint>

// The expected_plr_armor of scaling row level - 1; 0 (asserted) for a level outside the table.
int32_t monster_get_expected_armor(int32_t level);
