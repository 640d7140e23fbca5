// Pets (ambient units): their drawing.
#pragma once

struct unit;

// Builds the pet's vertices in the pet vertex buffer.
void ambient_draw(unit *pet);

#include <cstdint>
// Reads the 76-byte pet part of size bytes; false for truncated data or a bad type.
bool ambient_load(const uint8_t *buffer, int32_t size, unit *pet);
// Writes the 76-byte pet part; its size, or 0.
int32_t ambient_save(uint8_t *buffer, const unit *pet);
