// The letters of the test pack (see assets_font.h).
#include "assets_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "ui/ui_font_widths.h"

namespace {

// The strokes of codes 33..126, ';' between strokes: "L x y x y ..." a polyline, "A cx cy rx ry
// from to" an elliptic arc (degrees, counter-clockwise when `to` is larger, 0 pointing right),
// "D x y" a dot (drawn a little heavier than a stroke, so '.', ',' and ':' show at small sizes).
// x runs 0..10 across the letter's ink, y is in units above the baseline.
// clang-format off
const char *const letter_strokes[94] = {
  /* ! */ "L 5 10 5 3;D 5 0.2",
  /* " */ "L 0 10 0 7;L 10 10 10 7",
  /* # */ "L 3 0 4.5 10;L 6 0 7.5 10;L 0 3.3 10 3.3;L 0 6.7 10 6.7",
  /* $ */ "A 5 7.5 4.8 2.3 30 270;A 5 2.7 5 2.5 90 -150;L 5 10.8 5 -1",
  /* % */ "A 2 8 2 2 0 360;A 8 2 2 2 0 360;L 1 0 9 10",
  /* & */ "A 4.5 8.2 2.6 1.8 0 360;L 2.8 6.8 10 0;A 4.2 2.9 4.2 2.9 60 330;L 7.8 1.45 10 4",
  /* ' */ "L 5 10 5 7",
  /* ( */ "A 12 4 10 7 124 236",
  /* ) */ "A -2 4 10 7 56 -56",
  /* * */ "L 5 10 5 5;L 1 9 9 6;L 9 9 1 6",
  /* + */ "L 5 0.5 5 7.5;L 0 4 10 4",
  /* , */ "D 5.5 0.4;L 5.5 0.4 4 -2.4",
  /* - */ "L 1 4 9 4",
  /* . */ "D 5 0.3",
  /* / */ "L 0 -1 10 10.5",
  /* 0 */ "A 5 5 5 5 0 360",
  /* 1 */ "L 1.5 7.8 6 10 6 0",
  /* 2 */ "A 5 7.4 4.8 2.6 165 -30;L 9.2 6.1 0 0 10 0",
  /* 3 */ "A 5 7.6 4.5 2.4 150 -90;A 5 2.6 5 2.6 90 -150",
  /* 4 */ "L 7.5 0 7.5 10 0 3 10 3",
  /* 5 */ "L 9.5 10 1.5 10 0.8 5.2;A 5 3.2 5 3.2 145 -145",
  /* 6 */ "A 5 3.2 5 3.2 0 360;A 6 4.5 6 5.5 75 180;L 0 4.5 0 3.2",
  /* 7 */ "L 0 10 10 10 3.5 0",
  /* 8 */ "A 5 7.6 4.2 2.4 0 360;A 5 2.6 5 2.6 0 360",
  /* 9 */ "A 5 6.8 5 3.2 0 360;A 4 5.5 6 5.5 -105 0;L 10 5.5 10 6.8",
  /* : */ "D 5 0.3;D 5 6",
  /* ; */ "D 5 6;D 5.5 0.4;L 5.5 0.4 4 -2.4",
  /* < */ "L 10 8 0 4 10 0",
  /* = */ "L 0 5.5 10 5.5;L 0 2.5 10 2.5",
  /* > */ "L 0 8 10 4 0 0",
  /* ? */ "A 5 7.5 5 2.5 165 -90;L 5 5 5 3;D 5 0.2",
  /* @ */ "A 5 4.5 2.2 2.4 0 360;L 7.2 7 7.2 2.2 8.5 1.5 10 3;A 5 4.5 5 5.5 10 300",
  /* A */ "L 0 0 5 10 10 0;L 2 3.5 8 3.5",
  /* B */ "L 0 0 0 10 6 10;A 6 7.6 3.5 2.4 90 -90;L 6 5.2 0 5.2;A 6.5 2.6 3.5 2.6 90 -90;L 6.5 0 0 0",
  /* C */ "A 5.2 5 5.2 5 45 315",
  /* D */ "L 0 0 0 10 4 10;A 4 5 6 5 90 -90;L 4 0 0 0",
  /* E */ "L 10 10 0 10 0 0 10 0;L 0 5.2 8 5.2",
  /* F */ "L 10 10 0 10 0 0;L 0 5.2 8 5.2",
  /* G */ "A 5 5 5 5 50 350;L 5.5 4.2 10 4.2 10 1.2",
  /* H */ "L 0 0 0 10;L 10 0 10 10;L 0 5.2 10 5.2",
  /* I */ "L 5 0 5 10",
  /* J */ "L 10 10 10 3;A 5 3 5 3 0 -180",
  /* K */ "L 0 0 0 10;L 10 10 0 3.5;L 3 5.5 10 0",
  /* L */ "L 0 10 0 0 10 0",
  /* M */ "L 0 0 0 10 5 2 10 10 10 0",
  /* N */ "L 0 0 0 10 10 0 10 10",
  /* O */ "A 5 5 5 5 0 360",
  /* P */ "L 0 0 0 10 6 10;A 6 7.4 4 2.6 90 -90;L 6 4.8 0 4.8",
  /* Q */ "A 5 5 5 5 0 360;L 6 2.5 10 -0.5",
  /* R */ "L 0 0 0 10 6 10;A 6 7.4 4 2.6 90 -90;L 6 4.8 0 4.8;L 5 4.8 10 0",
  /* S */ "A 5 7.5 4.8 2.5 30 270;A 5 2.5 5 2.5 90 -150",
  /* T */ "L 0 10 10 10;L 5 10 5 0",
  /* U */ "L 0 10 0 3.5;A 5 3.5 5 3.5 180 360;L 10 3.5 10 10",
  /* V */ "L 0 10 5 0 10 10",
  /* W */ "L 0 10 2.5 0 5 7 7.5 0 10 10",
  /* X */ "L 0 10 10 0;L 0 0 10 10",
  /* Y */ "L 0 10 5 5 10 10;L 5 5 5 0",
  /* Z */ "L 0 10 10 10 0 0 10 0",
  /* [ */ "L 8 10.8 2 10.8 2 -2 8 -2",
  /* \ */ "L 0 10.5 10 -1",
  /* ] */ "L 2 10.8 8 10.8 8 -2 2 -2",
  /* ^ */ "L 1 6 5 10 9 6",
  /* _ */ "L 0 -2.5 10 -2.5",
  /* ` */ "L 3 10.5 7 8.5",
  /* a */ "A 5 3.5 5 3.5 0 360;L 10 7 10 0",
  /* b */ "L 0 10 0 0;A 5 3.5 5 3.5 0 360",
  /* c */ "A 5.2 3.5 5.2 3.5 40 320",
  /* d */ "L 10 10 10 0;A 5 3.5 5 3.5 0 360",
  /* e */ "L 0 3.6 10 3.6;A 5 3.5 5 3.5 0 320",
  /* f */ "L 3.5 0 3.5 8;A 7 8 3.5 2 180 30;L 0 7 8 7",
  /* g */ "A 5 3.5 5 3.5 0 360;L 10 7 10 -1;A 5 -1 5 2 0 -160",
  /* h */ "L 0 10 0 0;A 5 4 5 3 180 0;L 10 4 10 0",
  /* i */ "L 5 0 5 7;D 5 9.3",
  /* j */ "L 6 7 6 -1.5;A 3 -1.5 3 1.5 0 -120;D 6 9.3",
  /* k */ "L 0 10 0 0;L 9 7 0 2.5;L 3 4 10 0",
  /* l */ "L 5 10 5 0",
  /* m */ "L 0 7 0 0;A 2.5 4.5 2.5 2.5 180 0;L 5 4.5 5 0;A 7.5 4.5 2.5 2.5 180 0;L 10 4.5 10 0",
  /* n */ "L 0 7 0 0;A 5 4 5 3 180 0;L 10 4 10 0",
  /* o */ "A 5 3.5 5 3.5 0 360",
  /* p */ "L 0 7 0 -3;A 5 3.5 5 3.5 0 360",
  /* q */ "L 10 7 10 -3;A 5 3.5 5 3.5 0 360",
  /* r */ "L 0 7 0 0;A 6 4.5 6 2.5 180 60",
  /* s */ "A 5 5.3 4.6 1.7 20 270;A 5 1.8 5 1.8 90 -160",
  /* t */ "L 4 9.5 4 1.5;A 7 1.5 3 1.5 180 300;L 0 7 9 7",
  /* u */ "L 0 7 0 3;A 5 3 5 3 180 360;L 10 7 10 0",
  /* v */ "L 0 7 5 0 10 7",
  /* w */ "L 0 7 2.5 0 5 5 7.5 0 10 7",
  /* x */ "L 0 7 10 0;L 0 0 10 7",
  /* y */ "L 0 7 5 0;L 10 7 2.5 -3",
  /* z */ "L 0 7 10 7 0 0 10 0",
  /* { */ "L 8 10.8 5.5 10.3 5.5 5.5 2 4.5 5.5 3.5 5.5 -1.5 8 -2",
  /* | */ "L 5 10.8 5 -2.5",
  /* } */ "L 2 10.8 4.5 10.3 4.5 5.5 8 4.5 4.5 3.5 4.5 -1.5 2 -2",
  /* ~ */ "L 0 3.5 2 5 4 5 6 3.5 8 3.5 10 5",
};
// clang-format on

constexpr double dot_weight = 1.3;  // a dot's radius against the stroke's half width

struct point {
  double x, y;
};
// A stroke segment in design units, drawn `weight` times the set's half width.
struct segment {
  point a, b;
  double weight;
};

std::vector<segment> letter_segments(int code) {
  std::vector<segment> out;
  if (code < 33 || code > 126) return out;
  std::stringstream all(letter_strokes[code - 33]);
  std::string item;
  while (std::getline(all, item, ';')) {
    std::istringstream in(item);
    char kind = 0;
    in >> kind;
    std::vector<double> v;
    double n;
    while (in >> n) v.push_back(n);
    if (kind == 'L') {
      for (size_t i = 0; i + 3 < v.size(); i += 2) out.push_back({{v[i], v[i + 1]}, {v[i + 2], v[i + 3]}, 1.0});
    } else if (kind == 'A' && v.size() == 6) {
      const int steps = 32;
      point last{};
      for (int i = 0; i <= steps; i++) {
        double t = (v[4] + (v[5] - v[4]) * i / steps) * M_PI / 180.0;
        point p{v[0] + v[2] * std::cos(t), v[1] + v[3] * std::sin(t)};
        if (i > 0) out.push_back({last, p, 1.0});
        last = p;
      }
    } else if (kind == 'D' && v.size() == 2) {
      out.push_back({{v[0], v[1]}, {v[0], v[1]}, dot_weight});
    }
  }
  return out;
}

bool has_dot(const std::vector<segment> &segs) {
  for (const segment &s : segs)
    if (s.weight > 1.0) return true;
  return false;
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
  double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// How one glyph set draws: where its baseline lies in the cell, the pixels per unit up, the
// stroke's half width, the outline around it and the gap kept before the next letter.
struct letter_style {
  double baseline, unit, half_width, outline, right_gap;
};
const letter_style plain_style{21.5, 1.8, 1.5, 0.0, 1.5};
const letter_style outline_style{21.5, 1.8, 1.5, 1.5, 1.0};
const letter_style small_style{21.5, 1.8, 1.5, 0.0, 0.5};

// Draws one letter with its left edge at ox and its cell top at oy, fitted into `advance` pixels:
// calls put(x, y, stroke, outline) for each pixel of the clip box it covers.
template <class Put>
void draw_letter(int code, double advance, const letter_style &st, double scale, double ox, double oy, int clip_w,
                 int clip_h, Put put) {
  std::vector<segment> segs = letter_segments(code);
  if (segs.empty()) return;
  double hw = st.half_width * scale, ol = st.outline * scale, unit = st.unit * scale;
  double widest = has_dot(segs) ? dot_weight : 1.0;
  // The ink reaches `reach` beyond a stroke's middle: a letter of one stroke in a narrow advance
  // gives up its outline, then its weight, before it would spill over.
  double reach = hw * widest + ol;
  if (reach > advance / 2) {
    ol = std::max(0.0, advance / 2 - hw * widest);
    if (ol == 0.0) hw = advance / 2 / widest;
    reach = hw * widest + ol;
  }
  double left = reach + 0.5 * scale, right = advance - reach - st.right_gap * scale;
  if (right < left) left = right = std::clamp(advance / 2, reach, advance - reach);
  auto to_x = [&](double x) { return ox + left + x / 10.0 * (right - left); };
  auto to_y = [&](double y) { return oy + st.baseline * scale - y * unit; };
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  std::vector<segment> px;
  for (const segment &s : segs) {
    segment p{{to_x(s.a.x), to_y(s.a.y)}, {to_x(s.b.x), to_y(s.b.y)}, s.weight};
    x0 = std::min({x0, p.a.x, p.b.x}), x1 = std::max({x1, p.a.x, p.b.x});
    y0 = std::min({y0, p.a.y, p.b.y}), y1 = std::max({y1, p.a.y, p.b.y});
    px.push_back(p);
  }
  int ix0 = std::max(0, (int)std::floor(x0 - reach - 1)), ix1 = std::min(clip_w - 1, (int)std::ceil(x1 + reach + 1));
  int iy0 = std::max(0, (int)std::floor(y0 - reach - 1)), iy1 = std::min(clip_h - 1, (int)std::ceil(y1 + reach + 1));
  for (int y = iy0; y <= iy1; y++)
    for (int x = ix0; x <= ix1; x++) {
      double stroke = 0, outline = 0;
      for (const segment &s : px) {
        double d = segment_distance(x + 0.5, y + 0.5, s.a.x, s.a.y, s.b.x, s.b.y);
        stroke = std::max(stroke, std::clamp(hw * s.weight + 0.5 - d, 0.0, 1.0));
        if (ol > 0) outline = std::max(outline, std::clamp(hw * s.weight + ol + 0.5 - d, 0.0, 1.0));
      }
      if (stroke > 0 || outline > 0) put(x, y, stroke, outline);
    }
}

uint32_t ink_pixel(double stroke, double outline) {
  double alpha = std::max(stroke, outline);
  int a = (int)std::lround(alpha * 255), v = alpha > 0 ? (int)std::lround(stroke / alpha * 255) : 0;
  return (uint32_t)a << 24 | (uint32_t)v << 16 | (uint32_t)v << 8 | (uint32_t)v;
}

}  // namespace

void assets_font_draw_atlas(uint32_t *argb, int width, int height) {
  if (width < 1024 || height < 512) return;
  struct glyph_set {
    int first_y;
    const letter_style *style;
    bool small;
  };
  const glyph_set sets[3] = {{assets_font_plain_y, &plain_style, false},
                             {assets_font_outline_y, &outline_style, false},
                             {assets_font_small_y, &small_style, true}};
  for (const glyph_set &set : sets)
    for (int code = 33; code <= 126; code++) {
      int i = code - 33, cx = (i % 32) * assets_font_cell, cy = set.first_y + (i / 32) * assets_font_cell;
      double advance = set.small ? ui_font_small_width(code) : ui_font_main_width(code);
      // Drawn into the cell's own 30 x 30 pixels only.
      draw_letter(code, advance, *set.style, 1.0, 0, 0, 30, 30,
                  [&](int x, int y, double s, double o) { argb[(size_t)(cy + y) * width + cx + x] = ink_pixel(s, o); });
    }
}

assets_ink assets_font_text_ink(const std::string &text, double cap, double stroke, double outline) {
  assets_ink ink;
  double scale = cap / (10 * plain_style.unit);
  letter_style st = plain_style;
  st.half_width = stroke / 2 / scale;
  st.outline = outline / scale;
  st.right_gap = std::max(plain_style.right_gap, st.outline);
  double total = 0;
  for (unsigned char ch : text) total += ui_font_main_width(ch) * scale;
  ink.w = (int)std::ceil(total + 2 * (stroke + outline));
  ink.h = (int)std::ceil(30 * scale);
  ink.stroke.assign((size_t)ink.w * ink.h, 0.0f);
  ink.outline.assign((size_t)ink.w * ink.h, 0.0f);
  double x = stroke + outline;
  for (unsigned char ch : text) {
    double advance = ui_font_main_width(ch) * scale;
    draw_letter(ch, advance, st, scale, x, 0, ink.w, ink.h, [&](int px, int py, double s, double o) {
      size_t k = (size_t)py * ink.w + px;
      ink.stroke[k] = std::max(ink.stroke[k], (float)s);
      ink.outline[k] = std::max(ink.outline[k], (float)o);
    });
    x += advance;
  }
  return ink;
}
