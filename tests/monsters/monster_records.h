// What monster tests read back from the engine calls the monster code makes: the sounds played at
// a world position, and the palettes the sprite sheets were refilled with (both wrapped by mangled
// name in the binaries that link these records; the sounds still play). The palette record is only
// filled in the binaries that wrap the refill.
#pragma once
#include <cstdint>
#include <vector>

inline std::vector<uint32_t> world_sounds;
inline std::vector<std::vector<uint32_t>> sheet_palettes;  // the 32 colours of each refill, in order
