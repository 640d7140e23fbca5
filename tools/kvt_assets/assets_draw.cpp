// Procedural sprite sheets (see assets_draw.h).
#include "assets_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "assets_font.h"
#include "environment/object_animation_rows.h"
#include "rz6/rz6_encode.h"
#include "ui/g_ui_inventory.h"
#include "ui/ui_font_widths.h"
#include "ui/ui_hud_pieces.h"
#include "ui/ui_sheet_pieces.h"

namespace {

// Clamps each channel to 0..255 before packing, which lets callers hand in overshooting results.
// shade(0xFFFFFFFF, 1.25), for example, computes 318 per channel and still yields 255 instead of
// spilling into the neighbouring channel's bits.
uint32_t argb(int a, int r, int g, int b) {
  auto c = [](int v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Takes a bare 0xRRGGBB number and makes it opaque. The alpha byte matters later: a colour left
// with alpha 1 would be read by encode as a direct palette index on an 8-bit sheet.
uint32_t rgb(uint32_t hex) { return 0xFF000000u | hex; }

// A colour of hue h (degrees), saturation s and value v (0..1), opaque.
uint32_t hsv(double h, double s, double v) {
  // fmod keeps the sign of its argument, so a negative hue is lifted back into the circle: -30
  // stays -30 after fmod and becomes 330.
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  // c is the spread between the strongest and weakest channel, x the middle channel's share, and m
  // the amount added to all three. For h 30, s 1, v 1: c = 1, x = 1 - |0.5 - 1| = 0.5, m = 0, so
  // sector 0 gives red 255, green 127, blue 0.
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  int sector = (int)(h / 60.0);
  switch (sector) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  return argb(255, (int)((r + m) * 255), (int)((g + m) * 255), (int)((b + m) * 255));
}

// These three return int rather than an unsigned type because mix and nearest subtract channels;
// an unsigned difference would wrap where the second colour is the smaller one.
int red(uint32_t c) { return (int)(c >> 16 & 255); }
int green(uint32_t c) { return (int)(c >> 8 & 255); }
int blue(uint32_t c) { return (int)(c & 255); }

// The colour scaled in brightness (f < 1 darker, f > 1 lighter), opaque.
uint32_t shade(uint32_t c, double f) { return argb(255, (int)(red(c) * f), (int)(green(c) * f), (int)(blue(c) * f)); }

// Straight interpolation per channel: t 0 gives a, t 1 gives b, and the result is opaque whatever
// alpha the inputs had. Between black and white, t 0.25 gives 63 (63.75 cut off). Don't pass a
// value made by idx: its index would be treated as a small blue amount and the direct palette link
// would be lost.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  return argb(255, (int)(red(a) + (red(b) - red(a)) * t), (int)(green(a) + (green(b) - green(a)) * t),
              (int)(blue(a) + (blue(b) - blue(a)) * t));
}

// 32-bit FNV-1a over the bytes of the text. Reading them as unsigned char keeps bytes above 127
// from being sign-extended into the hash. Colours and hair styles are derived from this value, so
// changing the hash repaints each figure that relies on it.
uint32_t hash_text(const std::string &s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// A fixed pseudo-random number in [0, 1) for a position and a seed (the same every run).
double noise(int x, int y, uint32_t seed) {
  // All arithmetic is unsigned, so large products and negative coordinates wrap in a defined way.
  // Keeping 24 bits and dividing by 2^24 means the result stays below 1, so that (int)(noise(...)
  // * 8) gives 0..7 and can't reach 8.
  uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777216.0;
}

// Matches any part of the text, not whole words: "rat" is also found in "pirate". The chains of
// has tests therefore depend on their order, and a new word has to be checked against the names it
// might match by accident.
bool has(const std::string &text, const char *word) { return text.find(word) != std::string::npos; }

// 8-bit sheets take palette indices directly in a colour whose alpha byte is 1 (the skin and hair
// ramps and the fixed black, white and blush entries that the game recolours); every other
// colour is matched to the nearest free palette entry when the sheet is encoded.
uint32_t idx(int i) { return 0x01000000u | (uint32_t)i; }
// Has to stay the position of black in sheet_palette, where the first five entries are the grey
// ramp. encode also falls back on it for a direct index that lies outside the palette.
constexpr int ink_index = 5;
// Clamped to the ramp's five shades, so an offset that runs past either end stays in the
// recoloured range and doesn't slide into the black entry at 5.
uint32_t skin(int s) { return idx(s < 0 ? 0 : s > 4 ? 4 : s); }

// A drawing surface: `value` is a colour (or a direct palette index, see idx); `mask` 0 leaves the
// pixel transparent.
struct canvas {
  // Size in pixels. Both buffers are row by row, with pixel (x, y) at y * w + x.
  int w = 0, h = 0;
  // Erasing leaves the old number here, so read a pixel's value only after checking set(x, y) or
  // its mask.
  std::vector<uint32_t> value;
  // 1 where a pixel has been drawn, 0 where it is clear. This is separate from the alpha in value:
  // a drawn pixel can still be translucent on a 32-bit sheet.
  std::vector<uint8_t> mask;
  canvas(int width, int height)
      : w(width), h(height), value((size_t)width * height, 0), mask((size_t)width * height, 0) {}
  // The drawing methods below all end here, so this one bounds check lets strokes run off the
  // sheet. It clips at the sheet's edge and not at a cell's: a stroke that leaves its cell lands
  // in the neighbour. The pixel is replaced, alpha included; nothing is blended.
  void put(int x, int y, uint32_t v) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    value[(size_t)y * w + x] = v;
    mask[(size_t)y * w + x] = 1;
  }
  // Answers false outside the canvas, so neighbour tests at the border need no checks of their
  // own.
  bool set(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && mask[(size_t)y * w + x]; }
  // A width or height of zero or less draws nothing, because the loops don't run. Callers rely on
  // this when they subtract margins from a piece's size.
  void rect(int x0, int y0, int rw, int rh, uint32_t v) {
    for (int y = y0; y < y0 + rh; y++)
      for (int x = x0; x < x0 + rw; x++) put(x, y, v);
  }
  // One pixel thick, lying inside the box: the last row and column are at y0 + rh - 1 and x0 + rw
  // - 1. For a thicker rim, call it again with the box shrunk by 1 on each side, as ring does.
  void frame(int x0, int y0, int rw, int rh, uint32_t v) {
    for (int x = x0; x < x0 + rw; x++) put(x, y0, v), put(x, y0 + rh - 1, v);
    for (int y = y0; y < y0 + rh; y++) put(x0, y, v), put(x0 + rw - 1, y, v);
  }
  // A pixel is filled when its centre (x + 0.5, y + 0.5) lies inside the ellipse. An integer
  // centre thus sits on the border between pixels and a .5 centre in the middle of one: a disc at
  // 16.5 with radius 0.5 covers exactly pixel 16 of its row and column when both coordinates end
  // in .5.
  void ellipse(double cx, double cy, double rx, double ry, uint32_t v) {
    for (int y = (int)std::floor(cy - ry); y <= (int)std::ceil(cy + ry); y++)
      for (int x = (int)std::floor(cx - rx); x <= (int)std::ceil(cx + rx); x++) {
        double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) put(x, y, v);
      }
  }
  void disc(double cx, double cy, double r, uint32_t v) { ellipse(cx, cy, r, r, v); }
  // A line of the given width between two points (round ends).
  void line(double x0, double y0, double x1, double y1, double width, uint32_t v) {
    // The stroke is a row of discs about half a pixel apart along the longer axis, which leaves no
    // gaps on wide strokes: 17 pixels give 35 steps. The + 1 keeps steps above zero, so a line
    // between two equal points draws a single dot's worth of discs and doesn't divide by zero.
    double len = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
    int steps = (int)(len * 2) + 1;
    for (int i = 0; i <= steps; i++) {
      double t = (double)i / steps;
      disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2.0, v);
    }
  }
  // A filled polygon (even-odd rule, pixel centres).
  void poly(std::initializer_list<double> xy, uint32_t v) {
    // The list holds x, y pairs going around the shape; the last point joins back to the first by
    // the % n below. The polygon is filled one pixel row at a time, from the row of its highest
    // point to that of its lowest.
    std::vector<double> p(xy);
    size_t n = p.size() / 2;
    double top = 1e9, bottom = -1e9;
    for (size_t i = 0; i < n; i++) top = std::min(top, p[2 * i + 1]), bottom = std::max(bottom, p[2 * i + 1]);
    for (int y = (int)std::floor(top); y <= (int)std::ceil(bottom); y++) {
      double cy = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < n; i++) {
        double ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * ((i + 1) % n)], by = p[2 * ((i + 1) % n) + 1];
        // An edge counts when its ends fall on different sides of the row's centre line, with <=
        // on both ends. A corner lying exactly on that line is therefore counted consistently by
        // its two edges, and a horizontal edge never passes the test, so by - ay can't be zero in
        // the division.
        if ((ay <= cy) != (by <= cy)) xs.push_back(ax + (cy - ay) / (by - ay) * (bx - ax));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken in pairs: inside between the first and second, outside until
      // the third. Pixels are filled where their centre lies between the two, so crossings at 4.0
      // and 8.0 fill pixels 4 to 7, four in all.
      for (size_t k = 0; k + 1 < xs.size(); k += 2)
        for (int x = (int)std::ceil(xs[k] - 0.5); x <= (int)std::floor(xs[k + 1] - 0.5); x++) put(x, y, v);
    }
  }
  // A dark edge around everything drawn inside a box: each empty pixel beside a drawn one.
  void outline(int x0, int y0, int bw, int bh, uint32_t v) {
    // The edge pixels are gathered first and painted afterwards. Painting them at once would make
    // each new ink pixel look like part of the drawing, and the outline would grow across the box
    // as the scan moves on.
    std::vector<int> edge;
    for (int y = y0; y < y0 + bh; y++)
      for (int x = x0; x < x0 + bw; x++) {
        if (set(x, y)) continue;
        // Neighbours count only inside the box, so a picture touching the next cell doesn't cast
        // an outline into this one. Only the four straight neighbours are looked at, which keeps
        // the line thin at corners. Where a drawing reaches the box's border there is no empty
        // pixel left, and no line appears there.
        bool near = (x > x0 && set(x - 1, y)) || (x + 1 < x0 + bw && set(x + 1, y)) || (y > y0 && set(x, y - 1)) ||
                    (y + 1 < y0 + bh && set(x, y + 1));
        // Position packed into one number and unpacked below with % w and / w. This works for x
        // from 0 to w - 1, so the box is expected to lie on the sheet.
        if (near) edge.push_back(y * w + x);
      }
    for (int p : edge) put(p % w, p / w, v);
  }
  // Clears the mask and leaves the value behind; set then answers false and encode writes the
  // pixel as transparent.
  void erase(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) mask[(size_t)y * w + x] = 0;
  }
  // Uses the same pixel-centre test as ellipse, so a disc drawn and then erased about the same
  // centre with a smaller radius leaves an even ring.
  void erase_disc(double cx, double cy, double r) {
    for (int y = (int)std::floor(cy - r); y <= (int)std::ceil(cy + r); y++)
      for (int x = (int)std::floor(cx - r); x <= (int)std::ceil(cx + r); x++)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) erase(x, y);
  }
  void erase_rect(int x0, int y0, int rw, int rh) {
    for (int y = y0; y < y0 + rh; y++)
      for (int x = x0; x < x0 + rw; x++) erase(x, y);
  }
};

// An ordinary colour, so on an 8-bit sheet it would be matched to an entry from 8 on. The monster
// and player sheets outline with idx(ink_index) instead, to hit the fixed black.
const uint32_t outline_ink = 0xFF1A1410u;

// One of eight shapes, centred in a cell box (icons that no table describes).
void shape(canvas &c, int kind, int x0, int y0, int size, uint32_t v) {
  // The radius of 0.38 of the size leaves about an eighth of the box free on each side, room for
  // the outline that callers draw around it. With size 20, r is 7.6 around the middle. Masking the
  // kind with 7 lets callers pass a running cell number.
  double cx = x0 + size / 2.0, cy = y0 + size / 2.0, r = size * 0.38;
  switch (kind & 7) {
    case 0:
      c.disc(cx, cy, r, v);
      break;
    case 1:
      c.rect((int)(cx - r), (int)(cy - r), (int)(2 * r), (int)(2 * r), v);
      break;
    case 2:
      c.poly({cx, cy - r, cx + r, cy, cx, cy + r, cx - r, cy}, v);
      break;
    case 3:
      c.poly({cx, cy - r, cx + r, cy + r, cx - r, cy + r}, v);
      break;
    case 4:
      c.disc(cx, cy, r, v);
      c.disc(cx, cy, r * 0.5, shade(v, 0.6));
      break;
    case 5:
      c.rect((int)(cx - r), (int)(cy - r / 3), (int)(2 * r), (int)(2 * r / 3) + 1, v);
      c.rect((int)(cx - r / 3), (int)(cy - r), (int)(2 * r / 3) + 1, (int)(2 * r), v);
      break;
    case 6:
      c.poly({cx, cy - r, cx + r * 0.3, cy - r * 0.3, cx + r, cy, cx + r * 0.3, cy + r * 0.3, cx, cy + r, cx - r * 0.3,
              cy + r * 0.3, cx - r, cy, cx - r * 0.3, cy - r * 0.3},
             v);
      break;
    default:
      c.ellipse(cx, cy, r, r * 0.7, v);
      break;
  }
}

// The palette of generated 8-bit sheets: 0..4 a grey ramp (the skin and hair shades the game
// recolours), 5 black, 6 white, 7 blush pink, then colour ramps, the most used first, so a sheet
// that may only use the first 32 or 64 entries still has browns, greens, reds, greys, blues and
// bone. The rest is a regular spread of hues and greys.
std::vector<uint32_t> sheet_palette(int count) {
  // The order is a contract: skin, ink_index and the direct 7 used for cheeks address the first
  // eight entries by position, and nearest starts its search right after them. New colours belong
  // behind the ramps, or the shorter palettes change.
  std::vector<uint32_t> p;
  // Five greys: 90, 125, 160, 195 and 230, dark to light, which is the order skin(0) to skin(4)
  // relies on.
  for (int i = 0; i < 5; i++) p.push_back(argb(255, 90 + 35 * i, 90 + 35 * i, 90 + 35 * i));
  p.push_back(0xFF000000u);
  p.push_back(0xFFFFFFFFu);
  p.push_back(0xFFFF8FA0u);
  // Fourteen ramps of four make 56 colours, so the eight fixed entries and the ramps end exactly
  // at 64. Cutting the palette at 32 keeps the first six ramps (8 + 24), brown to bone; cutting it
  // at 64 keeps all of them.
  const uint32_t ramps[][4] = {
      {0x3A2416, 0x6B4426, 0x9A6A3C, 0xC89A62},  // brown
      {0x1E4A1E, 0x2F7A2C, 0x55A83E, 0x9AD866},  // green
      {0x5A1418, 0x9A2226, 0xD2423A, 0xF08A6A},  // red
      {0x2A2A30, 0x55565E, 0x8A8C94, 0xC4C6CC},  // grey
      {0x1A2A5A, 0x2E4E9A, 0x4E86D6, 0x9AC6F2},  // blue
      {0x6E6450, 0xA89E82, 0xD8D0B4, 0xF4F0E0},  // bone
      {0x3A1A5A, 0x64309A, 0x9A5AD0, 0xCCA0F0},  // purple
      {0x7A3A0A, 0xC0661A, 0xF0982E, 0xFFC870},  // orange
      {0x6A5A10, 0xB09A20, 0xE8D040, 0xFFF4A0},  // yellow
      {0x0E4A4E, 0x1E868A, 0x3CC4C0, 0x9AF0E8},  // cyan
      {0x6A2A4A, 0xA84A7A, 0xE07AAA, 0xF8B8D4},  // pink
      {0x16301A, 0x24502A, 0x3E6E3A, 0x6A8E52},  // moss
      {0x2E3A4A, 0x4E6278, 0x7A90A8, 0xB0C4D8},  // steel
      {0x5A3A08, 0x9A6E10, 0xD8A820, 0xF8DA6A},  // gold
  };
  for (const auto &r : ramps)
    for (uint32_t c : r) p.push_back(rgb(c));
  // Fills entries 64 to 255, 192 in all: i / 8 walks 24 hues 15 degrees apart, and i % 8 gives
  // each hue eight steps of rising brightness, 0.25 to 0.95, with the saturation repeating every
  // four steps.
  for (int i = 0; (int)p.size() < 256; i++) {
    int hue = i / 8, step = i % 8;
    p.push_back(hue < 24 ? hsv(hue * 15.0, 0.35 + 0.08 * (step % 4), 0.25 + 0.1 * step)
                         : argb(255, 20 + 30 * step, 20 + 30 * step, 24 + 30 * step));
  }
  // Shorter palettes are prefixes of the full one, so an index means the same colour in each of
  // them as long as it exists. Callers here ask for 32, 64 or 256.
  p.resize((size_t)count);
  return p;
}

// ---- ground blocks ------------------------------------------------------------------------------

// The colour a block material has when the tables give none.
uint32_t material_color(const std::string &m) {
  // Looked up by the exact name, unlike the creature table, which matches parts of names. A
  // material not listed comes out mid grey.
  static const struct {
    const char *name;
    uint32_t color;
  } list[] = {{"dirt", 0x7A5230},     {"grass", 0x4E9A38},   {"stone", 0x80828A},  {"clay", 0xA8643C},
              {"sand", 0xD8C07A},     {"granite", 0x94847E}, {"marble", 0xD8D8DC}, {"basalt", 0x4A4A52},
              {"ash", 0x5C5854},      {"ice", 0xA8D8F0},     {"moss", 0x5A7A3A},   {"brick", 0xA8482E},
              {"plank", 0xA0703C},    {"wood", 0xA0703C},    {"flesh", 0xB43A4A},  {"crystal", 0x9A6AD8},
              {"obsidian", 0x2A2036}, {"water", 0x3A6ED0},   {"lava", 0xE05A1A},   {"ore", 0x80828A}};
  for (const auto &e : list)
    if (m == e.name) return rgb(e.color);
  return rgb(0x808080);
}

// Ore colours by texture: copper, iron, silver, gold, mithril, adamantine, cobalt, ruby, emerald.
uint32_t ore_color(int i) {
  // The remainder keeps the index inside the nine colours for any number from 0 up, which is why
  // draw_blocks can pass a plain sum of colour channels. A negative number would index before the
  // list.
  const uint32_t list[] = {0xD07A3A, 0xC8A080, 0xE0E4EC, 0xF0C830, 0x70D0F0, 0x60D080, 0x3A60E0, 0xE03A4A, 0x40C070};
  return rgb(list[i % 9]);
}

// One pixel of a 32 x 32 block face of a material at (u, v); `seed` varies the alternates and
// `ore` picks an ore's colour.
uint32_t block_pixel(const std::string &m, uint32_t base, int u, int v, uint32_t seed, int ore) {
  // Two scales of variation: n changes with each pixel and places specks, n2 changes with each 4 x
  // 4 patch and gives soft blotches. Neither depends on earlier pixels, so a face can be computed
  // in any order.
  double n = noise(u, v, seed), n2 = noise(u / 4, v / 4, seed + 7);
  uint32_t c = shade(base, 0.9 + 0.2 * n2 + 0.08 * (n - 0.5));
  if (m == "dirt" || m == "grass") {
    // Grass begins as soil in a fixed brown; its own base colour is used only for the turf painted
    // on top below.
    c = shade(m == "grass" ? rgb(0x7A5230) : base, 0.85 + 0.25 * n2);
    if (n > 0.93) c = shade(c, 1.35);  // pebbles
    if (n < 0.06) c = shade(c, 0.6);
    if (m == "grass") {
      // The turf's lower edge is ragged: 6 to 9 pixels deep by column, and 2 deeper at each fifth
      // column. The noise is taken at row 0 so that one column keeps the same depth all the way
      // down. The pixel right at the edge becomes a dark line.
      int edge = 6 + (int)(noise(u, 0, seed) * 4) + (u % 5 == 0 ? 2 : 0);
      if (v < edge) c = shade(base, 0.85 + 0.3 * noise(u, v / 2, seed) + (v == 0 ? 0.2 : 0));
      if (v == edge) c = shade(base, 0.55);
    }
  } else if (m == "brick") {
    // Bricks are 16 by 8 with each second row shifted by half a brick. Both sizes divide 32 and
    // there are four rows, so the bond continues from one block to the next.
    int row = v / 8, off = (row % 2) * 8;
    bool mortar = v % 8 == 7 || (u + off) % 16 == 15;
    // The noise is asked with the brick's number and not the pixel's position, so a whole brick
    // gets one shade; the small n term adds grain on top.
    c = mortar ? rgb(0xB8AE9C) : shade(base, 0.8 + 0.3 * noise((u + off) / 16, row, seed) + 0.1 * (n - 0.5));
    if (!mortar && v % 8 == 0) c = shade(c, 1.15);
  } else if (m == "plank" || m == "wood") {
    // Four boards of 8 pixels, each with one end joint. The shift of 11 per row staggers them: the
    // joints fall at u 0, 21, 10 and 31 in rows 0 to 3.
    int row = v / 8;
    bool seam = v % 8 == 7 || (u + row * 11) % 32 == 0;
    // A sine across the board makes the grain. Its phase is moved by a noise that depends on v
    // alone, so each pixel row is shifted as a whole and the streaks look slightly uneven.
    double grain = 0.85 + 0.15 * std::sin((u + noise(0, v, seed) * 6) * 0.7 + row * 2);
    c = seam ? shade(base, 0.45) : shade(base, grain * (0.95 + 0.1 * n2));
    // One nail per board, three pixels to the right of its joint: in row 0 at u 3, v 3.
    if (!seam && v % 8 == 3 && (u + row * 11) % 32 == 3) c = rgb(0x3A3A3A);  // nails
  } else if (m == "sand") {
    // The sine is moved into 0..1, then used as slanting ripples; adding the seed shifts them, so
    // alternates of the tile don't show the same pattern.
    double wave = std::sin(u * 0.4 + v * 0.9 + seed) * 0.5 + 0.5;
    c = shade(base, 0.92 + 0.1 * wave + 0.12 * (n - 0.5));
    if (n > 0.96) c = shade(base, 0.7);
  } else if (m == "clay") {
    // Horizontal bands five pixels tall, alternating between two brightnesses.
    c = shade(base, 0.85 + 0.12 * ((v / 5) % 2) + 0.1 * n2 + 0.06 * (n - 0.5));
  } else if (m == "ice" || m == "water") {
    // u + v is constant along a diagonal, so remainders 0 and 1 mark slanted glints two pixels
    // wide, repeating every 16 pixels. Since 32 is a multiple of 16, they carry on across block
    // borders. The glint is stronger for ice than for water.
    int d = (u + v) % 16;
    c = shade(base, 0.9 + 0.1 * n2);
    if (d == 0 || d == 1) c = mix(c, rgb(0xFFFFFF), m == "ice" ? 0.5 : 0.25);
  } else if (m == "flesh") {
    // The veins run where the sine passes near zero. A second sine inside it bends them, which
    // turns straight stripes into winding ones.
    double vein = std::fabs(std::sin(u * 0.35 + std::sin(v * 0.3 + seed) * 2.0));
    c = shade(base, 0.8 + 0.25 * n2);
    if (vein < 0.12) c = shade(base, 0.5);
    if (n > 0.95) c = mix(base, rgb(0xF0C0C0), 0.5);
  } else if (m == "crystal") {
    // Faces of 8 x 8 pixels in three brightnesses, 0.75, 0.95 and 1.15, stepping along the
    // diagonals; a light line crosses each from its upper left to its lower right.
    int facet = ((u / 8) + (v / 8)) % 3;
    c = shade(base, 0.75 + 0.2 * facet);
    if ((u % 8) == (v % 8)) c = mix(c, rgb(0xFFFFFF), 0.45);
  } else if (m == "ash") {
    c = shade(base, 0.85 + 0.2 * n2);
    if (n > 0.9) c = rgb(0xA8A49E);
    if (n < 0.04) c = rgb(0xE06A2A);  // embers
  } else {                            // stone and its kinds: irregular cobbles with lit tops and dark joints
    // Mossy stone is ordinary grey stone underneath; the green is laid on in patches further down,
    // in a colour of its own.
    if (m == "moss") base = rgb(0x6A6C70);
    // Stones are 11 wide and 8 tall, joints included. Each row is pushed sideways by 0 to 11
    // pixels taken from the seed, which breaks the grid. The cell number (col, row) gives each
    // stone its shade, and lu, lv are the position inside it.
    int row = v / 8, off = (int)(noise(0, row, seed) * 12);
    int col = (u + off) / 11;
    int lu = (u + off) % 11, lv = v % 8;
    bool joint = lv == 7 || lu == 10;
    double stone = 0.8 + 0.3 * noise(col, row, seed + 3);
    // Joints are the last row and last column of each stone; the first row and column are lit, so
    // the stones look raised with light from the upper left.
    c = joint ? shade(base, 0.5) : shade(base, stone + (lv == 0 || lu == 0 ? 0.15 : 0) + 0.08 * (n - 0.5));
    if (m == "granite" && n > 0.85) c = rgb(0xC89A90);
    if (m == "marble" && std::fabs(std::sin(u * 0.25 + v * 0.5 + seed)) < 0.08) c = rgb(0x9A9AA8);
    if (m == "obsidian" && !joint && lu == lv) c = rgb(0x8A6AB0);
    if (m == "moss" && noise(u / 3, v / 3, seed + 1) > 0.55 && !joint) c = shade(rgb(0x4E8A32), 0.8 + 0.3 * n);
    if (m == "ore") {  // five nuggets of the ore's colour, lit on their upper left
      // Each pixel works out the same five nuggets again from k and the seed, so no list has to be
      // kept between calls. Their centres lie between 4 and 28, with radii from 2.2 to 3.8, which
      // keeps them clear of the face's edges.
      for (int k = 0; k < 5; k++) {
        double nx = 4 + noise(k, 0, seed) * 24, ny = 4 + noise(k, 1, seed) * 24, r = 2.2 + noise(k, 2, seed) * 1.6;
        double dx = u + 0.5 - nx, dy = v + 0.5 - ny;
        if (dx * dx + dy * dy <= r * r)
          c = shade(ore_color(ore), dx + dy < -r * 0.6 ? 1.25 : dx + dy > r * 0.8 ? 0.7 : 1.0);
      }
    }
  }
  // Applied last so that each material gets the same bevel, ore nuggets and joints included. The
  // corners at (0, 31) and (31, 0) receive both steps.
  if (u == 0 || v == 0) c = mix(c, rgb(0xFFFFFF), 0.08);  // lit top and left edges, dark bottom and right
  if (u == 31 || v == 31) c = shade(c, 0.7);
  return c;
}

void draw_blocks(canvas &c, const assets_sheet &s) {
  // The border around the 32 x 32 face is split evenly between the two sides; a 36 pixel cell
  // gives an inset of 2.
  int cw = s.width / s.cols, ch = s.height / s.rows, inset = (cw - 32) / 2;
  for (int i = 0; i < s.cols * s.rows; i++) {
    // The cell list may be shorter than the grid; cells without an entry, or with an empty kind,
    // stay transparent.
    std::string kind = i < (int)s.cells.size() ? s.cells[(size_t)i].kind : "";
    if (kind.empty()) continue;
    uint32_t col = s.cells[(size_t)i].color ? rgb(s.cells[(size_t)i].color) : material_color(kind);
    // Stone and ore are drawn in the common grey whatever map colour they carry. For ore, that
    // colour is used instead to choose the nuggets below.
    if (kind == "ore" || kind == "stone") col = material_color("stone");
    if (kind == "dirt") col = s.cells[(size_t)i].color ? col : material_color("dirt");
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * ch;
    // An ore keeps one colour over its alternates: chosen by its tile's map colour.
    uint32_t map = s.cells[(size_t)i].color;
    // Adds the three channels; ore_color reduces the sum to one of nine. Map colour 0xD07A3A gives
    // 208 + 122 + 58 = 388, remainder 1, the second ore colour. Tiles sharing a map colour thus
    // share their ore, and no map colour gives the first one.
    int ore = (int)((map >> 16 & 255) + (map >> 8 & 255) + (map & 255));
    // The face fills the cell's middle 32 x 32; the border repeats its edge pixels so that filtering
    // at the face's edge never reaches a neighbouring cell.
    for (int y = 0; y < ch; y++)
      for (int x = 0; x < cw; x++) {
        // Clamping repeats the face's outer pixels into the border: with an inset of 2, x 0 to 2
        // all read u 0, and x 35 reads 33 cut to 31. The cell number is the seed, so alternates of
        // one material differ.
        int u = std::min(31, std::max(0, x - inset)), v = std::min(31, std::max(0, y - inset));
        c.put(x0 + x, y0 + y, block_pixel(kind, col, u, v, (uint32_t)i, ore));
      }
  }
}

// ---- props overlay (8 x 8 cells) -----------------------------------------------------------------

void draw_props(canvas &c, const assets_sheet &s) {
  // Cells are taken as square, so this one size serves both directions.
  int cw = s.width / s.cols;
  for (int i = 0; i < (int)s.cells.size() && i < s.cols * s.rows; i++) {
    const std::string &k = s.cells[(size_t)i].kind;
    if (k.empty()) continue;
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * cw;
    uint32_t col = s.cells[(size_t)i].color ? rgb(s.cells[(size_t)i].color) : rgb(0x808080);
    uint32_t seed = (uint32_t)i;
    // The tests look for parts of the kind's name and the first hit decides. Kinds matched by none
    // of them fall through to the scattered crumbs at the end.
    if (has(k, "grass") || has(k, "growth")) {
      // blades standing on the cell's bottom edge
      for (int b = 0; b < 4; b++) {
        // Four blades with their foot in column 0 to 7 and a height of 3 to 7 pixels. The upper
        // half is shifted one pixel, odd blades to the right and even ones to the left, and each
        // gets lighter toward its tip.
        int bx = (int)(noise(b, 0, seed) * 8), tall = 3 + (int)(noise(b, 1, seed) * 5);
        for (int y = 0; y < tall; y++)
          c.put(x0 + bx + (y > tall / 2 ? (b % 2 ? 1 : -1) : 0), y0 + 7 - y, shade(col, 0.8 + 0.1 * y));
      }
    } else if (has(k, "crack")) {
      // The kind's last character has to be a digit: it is the damage level, and level 3 draws
      // cracks 0 to 3, four in all.
      int level = k.back() - '0';
      for (int l = 0; l <= level; l++) {
        // The noise seeds are fixed and don't use the cell number, so crack l runs the same way at
        // each level. A higher level repeats the earlier cracks and adds one, which makes the
        // damage appear to grow in place.
        double x = noise(l, 0, 5) * 6 + 1, y = 0;
        while (y < 8) {
          // Moves two pixels down and up to 1.5 sideways per piece, so a crack crosses the cell in
          // four pieces.
          double nx = x + (noise((int)y, l, 9) - 0.5) * 3, ny = y + 2;
          c.line(x0 + x, y0 + y, x0 + nx, y0 + ny, 1, 0xFF181410u);
          x = nx, y = ny;
        }
      }
    } else if (has(k, "select")) {
      c.frame(x0, y0, 8, 8, 0xFFFFFFFFu);
      c.frame(x0 + 1, y0 + 1, 6, 6, 0xFF202020u);
    } else if (has(k, "ore")) {
      for (int k2 = 0; k2 < 3; k2++)
        c.disc(x0 + 1.5 + noise(k2, 0, seed) * 5, y0 + 1.5 + noise(k2, 1, seed) * 5, 1.2, ore_color(i));
    } else {  // dirt edges and other specks: soft crumbs of the prop's colour
      // About 40 percent of the pixels pass the threshold. Swapping x and y in the second call
      // gives a brightness unrelated to the value that let the pixel through.
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
          if (noise(x, y, seed) > 0.6) c.put(x0 + x, y0 + y, shade(col, 0.7 + 0.5 * noise(y, x, seed)));
    }
  }
}

// ---- item icons (32 x 32 cells) ------------------------------------------------------------------

// Metal tiers: iron, copper, silver, gold, mithril, adamantine, cobalt.
uint32_t metal(int i) {
  // Seven tiers, repeating; the index must not be negative. Item icons pass a third of the cell
  // number, while fixed fittings such as metal(3) ask for gold directly.
  const uint32_t list[] = {0xB8BCC4, 0xD8844A, 0xE4E8F0, 0xF0C840, 0x80D8F0, 0x70D890, 0x5A7AF0};
  return rgb(list[i % 7]);
}
uint32_t jewel(int i) {
  const uint32_t list[] = {0xE0304A, 0x3A8AF0, 0x3AD060, 0xB050E0, 0xF0D030, 0x40E0E0, 0xF07A20};
  return rgb(list[i % 7]);
}
const uint32_t wood = 0xFF8A5A2Eu;
const uint32_t leather = 0xFF7A4A2Au;

// Long on purpose: a picture drawn stroke by stroke, one block per kind; a split would only cut the list.
void item_icon(canvas &c, const std::string &k, int i, int x0, int y0) {
  // X and Y turn positions inside the 32 x 32 picture into sheet positions. They take doubles, so
  // strokes can be placed between pixels; rect needs whole numbers, hence the casts around its
  // arguments.
  auto X = [&](double v) { return x0 + v; };
  auto Y = [&](double v) { return y0 + v; };
  // The metal changes every third cell and the gem with each cell. Cell 7, for instance, gets
  // metal 2 and jewel 0. An item's look thus follows from its place on the sheet, and moving it
  // changes its colours.
  uint32_t m = metal(i / 3), j = jewel(i);
  // Kinds are compared as whole words, and later strokes cover earlier ones inside each block, so
  // the order of the calls is part of the picture. A kind with no block of its own ends up in the
  // odds and ends, chosen by i % 4.
  if (k == "sword" || k == "weapon") {
    c.line(X(9), Y(23), X(26), Y(6), 4, m);
    c.line(X(11), Y(21), X(25), Y(7), 1, mix(m, 0xFFFFFFFFu, 0.6));
    c.line(X(6), Y(19), X(13), Y(26), 3, shade(m, 0.7));
    c.line(X(9), Y(23), X(5), Y(27), 3, leather);
    c.disc(X(4.5), Y(27.5), 2, j);
  } else if (k == "mace") {
    c.line(X(7), Y(26), X(19), Y(14), 3, wood);
    c.disc(X(21), Y(11), 6, m);
    // Eight spikes at 45 degree steps start from the head's centre; the smaller disc drawn after
    // them hides their inner ends.
    for (int a = 0; a < 8; a++)
      c.line(X(21), Y(11), X(21 + 8 * std::cos(a * M_PI / 4)), Y(11 + 8 * std::sin(a * M_PI / 4)), 2, shade(m, 0.8));
    c.disc(X(21), Y(11), 5, m);
    c.disc(X(19.5), Y(9.5), 1.5, mix(m, 0xFFFFFFFFu, 0.6));
  } else if (k == "pick" || k == "axe" || k == "hoe") {
    c.line(X(7), Y(27), X(21), Y(8), 3, wood);
    if (k == "pick") {
      // The head is an arc of overlapping discs. With y pointing down, angles from -2.6 to -0.5
      // lie on the upper side of the circle, and 0.05 radians at radius 12 moves 0.6 pixels, less
      // than a disc's size, so the arc has no gaps.
      for (double a = -2.6; a <= -0.5; a += 0.05) c.disc(X(21 + 12 * std::cos(a)), Y(19 + 12 * std::sin(a)), 2, m);
      c.disc(X(20), Y(8), 2.5, shade(m, 0.75));
    } else if (k == "axe") {
      c.poly({X(17), Y(6), X(27), Y(3), X(29), Y(14), X(21), Y(15)}, m);
      c.line(X(27), Y(4), X(29), Y(13), 1, mix(m, 0xFFFFFFFFu, 0.6));
    } else {
      c.poly({X(18), Y(5), X(27), Y(9), X(27), Y(13), X(19), Y(10)}, m);
    }
  } else if (k == "wand") {
    c.line(X(8), Y(25), X(21), Y(10), 2.5, j == jewel(0) ? wood : shade(wood, 1.2));
    c.poly({X(23), Y(3), X(25), Y(7), X(29), Y(8), X(25), Y(10), X(23), Y(14), X(21), Y(10), X(17), Y(8), X(21), Y(7)},
           j);
    c.disc(X(23), Y(8), 1.5, 0xFFFFFFFFu);
  } else if (k == "bar") {
    c.poly({X(5), Y(22), X(27), Y(22), X(23), Y(12), X(9), Y(12)}, m);
    c.poly({X(9), Y(12), X(23), Y(12), X(21), Y(15), X(11), Y(15)}, mix(m, 0xFFFFFFFFu, 0.4));
    c.rect((int)X(5), (int)Y(21), 22, 1, shade(m, 0.6));
  } else if (k == "ore") {
    c.poly({X(6), Y(20), X(10), Y(9), X(19), Y(6), X(27), Y(13), X(26), Y(24), X(12), Y(26)}, rgb(0x7A7C84));
    c.poly({X(10), Y(9), X(19), Y(6), X(21), Y(12), X(12), Y(14)}, rgb(0x9A9CA4));
    // The nuggets' places come from the cell number as noise seed, and their colour from the same
    // number, so two ore cells differ in both.
    for (int n = 0; n < 5; n++) c.disc(X(11 + noise(n, 0, i) * 12), Y(11 + noise(n, 1, i) * 11), 1.8, ore_color(i));
  } else if (k == "gem") {
    c.poly({X(10), Y(6), X(22), Y(6), X(28), Y(13), X(16), Y(28), X(4), Y(13)}, j);
    c.poly({X(10), Y(6), X(22), Y(6), X(19), Y(13), X(13), Y(13)}, mix(j, 0xFFFFFFFFu, 0.4));
    c.poly({X(13), Y(13), X(19), Y(13), X(16), Y(27)}, shade(j, 0.75));
    c.disc(X(12), Y(9), 1.2, 0xFFFFFFFFu);
  } else if (k == "potion") {
    uint32_t liquid = jewel(i + 1);
    c.rect((int)X(13), (int)Y(4), 6, 3, wood);
    c.rect((int)X(12), (int)Y(7), 8, 6, rgb(0xC8E0F0));
    // The glass is a full disc and the liquid a smaller ellipse over it, set slightly lower, which
    // leaves a pale rim and an empty top.
    c.disc(X(16), Y(20), 9, rgb(0xC8E0F0));
    c.ellipse(X(16), Y(21.5), 7.5, 6.5, liquid);
    c.disc(X(12.5), Y(17), 1.8, 0xFFFFFFFFu);
  } else if (k == "mushroom") {
    uint32_t cap = i % 2 ? rgb(0xD0302A) : rgb(0xB07A40);
    // The cap begins as a whole ellipse whose lower half is erased again. The stem has to come
    // after the erasing, since the erased box covers most of the place it stands in.
    c.ellipse(X(16), Y(15), 12, 9, cap);
    c.erase_rect((int)X(3), (int)Y(15), 27, 10);
    c.rect((int)X(13), (int)Y(15), 6, 12, rgb(0xEEE4CC));
    c.disc(X(11), Y(10), 1.8, 0xFFFFFFFFu);
    c.disc(X(19), Y(8), 1.5, 0xFFFFFFFFu);
  } else if (k == "scroll" || k == "book") {
    if (k == "book") {
      c.rect((int)X(6), (int)Y(5), 20, 23, jewel(i));
      c.rect((int)X(9), (int)Y(26), 17, 2, rgb(0xF0E8D0));
      c.rect((int)X(6), (int)Y(5), 3, 23, shade(jewel(i), 0.6));
      c.rect((int)X(13), (int)Y(10), 9, 2, rgb(0xF0D060));
    } else {
      c.rect((int)X(8), (int)Y(7), 16, 18, rgb(0xE8D8B0));
      c.ellipse(X(16), Y(7), 10, 3, rgb(0xD0BC8C));
      c.ellipse(X(16), Y(25), 10, 3, rgb(0xD0BC8C));
      // Four lines of writing, alternately 10 and 7 pixels long.
      for (int l = 0; l < 4; l++) c.rect((int)X(11), (int)Y(11 + l * 3), 10 - (l % 2) * 3, 1, rgb(0x6A5A4A));
    }
  } else if (k == "helm") {
    c.ellipse(X(16), Y(15), 11, 10, m);
    c.rect((int)X(5), (int)Y(15), 22, 9, m);
    c.rect((int)X(9), (int)Y(15), 14, 3, rgb(0x20242A));
    c.rect((int)X(15), (int)Y(6), 2, 18, shade(m, 0.75));
  } else if (k == "chest" || k == "outfit") {
    uint32_t cloth = k == "outfit" ? jewel(i) : m;
    c.poly({X(4),  Y(9),  X(11), Y(4),  X(21), Y(4),  X(28), Y(9),  X(25), Y(14),
            X(23), Y(12), X(23), Y(28), X(9),  Y(28), X(9),  Y(12), X(7),  Y(14)},
           cloth);
    c.poly({X(12), Y(4), X(20), Y(4), X(16), Y(9)}, shade(cloth, 0.6));
    c.rect((int)X(9), (int)Y(20), 14, 2, shade(cloth, 0.7));
  } else if (k == "gloves") {
    c.rect((int)X(9), (int)Y(14), 13, 13, m);
    c.ellipse(X(15.5), Y(12), 7, 7, m);
    c.ellipse(X(23), Y(17), 3, 5, m);
    c.rect((int)X(9), (int)Y(24), 13, 4, shade(m, 0.7));
  } else if (k == "boots") {
    c.poly({X(9), Y(5), X(19), Y(5), X(19), Y(20), X(27), Y(22), X(27), Y(28), X(9), Y(28)}, leather);
    c.rect((int)X(9), (int)Y(25), 18, 3, shade(leather, 0.55));
    c.rect((int)X(9), (int)Y(5), 10, 3, m);
  } else if (k == "ring") {
    c.disc(X(16), Y(18), 9, metal(3 + i % 2));
    // The hole must be cut before the stone is drawn: it reaches up to y 12.5 and the stone down
    // to 13, so the other order would nibble at the stone's lower tip.
    c.erase_disc(X(16), Y(18), 5.5);
    c.poly({X(16), Y(4), X(21), Y(9), X(16), Y(13), X(11), Y(9)}, j);
  } else if (k == "amulet") {
    for (double a = 0.2; a < M_PI - 0.2; a += 0.08)
      c.disc(X(16 + 11 * std::cos(a)), Y(4 + 12 * std::sin(a) - 6), 1, metal(3));
    c.line(X(5), Y(4), X(16), Y(17), 1.5, metal(3));
    c.line(X(27), Y(4), X(16), Y(17), 1.5, metal(3));
    c.disc(X(16), Y(22), 6, metal(3));
    c.disc(X(16), Y(22), 4, j);
  } else if (k == "hat") {
    c.ellipse(X(16), Y(23), 14, 4, jewel(i));
    c.poly({X(8), Y(23), X(11), Y(8), X(21), Y(8), X(24), Y(23)}, jewel(i));
    c.rect((int)X(10), (int)Y(18), 12, 3, shade(jewel(i), 0.5));
  } else if (k == "pet") {
    uint32_t fur = rgb(0xC08A50);
    c.ellipse(X(16), Y(21), 7, 6, fur);
    // Four toes in a row above the pad, the two middle ones three pixels higher.
    for (int t = 0; t < 4; t++) c.disc(X(7 + t * 6), Y(11 - (t == 1 || t == 2) * 3), 3, fur);
  } else if (k == "back") {
    c.poly({X(9), Y(4), X(23), Y(4), X(28), Y(28), X(16), Y(25), X(4), Y(28)}, jewel(i));
    c.rect((int)X(9), (int)Y(4), 14, 3, metal(3));
  } else if (k == "trinket" || k == "orb") {
    c.disc(X(16), Y(16), 10, jewel(i));
    c.disc(X(16), Y(16), 6, mix(jewel(i), 0xFFFFFFFFu, 0.3));
    c.disc(X(12), Y(12), 2.5, 0xFFFFFFFFu);
  } else if (k == "coin") {
    uint32_t gold = metal(3);
    c.ellipse(X(13), Y(21), 9, 5, shade(gold, 0.75));
    c.disc(X(18), Y(14), 9, gold);
    c.disc(X(18), Y(14), 6, shade(gold, 0.85));
    c.rect((int)X(17), (int)Y(10), 2, 8, mix(gold, 0xFFFFFFFFu, 0.5));
  } else if (k == "food") {
    if (i % 2) {  // an apple
      c.disc(X(16), Y(18), 10, rgb(0xD8302A));
      c.line(X(16), Y(8), X(18), Y(3), 2, wood);
      c.ellipse(X(21), Y(6), 4, 2, rgb(0x4EA03A));
      c.disc(X(12), Y(14), 2, rgb(0xF8A0A0));
    } else {  // a loaf
      c.ellipse(X(16), Y(18), 13, 8, rgb(0xC88A40));
      for (int cut = 0; cut < 3; cut++) c.line(X(9 + cut * 6), Y(14), X(12 + cut * 6), Y(19), 1.5, rgb(0xF0D090));
    }
  } else if (k == "meat") {
    c.line(X(21), Y(21), X(27), Y(27), 3, rgb(0xF0E8D8));
    c.disc(X(27), Y(28), 2.5, rgb(0xF0E8D8));
    c.ellipse(X(14), Y(14), 10, 9, rgb(0xB0502E));
    c.disc(X(11), Y(11), 2.5, rgb(0xD88A60));
  } else if (k == "egg") {
    c.ellipse(X(16), Y(17), 8, 11, rgb(0xF4ECD8));
    c.disc(X(13), Y(12), 2, 0xFFFFFFFFu);
  } else if (k == "seed") {
    c.poly({X(9), Y(10), X(23), Y(10), X(26), Y(28), X(6), Y(28)}, rgb(0xC8A870));
    c.rect((int)X(10), (int)Y(7), 12, 4, rgb(0xA08050));
    c.disc(X(16), Y(20), 3, rgb(0x4EA03A));
  } else if (k == "mug") {
    c.rect((int)X(7), (int)Y(8), 15, 19, i % 2 ? wood : rgb(0xE0E0E8));
    // The handle is a disc with a hole whose left part lies over the mug's side, columns 19 to 21.
    // Drawing the body again afterwards covers that part, so the handle appears to come out from
    // behind it.
    c.disc(X(24), Y(17), 5, shade(wood, 0.8));
    c.erase_disc(X(24), Y(17), 2.5);
    c.rect((int)X(7), (int)Y(8), 15, 19, i % 2 ? wood : rgb(0xE0E0E8));
    c.rect((int)X(8), (int)Y(8), 13, 3, i % 2 ? rgb(0xF8F0D0) : rgb(0x4A2A14));
  } else if (k == "rune") {
    c.poly({X(8), Y(6), X(24), Y(4), X(27), Y(26), X(6), Y(28)}, rgb(0x7A7C88));
    c.line(X(16), Y(9), X(16), Y(23), 2, jewel(i));
    c.line(X(16), Y(12), X(21), Y(16), 2, jewel(i));
    c.line(X(16), Y(16), X(11), Y(20), 2, jewel(i));
  } else if (k == "furniture") {
    c.rect((int)X(5), (int)Y(11), 22, 16, wood);
    c.rect((int)X(5), (int)Y(8), 22, 5, shade(wood, 1.2));
    c.rect((int)X(5), (int)Y(17), 22, 2, metal(0));
    c.rect((int)X(14), (int)Y(15), 4, 5, metal(3));
  } else if (i % 4 == 1) {  // odds and ends: a key, a bone, a feather or a pouch
    c.disc(X(10), Y(11), 6, metal(3));
    c.erase_disc(X(10), Y(11), 2.5);
    c.line(X(14), Y(15), X(26), Y(27), 3, metal(3));
    c.line(X(21), Y(22), X(24), Y(19), 2.5, metal(3));
  } else if (i % 4 == 2) {
    c.line(X(8), Y(24), X(24), Y(8), 4, rgb(0xECE6D4));
    // Two knobs at each end of the bone, moved along the diagonal that crosses its shaft.
    for (double e : {-1.0, 1.0}) {
      c.disc(X(8 + 2.5 * e), Y(24 + 2.5 * e), 3, rgb(0xECE6D4));
      c.disc(X(24 + 2.5 * e), Y(8 + 2.5 * e), 3, rgb(0xECE6D4));
    }
  } else if (i % 4 == 3) {
    c.poly({X(24), Y(4), X(27), Y(10), X(14), Y(24), X(10), Y(22)}, jewel(i));
    c.line(X(25), Y(6), X(6), Y(27), 1.2, shade(jewel(i), 0.6));
  } else {  // a pouch
    c.ellipse(X(16), Y(20), 10, 8, leather);
    c.poly({X(11), Y(13), X(21), Y(13), X(24), Y(6), X(8), Y(6)}, shade(leather, 1.15));
    c.rect((int)X(10), (int)Y(12), 12, 2, metal(3));
  }
}

void draw_block_icon(canvas &c, uint32_t col, int x0, int y0) {
  // A cube seen from the front right: a bright top, a dark right side and a front in between,
  // which gives it depth without an inner outline. The front's 3 x 3 patches use the colour itself
  // as the seed, so equal colours give equal icons.
  c.poly({x0 + 4.0, y0 + 10.0, x0 + 12.0, y0 + 4.0, x0 + 28.0, y0 + 4.0, x0 + 22.0, y0 + 10.0}, shade(col, 1.3));
  c.poly({x0 + 22.0, y0 + 10.0, x0 + 28.0, y0 + 4.0, x0 + 28.0, y0 + 21.0, x0 + 22.0, y0 + 27.0}, shade(col, 0.65));
  for (int y = 10; y < 27; y++)
    for (int x = 4; x < 22; x++) c.put(x0 + x, y0 + y, shade(col, 0.85 + 0.25 * noise(x / 3, y / 3, (uint32_t)col)));
}

void draw_item_icons(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols;
  for (int i = 0; i < (int)s.cells.size() && i < s.cols * s.rows; i++) {
    const assets_cell &cell = s.cells[(size_t)i];
    if (cell.kind.empty()) continue;
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * cw;
    if (cell.kind == "block")
      draw_block_icon(c, cell.color ? rgb(cell.color) : rgb(0x8A6A4A), x0, y0);
    else
      item_icon(c, cell.kind, i, x0, y0);
    // Comes after the whole picture, because outline reacts to whatever is drawn in the cell at
    // that time.
    c.outline(x0, y0, cw, cw, outline_ink);
  }
}

// ---- objects (32 x 32 cells, each object in its box) ----------------------------------------

void object_picture(canvas &c, const std::string &k, int i, int x0, int y0) {
  auto X = [&](double v) { return x0 + v; };
  auto Y = [&](double v) { return y0 + v; };
  // Leaf and bark colours come from the tree's name before the shape is chosen, so trunks, crowns,
  // stumps and saplings of one sort agree with one another.
  uint32_t leaf = has(k, "pine") ? rgb(0x2E6A3A) : has(k, "birch") ? rgb(0x7AB84A) : rgb(0x3E8A32);
  uint32_t bark = has(k, "birch") ? rgb(0xE8E4DA) : rgb(0x6A4426);
  // Parts of the name are tested and the first hit wins, so the order matters: stump and top stand
  // before tree, and a name holding both "tree" and "top" gets the crown and not the trunk.
  if (has(k, "torch")) {
    c.line(X(16), Y(30), X(16), Y(14), 3, wood);
    c.ellipse(X(16), Y(10), 4, 6, rgb(0xF0982E));
    c.ellipse(X(16), Y(11), 2, 3, rgb(0xFFE870));
  } else if (has(k, "campfire")) {
    c.line(X(6), Y(29), X(26), Y(25), 3, wood);
    c.line(X(6), Y(25), X(26), Y(29), 3, shade(wood, 0.8));
    c.ellipse(X(16), Y(18), 7, 9, rgb(0xE0602A));
    c.ellipse(X(16), Y(21), 4, 5, rgb(0xFFD850));
  } else if (has(k, "smoke")) {
    // Four puffs climbing to the right, growing from radius 3 to 6 as they rise from y 26 to y 8.
    for (int p = 0; p < 4; p++) c.disc(X(12 + p * 3), Y(26 - p * 6), 3 + p, argb(255, 150, 150, 156));
  } else if (has(k, "stump")) {
    c.rect((int)X(9), (int)Y(20), 14, 12, bark);
    c.ellipse(X(16), Y(20), 7, 2.5, rgb(0xD8B07A));
  } else if (has(k, "top")) {
    if (has(k, "pine"))
      c.poly({X(16), Y(1), X(29), Y(31), X(3), Y(31)}, leaf);
    else
      c.disc(X(16), Y(18), 14, leaf);
    for (int n = 0; n < 10; n++) c.disc(X(6 + noise(n, 0, i) * 20), Y(10 + noise(n, 1, i) * 18), 2, shade(leaf, 1.25));
  } else if (has(k, "tree") || has(k, "sapling") || has(k, "young")) {
    // Trunk widths are 2, 4 and 8 pixels. A full tree's trunk fills the picture from top to
    // bottom, so that stacked cells join; the young ones start at y 14 with a crown on top. Their
    // height of 32 runs past the picture's lower edge, which the 32 x 32 scratch canvas of
    // object_picture_in_box cuts off.
    double wdt = has(k, "sapling") ? 2 : has(k, "young") ? 4 : 8;
    c.rect((int)X(16 - wdt / 2), (int)Y(has(k, "tree") ? 0 : 14), (int)wdt, 32, bark);
    if (!has(k, "tree")) c.disc(X(16), Y(12), has(k, "sapling") ? 5 : 9, leaf);
  } else if (has(k, "bush") || has(k, "vine") || has(k, "plant") || has(k, "seedling") || has(k, "crop")) {
    c.ellipse(X(16), Y(22), 12, 9, leaf);
    uint32_t fruit = has(k, "berry") ? rgb(0x3A4AD0) : has(k, "grape") ? rgb(0x7A3A9A) : rgb(0xD8302A);
    for (int n = 0; n < 5; n++) c.disc(X(8 + noise(n, 0, i) * 16), Y(17 + noise(n, 1, i) * 9), 1.8, fruit);
  } else if (has(k, "chest")) {
    c.rect((int)X(5), (int)Y(14), 22, 16, wood);
    // The only difference between an open and a closed chest: the lid sits four pixels higher,
    // leaving a gap above the box.
    c.rect((int)X(5), has(k, "open") ? (int)Y(6) : (int)Y(10), 22, 5, shade(wood, 1.2));
    c.rect((int)X(5), (int)Y(19), 22, 2, metal(0));
    c.rect((int)X(14), (int)Y(17), 4, 5, metal(3));
  } else if (has(k, "door")) {
    // Iron and stone are named; any other door is wooden. An open door is drawn edge-on as a
    // narrow strip.
    uint32_t d = has(k, "iron") ? metal(0) : has(k, "stone") ? rgb(0x8A8C94) : wood;
    if (has(k, "open"))
      c.rect((int)X(6), (int)Y(0), 5, 32, d);
    else {
      c.rect((int)X(6), (int)Y(0), 20, 32, d);
      c.rect((int)X(20), (int)Y(16), 3, 3, metal(3));
      c.rect((int)X(15), (int)Y(2), 2, 28, shade(d, 0.75));
    }
  } else if (has(k, "anvil")) {
    c.poly({X(3), Y(14), X(29), Y(14), X(24), Y(20), X(9), Y(20)}, rgb(0x4A4C54));
    c.rect((int)X(12), (int)Y(20), 8, 6, rgb(0x3A3C44));
    c.rect((int)X(8), (int)Y(26), 16, 5, rgb(0x4A4C54));
  } else if (has(k, "furnace")) {
    c.rect((int)X(5), (int)Y(6), 22, 26, rgb(0x7A7C84));
    c.ellipse(X(16), Y(22), 6, 5, rgb(0xF0782E));
    c.rect((int)X(5), (int)Y(6), 22, 2, rgb(0x9A9CA4));
  } else if (has(k, "bench") || has(k, "table") || has(k, "loom") || has(k, "bed")) {
    c.rect((int)X(3), (int)Y(16), 26, 4, wood);
    c.rect((int)X(5), (int)Y(20), 3, 11, shade(wood, 0.8));
    c.rect((int)X(24), (int)Y(20), 3, 11, shade(wood, 0.8));
    // The bed is the table with a cover laid over its top, and the alchemy bench the table with a
    // flask, so both depend on the shared legs and top above.
    if (has(k, "bed")) c.rect((int)X(3), (int)Y(12), 26, 5, rgb(0xD04A4A));
    if (has(k, "alchemy")) c.disc(X(12), Y(12), 3.5, rgb(0x6AD0E0));
  } else if (has(k, "well") || has(k, "fountain")) {
    c.rect((int)X(5), (int)Y(18), 22, 13, rgb(0x8A8C94));
    c.rect((int)X(7), (int)Y(18), 18, 3, rgb(0x3A6ED0));
    c.rect((int)X(6), (int)Y(4), 2, 14, wood);
    c.rect((int)X(24), (int)Y(4), 2, 14, wood);
    c.poly({X(3), Y(6), X(16), Y(0), X(29), Y(6)}, rgb(0xA84A2E));
  } else if (has(k, "crystal") || has(k, "homestone") || has(k, "shrine") || has(k, "mirror")) {
    c.poly({X(16), Y(2), X(24), Y(14), X(20), Y(30), X(12), Y(30), X(8), Y(14)}, jewel(i));
    c.line(X(14), Y(8), X(13), Y(24), 1.5, mix(jewel(i), 0xFFFFFFFFu, 0.5));
  } else if (has(k, "mound")) {
    c.ellipse(X(16), Y(28), 13, 6, rgb(0x7A5230));
  } else {  // signs, posts, boxes and the unnamed objects: a crate
    c.rect((int)X(6), (int)Y(10), 20, 20, wood);
    c.line(X(7), Y(11), X(25), Y(29), 2, shade(wood, 0.7));
    c.line(X(25), Y(11), X(7), Y(29), 2, shade(wood, 0.7));
    c.frame((int)X(6), (int)Y(10), 20, 20, shade(wood, 0.6));
  }
}

// An object's 32 x 32 picture made as small as its box (w x h at x0, y0): each pixel of the box
// takes the drawn pixel nearest the middle of the part of the picture it covers.
void object_picture_in_box(canvas &c, const std::string &kind, int seed, int x0, int y0, int w, int h) {
  // Drawn on a scratch canvas of its own for two reasons: strokes that leave the picture are cut
  // off instead of reaching other cells, and the result can then be sampled at any box size.
  canvas full(32, 32);
  object_picture(full, kind, seed, 0, 0);
  for (int ty = 0; ty < h; ty++)
    for (int tx = 0; tx < w; tx++) {
      // The part of the picture one box pixel stands for. At w 16, tx 3 covers columns 6 and 7.
      // The max keeps at least one column when the box is larger than 32 pixels, where
      // neighbouring box pixels then repeat the same source pixel.
      const int sx0 = tx * 32 / w, sx1 = std::max(sx0 + 1, (tx + 1) * 32 / w);
      const int sy0 = ty * 32 / h, sy1 = std::max(sy0 + 1, (ty + 1) * 32 / h);
      const double mx = (sx0 + sx1 - 1) / 2.0, my = (sy0 + sy1 - 1) / 2.0;
      // Stays -1 if nothing was drawn in this part, and the box pixel is then left clear.
      // Averaging is avoided on purpose by this scheme: a pixel is taken whole, so thin shapes
      // keep their full colour and no half-transparent edges arise.
      int best = -1;
      double best_d = 1e9;
      for (int sy = sy0; sy < sy1; sy++)
        for (int sx = sx0; sx < sx1; sx++) {
          const double d = (sx - mx) * (sx - mx) + (sy - my) * (sy - my);
          // Only drawn pixels compete, and the strict < keeps the first of equally near ones. In a
          // 2 x 2 part all four are equally far from the middle, so the upper left drawn one is
          // taken.
          if (full.set(sx, sy) && d < best_d) best = sy * 32 + sx, best_d = d;
        }
      if (best >= 0) c.put(x0 + tx, y0 + ty, full.value[(size_t)best]);
    }
}

// Objects: each in its box at its cell's top-left corner (the box is the object's size in the
// world, eight pixels a tile), then the frames of the animated objects along their strips.
void draw_objects(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols;
  for (int i = 0; i < (int)s.cells.size() && i < s.cols * s.rows; i++) {
    const assets_cell &cell = s.cells[(size_t)i];
    if (cell.kind.empty()) continue;
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * cw;
    // A cell without a size of its own uses the whole cell.
    const int w = cell.width > 0 ? cell.width : cw, h = cell.height > 0 ? cell.height : cw;
    object_picture_in_box(c, cell.kind, i, x0, y0, w, h);
    c.outline(x0, y0, w, h, outline_ink);
  }
  // An object's cell index is its class on the object sheet (the table steps the cells in order).
  for (const object_animation_row &r : object_animation_rows) {
    // Rows for object types outside the sheet's list, or without a kind, are left out; this check
    // has to stand before the cell is looked up.
    if (r.object_type < 0 || r.object_type >= (int)s.cells.size() || s.cells[(size_t)r.object_type].kind.empty())
      continue;
    const assets_cell &cell = s.cells[(size_t)r.object_type];
    const int w = cell.width > 0 ? cell.width : cw, h = cell.height > 0 ? cell.height : cw;
    for (int f = 0; f < r.frames; f++) {
      // Frames lie side by side, dx apart, starting at x0; the table's positions are cut to whole
      // pixels.
      const int fx = (int)(r.x0 + r.dx * (float)f), fy = (int)r.y;
      // Adding 7 per frame changes the noise, so leaves and fruit shift from frame to frame, while
      // jewel, which repeats after seven, keeps returning the same colour. Another step would make
      // crystals change colour as they animate.
      object_picture_in_box(c, cell.kind, r.object_type + 7 * f, fx, fy, w, h);
      c.outline(fx, fy, w, h, outline_ink);
    }
  }
}

// ---- creatures: monsters, pets and townsfolk -----------------------------------------------------

enum body_plan { plan_humanoid, plan_blob, plan_flyer, plan_floater, plan_beast, plan_worm, plan_spider, plan_eye };

// Picks a body shape from words in the name; the groups are tried in order and the first match
// decides. When adding a word, check which earlier group already claims the names it's meant for.
body_plan plan_of(const std::string &n) {
  auto any = [&](std::initializer_list<const char *> words) {
    for (const char *w : words)
      if (has(n, w)) return true;
    return false;
  };
  // Names with a title or a people in them stand on two legs even if an animal word follows. The
  // exception matters for rat_king: without it "king" would win here, with it the name goes on to
  // the beasts through "rat".
  if (any({"lizardman", "_man", "king", "lord", "priest", "guard", "raider", "elf", "brute", "shaman"}) &&
      !any({"rat_king", "golem_king"}))
    return plan_humanoid;
  if (any({"slime", "abomination", "mimic"})) return plan_blob;
  if (any({"eye"})) return plan_eye;
  if (any({"spider", "scorpion", "crab", "beetle"})) return plan_spider;
  if (any({"worm", "wyrm", "naga", "crawler", "snail"})) return plan_worm;
  if (any({"bat", "crow", "vulture", "harpy", "hawk", "bee", "owl", "raven", "moth", "fairy", "phoenix", "duck",
           "chicken", "gargoyle", "dragon"}))
    return plan_flyer;
  if (any({"ghost", "wraith", "banshee", "shade", "soul", "wisp", "devil", "elemental", "horror", "spirit"}))
    return plan_floater;
  if (any({"wolf",  "boar",  "hound", "jackal",   "cow",        "pig",    "sheep",
           "lamb",  "rat",   "mole",  "basilisk", "salamander", "sphinx", "kitten",
           "puppy", "bunny", "fox",   "frog",     "hedgehog",   "turtle", "mouse"}))
    return plan_beast;
  // Names without a known word get two arms and two legs.
  return plan_humanoid;
}

// The first entry found in the name gives the colour, so earlier entries outrank later ones: a
// fire_bat is orange because "fire" stands before "bat".
uint32_t body_color(const std::string &n) {
  static const struct {
    const char *word;
    uint32_t color;
  } list[] = {{"slime", 0x55C83E},      {"bone", 0xE4DEC8},     {"skeleton", 0xE4DEC8}, {"lich", 0xB8A4D8},
              {"zombie", 0x7A9A5A},     {"ghoul", 0x8A9A7A},    {"ghost", 0xC8DCF0},    {"wraith", 0x8A90B0},
              {"banshee", 0xB0C8E0},    {"shade", 0x4A4660},    {"soul", 0x6A4A9A},     {"wisp", 0x8AF0F0},
              {"void", 0x5A2A8A},       {"horror", 0x6A2A5A},   {"fire", 0xF0782E},     {"lava", 0xE0502A},
              {"hell", 0xB8302A},       {"imp", 0xC83A3A},      {"demon", 0xA82A2A},    {"fiend", 0x9A2A3A},
              {"succubus", 0xD05A8A},   {"ash", 0x6A6460},      {"golem", 0x8A8C94},    {"gargoyle", 0x7A7C84},
              {"obelisk", 0x9A9488},    {"sand", 0xD8B870},     {"dune", 0xC89A5A},     {"sphinx", 0xE0B860},
              {"jackal", 0xB08A50},     {"mummy", 0xD8CCA8},    {"scorpion", 0xB8702E}, {"cactus", 0x4E8A3A},
              {"sun", 0xF0C840},        {"pharaoh", 0xE8C040},  {"tomb", 0xC8A040},     {"storm", 0x7A8AB0},
              {"vulture", 0x6A5040},    {"crow", 0x2A2A34},     {"raven", 0x2A2A34},    {"bat", 0x5A4A6A},
              {"wolf", 0x8A8A90},       {"boar", 0x7A5434},     {"bandit", 0x8A5A3A},   {"scarecrow", 0xD8B850},
              {"spider", 0x3A3440},     {"rat", 0x8A7A6A},      {"goblin", 0x6AA040},   {"kobold", 0xB0603A},
              {"mole", 0x5A4030},       {"fungus", 0xC87A4A},   {"cultist", 0x7A2A4A},  {"necro", 0x5A3A7A},
              {"mimic", 0x9A6A3A},      {"lizard", 0x4E9A5A},   {"elf", 0x6A5A8A},      {"troll", 0x6A8A5A},
              {"harpy", 0xB89A70},      {"naga", 0x3A9A8A},     {"ogre", 0x8A9A4A},     {"basilisk", 0x5A8A3A},
              {"salamander", 0xE06A3A}, {"knight", 0x4A4C58},   {"plague", 0x7A8A4A},   {"cow", 0xE8E4DC},
              {"chicken", 0xF4F0E8},    {"sheep", 0xECE8E0},    {"lamb", 0xECE8E0},     {"pig", 0xF0A0A0},
              {"bee", 0xF0C830},        {"guard", 0x4A6A9A},    {"tree", 0x6A8A3A},     {"kitten", 0xE0A050},
              {"puppy", 0xB08050},      {"bunny", 0xE8E0D8},    {"fox", 0xE07A2A},      {"owl", 0xA07A50},
              {"frog", 0x5AB040},       {"hedgehog", 0x8A6A4A}, {"fairy", 0xF0A0E0},    {"dragon", 0xC83A2A},
              {"turtle", 0x4E8A4A},     {"crab", 0xE0502E},     {"beetle", 0x3A5AA0},   {"snail", 0xC8A070},
              {"duck", 0xF0D040},       {"mouse", 0xA8A0A0},    {"moth", 0xC8B890},     {"phoenix", 0xF0902E},
              {"brute", 0x8A6A4A},      {"shaman", 0x7A5A9A},   {"horror", 0x6A2A5A}};
  for (const auto &e : list)
    if (has(n, e.word)) return rgb(e.color);
  // Unlisted creatures get a hue from a hash of the name, so that the colour stays the same on
  // each run and normally differs between names.
  return hsv((double)(hash_text(n) % 360), 0.5, 0.7);
}

// One frame of a creature in a 32 x 32 box, facing right: `frame` steps the walk or flap, `attack`
// lunges forward with an open mouth. `eye_ink` is the pupil colour (direct black on 8-bit sheets).
// Long on purpose: a picture drawn stroke by stroke, one block per kind; a split would only cut the list.
void creature(canvas &c, body_plan plan, uint32_t body, const std::string &name, int x0, int y0, int frame, bool attack,
              uint32_t eye_ink) {
  // bob lifts the body one pixel on odd frames, step runs -1.5, -0.5, 0.5, 1.5 over four frames
  // and swings the legs, and lunge pushes an attacker 2 or 3 pixels to the right.
  double bob = frame % 2 ? -1 : 0, step = (frame % 4) - 1.5, lunge = attack ? 2 + (frame % 2) : 0;
  uint32_t dark = shade(body, 0.65), light = mix(body, 0xFFFFFFFFu, 0.35);
  bool evil = has(name, "demon") || has(name, "lich") || has(name, "skeleton") || has(name, "knight") ||
              has(name, "fiend") || has(name, "wraith") || has(name, "void") || has(name, "hell");
  uint32_t eye_white = evil ? rgb(0xF03A2A) : rgb(0xFFFFFF);
  // Positions here are relative to the cell and not to the moved body, so callers add bob, and
  // where wanted lunge, themselves. Evil creatures get plain red eyes without a pupil. eye_ink
  // goes straight to put, which is what allows it to be a direct palette index.
  auto eye = [&](double ex, double ey, double r) {
    c.disc(x0 + ex, y0 + ey, r, eye_white);
    if (!evil) c.put(x0 + (int)(ex + 0.5), y0 + (int)ey, eye_ink);
  };
  // The body's origin with lunge and bob already included. Parts drawn from X and Y move together.
  double X = x0 + lunge, Y = y0 + bob;
  switch (plan) {
    case plan_blob: {
      // On odd frames the body gets 1.5 wider on each side and 0.75 flatter, while its centre
      // sinks by the same 0.75. Its underside therefore stays at Y + 31 in both shapes.
      double squash = frame % 2 ? 1.5 : 0;
      c.ellipse(X + 16, Y + 22 + squash / 2, 12 + squash, 9 - squash / 2, body);
      c.ellipse(X + 12, Y + 18, 4, 2.5, light);
      if (has(name, "mimic")) c.rect((int)X + 5, (int)Y + 20, 22, 2, rgb(0xF0E8D8));
      eye(20, 20 + bob, 2.2);
      eye(25, 20 + bob, 2.2);
      if (attack) c.ellipse(X + 23, Y + 26, 3, 2, dark);
      break;
    }
    case plan_flyer: {
      // The wing tips sit at 12 + flap, that is at 16 on even frames and at 6 on odd ones. The
      // body is drawn between the two wings, so it covers the left one's root and lies under the
      // right one's.
      double flap = frame % 2 ? -6 : 4;
      c.poly({X + 14, Y + 16, X + 2, Y + 12 + flap, X + 6, Y + 20, X + 14, Y + 20}, dark);
      c.ellipse(X + 16, Y + 18, 7, 6, body);
      c.poly({X + 18, Y + 16, X + 30, Y + 12 + flap, X + 26, Y + 20, X + 18, Y + 20}, dark);
      c.disc(X + 21, Y + 13, 4.5, body);
      // The beak is given by exclusion: a flyer not named here gets one. A new flying creature
      // without a beak needs its word added to this line.
      bool bird = !has(name, "bat") && !has(name, "bee") && !has(name, "gargoyle") && !has(name, "fairy");
      if (bird) c.poly({X + 25, Y + 12, X + 30, Y + 14, X + 25, Y + 15}, rgb(0xE8B030));
      if (has(name, "bat")) c.poly({X + 18, Y + 10, X + 19, Y + 5, X + 21, Y + 9}, body);
      if (has(name, "bat")) c.poly({X + 22, Y + 9, X + 24, Y + 5, X + 25, Y + 10}, body);
      if (has(name, "bee")) {
        c.rect((int)X + 13, (int)Y + 14, 2, 9, rgb(0x202020));
        c.rect((int)X + 17, (int)Y + 14, 2, 9, rgb(0x202020));
      }
      eye(22.5 + lunge, 12 + bob, 1.6);
      if (attack) c.rect((int)X + 21, (int)Y + 16, 4, 1, rgb(0xFFFFFF));
      break;
    }
    case plan_floater: {
      c.disc(X + 16, Y + 13, 9, body);
      c.rect((int)X + 7, (int)Y + 13, 18, 10, body);
      // Four pointed tatters along the lower edge, whose tips move one pixel left or right with
      // each frame.
      for (int t = 0; t < 4; t++)
        c.poly({X + 7 + t * 4.5, Y + 22, X + 11.5 + t * 4.5, Y + 22, X + 9 + t * 4.5 + (frame % 2 ? 1 : -1), Y + 29},
               body);
      if (has(name, "fire") || has(name, "wisp") || has(name, "devil")) c.ellipse(X + 16, Y + 8, 5, 7, light);
      eye(14, 12 + bob, 2);
      eye(20, 12 + bob, 2);
      if (attack) c.ellipse(X + 17, Y + 18, 2.5, 2, shade(body, 0.35));
      break;
    }
    case plan_eye: {
      c.disc(X + 16, Y + 16, 11, body);
      c.disc(X + 18, Y + 16, 6, rgb(0xF4F0E8));
      // This plan paints its pupil itself and doesn't use the eye helper; the pupil turns from
      // dark to red during an attack.
      c.disc(X + 19.5, Y + 16, 3, attack ? rgb(0xF03A2A) : rgb(0x2A1A3A));
      for (int t = 0; t < 5; t++) c.line(X + 8, Y + 10 + t * 3, X + 2, Y + 6 + t * 5 + bob, 1.5, dark);
      break;
    }
    case plan_spider: {
      for (int l = 0; l < 4; l++) {
        // Neighbouring legs lean opposite ways because l + frame alternates, and each leg switches
        // sides on the next frame. Every leg has two parts, up to a knee at Y + 14 and down to the
        // ground.
        double lx = X + 9 + l * 5, sw = (l + frame) % 2 ? 1.5 : -1.5;
        c.line(lx, Y + 20, lx - 3 + sw, Y + 14, 1.5, dark);
        c.line(lx - 3 + sw, Y + 14, lx - 5 + sw, Y + 29, 1.5, dark);
      }
      c.ellipse(X + 12, Y + 20, 8, 6, body);
      c.disc(X + 22, Y + 21, 5, body);
      if (has(name, "scorpion")) {
        c.line(X + 5, Y + 19, X + 4, Y + 8, 2.5, body);
        c.line(X + 4, Y + 8, X + 12, Y + 5, 2.5, body);
      }
      eye(24, 19 + bob, 1.4);
      eye(26.5, 20 + bob, 1.4);
      if (attack) c.line(X + 26, Y + 24, X + 29, Y + 26, 1.5, rgb(0xF0E8D8));
      break;
    }
    case plan_worm: {
      // Six overlapping discs on a sine wave; adding the frame to the segment number makes the
      // wave travel along the body. The last segment is the head, larger and raised by six pixels.
      for (int seg = 0; seg < 6; seg++) {
        double sx = X + 5 + seg * 4, sy = Y + 24 - std::sin((seg + frame) * 1.1) * 2 - (seg == 5 ? 6 : 0);
        c.disc(sx, sy, seg == 5 ? 5.5 : 4.5, seg % 2 ? body : shade(body, 0.85));
      }
      eye(27, 16 + bob, 1.8);
      if (attack) c.ellipse(X + 29, Y + 20, 2, 2.5, shade(body, 0.3));
      break;
    }
    case plan_beast: {
      double tall = has(name, "cow") || has(name, "boar") || has(name, "sphinx") ? 1.0 : 0.8;
      for (int l = 0; l < 4; l++) {
        // Legs 0 and 2 swing against legs 1 and 3, by up to 1.2 pixels (1.5 times 0.8), which
        // reads as a walk.
        double lx = X + 8 + l * 5 + (l % 2 ? step : -step) * 0.8;
        c.rect((int)lx, (int)(Y + 24), 3, 8, dark);
      }
      c.ellipse(X + 15, Y + 21, 10, 6 * tall, body);
      c.line(X + 5, Y + 19, X + 1, Y + 15 + bob, 2, body);  // tail
      c.ellipse(X + 25, Y + 16, 5.5, 4.5, body);
      c.poly({X + 22, Y + 13, X + 23, Y + 8, X + 26, Y + 12}, dark);  // ear
      c.ellipse(X + 29, Y + 17.5, 2.5, 2, light);                     // snout
      if (has(name, "sheep") || has(name, "lamb"))
        for (int p = 0; p < 6; p++) c.disc(X + 8 + p * 3, Y + 17 + (p % 2) * 2, 3, rgb(0xF8F8F4));
      if (has(name, "cow"))
        for (int p = 0; p < 3; p++) c.disc(X + 10 + p * 5, Y + 20 + (p % 2) * 2, 2.2, rgb(0x2A2A2A));
      if (has(name, "boar")) c.line(X + 29, Y + 19, X + 31, Y + 16, 1, rgb(0xF4F0E0));
      eye(26.5, 15 + bob, 1.4);
      if (attack) c.rect((int)X + 27, (int)Y + 19, 4, 1, rgb(0xF4F0E0));
      break;
    }
    default: {  // two legs, two arms and a head
      bool skeleton = has(name, "skeleton") || has(name, "bone");
      bool robe = has(name, "cultist") || has(name, "priest") || has(name, "lich") || has(name, "necro") ||
                  has(name, "shaman") || has(name, "succubus");
      bool big = has(name, "ogre") || has(name, "troll") || has(name, "golem") || has(name, "brute") ||
                 has(name, "lord") || has(name, "king");
      // The first fitting word decides the clothing: a robe comes before raider clothes, those
      // before armour, and anything else wears a darker shade of its own body.
      uint32_t cloth = robe                                         ? shade(body, 0.6)
                       : has(name, "bandit") || has(name, "raider") ? rgb(0x7A3A2A)
                       : has(name, "guard") || has(name, "knight")  ? rgb(0x6A7A90)
                                                                    : dark;
      double w = big ? 1.3 : 1.0;
      if (robe) {
        // A robe replaces legs and torso in one shape, so robed figures glide without a step.
        // Otherwise the legs move in opposite directions by about a pixel.
        c.poly({X + 16 - 5 * w, Y + 13, X + 16 + 5 * w, Y + 13, X + 16 + 7 * w, Y + 31, X + 16 - 7 * w, Y + 31}, cloth);
      } else {
        c.rect((int)(X + 12 + step * 0.7), (int)Y + 23, 3, 8, skeleton ? body : shade(cloth, 0.8));
        c.rect((int)(X + 17 - step * 0.7), (int)Y + 23, 3, 8, skeleton ? body : shade(cloth, 0.8));
        // w widens the torso of big creatures about the middle line at X + 16: 10 pixels become
        // 13, from X + 9.5 to X + 22.5, and the shoulders follow by the same factor.
        c.rect((int)(X + 16 - 5 * w), (int)Y + 13, (int)(10 * w), 11, skeleton ? shade(body, 0.85) : cloth);
        if (skeleton)
          for (int r = 0; r < 3; r++) c.rect((int)X + 12, (int)Y + 15 + r * 3, 8, 1, shade(body, 0.5));
      }
      // During an attack the front arm reaches six pixels out and its hand rises by four;
      // otherwise it sways with the walk. The weapon below starts from the same arm value, so the
      // two stay together.
      double arm = attack ? 6 : 2 + step * 0.5;
      c.line(X + 16 + 4 * w, Y + 15, X + 20 + arm, Y + 20 - (attack ? 4 : 0), 2.5, body);
      c.line(X + 16 - 4 * w, Y + 15, X + 11 - step * 0.5, Y + 22, 2.5, shade(body, 0.85));
      if (attack) c.line(X + 21 + arm, Y + 17, X + 27 + arm * 0.3, Y + 6, 1.5, rgb(0xC8CCD4));  // a weapon
      c.disc(X + 16.5, Y + 8.5, 5.5 * (big ? 1.1 : 1.0), body);
      if (has(name, "goblin") || has(name, "elf") || has(name, "imp") || has(name, "kobold"))
        c.poly({X + 11, Y + 8, X + 6, Y + 4, X + 12, Y + 6}, body);
      if (has(name, "demon") || has(name, "fiend") || has(name, "imp"))
        c.poly({X + 13, Y + 4, X + 12, Y - 0.5, X + 15, Y + 3}, rgb(0xE8E0D0));
      // The hood goes over the head and under the eyes, so it must stay between the two.
      if (robe) c.poly({X + 10, Y + 9, X + 16.5, Y - 0.5, X + 23, Y + 9}, cloth);  // hood
      if (has(name, "scarecrow") || has(name, "pharaoh") || has(name, "tomb"))
        c.rect((int)X + 10, (int)Y + 2, 13, 3, has(name, "scarecrow") ? rgb(0x8A6A3A) : rgb(0x3A5AC0));
      eye(17.5, 8 + bob, 1.4);
      eye(21, 8 + bob, 1.4);
      if (attack) c.rect((int)X + 18, (int)Y + 11, 3, 1, shade(body, 0.3));
      break;
    }
  }
}

void draw_monster(canvas &c, const assets_sheet &s) {
  // Keeps what follows the last backslash. Without one, rfind returns npos and npos + 1 is 0, so
  // the whole entry is used. The mon_ prefix is dropped before the name is searched for words.
  std::string name = s.entry.substr(s.entry.rfind('\\') + 1);
  if (name.rfind("mon_", 0) == 0) name = name.substr(4);
  body_plan plan = plan_of(name);
  uint32_t body = body_color(name);
  int cells = s.cols * s.rows;
  for (int i = 0; i < cells; i++) {
    int x0 = (i % s.cols) * 32, y0 = (i / s.cols) * 32;
    // The column is the animation frame, and the second half of the cells shows the attack: in a
    // grid of 4 x 4, cells 0 to 7 walk and 8 to 15 strike. Cells are 32 x 32 here whatever the
    // sheet's width says.
    creature(c, plan, body, name, x0, y0, i % s.cols, i >= cells / 2, idx(ink_index));
    c.outline(x0, y0, 32, 32, idx(ink_index));
  }
}

// Pets by name; the townsfolk sheet is a crowd of people, a row each, walking across the row.
void draw_figures(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols, ch = s.height / s.rows;
  std::string name = s.entry.substr(s.entry.rfind('\\') + 1);
  bool pet = name.rfind("pet_", 0) == 0;
  if (pet) name = name.substr(4);
  for (int i = 0; i < s.cols * s.rows; i++) {
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * ch;
    if (pet) {
      // Pets are drawn with plain black pupils and not with a direct index. On a 32-bit sheet
      // values are written as they are, and a direct index would show up as an almost clear pixel.
      creature(c, plan_of(name), body_color(name), name, x0, y0, i % s.cols, false, 0xFF000000u);
    } else {
      int who = i / s.cols;
      // Four skin tones by row, mixed at 0, 0.25, 0.5 and 0.75; shirts repeat after seven rows and
      // hair after three, so twelve rows pass before skin and hair pair up the same way again.
      uint32_t skin_tone = mix(rgb(0xF0C8A0), rgb(0x8A5A3A), (who % 4) / 4.0);
      uint32_t shirt = jewel(who + 2), hair = who % 3 == 0   ? rgb(0x3A2416)
                                              : who % 3 == 1 ? rgb(0xC89A40)
                                                             : rgb(0x8A8A8A);
      int step = (i % 4) - 1;
      // The legs take opposite signs of step, which runs -1, 0, 1, 2, and so cross and part as the
      // row goes on.
      c.rect(x0 + 12 + step, y0 + 23, 3, 8, rgb(0x3A3A5A));
      c.rect(x0 + 17 - step, y0 + 23, 3, 8, rgb(0x3A3A5A));
      c.rect(x0 + 11, y0 + 13, 10, 11, shirt);
      c.line(x0 + 11, y0 + 15, x0 + 9 - step * 0.5, y0 + 22, 2.5, shade(shirt, 0.85));
      c.line(x0 + 21, y0 + 15, x0 + 23 + step * 0.5, y0 + 22, 2.5, shirt);
      c.disc(x0 + 16.5, y0 + 8.5, 5.5, skin_tone);
      c.rect(x0 + 11, y0 + 2, 11, 3, hair);
      c.rect(x0 + 11, y0 + 5, 2, 4, hair);
      c.put(x0 + 18, y0 + 8, 0xFF000000u);
      c.put(x0 + 21, y0 + 8, 0xFF000000u);
    }
    c.outline(x0, y0, cw, ch, outline_ink);
  }
}

// ---- player layers (8 x 16 cells of 32 x 32) ------------------------------------------------------

// A player layer: the part of the figure its name says, the same pose in every cell with a small
// walk across each row, so the composed layers line up. Skin and hair use the recoloured ramp
// (indices 0..4, dark to light), eyes the fixed black and cheeks the blush entry.
// Long on purpose: a picture drawn stroke by stroke, one block per kind; a split would only cut the list.
void draw_player(canvas &c, const assets_sheet &s) {
  const std::string &e = s.entry;
  // Searches the whole entry, folders included, so a word in the path counts as much as one in the
  // name.
  auto is = [&](const char *w) { return e.find(w) != std::string::npos; };
  std::string outfit = e.substr(e.rfind('\\') + 1);
  // The default colour of an outfit is a hue from its name. The lines below replace it for known
  // outfits, and since each is a separate if, the last match wins.
  uint32_t own = hsv((double)(hash_text(outfit) % 360), 0.55, 0.75);
  if (is("pirate")) own = rgb(0xB02A2A);
  if (is("knight") || is("iron")) own = rgb(0x9AA2B0);
  if (is("copper")) own = rgb(0xC8743A);
  if (is("jester")) own = rgb(0x8A3AB0);
  if (is("ninja")) own = rgb(0x2A2A34);
  if (is("scarecrow")) own = rgb(0xC8A850);
  if (is("light")) own = rgb(0x8A6A44);
  uint32_t trim = shade(own, 0.65), lit = mix(own, 0xFFFFFFFFu, 0.3);
  // An arms or feet layer without an outfit's name after an underscore is the bare body part,
  // drawn from the skin ramp and so recoloured along with it; with a name, it's a sleeve or shoe
  // in the outfit's colours.
  bool bare = (is("arms") && !is("arms_")) || (is("feet") && !is("feet_"));
  // One of four hair styles, fixed by the name: 0 is the short top alone, 1 adds side hair, 2
  // makes it longer, 3 adds a ponytail.
  int hair_style = (int)(hash_text(outfit) % 4);
  // The pose is a function of the cell number alone, with a fixed grid of 8 by 16. Every layer
  // uses the same sway, so a sleeve, leg or weapon stays over the body part it belongs to when the
  // layers are put together.
  for (int i = 0; i < 128; i++) {
    int x0 = (i % 8) * 32, y0 = (i / 8) * 32;
    int sway = (i % 4) - 1, bob = (i % 2) ? 0 : 0;
    (void)bob;
    if (s.style == "player_base") {
      // Body parts take their shades straight from the ramp through skin. An ordinary grey would
      // be matched to an entry outside the ramp and miss the recolouring.
      c.rect(x0 + 12 + sway, y0 + 23, 3, 8, skin(2));  // legs
      c.rect(x0 + 17 - sway, y0 + 23, 3, 8, skin(1));
      c.rect(x0 + 11, y0 + 14, 10, 10, skin(3));  // torso
      c.rect(x0 + 11, y0 + 21, 10, 3, skin(2));
      c.disc(x0 + 16.5, y0 + 8.5, 6, skin(3));  // head
      c.disc(x0 + 15.5, y0 + 7.5, 3, skin(4));
      c.put(x0 + 15, y0 + 8, idx(ink_index));
      c.put(x0 + 19, y0 + 8, idx(ink_index));
      c.put(x0 + 19, y0 + 11, idx(7));
    } else if (is("hair")) {
      c.ellipse(x0 + 16.5, y0 + 4.5, 6.5, 3.5, skin(2));
      c.rect(x0 + 10, y0 + 3, 13, 2, skin(3));
      c.rect(x0 + 11, y0 + 1, 8, 1, skin(4));
      // The comparison counts as 0 or 1, so the side hair is 4 pixels long in style 1 and 7 in
      // styles 2 and 3.
      if (hair_style >= 1) c.rect(x0 + 10, y0 + 5, 3, 4 + 3 * (hair_style >= 2), skin(1));
      if (hair_style == 3) c.rect(x0 + 7, y0 + 6, 4, 8, skin(1));  // a ponytail
      if (is("front")) c.rect(x0 + 17, y0 + 4, 5, 2, skin(3));
    } else if (is("head")) {
      // Same discs, eyes and cheek positions as the base figure's head, so a head layer covers it
      // exactly.
      c.disc(x0 + 16.5, y0 + 8.5, 6, skin(3));
      c.disc(x0 + 15.5, y0 + 7.5, 3, skin(4));
      c.rect(x0 + 11, y0 + 12, 11, 2, skin(2));
      c.put(x0 + 15, y0 + 8, idx(ink_index));
      c.put(x0 + 19, y0 + 8, idx(ink_index));
      c.put(x0 + 19, y0 + 11, idx(7));
      if (is("lich")) c.rect(x0 + 14, y0 + 10, 5, 1, idx(ink_index));
    } else if (is("ears")) {
      c.rect(x0 + 10, y0 + 7, 2, 3, skin(2));
      c.put(x0 + 10, y0 + 6, skin(3));
    } else if (is("overlay")) {
      c.rect(x0 + 16, y0 + 11, 5, 1, skin(1));  // a moustache or beard line in the hair colour
      if (is("02")) c.rect(x0 + 14, y0 + 12, 8, 2, skin(2));
    } else if (is("hat") || is("helm")) {
      // Helmets use the outfit's own colour, metal for the known ones; hats pick one of the seven
      // jewel colours from the name.
      uint32_t h = is("helm") ? own : jewel((int)(hash_text(outfit) % 7));
      c.ellipse(x0 + 16.5, y0 + 4.5, 7, 4.5, h);
      c.rect(x0 + 9, y0 + 4, 15, 2, is("helm") ? shade(h, 0.8) : shade(h, 0.6));
      if (is("helm")) c.rect(x0 + 16, y0 + 6, 2, 4, shade(h, 0.7));
    } else if (is("arms")) {
      // The rear arm hangs at the figure's other side, swings against the front one and is one
      // shade darker, which sets it behind the body.
      bool back = is("back");
      uint32_t sleeve = bare ? skin(back ? 1 : 2) : (back ? trim : own);
      int ax = back ? 11 : 20, swing = back ? -sway : sway;
      c.line(x0 + ax, y0 + 15, x0 + ax + swing, y0 + 21, 3, sleeve);
      c.disc(x0 + ax + swing + 0.5, y0 + 22, 1.6, bare ? skin(back ? 2 : 3) : skin(2));
    } else if (is("chest")) {
      c.rect(x0 + 11, y0 + 14, 10, 9, own);
      c.rect(x0 + 11, y0 + 14, 10, 1, lit);
      c.rect(x0 + 11, y0 + 21, 10, 2, trim);  // belt
      if (is("_f_")) c.rect(x0 + 12, y0 + 16, 8, 2, lit);
      if (is("pirate")) c.rect(x0 + 11, y0 + 17, 10, 1, rgb(0xF0F0F0));
      if (is("jester")) c.rect(x0 + 16, y0 + 14, 5, 7, rgb(0xE8C030));
    } else if (is("legs")) {
      c.rect(x0 + 12 + sway, y0 + 23, 3, 6, own);
      c.rect(x0 + 17 - sway, y0 + 23, 3, 6, trim);
      c.rect(x0 + 11, y0 + 22, 10, 2, own);
    } else if (is("feet") || is("boots")) {
      uint32_t b = bare ? skin(2) : is("boots") ? shade(own, 0.6) : trim;
      c.rect(x0 + 11 + sway, y0 + 29, 5, 3, b);
      c.rect(x0 + 17 - sway, y0 + 29, 5, 3, b);
    } else if (is("back_")) {  // a cape or a pack behind the body
      // The longer word must be tested first: an entry with "xmas_green" also contains "xmas" and
      // would otherwise come out red.
      uint32_t cape = is("xmas_green") ? rgb(0x2E8A3A) : is("xmas") ? rgb(0xC82A2A) : own;
      c.poly({x0 + 10.0, y0 + 13.0, x0 + 14.0, y0 + 13.0, x0 + 12.0 - sway, y0 + 29.0, x0 + 6.0 - sway, y0 + 28.0},
             cape);
    } else if (is("transform")) {
      // Changed shapes reuse the creature drawing with fixed names, so they look like the monsters
      // of that kind, with the column as their frame.
      creature(c, is("bat") ? plan_flyer : plan_floater, is("bat") ? body_color("bat") : body_color("wisp"),
               is("bat") ? "bat" : "wisp", x0, y0, i % 8, false, idx(ink_index));
    } else if (is("shield") || is("buckler")) {
      uint32_t sh = is("wooden") ? wood : own;
      c.ellipse(x0 + 23, y0 + 19, 4.5, 6, sh);
      c.disc(x0 + 23, y0 + 19, 1.5, metal(3));
    } else {  // weapons and tools held in the front hand, pointing up and forward
      // The grip moves with sway, as the front hand does at x0 + 20 + sway, so the tool stays in
      // the hand through the walk. Everything below is placed from this point.
      double hx = x0 + 21 + sway, hy = y0 + 22;
      // Only the head takes the metal named in the entry; names without a known metal get the
      // first tier.
      uint32_t head = is("copper")       ? metal(1)
                      : is("mithril")    ? metal(4)
                      : is("adamantine") ? metal(5)
                      : is("holy")       ? metal(3)
                      : is("cobalt")     ? metal(6)
                      : is("wooden")     ? wood
                                         : metal(0);
      if (is("staff") || is("wand")) {
        c.line(hx, hy + 4, hx + 4, hy - 14, 2, wood);
        c.disc(hx + 4.5, hy - 15, 2.5, jewel((int)(hash_text(outfit) % 7)));
      } else if (is("pick") || is("pulaski") || is("axe")) {
        c.line(hx, hy + 3, hx + 4, hy - 12, 2, wood);
        if (is("axe"))
          c.poly({hx + 3, hy - 12, hx + 9, hy - 14, hx + 9, hy - 7, hx + 4, hy - 8}, head);
        else
          c.line(hx - 2, hy - 12, hx + 10, hy - 10, 2.5, head);
      } else if (is("mace")) {
        c.line(hx, hy + 3, hx + 3, hy - 9, 2, wood);
        c.disc(hx + 3.5, hy - 11, 3.5, head);
      } else {  // swords, one- and two-handed
        // A two-handed blade is 17 pixels long and a one-handed one 12, measured up from the
        // guard.
        double len = is("2h") ? 17 : 12;
        c.line(hx, hy + 3, hx + 1, hy - 1, 2, leather);
        c.line(hx - 3, hy - 1, hx + 4, hy - 1, 1.5, shade(head, 0.7));
        c.line(hx + 1, hy - 2, hx + 3, hy - 1 - len, 2, head);
      }
    }
    // Outlined with the direct black, which keeps the edge out of the colour matching.
    c.outline(x0, y0, 32, 32, idx(ink_index));
  }
}

// ---- interface pieces ----------------------------------------------------------------------------

const uint32_t panel_fill = 0xFF27304Au, panel_edge = 0xFFC8A45Au, panel_dark = 0xFF0E1220u;

// A bevelled panel: a dark outer line, a gold rim lit on its top and left, and a textured fill.
void bevel_panel(canvas &c, int x0, int y0, int w, int h) {
  // Each pixel is coloured by d, its distance from the nearest side: dark at 0, gold at 1, shadow
  // at 2, fill further in. Panels of 4 pixels or less lose the gold and those of 8 or less the
  // shadow, so small pieces aren't all rim. The grain is taken from panel positions, so it doesn't
  // depend on where the panel lies.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v = shade(panel_fill, 0.92 + 0.12 * noise(x / 2, y / 2, 77));
      int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
      if (d == 0)
        v = panel_dark;
      else if (d == 1 && w > 4 && h > 4)
        v = (x == 1 || y == 1) ? mix(panel_edge, 0xFFFFFFFFu, 0.3) : shade(panel_edge, 0.6);
      else if (d == 2 && w > 8 && h > 8)
        v = shade(panel_edge, 0.45);
      c.put(x0 + x, y0 + y, v);
    }
}

// A button face: raised (lit top-left, dark bottom-right) with a soft vertical gradient.
void button_face(canvas &c, int x0, int y0, int w, int h, bool lit) {
  uint32_t face = lit ? rgb(0x5A7AB8) : rgb(0x3A4A72);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Brightness falls from 1.15 in the top row to 0.85 in the bottom row. The max avoids a
      // division by zero for a face one pixel tall.
      uint32_t v = shade(face, 1.15 - 0.3 * y / std::max(1, h - 1));
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        v = panel_dark;
      else if ((x == 1 || y == 1) && w > 3 && h > 3)
        v = mix(face, 0xFFFFFFFFu, 0.45);
      else if ((x == w - 2 || y == h - 2) && w > 3 && h > 3)
        v = shade(face, 0.5);
      c.put(x0 + x, y0 + y, v);
    }
}

// An item slot: sunken (dark top-left, lit bottom-right) with a dark inside.
void slot_face(canvas &c, int x0, int y0, int w, int h, uint32_t inside) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v = inside;
      // The dark sides are tested first and so own the corners they share with the lit ones;
      // swapping the tests would change where the bevel turns.
      if (x == 0 || y == 0)
        v = panel_dark;
      else if (x == w - 1 || y == h - 1)
        v = shade(panel_edge, 0.8);
      else if (x == 1 || y == 1)
        v = shade(inside, 0.6);
      c.put(x0 + x, y0 + y, v);
    }
}

// A panel background of its own size with sunken 20 x 20 slot frames at the given cells (x, y
// from the piece's corner, stepping 22 pixels over the columns and rows).
void panel_with_slots(canvas &c, int x, int y, int w, int h, int sx, int sy, int columns, int rows) {
  // Slots are 20 wide on a step of 22, leaving a gap of 2. At sx 17, two columns start 17 and 39
  // pixels from the panel's left side.
  bevel_panel(c, x, y, w, h);
  for (int r = 0; r < rows; r++)
    for (int k = 0; k < columns; k++) slot_face(c, x + sx + 22 * k, y + sy + 22 * r, 20, 20, rgb(0x141A2C));
}

// An arrow filling its box, pointing left or right.
void side_arrow(canvas &c, int x, int y, int w, int h, bool left, uint32_t v) {
  // The arrow's point lies in the middle of one side and its base along the other. The base is
  // held one pixel in, which leaves room for the dark outline drawn inside the same box.
  const double cy = y + h / 2.0;
  if (left)
    c.poly({x + w - 1.0, (double)y, x + w - 1.0, (double)y + h, (double)x, cy}, v);
  else
    c.poly({x + 1.0, (double)y, x + 1.0, (double)y + h, (double)x + w, cy}, v);
  c.outline(x, y, w, h, panel_dark);
}

// The pieces of the trade, storage and front-end panels (ui_panel_pieces.h, ui_storage_pieces.h,
// ui_front_end_pieces.h), each drawn at its own size; false for any other piece.
bool draw_panel_piece(canvas &c, int i, int x, int y, int w, int h) {
  // Returning true tells draw_ui that the piece is finished; false passes it on to the general
  // chain there. A case that draws but returns false would be painted over.
  const uint32_t dimmed = rgb(0x5A5E6A);
  switch (i) {
    case piece_solid:
      c.rect(x, y, w, h, rgb(0xFFFFFF));
      return true;
    case piece_vendor_panel:  // six rows, an icon frame at the left of each
      panel_with_slots(c, x, y, w, h, 5, 15, 1, 6);
      return true;
    case piece_altar_panel:  // eight slots in two columns
      panel_with_slots(c, x, y, w, h, 17, 6, 2, 4);
      return true;
    case piece_refrigerator_panel:
      panel_with_slots(c, x, y, w, h, 16, 15, 2, 4);
      return true;
    case piece_storage_panel:  // its slot frames are pieces of their own
    case piece_crafting_panel:
    case 192:  // creation name panel
      bevel_panel(c, x, y, w, h);
      return true;
    case piece_ancient_panel:  // a darker field where the tree's shaded square lies
      bevel_panel(c, x, y, w, h);
      c.rect(x + 6, y + 26, 152, 152, panel_dark);
      return true;
    case piece_crafting_left:
    case piece_crafting_left_lit:
    case piece_crafting_left_off:
    case piece_crafting_right:
    case piece_crafting_right_lit:
    case piece_crafting_right_off: {
      // One drawing serves six pieces: the number first gives the direction, then the state, lit,
      // dimmed or normal.
      const bool left = i == piece_crafting_left || i == piece_crafting_left_lit || i == piece_crafting_left_off;
      const uint32_t v = (i == piece_crafting_left_lit || i == piece_crafting_right_lit)
                             ? mix(panel_edge, 0xFFFFFFFFu, 0.5)
                         : (i == piece_crafting_left_off || i == piece_crafting_right_off) ? dimmed
                                                                                           : panel_edge;
      side_arrow(c, x, y, w, h, left, v);
      return true;
    }
    case piece_arrow_left:
    case piece_arrow_left_dim:
    case piece_arrow_right:
    case piece_arrow_right_dim: {
      const bool left = i == piece_arrow_left || i == piece_arrow_left_dim;
      const bool dim = i == piece_arrow_left_dim || i == piece_arrow_right_dim;
      side_arrow(c, x, y, w, h, left, dim ? dimmed : panel_edge);
      return true;
    }
    case piece_crafting_tab_lit:  // a bright ring around the chosen tab, clear inside
    case piece_crafting_tab_pad:
      // Two nested one-pixel frames, the inner one a darker tone; the middle isn't touched, so
      // what lies under the ring stays visible.
      c.frame(x, y, w, h, i == piece_crafting_tab_lit ? rgb(0xF8E890) : rgb(0xFFFFFF));
      c.frame(x + 1, y + 1, w - 2, h - 2, i == piece_crafting_tab_lit ? rgb(0xC8A45A) : rgb(0x8AB0F0));
      return true;
    case piece_ancient_glyph_default:  // a plain knot
      c.rect(x, y, w, h, panel_edge);
      c.rect(x + 1, y + 2, w - 2, h - 4, panel_dark);
      return true;
    case piece_combine_disabled:  // the button face, greyed
      for (int yy = 0; yy < h; yy++)
        for (int xx = 0; xx < w; xx++) {
          // Built like button_face but from the dimmed grey, with a weaker gradient and no bevel,
          // so that it reads as flat and out of use.
          const bool edge = xx == 0 || yy == 0 || xx == w - 1 || yy == h - 1;
          c.put(x + xx, y + yy, edge ? panel_dark : shade(dimmed, 1.1 - 0.2 * yy / std::max(1, h - 1)));
        }
      return true;
    case piece_bank_slot:
    case piece_vault_slot:
    case 193:  // list entry
      slot_face(c, x, y, w, h, i == piece_vault_slot ? rgb(0x1E1A30) : rgb(0x141A2C));
      return true;
    case 194: {  // trash icon: a bin on a sunken square
      slot_face(c, x, y, w, h, rgb(0x2A1A30));
      const uint32_t bin = rgb(0xB0B4BC);
      // All parts are measured from the piece's own size: lid, handle, body and three darker ribs,
      // with margins of up to eight pixels on each side. The piece has to be wider than 16 for the
      // handle to appear.
      c.rect(x + 5, y + 4, w - 10, 2, bin);
      c.rect(x + 8, y + 2, w - 16, 2, bin);
      c.rect(x + 6, y + 7, w - 12, h - 10, bin);
      for (int k = 0; k < 3; k++) c.rect(x + 8 + 2 * k, y + 9, 1, h - 14, shade(bin, 0.5));
      return true;
    }
    default:
      break;
  }
  // The glyph pieces are held in an array and so are searched here and not listed as cases. Ten
  // hues at 36 degree steps go once around the circle.
  for (int k = 0; k < 10; k++) {
    if (i != piece_ancient_glyphs[k]) continue;
    // A connector glyph: a knot in a colour of its own with its number's bits as notches.
    c.rect(x, y, w, h, hsv(36.0 * k, 0.45, 0.95));
    // The number k + 1 is written in four bits: bits 0 and 1 at the left and right of the upper
    // row, bits 2 and 3 two pixels below. Glyph 4 is number 5, binary 101, so it has two notches
    // on the left side and none on the right.
    for (int bit = 0; bit < 4; bit++)
      if ((k + 1) >> bit & 1) c.put(x + (bit & 1 ? w - 1 : 0), y + 1 + 2 * (bit >> 1), panel_dark);
    return true;
  }
  return false;
}

// ---- the hotbar's pieces and the inventory's background ------------------------------------------

// A glossy orb filling a w x h box: lit at the top, darker at the bottom, a highlight at the upper
// left (the hotbar shows the lower part of it as the gauge's level).
void orb_fill(canvas &c, const ui_sheet_rect &r, uint32_t colour) {
  // Both directions are scaled by half the width, so the box is expected to be square.
  double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0, rad = r.w / 2.0;
  for (int y = (int)r.y; y < (int)(r.y + r.h); y++)
    for (int x = (int)r.x; x < (int)(r.x + r.w); x++) {
      double dx = (x + 0.5 - cx) / rad, dy = (y + 0.5 - cy) / rad, d = dx * dx + dy * dy;
      if (d > 1) continue;
      // dy runs from -1 at the top to 1 at the bottom, so the brightness goes from 1.25 down to
      // 0.7.
      uint32_t v = shade(colour, 1.25 - 0.55 * (dy + 1) / 2);
      double hx = dx + 0.35, hy = dy + 0.4;
      // The highlight is a small disc of radius 0.28 (the root of 0.08), up and left of the
      // centre. The dark rim below is tested last and covers about the outer 7 percent of the
      // radius.
      if (hx * hx + hy * hy < 0.08) v = mix(v, 0xFFFFFFFFu, 0.55);
      c.put(x, y, d > 0.86 ? shade(colour, 0.45) : v);
    }
}

// A ring of the given width around the edge of a box (the inside left clear).
void ring(canvas &c, const ui_sheet_rect &r, int width, uint32_t v) {
  // Draws nested one-pixel frames, each two pixels smaller than the one before.
  for (int k = 0; k < width; k++) c.frame((int)r.x + k, (int)r.y + k, (int)r.w - 2 * k, (int)r.h - 2 * k, v);
}

// The HUD frame: a plate behind the hotbar with a sunken slot for each hotbar and ancient slot, the
// bar grooves and the small buttons' recesses, and clear sockets ringed in gold where the orb
// fills show through (the frame is drawn over them).
void draw_hud_frame(canvas &c) {
  using namespace ui_hud_pieces;
  const int fx = (int)frame_piece.x, fy = (int)frame_piece.y, fw = (int)frame_piece.w, fh = (int)frame_piece.h;
  // The area is cleared first, since draw_ui has already painted other pieces by now and old
  // pixels would otherwise show in the parts the plate leaves open.
  c.erase_rect(fx, fy, fw, fh);
  bevel_panel(c, fx, fy + 22, fw, fh - 22);
  bevel_panel(c, fx + 60, fy + 14, 306, fh - 14);  // behind the hotbar (its window: 65.5 .. 360.5)
  struct socket {
    double cx, cy, r;
  };
  const socket sockets[] = {
      {22 + 21.5, 3 + 21.5, 21.5}, {361 + 21.5, 3 + 21.5, 21.5}, {3 + 9.5, 27 + 9.5, 9.5}, {404 + 9.5, 27 + 9.5, 9.5}};
  // Shadows, rims and holes are three passes over all sockets because neighbours overlap. The
  // large left one is centred at (43.5, 24.5), the small one at (12.5, 36.5), about 33.2 apart,
  // while the hole of the first and the shadow of the second add up to 21.5 + 12.5 = 34. Finishing
  // one socket at a time would paint into a hole already cut.
  for (const socket &s : sockets) c.disc(fx + s.cx, fy + s.cy, s.r + 3, shade(panel_edge, 0.55));
  for (const socket &s : sockets) c.disc(fx + s.cx, fy + s.cy, s.r + 1.5, panel_edge);
  for (const socket &s : sockets) c.erase_disc(fx + s.cx, fy + s.cy, s.r);
  // The hotbar's window starts 65.5 frame pixels in: its slots at 16 + 22 n (the ancient ones 2
  // further), 7 down, 20 square; the bars at 5 and 150, 3 down; the small buttons at 5.5 and 281.
  const double bar = 65.5;
  for (int k = 0; k < 12; k++) {
    // lround turns the half pixel of the window's start into a whole one: slot 0 lands at 81.5,
    // rounded to 82, and slot 6 at 215.5, rounded to 216, with the extra two pixels that set off
    // the second group.
    int x = fx + (int)std::lround(bar + 16 + 22 * k + (k >= 6 ? 2 : 0)), y = fy + 17 + 7;
    slot_face(c, x, y, 20, 20, rgb(0x141A2C));
  }
  for (double x : {bar + 5, bar + 150}) c.rect(fx + (int)x, fy + 17 + 2, 142, 5, panel_dark);
  for (double x : {bar + 5.5, bar + 281}) {
    c.rect(fx + (int)x - 1, fy + 17 + 7, 11, 21, panel_dark);
    c.rect(fx + (int)x, fy + 17 + 8, 9, 19, shade(panel_fill, 0.7));
  }
}

void draw_hud_pieces(canvas &c) {
  using namespace ui_hud_pieces;
  // The frame goes first because it clears its whole area; the fills and overlays are separate
  // pieces placed after it.
  draw_hud_frame(c);
  orb_fill(c, hp_fill, rgb(0xD8302A));
  orb_fill(c, mana_fill, rgb(0x3A7AF0));
  orb_fill(c, mana_off, rgb(0x4A4E58));
  orb_fill(c, hunger_fill, rgb(0xE08A30));
  orb_fill(c, energy_fill, rgb(0xF0D030));
  orb_fill(c, circle_off, rgb(0x4A4E58));
  // Slot frames and overlays, 20 x 20: clear in the middle, so the slot and its icon show through.
  c.erase_rect((int)selected_frame.x, (int)selected_frame.y, 20, 20);
  ring(c, selected_frame, 2, rgb(0xF8E890));
  c.frame((int)selected_frame.x + 2, (int)selected_frame.y + 2, 16, 16, rgb(0xC8A45A));
  c.erase_rect((int)selected_open.x, (int)selected_open.y, 20, 20);
  ring(c, selected_open, 2, rgb(0xB8C4E0));
  // The translucent value is stored as it is; put doesn't blend, so the darkening takes effect
  // where the overlay is shown over something else.
  c.rect((int)slot_overlay.x, (int)slot_overlay.y, 20, 20, argb(80, 0, 0, 0));
  // The overlays over a filled slot are rings only: the interface draws them over the item's icon.
  for (const ui_sheet_rect *r : {&instant_overlay, &instant_focus}) {
    c.erase_rect((int)r->x, (int)r->y, 20, 20);
    ring(c, *r, 2, rgb(0x5AD07A));
  }
  for (const ui_sheet_rect *r : {&ancient_filled, &ancient_focus}) {
    c.erase_rect((int)r->x, (int)r->y, 20, 20);
    ring(c, *r, 2, rgb(0xB070F0));
  }
  c.rect((int)ancient_empty.x, (int)ancient_empty.y, 20, 20, argb(110, 16, 8, 28));
  ring(c, ancient_empty, 1, rgb(0x6A4A90));
  // The two focus overlays already have a coloured ring two pixels wide, and a white one-pixel
  // ring set in by one replaces its inner half. The plain focus frame wasn't drawn before, so it
  // is cleared here and gets a white ring two pixels wide.
  for (const ui_sheet_rect *r : {&instant_focus, &ancient_focus, &focus_frame}) {
    if (r == &focus_frame) c.erase_rect((int)r->x, (int)r->y, 20, 20);
    ring(c,
         ui_sheet_rect{r->x + (r == &focus_frame ? 0 : 1), r->y + (r == &focus_frame ? 0 : 1),
                       r->w - (r == &focus_frame ? 0 : 2), r->h - (r == &focus_frame ? 0 : 2)},
         r == &focus_frame ? 2 : 1, rgb(0xFFFFFF));
  }
  // The bars: a dark edge above and below, clear between (the fill shows through).
  c.erase_rect((int)bar_frame.x, (int)bar_frame.y, (int)bar_frame.w, (int)bar_frame.h);
  // The bar's frame is three pixels tall: dark rows at 0 and 2, a clear row between them, and a
  // dark pixel closing each end.
  c.rect((int)bar_frame.x, (int)bar_frame.y, (int)bar_frame.w, 1, panel_dark);
  c.rect((int)bar_frame.x, (int)bar_frame.y + 2, (int)bar_frame.w, 1, panel_dark);
  c.rect((int)bar_frame.x, (int)bar_frame.y, 1, 3, panel_dark);
  c.rect((int)(bar_frame.x + bar_frame.w) - 1, (int)bar_frame.y, 1, 3, panel_dark);
  c.put((int)survival_swatch.x, (int)survival_swatch.y, rgb(0x5AC040));
  c.put((int)exp_swatch.x, (int)exp_swatch.y, rgb(0x5AA0E8));
  // The small buttons' icons, 13 x 13: a bag, a hammer, a house (the menu's is the scroll nub).
  auto icon_box = [&](const ui_sheet_rect &r) {
    c.erase_rect((int)r.x, (int)r.y, 13, 13);
    return std::pair<double, double>{r.x, r.y};
  };
  auto [bx, by] = icon_box(inventory_icon);
  c.ellipse(bx + 6.5, by + 8, 5.5, 4.5, rgb(0xA0703A));
  c.rect((int)bx + 4, (int)by + 1, 5, 3, rgb(0xA0703A));
  c.rect((int)bx + 3, (int)by + 3, 7, 1, rgb(0x5A3A1A));
  c.outline((int)bx, (int)by, 13, 13, panel_dark);
  auto [hx, hy] = icon_box(crafting_icon);
  c.line(hx + 3, hy + 11, hx + 8, hy + 5, 2, rgb(0xB08050));
  c.poly({hx + 5, hy + 3, hx + 9, hy + 1, hx + 12, hy + 5, hx + 9, hy + 7}, rgb(0xA0A8B8));
  c.outline((int)hx, (int)hy, 13, 13, panel_dark);
  auto [rx, ry] = icon_box(recall_icon);
  c.poly({rx + 1, ry + 6, rx + 6.5, ry + 1, rx + 12, ry + 6}, rgb(0xC04A30));
  c.rect((int)rx + 3, (int)ry + 6, 7, 6, rgb(0xE0D0B0));
  c.rect((int)rx + 5, (int)ry + 8, 3, 4, rgb(0x5A3A1A));
  c.outline((int)rx, (int)ry, 13, 13, panel_dark);
}

// The inventory panel's background (the window's own size): the panel, a sunken frame at each
// slot of the paper doll (as the panel places them), a recess for the statistics and a plate for
// the page's title above the bag grid.
void draw_inventory_background(canvas &c, const ui_pixel_box &b) {
  bevel_panel(c, b.x, b.y, b.width, b.height);
  c.rect(b.x + 95, b.y + 5, 94, 108, shade(panel_fill, 0.7));
  c.frame(b.x + 94, b.y + 4, 96, 110, panel_dark);
  c.rect(b.x + 13, b.y + 112, 65, 9, shade(panel_fill, 0.7));
  // Starts at 1, so slot 0 gets no frame either. Positions and the small flag come from the tables
  // of the inventory panel, so the frames follow when slots are moved there.
  for (int slot = 1; slot < num_equipment_buttons; slot++) {
    if (slot == 9) continue;  // no slot of the doll
    // Small slots are half the size of normal ones.
    int size = equipment_slot_small[slot] ? 10 : 20;
    slot_face(c, b.x + equipment_slot_positions[slot].x, b.y + equipment_slot_positions[slot].y, size, size,
              rgb(0x141A2C));
  }
}

// Long on purpose: a picture drawn stroke by stroke, one block per kind; a split would only cut the list.
void draw_ui(canvas &c) {
  constexpr ui_sheet_piece_table table = ui_sheet_pieces();
  auto box = [&](int i) { return table.b[i]; };
  auto in_group = [](int i, std::initializer_list<int> list) {
    for (int v : list)
      if (v == i) return true;
    return false;
  };
  // The popup frame's nine pieces are one bevelled panel cut in nine.
  bevel_panel(c, box(21).x, box(21).y, 24, 24);
  for (int i = 0; i < num_ui_pieces; i++) {
    ui_pixel_box b = box(i);
    int x = b.x, y = b.y, w = b.width, h = b.height;
    if (i >= 21 && i <= 29) continue;
    // Pieces with a drawing of their own are settled first and never reach the numbered groups
    // below, so a change for one of them belongs in draw_panel_piece.
    if (draw_panel_piece(c, i, x, y, w, h)) continue;
    // A piece whose box equals the placeholder's has no place of its own yet; testing it here
    // keeps its number from drawing some other picture over the shared box.
    if (x == ui_placeholder_piece.x && y == ui_placeholder_piece.y && w == ui_placeholder_piece.width &&
        h == ui_placeholder_piece.height) {
      bevel_panel(c, x, y, w, h);
      continue;
    }
    double cx = x + w / 2.0, cy = y + h / 2.0;
    // A single pixel is used as a flat colour, so it is set directly; a bevel would leave only the
    // dark outer line.
    if (w == 1 && h == 1) {  // colour swatches
      uint32_t v = i == 156   ? rgb(0x4A1414)
                   : i == 157 ? rgb(0xD8302A)
                   : i == 155 ? panel_edge
                   : i == 4   ? rgb(0x1A2038)
                              : rgb(0x7A8AB0);
      c.put(x, y, v);
    } else if (in_group(i, {30, 78, 145, 173, 177, 192, 199})) {
      bevel_panel(c, x, y, w, h);
    } else if (in_group(i, {79, 80, 81, 82, 122, 144, 12})) {
      button_face(c, x, y, w, h, i == 80 || i == 81);
      // These two buttons carry an arrow pointing up, placed from the button's centre.
      if (i == 122 || i == 144) c.poly({cx - 4, cy + 3, cx, cy - 4, cx + 4, cy + 3}, panel_edge);
    } else if (in_group(i, {131, 134, 193, 194})) {
      slot_face(c, x, y, w, h, i == 134 ? rgb(0x2A2418) : i == 194 ? rgb(0x2A1A30) : rgb(0x141A2C));
    } else if (i == 1 || i == 172) {  // highlight and focus frames: a bright ring, clear inside
      c.frame(x, y, w, h, i == 1 ? rgb(0xF8E890) : rgb(0xFFFFFF));
      c.frame(x + 1, y + 1, w - 2, h - 2, i == 1 ? rgb(0xC8A45A) : rgb(0x8AB0F0));
    } else if (i == 171) {  // the list entry's highlight: a thin ring, so the entry's lines stay on its face
      c.frame(x, y, w, h, rgb(0xF8E890));
    } else if (in_group(i, {51, 52, 195, 196, 197, 198})) {  // arrows
      // Piece 51 points up, 52 down, 195 and 196 left, the other two right; 196 and 198 are the
      // dimmed versions.
      uint32_t v = (i == 196 || i == 198) ? rgb(0x5A5E6A) : panel_edge;
      if (i == 51)
        c.poly({(double)x, y + h - 1.0, (double)x + w, y + h - 1.0, cx, (double)y}, v);
      else if (i == 52)
        c.poly({(double)x, (double)y + 1, (double)x + w, (double)y + 1, cx, (double)y + h}, v);
      else if (i == 195 || i == 196)
        c.poly({x + w - 1.0, (double)y, x + w - 1.0, (double)y + h, (double)x, cy}, v);
      else
        c.poly({x + 1.0, (double)y, x + 1.0, (double)y + h, (double)x + w, cy}, v);
      c.outline(x, y, w, h, panel_dark);
    } else if (i >= 123 && i <= 126) {  // plus and minus, active and dimmed
      button_face(c, x, y, w, h, false);
      // The even numbers are dimmed. All four get the horizontal bar, and 123 and 124 also the
      // vertical one, which makes them the plus signs.
      uint32_t v = (i == 124 || i == 126) ? rgb(0x6A6E7A) : rgb(0xF0E8C8);
      c.rect(x + 2, (int)cy, w - 4, 1, v);
      if (i <= 124) c.rect((int)cx, y + 2, 1, h - 4, v);
    } else if (i >= 32 && i <= 36) {  // status icons: hit points, mana, hunger, energy, shield
      if (i == 32) {
        // A heart from two discs and a triangle that starts one pixel below their centres' height,
        // which closes the gap between them.
        c.disc(cx - 3.5, cy - 2, 4.5, rgb(0xE0302A));
        c.disc(cx + 3.5, cy - 2, 4.5, rgb(0xE0302A));
        c.poly({cx - 8, cy - 1, cx + 8, cy - 1, cx, cy + 8}, rgb(0xE0302A));
        c.disc(cx - 4.5, cy - 3, 1.5, rgb(0xF8A0A0));
      } else if (i == 33) {
        // The drop is a triangle on a disc, with a small light spot at the left.
        c.poly({cx, cy - 8, cx + 5, cy + 1, cx - 5, cy + 1}, rgb(0x3A7AF0));
        c.disc(cx, cy + 2, 5.5, rgb(0x3A7AF0));
        c.disc(cx - 2, cy + 1, 1.5, rgb(0xC0D8FF));
      } else if (i == 34) {
        c.line(cx + 2, cy + 2, cx + 6, cy + 6, 2.5, rgb(0xF0E8D8));
        c.ellipse(cx - 2, cy - 2, 6, 5, rgb(0xB0602E));
      } else if (i == 35) {
        c.poly({cx + 2, cy - 8, cx - 5, cy + 1, cx, cy + 1, cx - 2, cy + 8, cx + 5, cy - 1, cx, cy - 1}, rgb(0xF0D030));
      } else {
        c.poly({cx - 7, cy - 7, cx + 7, cy - 7, cx + 6, cy + 2, cx, cy + 8, cx - 6, cy + 2}, rgb(0x9AA2B0));
        c.poly({cx - 4, cy - 4, cx, cy - 4, cx, cy + 5, cx - 4, cy + 1}, rgb(0xD0D6E0));
      }
      c.outline(x, y, w, h, panel_dark);
    } else if (i >= 184 && i <= 188) {  // cursors
      if (i == 188) {
        // Piece 188 is a crosshair, built from a frame and two full-length lines through the
        // centre. The others are the same pointer in different colours, with its tip near the
        // upper left corner.
        c.frame(x + 3, y + 3, w - 6, h - 6, rgb(0xFFFFFF));
        c.rect((int)cx, y, 1, h, rgb(0xFFFFFF));
        c.rect(x, (int)cy, w, 1, rgb(0xFFFFFF));
      } else {
        uint32_t v = i == 185 ? rgb(0x9AD0FF) : i == 186 ? rgb(0x8AD060) : rgb(0xFFFFFF);
        c.poly({(double)x + 1, (double)y + 1, (double)x + 1, y + h - 2.0, x + w * 0.4, y + h * 0.7, x + w - 2.0,
                y + h * 0.65},
               v);
      }
      c.outline(x, y, w, h, panel_dark);
    } else if (i == 31) {  // ring lock
      c.rect(x + 1, y + 3, w - 2, h - 3, panel_edge);
      c.frame(x + 2, y, w - 4, 4, shade(panel_edge, 0.7));
    } else if (i == 190 || i == 191 || i == 138) {
      uint32_t v = i == 190 ? rgb(0xB070F0) : i == 191 ? rgb(0xB0B4BC) : rgb(0x5AB040);
      c.poly({cx, (double)y + 1, cx + 3, cy - 2, x + w - 1.0, cy, cx + 3, cy + 2, cx, y + h - 1.0, cx - 3, cy + 2,
              (double)x + 1, cy, cx - 3, cy - 2},
             v);
      c.outline(x, y, w, h, panel_dark);
    } else if (i >= 87 && i <= 121) {  // crystal slots: a sunken diamond, coloured for the crystal classes
      slot_face(c, x, y, w, h, rgb(0x141A2C));
      // The first of these pieces stays an empty slot. The rest take their colour from their
      // number, which repeats every seven pieces.
      if (i > 87) c.poly({cx, y + 1.0, x + w - 1.0, cy, cx, y + h - 1.0, x + 1.0, cy}, jewel(i));
    } else if (i >= 47 && i <= 50) {  // page arrows: previous and next, dim (47, 48) and lit (49, 50)
      // Parity can't be used across both pairs by itself, so each state is named: 47 and 49 go
      // back, 48 and 50 forward, and the later pair is lit.
      const bool lit = i >= 49, next = i == 48 || i == 50;
      slot_face(c, x, y, w, h, lit ? rgb(0x2A3A5A) : rgb(0x141A2C));
      const uint32_t v = lit ? rgb(0xF8E890) : rgb(0x4A4E5A);
      if (next)
        c.poly({x + 2.0, y + 1.0, x + 2.0, y + h - 1.0, x + w - 1.5, cy}, v);
      else
        c.poly({x + w - 2.0, y + 1.0, x + w - 2.0, y + h - 1.0, x + 1.5, cy}, v);
    } else if (i == 57) {  // new-quest marker: a gold badge with an exclamation mark
      // Two discs leave a dark ring one and a half pixels wide around the gold one; the mark's bar
      // and dot are placed from the top.
      c.disc(cx, cy, w / 2.0 - 0.5, rgb(0x5A3A0A));
      c.disc(cx, cy, w / 2.0 - 2.0, rgb(0xF0C030));
      c.rect((int)cx - 1, y + 4, 3, 8, rgb(0x3A2408));
      c.rect((int)cx - 1, y + 14, 3, 3, rgb(0x3A2408));
    } else if (i == 83 || i == 84) {  // quest button: a scroll; with a quest to hand in, a gold tick on it
      button_face(c, x, y, w, h, i == 84);
      c.rect(x + 5, y + 4, w - 10, h - 8, rgb(0xE8D8A8));
      c.rect(x + 4, y + 3, w - 8, 2, rgb(0xB09058));
      c.rect(x + 4, y + h - 5, w - 8, 2, rgb(0xB09058));
      for (int k = 0; k < 3; k++) c.rect(x + 7, y + 7 + 3 * k, w - 14, 1, rgb(0x7A6040));
      if (i == 84) {
        // The tick is two strokes that share a corner at (cx - 1, cy + 4), a short one going down
        // to it and a long one going up.
        c.line(cx - 5, cy, cx - 1, cy + 4, 2.0, rgb(0xF0C030));
        c.line(cx - 1, cy + 4, cx + 6, cy - 5, 2.0, rgb(0xF0C030));
      }
    } else if (i == 85 || i == 86) {  // objective boxes: empty, ticked
      c.rect(x, y, w, h, rgb(0x141A2C));
      c.frame(x, y, w, h, rgb(0xC8C0A0));
      if (i == 86) {
        // The box is too small for strokes, so the tick is placed pixel by pixel, two rows thick
        // along most of its length.
        c.put(x + 1, y + 2, rgb(0x60E060));
        c.put(x + 2, y + 3, rgb(0x60E060));
        c.put(x + 3, y + 2, rgb(0x60E060));
        c.put(x + 4, y + 1, rgb(0x60E060));
        c.put(x + 2, y + 2, rgb(0x60E060));
        c.put(x + 3, y + 1, rgb(0x60E060));
      }
    } else if (i == 174) {  // achievement row separator
      c.rect(x, y, w, h, panel_edge);
    } else if (i == 175 || i == 176) {  // achievement row marks: complete (a gold tick), open (an empty ring)
      slot_face(c, x, y, w, h, i == 175 ? rgb(0x3A2A08) : rgb(0x141A2C));
      if (i == 175) {
        c.line(cx - 5, cy, cx - 1, cy + 4, 2.5, rgb(0xF0C030));
        c.line(cx - 1, cy + 4, cx + 5, cy - 5, 2.5, rgb(0xF0C030));
      } else {
        c.disc(cx, cy, 5.0, rgb(0x5A5E6A));
        c.disc(cx, cy, 3.5, rgb(0x141A2C));
      }
    } else if (i >= 158 && i <= 169) {  // survival tree links and joints
      // Each of these gets a bar two pixels high through its middle; from 163 on the whole box is
      // filled over it.
      c.rect(x, (int)cy - 1, w, 2, panel_edge);
      if (i >= 163) c.rect(x, y, w, h, panel_edge);
    } else {
      // A piece number with no drawing above still gets a panel of the right size, so it shows as
      // something visible.
      bevel_panel(c, x, y, w, h);
    }
  }
  // The HUD and the inventory background come after the loop because they repaint areas it has
  // already covered, piece 30 among them.
  draw_hud_pieces(c);
  draw_inventory_background(c, box(30));
}

// ---- other sheets --------------------------------------------------------------------------------

// Icons no table describes (buffs, skill trees, the community buttons): a framed badge each, with
// one of eight emblems in the cell's own colour.
void draw_badges(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols, ch = s.height / s.rows;
  for (int i = 0; i < s.cols * s.rows; i++) {
    // The badge is the largest square that fits, centred in the cell, so cells that aren't square
    // leave free space on two sides.
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * ch, size = std::min(cw, ch);
    int bx = x0 + (cw - size) / 2, by = y0 + (ch - size) / 2;
    // A step of 47 degrees puts neighbouring cells far apart in hue, and since 47 and 360 share no
    // divisor, a hue returns only after 360 cells. The sheet's seed turns the whole circle, so two
    // sheets differ.
    uint32_t back = hsv(i * 47.0 + s.seed * 13, 0.45, 0.45);
    for (int y = 2; y < size - 2; y++)
      for (int x = 2; x < size - 2; x++) c.put(bx + x, by + y, shade(back, 1.2 - 0.4 * y / size));
    c.frame(bx + 2, by + 2, size - 4, size - 4, shade(back, 0.5));
    c.frame(bx + 3, by + 3, size - 6, size - 6, mix(back, 0xFFFFFFFFu, 0.4));
    // The emblem's hue lies opposite the background's (+ 180), so it stands out on each badge. It
    // fills the middle two thirds of the square, and its shape repeats every eight cells.
    shape(c, i + s.seed, bx + size / 6, by + size / 6, size * 2 / 3, hsv(i * 47.0 + s.seed * 13 + 180, 0.6, 1.0));
    c.outline(x0, y0, cw, ch, outline_ink);
  }
}

void draw_particles(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols;
  for (int i = 0; i < s.cols * s.rows; i++) {
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * cw;
    // Five sizes in turn, from 0.15 to 0.45 of the cell as radius, so the largest spot still stays
    // inside its cell.
    double r = cw * (0.15 + 0.3 * ((i % 5) / 4.0));
    for (int y = 0; y < cw; y++)
      for (int x = 0; x < cw; x++) {
        double d =
            std::sqrt((x + 0.5 - cw / 2.0) * (x + 0.5 - cw / 2.0) + (y + 0.5 - cw / 2.0) * (y + 0.5 - cw / 2.0)) / r;
        // The top byte is replaced by an opacity falling evenly from 255 at the centre to 0 at the
        // radius. That suits a 32-bit sheet; on an 8-bit one, alpha is ignored in matching, and an
        // alpha of 1 means a direct index.
        if (d < 1) c.put(x0 + x, y0 + y, (hsv(i * 37.0, 0.35, 1.0) & 0xFFFFFFu) | ((uint32_t)(255 * (1 - d)) << 24));
      }
  }
}

// Season overlays on the object sheet: blossom, sun-bleached tips, red leaves or snow on the top
// edge of each drawn object cell.
void draw_season(canvas &c, const assets_sheet &s) {
  // The season is read from the entry's name; anything that isn't spring, summer or autumn gets
  // the snow colour.
  uint32_t color = s.entry.find("spring") != std::string::npos   ? 0xFFF0A0C8u
                   : s.entry.find("summer") != std::string::npos ? 0xFFE8E060u
                   : s.entry.find("autumn") != std::string::npos ? 0xFFE07020u
                                                                 : 0xFFF8F8FFu;
  int cw = s.width / s.cols;
  for (int i = 0; i < s.cols * s.rows; i++) {
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * cw;
    // Six specks per cell, between 6 and 26 across and 3 and 7 down. The cell number is the noise
    // seed, so the same cell has its specks in the same places in all four seasons.
    for (int k = 0; k < 6; k++) c.disc(x0 + 6 + noise(k, 0, i) * 20, y0 + 3 + noise(k, 1, i) * 4, 1.5, color);
  }
}

// The difficulty palettes of a paletted monster: row 0 the sheet palette's first 32 colours, the
// harder rows darker and redder.
void draw_palette_image(canvas &c, const assets_sheet &) {
  // Uses the same 32 entries that assets_draw_sheet gives a paletted monster. Column i here has to
  // mean the colour behind index i there, so the two sizes belong together.
  std::vector<uint32_t> base = sheet_palette(32);
  for (int row = 0; row < c.h; row++)
    for (int i = 0; i < c.w; i++) {
      uint32_t v = base[(size_t)(i % 32)];
      // Each row loses 8 percent of brightness and takes 12 percent more red: row 1 is scaled by
      // 0.92 and mixed at 0.12, row 3 by 0.76 and at 0.36.
      if (row > 0) v = mix(shade(v, 1.0 - 0.08 * row), rgb(0xB02020), 0.12 * row);
      c.put(i, row, v);
    }
}

// ---- sky, lights, fonts and pictures -------------------------------------------------------------

// The glyph atlas: the letters of the three glyph sets (assets_font), then the icon glyphs and
// the small font's key pictures, each inside its stored width.
void draw_font(canvas &c) {
  // The letters are drawn into a plain buffer, because the font code knows nothing of the mask.
  // Only pixels with some alpha are copied, so the empty parts stay clear and soft edges keep
  // their opacity.
  std::vector<uint32_t> letters((size_t)c.w * c.h, 0);
  assets_font_draw_atlas(letters.data(), c.w, c.h);
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++)
      if (letters[(size_t)y * c.w + x] >> 24) c.put(x, y, letters[(size_t)y * c.w + x]);
  // Main-font icons, codes 128..162 (glyphs 96..130 in 18-pixel cells), drawn at their stored size.
  for (int i = 96; i <= 130; i++) {
    // Glyph i belongs to code i + 32 and sits in column i % 32. The icons start at glyph 96, row 3
    // of the numbering, hence the - 3 that puts them in the first row of the icon area.
    int x0 = (i % 32) * 32, y0 = assets_font_icon_y + (i / 32 - 3) * 32;
    int w = std::min(18, ui_font_main_width(i + 32)), size = std::max(2, w - 2);
    c.rect(x0 + 1, y0 + 1, size, 16, hsv(i * 29.0, 0.7, 0.9));
    // The emblem is kept square, at most 16 pixels, and centred on the coloured plate when the
    // plate is wider.
    shape(c, i, x0 + 1 + (size - std::min(size, 16)) / 2, y0 + 1, std::min(size, 16), 0xFFFFFFFFu);
  }
  // Small-font pictures, codes 128..178 (glyphs 96..146): a key cap as wide as the code's width.
  for (int i = 96; i <= 146; i++) {
    // Rows count from glyph 0 here, without the - 3 of the icons, so glyph 96 lies three rows
    // below the start of the small font's area.
    int x0 = (i % 32) * 32, y0 = assets_font_small_y + (i / 32) * 32;
    int w = std::min(30, ui_font_small_width(i + 32)) - 1;
    c.rect(x0 + 1, y0 + 3, w - 1, 24, 0xFF303848u);
    c.frame(x0, y0 + 2, w, 26, 0xFFFFFFFFu);
    int size = std::min(w - 6, 20);
    // On very narrow caps there is no room for an emblem, and the cap stays blank.
    if (size > 2) shape(c, i, x0 + (w - size) / 2, y0 + 2 + (26 - size) / 2, size, hsv(i * 29.0, 0.5, 1.0));
  }
}

void draw_sky(canvas &c) {
  // Colour groups of 8 rows: 0..3 seasons, 4 unused, 5 badlands. Columns are the hours 0..23.
  for (int group = 0; group < 8; group++)
    for (int row = 0; row < 8; row++)
      for (int hour = 0; hour < 32; hour++) {
        // A cosine with its top at hour 12: 1 at noon, 0 at 6 and at 18, and held at 0 through the
        // night. Columns 24 to 31 repeat hours 0 to 7 through the remainder.
        double day = std::max(0.0, std::cos((hour % 24 - 12) / 24.0 * 2 * M_PI));
        double hue = group == 5 ? 10 : 205 + group * 12 + row * 4;
        // The brightness never falls below 0.08, so nights aren't black. Row 3 is the brightest
        // and palest of each group: 0.93 at noon, against 0.845 for row 0.
        double value = 0.08 + 0.85 * day * (row == 3 ? 1.0 : 0.9 - row * 0.06);
        c.put(hour, group * 8 + row, hsv(hue, row == 3 ? 0.2 : 0.6, value));
      }
}

void draw_light(canvas &c) {
  double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w / 2.0;
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy)) / r;
      if (d >= 1) continue;
      // Squaring makes the light fall off quickly near the centre and fade softly at the rim:
      // halfway out the opacity is 63, a quarter of full. Where it rounds down to 0 the pixel is
      // left undrawn.
      int a = (int)(255 * (1 - d) * (1 - d));
      if (a > 0) c.put(x, y, argb(a, 255, 255, 255));
    }
}

void draw_moon(canvas &c) {
  for (int phase = 0; phase < 8; phase++) {
    double cx = (phase % 4) * 64 + 32, cy = (phase / 4) * 64 + 32;
    // Both discs have radius 28, so they stop touching once they are 56 apart. Phase 0 at -64 is a
    // full moon, phase 3 at -1 is almost wholly dark, and from phase 6 at 62 on the moon is clear
    // again.
    double shadow = -64 + phase * 21.0;  // the shadow disc slides across
    for (int y = (int)cy - 30; y < (int)cy + 30; y++)
      for (int x = (int)cx - 30; x < (int)cx + 30; x++) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy > 28 * 28) continue;
        bool dark = (dx - shadow) * (dx - shadow) + dy * dy < 28 * 28;
        c.put(x, y, dark ? 0xFF202830u : 0xFFE8E8D0u);
      }
  }
}

void draw_clouds(canvas &c) {
  // The game takes a cloud pixel's opacity from its blue byte.
  for (int cell = 0; cell < 16; cell++) {
    int x0 = (cell % 4) * 64, y0 = (cell / 4) * 64;
    for (int k = 0; k < 4; k++) {
      // Four overlapping puffs per cell, the second and fourth eight pixels higher. The small
      // terms from cell and k vary places and sizes so that the 16 clouds differ.
      double cx = x0 + 14 + k * 11 + (cell % 3) * 2, cy = y0 + 34 - (k % 2) * 8, r = 10 + ((cell + k) % 4) * 2;
      for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
        for (int x = (int)(cx - r); x <= (int)(cx + r); x++) {
          // The blue byte goes from 255 in a puff's middle to about 120 at its rim, while alpha
          // stays 255. Where puffs overlap, the later one replaces the earlier pixel.
          double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
          if (d < 1) c.put(x, y, argb(255, 255, 255, 120 + (int)(135 * (1 - d))));
        }
    }
  }
}

void draw_hills(canvas &c, int seed) {
  for (int x = 0; x < c.w; x++) {
    // t goes once around the circle over the sheet's width and both waves have whole numbers of
    // periods (2 to 4 and 7 to 11 for seeds from 0 up). The outline at the right side therefore
    // meets that at the left, and the strip can be repeated.
    double t = x * 2 * M_PI / c.w;
    double top = c.h * (0.45 + 0.15 * std::sin(t * (2 + seed % 3) + seed) + 0.08 * std::sin(t * (7 + seed % 5)));
    for (int y = (int)top; y < c.h; y++) c.put(x, y, 0xFFFFFFFFu);
  }
}

// ---- pictures: the title, its background, the studio's logo, the loading picture, the controller --

// A line of text in the atlas's letter design, centred on cx with its top at `top`: the letters
// shaded from `upper` to `lower` down their height, with a dark outline around them.
void stamp_text(canvas &c, const std::string &text, double cx, int top, double cap, double stroke, double outline,
                uint32_t upper, uint32_t lower, uint32_t edge) {
  // The ink holds two coverage maps, the strokes and the wider outline, as fractions for each
  // pixel. The picture is placed by its full width, so the outline is part of what gets centred.
  assets_ink ink = assets_font_text_ink(text, cap, stroke, outline);
  int x0 = (int)std::lround(cx - ink.w / 2.0);
  for (int y = 0; y < ink.h; y++)
    for (int x = 0; x < ink.w; x++) {
      size_t k = (size_t)y * ink.w + x;
      float st = ink.stroke[k], ol = ink.outline[k];
      if (st <= 0 && ol <= 0) continue;
      // The colour runs from upper to lower over 1.1 cap heights, starting 0.15 below the top; the
      // clamp holds the end colours beyond that range.
      uint32_t fill = mix(upper, lower, std::clamp((y - cap * 0.15) / (cap * 1.1), 0.0, 1.0));
      // Over an existing picture the letters are mixed with what is there and the result is
      // opaque. On empty canvas there's nothing to mix with, so the outline colour stands in and
      // the coverage becomes the alpha. The background must therefore be drawn before its text.
      uint32_t under = c.set(x0 + x, top + y) ? c.value[(size_t)(top + y) * c.w + x0 + x] : edge;
      uint32_t v = mix(mix(under, edge, ol), fill, st);
      int alpha = c.set(x0 + x, top + y) ? 255 : (int)std::lround(255 * std::max(st, ol));
      c.put(x0 + x, top + y, (v & 0xFFFFFFu) | (uint32_t)alpha << 24);
    }
}

// A row of houses (and a church) along a ground line, as dark shapes against the sky.
void skyline(canvas &c, int ground, double unit, uint32_t dark, uint32_t window, uint32_t seed) {
  double x = 6 * unit;
  // The row ends when x comes near the right side, and i only numbers the houses. The second
  // argument of noise picks a separate random value for each property of a house, so a new
  // property should take a number not yet used.
  for (int i = 0; x < c.w - 10 * unit; i++) {
    double w = (14 + 10 * noise(i, 1, seed)) * unit, h = (10 + 8 * noise(i, 2, seed)) * unit;
    // The fourth house is the church, with a fixed size in place of the random one.
    bool church = i == 3;
    if (church) w = 18 * unit, h = 22 * unit;
    c.rect((int)x, (int)(ground - h), (int)w, (int)h + 1, dark);
    c.poly({x - unit, ground - h, x + w / 2, ground - h - (church ? 10 : 7) * unit, x + w + unit, ground - h}, dark);
    if (church) {  // the steeple and its cross
      c.rect((int)(x + w / 2 - 3 * unit), (int)(ground - h - 26 * unit), (int)(6 * unit), (int)(18 * unit), dark);
      c.poly({x + w / 2 - 4 * unit, ground - h - 26 * unit, x + w / 2, ground - h - 36 * unit, x + w / 2 + 4 * unit,
              ground - h - 26 * unit},
             dark);
      c.rect((int)(x + w / 2 - 0.6 * unit), (int)(ground - h - 43 * unit), (int)(1.2 * unit) + 1, (int)(8 * unit),
             dark);
      c.rect((int)(x + w / 2 - 2.5 * unit), (int)(ground - h - 40.5 * unit), (int)(5 * unit), (int)(1.2 * unit) + 1,
             dark);
      c.ellipse(x + w / 2, ground - h + 6 * unit, 2.5 * unit, 3.5 * unit, window);
    } else {
      for (int k = 0; k < 2; k++)
        if (noise(i, 3 + k, seed) > 0.3)
          c.rect((int)(x + (3 + 6 * k) * unit), (int)(ground - h + 3 * unit), (int)(3 * unit), (int)(3 * unit), window);
      if (noise(i, 6, seed) > 0.5)  // a chimney
        c.rect((int)(x + w * 0.7), (int)(ground - h - 8 * unit), (int)(2.5 * unit), (int)(6 * unit), dark);
    }
    // Gaps are 4 to 10 units wide. All sizes are in units, so the same town can be drawn at
    // another scale by changing unit alone.
    x += w + (4 + 6 * noise(i, 7, seed)) * unit;
  }
}

// Earth below a ground line: layers darkening with depth, stones, and embers that grow thicker
// toward a glowing furnace deep down at (fx, fy).
void underground(canvas &c, int ground, double fx, double fy, uint32_t seed) {
  for (int y = ground; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      // 0 at the ground line, approaching 1 at the bottom; the max covers a ground line at the
      // very bottom. The soil reaches its darkest colour at a depth of about 0.83, because of the
      // factor 1.2.
      double depth = (double)(y - ground) / std::max(1, c.h - ground);
      double n = noise(x / 6, y / 6, seed) * 0.6 + noise(x / 2, y / 2, seed + 1) * 0.4;
      uint32_t v = mix(rgb(0x4A3422), rgb(0x140E0C), std::min(1.0, depth * 1.2));
      v = shade(v, 0.8 + 0.35 * n);
      if (y - ground < 5) v = mix(rgb(0x3E7A2E), v, (y - ground) / 5.0);  // grass along the top
      // Distance from the furnace in an ellipse of 0.32 of the width by 0.28 of the height. The
      // centre may lie below the picture, as in the title, and then only the glow's upper part is
      // seen.
      double d = std::hypot((x - fx) / (c.w * 0.32), (y - fy) / (c.h * 0.28));
      if (d < 1) v = mix(v, rgb(0xE8641E), (1 - d) * (1 - d) * 0.85);
      c.put(x, y, v);
    }
  for (int i = 0; i < c.w / 4; i++) {  // embers
    double x = noise(i, 11, seed) * c.w, y = ground + 8 + noise(i, 12, seed) * (c.h - ground - 8);
    double heat = (y - ground) / std::max(1, c.h - ground);
    // heat is 0 at the surface and 1 at the bottom and serves both as the chance that an ember is
    // drawn and as its colour, so deep embers are more frequent and brighter.
    if (noise(i, 13, seed) < heat)
      c.disc(x, y, 1.0 + 1.5 * noise(i, 14, seed), mix(rgb(0xB0401A), rgb(0xF0A030), heat));
  }
}

// The title: a town over the deep, embers rising toward a furnace, and the name across the sky.
// 2:1, the shape the main menu draws it in.
void draw_title_picture(canvas &c) {
  int ground = c.h * 56 / 100;
  // The power above 1 keeps the upper sky dark for longer and gathers the change of colour near
  // the horizon.
  for (int y = 0; y < ground; y++)
    for (int x = 0; x < c.w; x++) c.put(x, y, mix(rgb(0x0C1430), rgb(0x5A3050), std::pow((double)y / ground, 1.6)));
  for (int i = 0; i < 160; i++)  // faint stars
    c.put((int)(noise(i, 1, 5) * c.w), (int)(noise(i, 2, 5) * ground * 0.8), rgb(0x8088A0));
  // The order builds the picture from back to front: sky, stars, town, earth, name. The town hides
  // the stars behind it, and the earth covers anything that reaches below the ground line.
  skyline(c, ground, c.w / 512.0, rgb(0x120C18), rgb(0xF0B050), 9);
  underground(c, ground, c.w * 0.5, c.h * 1.05, 21);
  double cap = c.h * 0.2;
  stamp_text(c, "Cinderdeep", c.w / 2.0, (int)(c.h * 0.05), cap, cap * 0.17, cap * 0.06, rgb(0xFFF0B0), rgb(0xF08A28),
             rgb(0x20100A));
}

// The main menu's background: a dark cave wall with a few embers.
void draw_cave_wall(canvas &c) {
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      // Three grain sizes with weights 0.5, 0.3 and 0.2, adding up to 1, so n stays within 0..1
      // and the brightness between 0.7 and 1.2.
      double n = noise(x / 8, y / 8, 31) * 0.5 + noise(x / 3, y / 3, 32) * 0.3 + noise(x, y, 33) * 0.2;
      c.put(x, y, shade(mix(rgb(0x2A2630), rgb(0x120E14), (double)y / c.h), 0.7 + 0.5 * n));
    }
  for (int i = 0; i < 90; i++)
    c.disc(noise(i, 1, 34) * c.w, noise(i, 2, 34) * c.h, 1.0 + noise(i, 3, 34),
           mix(rgb(0x803018), rgb(0xE08030), noise(i, 4, 34)));
}

// The studio's emblem: a flame over an anvil in a gold ring.
void draw_emblem(canvas &c) {
  double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * 0.46;
  c.disc(cx, cy, r, rgb(0xC8A45A));
  c.disc(cx, cy, r * 0.9, rgb(0x1C1820));
  // The shapes are laid out for a picture 256 wide, and u scales them to the real width.
  double u = c.w / 256.0;
  c.poly({cx - 70 * u, cy + 20 * u, cx + 70 * u, cy + 20 * u, cx + 40 * u, cy + 42 * u, cx - 40 * u, cy + 42 * u},
         rgb(0x8A8E98));  // anvil top and waist
  c.rect((int)(cx - 22 * u), (int)(cy + 42 * u), (int)(44 * u), (int)(22 * u), rgb(0x6A6E78));
  c.rect((int)(cx - 46 * u), (int)(cy + 62 * u), (int)(92 * u), (int)(12 * u), rgb(0x6A6E78));
  c.poly({cx, cy - 86 * u, cx + 36 * u, cy - 20 * u, cx + 28 * u, cy + 16 * u, cx - 28 * u, cy + 16 * u, cx - 36 * u,
          cy - 20 * u},
         rgb(0xE8641E));
  c.poly({cx + 2 * u, cy - 52 * u, cx + 20 * u, cy - 6 * u, cx + 12 * u, cy + 16 * u, cx - 12 * u, cy + 16 * u,
          cx - 20 * u, cy - 6 * u},
         rgb(0xF8C848));
}

// The studio's name beside the emblem on the start-up screen.
void draw_studio_name(canvas &c) {
  const std::string name = "Mirrowdel Games";
  double advance = 0;
  // The stored widths of all the letters are added up to estimate the length of the line.
  for (char ch : name) advance += ui_font_main_width((unsigned char)ch);
  // The smaller of two limits: half the picture's height, or the size at which the line fills 90
  // percent of the width, taking the stored widths as those of an 18 pixel size. With a width of
  // 300 and an advance of 150, the second limit is 18 * 300 * 0.9 / 150 = 32.4.
  double cap = std::min(c.h * 0.5, 18.0 * c.w * 0.9 / advance);
  stamp_text(c, name, c.w / 2.0, (int)((c.h - cap * 1.5) / 2), cap, cap * 0.15, cap * 0.06, rgb(0xFFFFFF),
             rgb(0xC8C0B0), rgb(0x101018));
}

// The loading picture: the town and its church at dusk.
void draw_town_at_dusk(canvas &c) {
  int ground = c.h * 78 / 100;
  // Below the ground line the mix runs past the warm colour, but the hills and the ground painted
  // later cover those rows.
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) c.put(x, y, mix(rgb(0x243A6A), rgb(0xE89A5A), std::pow((double)y / ground, 2.0)));
  c.disc(c.w * 0.78, ground - c.h * 0.18, c.h * 0.07, rgb(0xF8E0A0));
  for (int x = 0; x < c.w; x++) {  // hills behind the town
    double t = (double)x / c.w;
    // Two sines of different length make the ridge uneven. Each column is filled down to the
    // bottom, which also hides the lower part of the sun where a hill reaches it.
    int top = (int)(ground - c.h * (0.18 + 0.06 * std::sin(t * 9.0) + 0.04 * std::sin(t * 23.0 + 1)));
    for (int y = top; y < c.h; y++) c.put(x, y, rgb(0x3A3248));
  }
  skyline(c, ground, c.w / 256.0, rgb(0x1A1420), rgb(0xF8C060), 17);
  c.rect(0, ground, c.w, c.h - ground, rgb(0x2A2A1E));
  c.rect(0, ground, c.w, std::max(2, c.h / 64), rgb(0x3E6A2E));
}

// The controller pictured on the options' controller page: body, sticks, pad and the four
// face buttons with their letters.
void draw_controller_picture(canvas &c) {
  // Laid out for a width of 512 and scaled by u; the centre is moved down by 10 units to make room
  // for the shoulder buttons.
  double u = c.w / 512.0, cx = c.w / 2.0, cy = c.h / 2.0 + 10 * u;
  uint32_t body = rgb(0x3A3E48), edge = rgb(0x9098A8);
  c.rect((int)(cx - 150 * u), (int)(cy - 92 * u), (int)(70 * u), (int)(16 * u), rgb(0x5A5E68));  // shoulders
  c.rect((int)(cx + 80 * u), (int)(cy - 92 * u), (int)(70 * u), (int)(16 * u), rgb(0x5A5E68));
  // The whole outline is drawn in the edge colour first, then again in the body colour with discs
  // four units smaller, which leaves the light rim. The sticks and buttons must follow after both.
  c.disc(cx - 120 * u, cy, 82 * u, edge);
  c.disc(cx + 120 * u, cy, 82 * u, edge);
  c.rect((int)(cx - 120 * u), (int)(cy - 82 * u), (int)(240 * u), (int)(140 * u), edge);
  c.disc(cx - 120 * u, cy, 78 * u, body);
  c.disc(cx + 120 * u, cy, 78 * u, body);
  c.rect((int)(cx - 120 * u), (int)(cy - 78 * u), (int)(240 * u), (int)(132 * u), body);
  c.disc(cx - 125 * u, cy - 22 * u, 24 * u, rgb(0x1A1C22));  // left stick
  c.disc(cx - 125 * u, cy - 22 * u, 17 * u, rgb(0x6A6E78));
  c.disc(cx + 55 * u, cy + 30 * u, 24 * u, rgb(0x1A1C22));  // right stick
  c.disc(cx + 55 * u, cy + 30 * u, 17 * u, rgb(0x6A6E78));
  c.rect((int)(cx - 68 * u), (int)(cy + 8 * u), (int)(14 * u), (int)(44 * u), rgb(0x1A1C22));  // pad
  c.rect((int)(cx - 83 * u), (int)(cy + 23 * u), (int)(44 * u), (int)(14 * u), rgb(0x1A1C22));
  c.rect((int)(cx - 26 * u), (int)(cy - 40 * u), (int)(16 * u), (int)(9 * u), rgb(0x8A8E98));  // back, start
  c.rect((int)(cx + 10 * u), (int)(cy - 40 * u), (int)(16 * u), (int)(9 * u), rgb(0x8A8E98));
  const struct {
    double dx, dy;
    uint32_t colour;
    const char *letter;
  } face[] = {{125, 8, 0x48B048, "A"}, {150, -17, 0xD04040, "B"}, {100, -17, 0x3A78D8, "X"}, {125, -42, 0xE0C030, "Y"}};
  for (const auto &f : face) {
    c.disc(cx + f.dx * u, cy + f.dy * u, 13 * u, rgb(f.colour));
    // The letter is stamped without an outline, and the button's own colour is given as the edge,
    // so no dark ring can appear. The button is already drawn, so the letter comes out opaque.
    stamp_text(c, f.letter, cx + f.dx * u + 0.5, (int)(cy + f.dy * u - 10 * u), 13 * u, 2.6 * u, 0, rgb(0xFFFFFF),
               rgb(0xFFFFFF), rgb(f.colour));
  }
}

// The palette entry nearest a colour, among the entries past the fixed ones (8 on).
int nearest(const std::vector<uint32_t> &palette, uint32_t v) {
  // The first eight entries are left out because the game recolours them: an ordinary colour
  // matched to one of them would change with the player's skin or hair. They can be reached only
  // through idx.
  int best = 8;
  long best_d = -1;
  for (size_t i = 8; i < palette.size(); i++) {
    long dr = red(palette[i]) - red(v), dg = green(palette[i]) - green(v), db = blue(palette[i]) - blue(v);
    // A weighted distance in which green counts most and blue least. It's compared squared, as
    // only the order matters, and the strict < keeps the lower index on a tie.
    long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (best_d < 0 || d < best_d) best_d = d, best = (int)i;
  }
  return best;
}

std::vector<uint8_t> encode(const canvas &c, int bits, const std::vector<uint32_t> &palette) {
  if (bits == 8) {
    rz6_sprite8 s{c.w, c.h, std::vector<int>(c.value.size())};
    // Remembers the match for each colour already seen. A sheet repeats few colours many times,
    // and without this each pixel would search the whole palette.
    std::map<uint32_t, int> matched;
    for (size_t i = 0; i < c.value.size(); i++) {
      uint32_t v = c.value[i];
      if (!c.mask[i]) {
        s.pixels[i] = rz6_transparent;
      } else if (v >> 24 == 1) {
        // A direct index is used unchanged, so it bypasses matching. One that lies past the end of
        // a shortened palette becomes black.
        s.pixels[i] = (int)(v & 0xFF) < (int)palette.size() ? (int)(v & 0xFF) : ink_index;
      } else {
        auto it = matched.find(v);
        // Matching looks at red, green and blue alone, so on an 8-bit sheet a translucent colour
        // comes out as a full pixel.
        if (it == matched.end()) it = matched.emplace(v, nearest(palette, v)).first;
        s.pixels[i] = it->second;
      }
    }
    return rz6_encode_8bit(palette, {s});
  }
  // Values and mask are handed over as they are, with no handling of direct indices, so drawings
  // for 32-bit sheets have to use real colours.
  return rz6_encode_32bit({rz6_sprite32{c.w, c.h, c.value, c.mask}});
}

}  // namespace

std::vector<uint8_t> assets_draw_sheet(const assets_sheet &s) {
  // An empty result is the sign of failure, here for a size, grid or depth that can't be drawn and
  // at the end for an unknown style. The checks also protect the cell sizes below, which are
  // divided by cols and rows.
  if (s.width < 1 || s.height < 1 || s.cols < 1 || s.rows < 1 || (s.bits != 8 && s.bits != 32)) return {};
  canvas c(s.width, s.height);
  // Used only when the sheet has 8 bits. Styles that need a shorter palette replace it in their
  // branch, before encode reads it.
  std::vector<uint32_t> palette = sheet_palette(256);
  // A sheet of icons with a cell list gets pictures of items; without one there's nothing to tell
  // the kinds from, so it gets numbered badges.
  if (s.style == "icons" && !s.cells.empty()) {
    draw_item_icons(c, s);
  } else if (s.style == "icons") {
    draw_badges(c, s);
  } else if (s.style == "grid" && s.entry == "ui_gfx\\ui.rz6") {
    draw_ui(c);
  } else if (s.style == "grid" && s.cols * 8 == s.width) {
    draw_props(c, s);
  } else if (s.style == "grid") {
    draw_objects(c, s);
  } else if (s.style == "font") {
    draw_font(c);
  } else if (s.style == "sky") {
    draw_sky(c);
  } else if (s.style == "light") {
    draw_light(c);
  } else if (s.style == "moon") {
    draw_moon(c);
  } else if (s.style == "clouds") {
    draw_clouds(c);
  } else if (s.style == "hills") {
    draw_hills(c, s.seed);
  } else if (s.style == "title") {
    draw_title_picture(c);
  } else if (s.style == "cave_wall") {
    draw_cave_wall(c);
  } else if (s.style == "emblem") {
    draw_emblem(c);
  } else if (s.style == "studio_name") {
    draw_studio_name(c);
  } else if (s.style == "town_at_dusk") {
    draw_town_at_dusk(c);
  } else if (s.style == "controller") {
    draw_controller_picture(c);
  } else if (s.style == "blocks") {
    draw_blocks(c, s);
  } else if (s.style == "figures") {
    draw_figures(c, s);
  } else if (s.style == "particles") {
    draw_particles(c, s);
  } else if (s.style == "season") {
    draw_season(c, s);
  } else if (s.style == "palette") {
    draw_palette_image(c, s);
  } else if (s.style == "player_base" || s.style == "player_layer") {
    // 64 entries hold the fixed colours and all the ramps, so player layers are matched without
    // the extra hues.
    palette = sheet_palette(64);
    draw_player(c, s);
  } else if (s.style == "monster" || s.style == "monster_paletted") {
    // A paletted monster is held to 32 entries, the number draw_palette_image fills per row, so
    // that each index has a counterpart in the harder rows.
    palette = sheet_palette(s.style == "monster_paletted" ? 32 : 256);
    draw_monster(c, s);
  } else {
    return {};
  }
  return encode(c, s.bits, palette);
}
