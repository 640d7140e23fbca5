// The room layouts: the first horizontal layout as drawn, and the rest painted at compile time
// from a few shapes (halls, arenas, tunnels, pools) so each table has its count, levels and zones.
#include "world/g_rlg_local.h"

namespace {

template <int W, int H>
struct canvas {
  char rows[H][W + 1];
};

template <int W, int H>
constexpr canvas<W, H> blank(char ch) {
  canvas<W, H> c{};
  for (int y = 0; y < H; y++) {
    for (int x = 0; x < W; x++) c.rows[y][x] = ch;
    c.rows[y][W] = '\0';
  }
  return c;
}

// Paints the box x0..x1 by y0..y1 (inclusive, clipped to the canvas).
template <int W, int H>
constexpr void rect(canvas<W, H> &c, int x0, int y0, int x1, int y1, char ch) {
  for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < H; y++)
    for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < W; x++) c.rows[y][x] = ch;
}

template <int W, int H>
constexpr void put(canvas<W, H> &c, int x, int y, char ch) {
  rect(c, x, y, x, y, ch);
}

template <int W, int H>
constexpr canvas<W, H> mirror(const canvas<W, H> &c) {
  canvas<W, H> m = c;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) m.rows[y][x] = c.rows[y][W - 1 - x];
  return m;
}

using canvas64 = canvas<64, 32>;
using canvas32 = canvas<32, 32>;

constexpr layout_64x32_data record64(int min_level, const canvas64 &c) {
  layout_64x32_data r{};
  r.min_level = min_level;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x <= 64; x++) r.rows[y][x] = c.rows[y][x];
  return r;
}

constexpr layout_64x32_rows rows64(const canvas64 &c) {
  layout_64x32_rows r{};
  for (int y = 0; y < 32; y++)
    for (int x = 0; x <= 64; x++) r.rows[y][x] = c.rows[y][x];
  return r;
}

constexpr layout_32x32_data record32(int layout_type, int min_zone, int flag, const canvas32 &c) {
  layout_32x32_data r{};
  r.layout_type = layout_type;
  r.min_zone = min_zone;
  r.flag = (uint8_t)flag;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x <= 32; x++) r.rows[y][x] = c.rows[y][x];
  return r;
}

constexpr layout_32x32_rows rows32(const canvas32 &c) {
  layout_32x32_rows r{};
  for (int y = 0; y < 32; y++)
    for (int x = 0; x <= 32; x++) r.rows[y][x] = c.rows[y][x];
  return r;
}

// The first horizontal layout.
constexpr const char *first_horizontal[32] = {
    "################################################################",  // 0
    "################################################################",  // 1
    "################################################################",  // 2
    "################################################################",  // 3
    "################################################################",  // 4
    "################################################################",  // 5
    "################################################################",  // 6
    "################################################################",  // 7
    "#####****####******###****###*****#######*********##*******#####",  // 8
    "####....*****......***.............*****..........**........####",  // 9
    "###..........................................................###",  // 10
    "##............................................................##",  // 11
    "##............................................................##",  // 12
    "##............................................................##",  // 13
    "##............................................................##",  // 14
    "##.........T...................T....................T.........##",  // 15
    "##............................................................##",  // 16
    "###**.m....................................................m..##",  // 17
    "#########...............222222....1111.....................#####",  // 18
    "###...........0000............................................##",  // 19
    ".............000000.............................................",  // 20
    "......................................M.****..*****##.m.........",  // 21
    "......m.................C........m.#########DD#########.........",  // 22
    "[....####......M......####.......###DDDDDDDDDDDDDDDDDD####.....[",  // 23
    "#####DDD#...#####.....####....######DDDDDDDDDDDDDDDDDD##########",  // 24
    "##DDDDDD#####DDDD.....####....######DDDDDDDDDDDDDDDDDD##########",  // 25
    "##DDDDDDDDDDDDDDD....######...######DDDDDDDDDDDDDDDDDD##########",  // 26
    "##DDDDDDDDDDDDDDD....######...##################################",  // 27
    "####DDDDDDDDDDDDDDDDD###########################################",  // 28
    "####DDDDDDDDDDDDDDDDD###########################################",  // 29
    "################################################################",  // 30
    "################################################################",  // 31
};

constexpr canvas64 drawn64(const char *const (&text)[32]) {
  canvas64 c = blank<64, 32>('#');
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) c.rows[y][x] = text[y][x];
  return c;
}

// A hall open to both neighbours (doors in row 23 at both edges), variant v.
constexpr canvas64 horizontal_hall(int v) {
  canvas64 c = blank<64, 32>('#');
  rect(c, 2, 9, 61, 23, '.');
  rect(c, 0, 20, 63, 22, '.');
  put(c, 0, 23, '[');
  put(c, 1, 23, '.');
  put(c, 62, 23, '.');
  put(c, 63, 23, '[');
  for (int x = 3; x <= 60; x++)
    if (x * (v + 3) % 7 < 3) put(c, x, 8, '*');
  for (int x = 3; x <= 60; x++)
    if ((x + v) % 9 == 0) put(c, x, 9, '*');
  int bx = 8 + v * 5;
  rect(c, bx, 21 - v % 3, bx + 5, 23, '#');
  put(c, bx + 2, 20 - v % 3, 'C');
  rect(c, 4 + v, 25, 18 + v, 28, 'D');
  rect(c, 36 - v, 24, 52 - v, 27, 'D');
  rect(c, 26, 13, 28, 13, '3');
  rect(c, 34, 17 - v % 2, 37, 17 - v % 2, '1');
  rect(c, 20 + v, 16, 27 + v, 16, 'P');
  rect(c, 48 - v, 14, 54 - v, 14, 'P');
  rect(c, 44 - v, 19, 47 - v, 19, '0');
  put(c, 11, 15, 'T');
  put(c, 31 + v, 15, 'T');
  put(c, 52, 15, 't');
  put(c, 5, 23, 'M');
  put(c, 58, 23, 'M');
  put(c, 30, 12, 'm');
  put(c, 40 - v, 23, 'm');
  put(c, 56 - v, 23, 'c');
  if (v >= 4) rect(c, 53, 23, 56, 23, 'L');
  return c;
}

// A closed room (dug into from outside), variant v.
constexpr canvas64 unconnected_hall(int v) {
  canvas64 c = blank<64, 32>('#');
  int top = 6 + v % 3;
  rect(c, 3, top, 60, 24, '.');
  for (int x = 3; x <= 60; x++) {
    if ((x * 5 + v) % 6 == 0) put(c, x, top, '*');
    if ((x * 3 + v) % 7 == 0) put(c, x, 25, 'd');
  }
  for (int i = 0; i < 3; i++) {
    int px = 12 + i * 18 + v;
    rect(c, px, 15 + i % 2 * 3, px + 2, 24, i == 1 ? '1' : '#');
  }
  rect(c, 8 + v, 14, 14 + v, 14, 'P');
  put(c, 22 + v, 24, 'C');
  put(c, 6, 24, 'c');
  put(c, 50 + v % 4, 24, 'c');
  put(c, 20 + v, 24, 'M');
  put(c, 44 + v % 3, 24, 'M');
  put(c, 36, 12, 'm');
  put(c, 10, 10, 'T');
  put(c, 54, 10, 'T');
  rect(c, 4, 20, 6, 20, '2');
  if (v == 7) rect(c, 40, 25, 44, 25, 'L');
  return c;
}

// A boss arena of the secret world, kind b.
constexpr canvas64 boss_arena(int b) {
  canvas64 c = blank<64, 32>('#');
  rect(c, 2, 4, 61, 26, '.');
  for (int x = 2; x <= 61; x++)
    if ((x + b) % 5 == 0) put(c, x, 3, '*');
  for (int k = 0; k < 2 + b % 3; k++) {
    int y = 19 - k % 2 * 4;
    rect(c, 6 + k * 16 + b % 4, y, 13 + k * 16 + b % 4, y, 'P');
  }
  put(c, 32, 26, 'B');
  put(c, 58, 26, '}');
  put(c, 44, 26, 'C');
  put(c, 6, 12, 'T');
  put(c, 57, 12, 'T');
  put(c, 32, 8, 'T');
  if (b >= 5) {
    rect(c, 14, 27, 20, 27, 'L');
    rect(c, 44, 27, 50, 27, 'L');
  }
  if (b >= 10) rect(c, 24, 27, 28, 27, 'I');
  return c;
}

// An entrance room open on its left side; `centre` is its key spawn code (a shrine before a
// boss, the miniboss spot in the badlands). The zone's secret portal belongs to its type-16
// room alone: the portal spawn keeps one location per zone.
constexpr canvas64 entrance_left(char centre) {
  canvas64 c = blank<64, 32>('#');
  rect(c, 2, 8, 61, 23, '.');
  rect(c, 0, 20, 1, 22, '.');
  put(c, 0, 23, '[');
  put(c, 1, 23, '.');
  for (int x = 4; x <= 58; x += 6) put(c, x, 8, '*');
  put(c, 48, 23, centre);
  put(c, 20, 23, 'M');
  put(c, 30, 23, 'M');
  put(c, 40, 23, 'm');
  put(c, 10, 14, 'T');
  put(c, 54, 14, 'T');
  rect(c, 24, 17, 34, 17, 'P');
  put(c, 56, 23, 'c');
  return c;
}

// The ring start: open to both sides, with a shaft down to the boss rooms below.
constexpr canvas64 ring_start() {
  canvas64 c = horizontal_hall(1);
  rect(c, 28, 24, 35, 31, '.');
  rect(c, 26, 16, 37, 16, 'P');
  return c;
}

// A boss room below the ring: a shaft from above, and on for the first two rooms below.
constexpr canvas64 ring_boss(bool last) {
  canvas64 c = blank<64, 32>('#');
  rect(c, 2, 4, 61, 27, '.');
  rect(c, 28, 0, 35, 3, '.');
  for (int y = 8; y <= 24; y += 8) rect(c, 24, y, 39, y, 'P');
  put(c, 6, 10, 'T');
  put(c, 57, 10, 'T');
  if (last) {
    put(c, 32, 27, 'B');
    put(c, 58, 27, '}');
    put(c, 50, 27, 'C');
  } else {
    rect(c, 28, 28, 35, 31, '.');
    put(c, 10, 27, 'M');
    put(c, 20, 27, 'M');
    put(c, 44, 27, 'M');
    put(c, 54, 27, 'm');
  }
  return c;
}

// A secret-world room open on its left side; `portal` rooms hold the way back up, chain ends the
// altar and a chest.
constexpr canvas32 secret_left(bool portal) {
  canvas32 c = blank<32, 32>('#');
  rect(c, 2, 8, 29, 23, '.');
  rect(c, 0, 20, 1, 22, '.');
  put(c, 0, 23, '[');
  put(c, 1, 23, '.');
  put(c, 6, 12, 'T');
  put(c, 25, 12, 'T');
  if (portal) {
    put(c, 16, 23, 'e');
  } else {
    put(c, 20, 23, 'A');
    put(c, 26, 23, 'C');
    put(c, 12, 23, 'M');
  }
  return c;
}

// A thin chain room: a tunnel through the cave between both neighbours.
constexpr canvas32 dirt_tunnel() {
  canvas32 c = blank<32, 32>('.');
  rect(c, 0, 19, 31, 23, '+');
  rect(c, 0, 24, 31, 25, '#');
  rect(c, 12, 18, 19, 18, '4');
  put(c, 8, 19, 't');
  put(c, 16, 23, 'm');
  return c;
}

// A drawn dirt room: a cleared pocket in the cave with a floor and supply chests, kind k. These
// rooms (type 3) have no room id, so they hold no monster or chest spot.
constexpr canvas32 dirt_pocket(int k) {
  canvas32 c = blank<32, 32>('.');
  rect(c, 6 + k * 2, 10 + k, 25 - k, 20, '+');
  rect(c, 6 + k * 2, 21, 25 - k, 21, '#');
  rect(c, 4, 9 + k, 27, 9 + k, 'd');
  put(c, 15, 20, 'c');
  put(c, 10 + k, 20, 'c');
  put(c, 20, 20, 'r');
  put(c, 8 + k * 2, 14, 't');
  return c;
}

constexpr canvas32 portal_pocket() {
  canvas32 c = blank<32, 32>('.');
  rect(c, 8, 12, 23, 23, '+');
  rect(c, 8, 24, 23, 25, '#');
  put(c, 16, 23, 'E');
  put(c, 9, 16, 'T');
  put(c, 22, 16, 'T');
  return c;
}

constexpr canvas32 flooded_pool() {
  canvas32 c = blank<32, 32>('.');
  rect(c, 4, 6, 27, 27, '#');
  rect(c, 2, 12, 29, 22, '#');
  return c;
}

constexpr canvas32 open32() { return blank<32, 32>('.'); }

constexpr canvas64 end64() {
  canvas64 c{};
  return c;
}

constexpr canvas32 end32() {
  canvas32 c{};
  return c;
}

}  // namespace

const layout_64x32_data horizontal_64x32_layouts[horizontal_64x32_capacity] = {
    record64(0, drawn64(first_horizontal)), record64(0, horizontal_hall(1)), record64(0, horizontal_hall(2)),
    record64(0, horizontal_hall(3)),        record64(1, horizontal_hall(4)), record64(1, horizontal_hall(5)),
    record64(1, horizontal_hall(6)),        record64(1, horizontal_hall(7)), record64(0, end64()),
};

const layout_64x32_data unconnected_64x32_layouts[unconnected_64x32_capacity] = {
    record64(0, unconnected_hall(0)), record64(0, unconnected_hall(1)), record64(0, unconnected_hall(2)),
    record64(0, unconnected_hall(3)), record64(0, unconnected_hall(4)), record64(0, unconnected_hall(5)),
    record64(0, unconnected_hall(6)), record64(1, unconnected_hall(7)), record64(-1, end64()),
};

const layout_64x32_data boss_64x32_layouts[num_boss_rooms] = {
    record64(0, boss_arena(0)),  record64(0, boss_arena(1)), record64(0, boss_arena(2)),  record64(0, boss_arena(3)),
    record64(0, boss_arena(4)),  record64(0, boss_arena(5)), record64(0, boss_arena(6)),  record64(0, boss_arena(7)),
    record64(0, boss_arena(8)),  record64(0, boss_arena(9)), record64(0, boss_arena(10)), record64(0, boss_arena(11)),
    record64(0, boss_arena(12)),
};

// Types 4 (open left), 5 (open right), 13 (open left), 14 (open right), 17, 18, 19.
const layout_64x32_rows special_64x32_layouts[num_special_layouts] = {
    rows64(entrance_left('S')), rows64(mirror(entrance_left('S'))),
    rows64(entrance_left('n')), rows64(mirror(entrance_left('n'))),
    rows64(ring_start()),       rows64(ring_boss(false)),
    rows64(ring_boss(true)),
};

const layout_32x32_data horizontal_32x32_layouts[horizontal_32x32_capacity] = {
    record32(0, 0, 1, dirt_tunnel()),
    record32(0, 0, 0, end32()),
};

const layout_32x32_data unconnected_32x32_layouts[unconnected_32x32_capacity] = {
    record32(0, 0, 1, dirt_pocket(0)),  record32(0, 0, 1, dirt_pocket(1)), record32(0, 0, 1, dirt_pocket(2)),
    record32(1, 2, 1, portal_pocket()), record32(2, 1, 1, open32()),       record32(3, 0, 1, open32()),
    record32(4, 0, 0, open32()),        record32(5, 0, 1, open32()),       record32(6, 1, 1, open32()),
    record32(8, 2, 1, open32()),        record32(7, 2, 1, flooded_pool()), record32(9, 0, 0, open32()),
    record32(0, 0, 0, end32()),
};

// Types 7 (chain runs left), 8 (right), 9 (end of a chain run right), 10 (end of a chain run left).
const layout_32x32_rows secret_32x32_layouts[num_secret_layouts] = {
    rows32(secret_left(true)),
    rows32(mirror(secret_left(true))),
    rows32(secret_left(false)),
    rows32(mirror(secret_left(false))),
};

const layout_16x8_data water_16x8_layouts[water_16x8_capacity] = {
    {{"################", "#++++++++++++++#", "#++++++++++++++#", "#++++++++++++++#", "#<<<<<<<<<<<<<<#",
      "#<<<<<<<<<<<<<<#", "#<<<<<<<<<<<<<<#", "################"}},
    {},
};

const layout_8x8_data story_8x8_layouts[story_8x8_capacity] = {
    {{"((((((((", "((((((((", "((T(((T(", "((((((((", "((((((((", "((((((((", "(((a((((", "))))))))"}},
    {},
};
