// Visual effects: world text and other effects drawn in the world.
#pragma once
#include <cstdint>

struct safestring;

// Adds world text in colour (0xAARRGGBB) at scale, at world (x, y), to the current client's vertices.
void worldtext_draw_string(uint32_t colour, const safestring *text, float scale, float x, float y);
