// The sounds played at a world position during a monster test (channel_play_at_position is wrapped
// by mangled name in the binaries that link this recorder; the real function still plays them).
#pragma once
#include <cstdint>
#include <vector>

inline std::vector<uint32_t> world_sounds;
