// Stand-ins for the interface font until the interface subsystem provides it: draws nothing.
#include "ui/g_ui_font.h"

void ui_font_draw_string(const safestring *, float, float, float) {}
float ui_font_pixel_strlen(const safestring *, float) { return 0.0f; }
