// Procedural sprite sheets (see assets_draw.h).
#include "assets_draw.h"

#include <cmath>
#include <cstring>
#include <string>

#include "rz6/rz6_encode.h"

namespace {

// Classic 5 x 8 column glyphs for ASCII 32..126 (bit 0 = top row).
const uint8_t font5x8[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x56, 0x20, 0x50}, {0x00, 0x08, 0x07, 0x03, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x2A, 0x1C, 0x7F, 0x1C, 0x2A}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x80, 0x70, 0x30, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x00, 0x60, 0x60, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x72, 0x49, 0x49, 0x49, 0x46}, {0x21, 0x41, 0x49, 0x4D, 0x33}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x31}, {0x41, 0x21, 0x11, 0x09, 0x07},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x46, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x00, 0x14, 0x00, 0x00},
    {0x00, 0x40, 0x34, 0x00, 0x00}, {0x00, 0x08, 0x14, 0x22, 0x41}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x59, 0x09, 0x06}, {0x3E, 0x41, 0x5D, 0x59, 0x4E},
    {0x7C, 0x12, 0x11, 0x12, 0x7C}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x41, 0x3E}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x73}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x1C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x26, 0x49, 0x49, 0x49, 0x32}, {0x03, 0x01, 0x7F, 0x01, 0x03}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x59, 0x49, 0x4D, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x41},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x41, 0x7F}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x03, 0x07, 0x08, 0x00}, {0x20, 0x54, 0x54, 0x78, 0x40},
    {0x7F, 0x28, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x28}, {0x38, 0x44, 0x44, 0x28, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x00, 0x08, 0x7E, 0x09, 0x02}, {0x18, 0xA4, 0xA4, 0x9C, 0x78},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x40, 0x3D, 0x00},
    {0x7F, 0x10, 0x28, 0x44, 0x00}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x78, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0xFC, 0x18, 0x24, 0x24, 0x18},
    {0x18, 0x24, 0x24, 0x18, 0xFC}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x24},
    {0x04, 0x04, 0x3F, 0x44, 0x24}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x4C, 0x90, 0x90, 0x90, 0x7C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x77, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x02, 0x01, 0x02, 0x04, 0x02},
};

uint32_t argb(int a, int r, int g, int b) {
  return ((uint32_t)a << 24) | ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// A colour of hue h (degrees), saturation s and value v (0..1), opaque.
uint32_t hsv(double h, double s, double v) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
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

uint32_t hash_text(const std::string &s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// A drawing surface of either form: `value` is a colour (32-bit) or a palette index (8-bit);
// `mask` 0 leaves the pixel transparent.
struct canvas {
  int w = 0, h = 0;
  std::vector<uint32_t> value;
  std::vector<uint8_t> mask;
  canvas(int width, int height)
      : w(width), h(height), value((size_t)width * height, 0), mask((size_t)width * height, 0) {}
  void put(int x, int y, uint32_t v) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    value[(size_t)y * w + x] = v;
    mask[(size_t)y * w + x] = 1;
  }
  void rect(int x0, int y0, int rw, int rh, uint32_t v) {
    for (int y = y0; y < y0 + rh; y++)
      for (int x = x0; x < x0 + rw; x++) put(x, y, v);
  }
  void frame(int x0, int y0, int rw, int rh, uint32_t v) {
    for (int x = x0; x < x0 + rw; x++) put(x, y0, v), put(x, y0 + rh - 1, v);
    for (int y = y0; y < y0 + rh; y++) put(x0, y, v), put(x0 + rw - 1, y, v);
  }
  void disc(double cx, double cy, double r, uint32_t v) {
    for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
      for (int x = (int)(cx - r); x <= (int)(cx + r); x++)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) put(x, y, v);
  }
  void glyph(int code, int x0, int y0, int scale, uint32_t v) {
    const uint8_t *g = assets_glyph(code);
    if (!g) return;
    for (int c = 0; c < 5; c++)
      for (int r = 0; r < 8; r++)
        if (g[c] & (1 << r)) rect(x0 + c * scale, y0 + r * scale, scale, scale, v);
  }
  void text(const std::string &s, int x0, int y0, int scale, uint32_t v) {
    for (size_t i = 0; i < s.size(); i++) glyph((unsigned char)s[i], x0 + (int)i * 6 * scale, y0, scale, v);
  }
};

// One of eight shapes, centred in a cell box.
void shape(canvas &c, int kind, int x0, int y0, int size, uint32_t v) {
  double cx = x0 + size / 2.0, cy = y0 + size / 2.0, r = size * 0.38;
  switch (kind & 7) {
    case 0:
      c.disc(cx, cy, r, v);
      break;
    case 1:
      c.rect((int)(cx - r), (int)(cy - r), (int)(2 * r), (int)(2 * r), v);
      break;
    case 2:  // diamond
      for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
        for (int x = (int)(cx - r); x <= (int)(cx + r); x++)
          if (std::fabs(x - cx) + std::fabs(y - cy) <= r) c.put(x, y, v);
      break;
    case 3:  // triangle
      for (int y = (int)(cy - r); y <= (int)(cy + r); y++) {
        double half = (y - (cy - r)) / 2.0;
        for (int x = (int)(cx - half); x <= (int)(cx + half); x++) c.put(x, y, v);
      }
      break;
    case 4:  // ring
      for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
        for (int x = (int)(cx - r); x <= (int)(cx + r); x++) {
          double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
          if (d <= r && d >= r * 0.55) c.put(x, y, v);
        }
      break;
    case 5:  // cross
      c.rect((int)(cx - r), (int)(cy - r / 3), (int)(2 * r), (int)(2 * r / 3) + 1, v);
      c.rect((int)(cx - r / 3), (int)(cy - r), (int)(2 * r / 3) + 1, (int)(2 * r), v);
      break;
    case 6:  // horizontal bars
      for (int k = 0; k < 3; k++)
        c.rect((int)(cx - r), (int)(cy - r + k * r * 0.8), (int)(2 * r), (int)(r * 0.4) + 1, v);
      break;
    default:  // star of two squares
      c.rect((int)(cx - r * 0.7), (int)(cy - r * 0.7), (int)(1.4 * r), (int)(1.4 * r), v);
      for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
        for (int x = (int)(cx - r); x <= (int)(cx + r); x++)
          if (std::fabs(x - cx) + std::fabs(y - cy) <= r) c.put(x, y, v);
      break;
  }
}

// Writes a cell number in small digits in the cell's top-left corner when the cell has room.
void cell_number(canvas &c, int index, int x0, int y0, int cell_w, uint32_t v) {
  std::string n = std::to_string(index);
  if (cell_w < (int)n.size() * 6 + 2) return;
  c.text(n, x0 + 1, y0 + 1, 1, v);
}

// The palette of generated 8-bit sheets: 0..4 grey shades (skin and hair ramps that the game
// recolours), 5 black, 6 white, 7 blush pink, then 248 hues at two brightnesses.
std::vector<uint32_t> sheet_palette(int count) {
  std::vector<uint32_t> p;
  for (int i = 0; i < 5; i++) p.push_back(argb(255, 90 + 35 * i, 90 + 35 * i, 90 + 35 * i));
  p.push_back(0xFF000000u);
  p.push_back(0xFFFFFFFFu);
  p.push_back(0xFFFF8FA0u);
  for (int i = 8; i < count; i++) p.push_back(hsv((i - 8) * 137.508, 0.75, (i & 1) ? 0.95 : 0.65));
  return p;
}

void draw_cells(canvas &c, const assets_sheet &s, bool background, bool eight_bit) {
  int cw = s.width / s.cols, ch = s.height / s.rows;
  int n = s.cols * s.rows;
  for (int i = 0; i < n; i++) {
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * ch;
    uint32_t back = eight_bit ? (uint32_t)(8 + (i * 2 + 1) % 248) : hsv(i * 47.0 + s.seed * 13, 0.55, 0.55);
    uint32_t fore = eight_bit ? (uint32_t)(8 + (i * 2 + 96) % 248) : hsv(i * 47.0 + s.seed * 13 + 180, 0.8, 1.0);
    uint32_t ink = eight_bit ? 6u : 0xFFFFFFFFu;
    if (background) {
      c.rect(x0, y0, cw, ch, back);
      c.frame(x0, y0, cw, ch, eight_bit ? 5u : 0xFF000000u);
    }
    int size = cw < ch ? cw : ch;
    shape(c, i + s.seed, x0 + (cw - size) / 2, y0 + (ch - size) / 2, size, fore);
    cell_number(c, i, x0, y0, cw, ink);
  }
}

void draw_font(canvas &c) {
  // Plain (y 0), outlined (y 160) and small (y 256) glyph sets: index = code - 33.
  const int sets[3] = {0, 160, 256};
  for (int set = 0; set < 3; set++)
    for (int code = 33; code <= 126; code++) {
      int i = code - 33, x0 = (i % 32) * 32, y0 = sets[set] + (i / 32) * 32;
      if (set == 1)
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++) c.glyph(code, x0 + 3 + dx, y0 + 2 + dy, 3, 0xFF000000u);
      c.glyph(code, x0 + 3, y0 + 2, 3, 0xFFFFFFFFu);
    }
  // Icon glyphs 96..130 (18-pixel cells) and the small font's key icons 94..146.
  for (int i = 96; i <= 130; i++) {
    int x0 = (i % 32) * 32, y0 = 96 + (i / 32 - 3) * 32;
    c.rect(x0 + 1, y0 + 1, 16, 16, hsv(i * 29.0, 0.7, 0.9));
    shape(c, i, x0, y0, 18, 0xFFFFFFFFu);
  }
  for (int i = 94; i <= 146; i++) {
    int x0 = (i % 32) * 32, y0 = 256 + (i / 32) * 32;
    c.frame(x0 + 2, y0 + 2, 26, 26, 0xFFFFFFFFu);
    shape(c, i, x0 + 4, y0 + 4, 22, hsv(i * 29.0, 0.5, 1.0));
  }
}

void draw_sky(canvas &c) {
  // Colour groups of 8 rows: 0..3 seasons, 4 unused, 5 badlands. Columns are the hours 0..23.
  for (int group = 0; group < 8; group++)
    for (int row = 0; row < 8; row++)
      for (int hour = 0; hour < 32; hour++) {
        double day = std::max(0.0, std::cos((hour % 24 - 12) / 24.0 * 2 * M_PI));
        double hue = group == 5 ? 10 : 205 + group * 12 + row * 4;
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
      int a = (int)(255 * (1 - d) * (1 - d));
      if (a > 0) c.put(x, y, argb(a, 255, 255, 255));
    }
}

void draw_moon(canvas &c) {
  for (int phase = 0; phase < 8; phase++) {
    double cx = (phase % 4) * 64 + 32, cy = (phase / 4) * 64 + 32;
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
      double cx = x0 + 14 + k * 11 + (cell % 3) * 2, cy = y0 + 34 - (k % 2) * 8, r = 10 + ((cell + k) % 4) * 2;
      for (int y = (int)(cy - r); y <= (int)(cy + r); y++)
        for (int x = (int)(cx - r); x <= (int)(cx + r); x++) {
          double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
          if (d < 1) c.put(x, y, argb(255, 255, 255, 120 + (int)(135 * (1 - d))));
        }
    }
  }
}

void draw_hills(canvas &c, int seed) {
  for (int x = 0; x < c.w; x++) {
    double t = x * 2 * M_PI / c.w;
    double top = c.h * (0.45 + 0.15 * std::sin(t * (2 + seed % 3) + seed) + 0.08 * std::sin(t * (7 + seed % 5)));
    for (int y = (int)top; y < c.h; y++) c.put(x, y, 0xFFFFFFFFu);
  }
}

void draw_picture(canvas &c, const assets_sheet &s) {
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) c.put(x, y, hsv(s.seed * 31.0 + y * 60.0 / c.h, 0.5, 0.25 + 0.5 * x / c.w));
  std::string name = s.entry.substr(s.entry.rfind('\\') + 1);
  name = name.substr(0, name.size() - 4);
  std::string label = name == "logo_head" ? "KVT" : name == "logo_words" || name == "title" ? "CINDERDEEP" : name;
  int scale = std::max(1, std::min(c.w / (int)(label.size() * 6 + 2), c.h / 10));
  int tw = (int)label.size() * 6 * scale;
  c.text(label, (c.w - tw) / 2, (c.h - 8 * scale) / 2, scale, 0xFFFFFFFFu);
  c.frame(0, 0, c.w, c.h, 0xFFFFFFFFu);
}

void draw_blocks(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols;
  for (int i = 0; i < s.cols * s.rows; i++) {
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * cw;
    uint32_t base = hsv(i * 23.0, 0.45, 0.35 + 0.3 * ((i / 7) % 2));
    uint32_t line = hsv(i * 23.0, 0.45, 0.2);
    c.rect(x0, y0, cw, cw, base);
    for (int y = 0; y < cw; y += 8) {  // bricks so a block's edges and alignment show
      c.rect(x0, y0 + y, cw, 1, line);
      for (int x = ((y / 8) % 2) * 6; x < cw; x += 12) c.rect(x0 + x, y0 + y, 1, 8, line);
    }
    cell_number(c, i, x0 + 4, y0 + 4, cw - 8, 0xFFFFFFFFu);
  }
}

void draw_figures(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols, ch = s.height / s.rows;
  for (int i = 0; i < s.cols * s.rows; i++) {
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * ch;
    uint32_t body = hsv((i / s.cols) * 45.0 + s.seed * 17, 0.7, 0.9);
    int step = (i % s.cols) % 4 - 1;  // a little walk cycle across the row
    c.disc(x0 + cw / 2.0, y0 + ch * 0.22, cw * 0.16, 0xFFF0C8A0u);
    c.rect(x0 + cw * 3 / 8, y0 + ch * 2 / 5, cw / 4, ch * 3 / 10, body);
    c.rect(x0 + cw * 3 / 8 + step, y0 + ch * 7 / 10, cw / 10 + 1, ch * 3 / 10, body);
    c.rect(x0 + cw * 5 / 8 - cw / 10 - step, y0 + ch * 7 / 10, cw / 10 + 1, ch * 3 / 10, body);
    c.put(x0 + cw / 2 - 2, y0 + ch * 22 / 100, 0xFF000000u);
    c.put(x0 + cw / 2 + 2, y0 + ch * 22 / 100, 0xFF000000u);
  }
}

void draw_particles(canvas &c, const assets_sheet &s) {
  int cw = s.width / s.cols;
  for (int i = 0; i < s.cols * s.rows; i++) {
    int x0 = (i % s.cols) * cw, y0 = (i / s.cols) * cw;
    double r = cw * (0.15 + 0.3 * ((i % 5) / 4.0));
    for (int y = 0; y < cw; y++)
      for (int x = 0; x < cw; x++) {
        double d =
            std::sqrt((x + 0.5 - cw / 2.0) * (x + 0.5 - cw / 2.0) + (y + 0.5 - cw / 2.0) * (y + 0.5 - cw / 2.0)) / r;
        if (d < 1) c.put(x0 + x, y0 + y, (hsv(i * 37.0, 0.35, 1.0) & 0xFFFFFFu) | ((uint32_t)(255 * (1 - d)) << 24));
      }
    if (i % 3 == 0) shape(c, i, x0, y0, cw, 0xFFFFFFFFu);
  }
}

void draw_season(canvas &c, const assets_sheet &s) {
  uint32_t color = s.entry.find("spring") != std::string::npos   ? 0xFF60D060u
                   : s.entry.find("summer") != std::string::npos ? 0xFFF0E040u
                   : s.entry.find("autumn") != std::string::npos ? 0xFFE07020u
                                                                 : 0xFFF8F8FFu;
  int cw = s.width / s.cols;
  for (int i = 0; i < s.cols * s.rows; i++) c.rect((i % s.cols) * cw, (i / s.cols) * cw, cw / 3, cw / 6, color);
}

void draw_palette_image(canvas &c, const assets_sheet &s) {
  for (int row = 0; row < c.h; row++)
    for (int i = 0; i < c.w; i++)
      c.put(i, row, hsv(s.seed * 19.0 + i * 11.0 + row * 110.0, 0.7, 0.5 + 0.5 * ((i % 4) / 3.0)));
}

// A player layer: the part of the figure its name says, in every 32 x 32 cell, so composed
// sheets show the layers stacked.
void draw_player(canvas &c, const assets_sheet &s) {
  const std::string &e = s.entry;
  auto has = [&](const char *w) { return e.find(w) != std::string::npos; };
  uint32_t own = 8 + hash_text(e) % 56;
  for (int i = 0; i < 128; i++) {
    int x0 = (i % 8) * 32, y0 = (i / 8) * 32;
    int sway = (i % 4) - 1;
    if (s.style == "player_base") {
      uint32_t row_color = 8 + (uint32_t)(i / 8) * 3;    // each row of frames in its own colour
      c.disc(x0 + 16, y0 + 8, 6, 2);                     // head (skin ramp)
      c.rect(x0 + 11, y0 + 14, 10, 9, 1);                // torso
      c.rect(x0 + 12 + sway, y0 + 23, 3, 8, row_color);  // legs
      c.rect(x0 + 17 - sway, y0 + 23, 3, 8, row_color);
      c.text(std::to_string(i), x0, y0, 1, 6);  // the cell number, top left
      c.put(x0 + 14, y0 + 8, 5);
      c.put(x0 + 18, y0 + 8, 5);
      c.put(x0 + 16, y0 + 10, 7);
    } else if (has("hair")) {
      c.rect(x0 + 10, y0 + 1, 12, 4, 3);
      c.rect(x0 + 10, y0 + 5, 2, 5 + (has("f.") ? 3 : 0), 2);
    } else if (has("head")) {
      c.disc(x0 + 16, y0 + 8, 6, 3);
      c.put(x0 + 14, y0 + 8, 5);
      c.put(x0 + 18, y0 + 8, 5);
    } else if (has("ears")) {
      c.rect(x0 + 8, y0 + 6, 2, 4, 2);
      c.rect(x0 + 22, y0 + 6, 2, 4, 2);
    } else if (has("overlay")) {
      c.rect(x0 + 13, y0 + 11, 6, 1, 7);
    } else if (has("hat") || has("helm")) {
      c.rect(x0 + 9, y0 + 0, 14, 5, own);
      c.rect(x0 + 12, y0 - 0, 8, 2, 6);
    } else if (has("arms")) {
      c.rect(x0 + (has("back") ? 8 : 21), y0 + 14, 3, 8, own);
    } else if (has("chest")) {
      c.rect(x0 + 11, y0 + 14, 10, 9, own);
      c.rect(x0 + 15, y0 + 15, 2, 7, has("_f_") ? 7 : 6);
    } else if (has("legs")) {
      c.rect(x0 + 11 + sway, y0 + 23, 4, 6, own);
      c.rect(x0 + 17 - sway, y0 + 23, 4, 6, own);
    } else if (has("feet") || has("boots")) {
      c.rect(x0 + 10 + sway, y0 + 29, 5, 3, own);
      c.rect(x0 + 17 - sway, y0 + 29, 5, 3, own);
    } else if (has("back_")) {
      c.rect(x0 + 7, y0 + 13, 4, 12, own);
    } else if (has("transform")) {
      c.disc(x0 + 16, y0 + 16, 9, own);
    } else if (has("shield")) {
      c.rect(x0 + 3, y0 + 14, 6, 9, own);
    } else {  // weapons and tools: a diagonal blade from the hand
      for (int k = 0; k < 12; k++) c.rect(x0 + 22 + k / 2, y0 + 20 - k, 2, 1, own);
    }
  }
}

void draw_monster(canvas &c, const assets_sheet &s, bool paletted) {
  // Paletted sheets use indices below 32, the width of the difficulty palettes.
  uint32_t body = paletted ? 8 + (uint32_t)s.seed % 20 : 8 + hash_text(s.entry) % 240;
  uint32_t eye = 6, dark = 5;
  int cells = s.cols * s.rows;
  for (int i = 0; i < cells; i++) {
    int x0 = (i % 4) * 32, y0 = (i / 4) * 32;
    int bob = (i % 4) == 1 ? 1 : (i % 4) == 3 ? -1 : 0;
    c.disc(x0 + 16, y0 + 18 + bob, 10 + (i / 4) % 3, body);
    c.disc(x0 + 12, y0 + 15 + bob, 2, eye);
    c.disc(x0 + 20, y0 + 15 + bob, 2, eye);
    c.put(x0 + 12, y0 + 15 + bob, dark);
    c.put(x0 + 20, y0 + 15 + bob, dark);
    c.rect(x0 + 11, y0 + 22 + bob, 10, 2, i >= cells / 2 ? 7u : dark);  // attack rows show an open mouth
  }
}

std::vector<uint8_t> encode(const canvas &c, int bits, const std::vector<uint32_t> &palette) {
  if (bits == 8) {
    rz6_sprite8 s{c.w, c.h, std::vector<int>(c.value.size())};
    for (size_t i = 0; i < c.value.size(); i++) s.pixels[i] = c.mask[i] ? (int)c.value[i] : rz6_transparent;
    return rz6_encode_8bit(palette, {s});
  }
  return rz6_encode_32bit({rz6_sprite32{c.w, c.h, c.value, c.mask}});
}

}  // namespace

const uint8_t *assets_glyph(int code) {
  if (code < 32 || code > 126) return nullptr;
  return font5x8[code - 32];
}

std::vector<uint8_t> assets_draw_sheet(const assets_sheet &s) {
  if (s.width < 1 || s.height < 1 || s.cols < 1 || s.rows < 1 || (s.bits != 8 && s.bits != 32)) return {};
  canvas c(s.width, s.height);
  bool eight = s.bits == 8;
  std::vector<uint32_t> palette = sheet_palette(256);
  if (s.style == "icons") {
    draw_cells(c, s, false, eight);
  } else if (s.style == "grid") {
    draw_cells(c, s, true, eight);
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
  } else if (s.style == "picture") {
    draw_picture(c, s);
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
    palette = sheet_palette(64);
    draw_player(c, s);
  } else if (s.style == "monster" || s.style == "monster_paletted") {
    bool paletted = s.style == "monster_paletted";
    palette = sheet_palette(paletted ? 32 : 256);
    draw_monster(c, s, paletted);
  } else {
    return {};
  }
  return encode(c, s.bits, palette);
}
