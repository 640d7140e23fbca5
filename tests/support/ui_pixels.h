// Pixel checks of the in-game interface: frames drawn by the game's own ui_init / ui_draw on the
// headless device, with the built test pack's interface sheet, font and item icons, read back and
// compared inside a box. A model (or a font layer, for texts) shows when emptying it after ui_draw
// changes the pixels of its box: a model drawn under a panel's background changes nothing.
//
// Use: the test program links tests/gfx/gfx_fixture.cpp and tests/support/ui_pixels.cpp and
//      defines KVT_GFX_PACK as the built pack (the fixture then opens it with its tables; see
//      cmake/areas/68_ui_panel_pixels.cmake for the whole target); with the fixture's unit table
//      and client 0's player set up, a test does
//        ui_pixels_start(1920, 1080);                    // interface graphics, scale, ui_init
//        ... open a panel, fill its slots ...
//        const ui_pixel_rect slot = ui_pixels_window_rect(122).part(17, 6, 20, 20, ui_scale_x3);
//        EXPECT_GT(ui_pixels_model_shows(altar_icon_model, slot), 20);
//        ui_pixels_stop();
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A box of window pixels from the top-left corner; x1 and y1 are outside it.
struct ui_pixel_rect {
  int x0, y0, x1, y1;
  // The box of (x, y, width, height) units of `unit` pixels inside this one, from its corner.
  ui_pixel_rect part(float x, float y, float width, float height, float unit) const;
};

// One read-back frame.
struct ui_frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, bottom row first as read back
  // The pixel at (x, y) from the top-left corner.
  uint32_t at(int x, int y) const;
};

// Starts the drawing modules on a window of this size, loads the interface graphics from the
// pack (with the item icon texture they need), sets the interface scale for one view and runs
// ui_init for the current client; the fixture has set game_globals.client and its player.
void ui_pixels_start(int width, int height);
// ui_free, the interface graphics and the drawing modules.
void ui_pixels_stop();
// One frame: the font buffers emptied, ui_draw, then `after` (when given) before the layers are
// rendered over a cleared black frame and read back.
ui_frame ui_pixels_frame(const std::function<void()> &after = nullptr);
// Pixels inside the box that differ between two frames of the same size.
int ui_pixels_changed(const ui_frame &a, const ui_frame &b, ui_pixel_rect box);
// The same for two read-back pixel lists of a width x height frame (bottom row first), as the
// pictures drawn over a sheet of the test's own hold them.
int ui_pixels_changed(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width, int height,
                      ui_pixel_rect box);
// Pixels of the box that the model changes: a frame as drawn against the same frame with the
// model's vertices emptied after ui_draw. Texts: font_model (interface layer) or font_top_model.
int ui_pixels_model_shows(uint32_t model_id, ui_pixel_rect box);
// Pixels of the box that a change of state makes: a frame before `change` against one after it.
int ui_pixels_change_shows(const std::function<void()> &change, ui_pixel_rect box);
// Pixels of the box that the model's quads with their first corner at (x, y) change: a frame as
// drawn against one with those quads taken out of the model. A quad drawn under another quad of
// its own model (a panel background added after its buttons) changes nothing. The model holds
// interface vertices (ui_vertex) in quads of six, as ui_add_polys builds them.
int ui_pixels_quads_show(uint32_t model_id, float x, float y, ui_pixel_rect box);
// Each quad of a model with what it shows: its box (the bounds of its six vertices, in window
// pixels), the pixels of that box that it changes in the whole frame (ui_pixels_quads_show at its
// first corner) and those it changes drawn alone (the model keeping only this quad, against the
// model emptied). A quad that a later quad of its own model covers shows nothing in the whole
// frame though it shows alone. Quads that start at the same corner (within a pixel and a half)
// count as one, as ui_pixels_quads_show takes them out together. Only for models of interface
// vertices (ui_vertex); another model gives none.
struct ui_quad_shown {
  ui_pixel_rect box;
  float x, y;  // the first corner
  int shown, alone;
};
std::vector<ui_quad_shown> ui_pixels_each_quad_shows(uint32_t model_id);
// The quads of the model that show in the whole frame less than `share` of what they show alone,
// or nothing alone (one line each: corner, size, pixels shown), empty when every quad shows: a
// piece that a later quad of its own model covers. A model with no interface quads gives a line.
std::string ui_pixels_hidden_quads(uint32_t model_id, float share = 0.125f);
// The box of an open window of the current client (empty when it is not open).
ui_pixel_rect ui_pixels_window_rect(int32_t window_id);
// The interface sheet as the device holds it: 1024 x 1024 pixels 0xAARRGGBB, top row first.
std::vector<uint32_t> ui_pixels_sheet();
// How a model draws a sheet piece at its own size with its top-left corner at (x, y), `unit`
// window pixels a sheet pixel: a frame in which the model keeps only its quads that start at
// (x, y), and one with the model emptied; for every opaque pixel of the piece, the window pixel
// at the centre of its cell is compared with the sheet's pixel: it counts as matched when it is
// the same, as mismatched when it differs where nothing else is drawn, and not at all when it
// differs where something else is drawn (it may lie under a layer above). A piece stretched,
// another piece, or art hidden by another model shows as mismatches or as too few compared. The
// model holds interface vertices (ui_vertex) in quads of six, as ui_add_polys builds them.
struct ui_piece_match {
  int compared = 0, mismatched = 0;
};
ui_piece_match ui_pixels_piece_drawn(uint32_t model_id, int32_t piece, float x, float y, float unit);
// Writes the frame as a binary PPM picture (to look at a frame a test did not expect).
bool ui_pixels_write_ppm(const ui_frame &frame, const char *path);
// With KVT_UI_PIXELS_DUMP set, the frame as it is now goes to /tmp/kvt_<name>.ppm to be looked at.
void ui_pixels_dump(const char *name);
// Makes the player a new character's as the pixel tests draw it: every bag, equipment, ancient-bar,
// bank, altar, refrigerator, buyback and vault slot empty, nothing held, survival rank 1, no pet and
// no world boss, the starting bank slots; client 0 plays it and is the current client.
struct unit;
void ui_pixels_new_player(unit *player);
