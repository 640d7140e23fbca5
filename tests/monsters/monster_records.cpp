// Records every sound played at a world position, then plays it.
#include "monsters/monster_records.h"

// The linker's wrap option sends calls to the __wrap_ symbol and keeps the original under __real_;
// the asm labels spell out both mangled names so that no further mangling is added.
extern "C++" int32_t __real__Z24channel_play_at_positionjiff(uint32_t, int32_t, float,
                                                             float) asm("__real__Z24channel_play_at_positionjiff");
extern "C++" int32_t wrapped_world_sound(uint32_t, int32_t, float,
                                         float) asm("__wrap__Z24channel_play_at_positionjiff");
int32_t wrapped_world_sound(uint32_t sound, int32_t world, float x, float y) {
  world_sounds.push_back(sound);
  return __real__Z24channel_play_at_positionjiff(sound, world, x, y);
}
