// Pets (ambient units): their drawing.
#pragma once

struct unit;

// Builds the pet's vertices in the pet vertex buffer.
void ambient_draw(unit *pet);
