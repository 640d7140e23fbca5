// Text console mode.
#include "core/s_cmd.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "native_platform.h"

// Runs a small text console that draws into its own 32-bit pixel buffer. Key events edit the last
// entry of console_lines, and Enter passes that line to server_parse_command, which looks up the
// first word in console_commands and runs its handler. Handlers answer through console_print, and
// gdi_blit redraws all the lines once per frame. console_create_screen_buffer has to succeed
// before the mode is entered, because drawing needs screen_buffer. The SHUTDOWN command just
// clears console_running, and gdi_blit then switches to quit mode.
KVT_STATE uint32_t *screen_buffer;
KVT_STATE console_rect screen_buffer_clip;
// Null except while one glyph is being drawn; gdi_set_draw_function asserts this to catch a
// drawing call that was not finished.
KVT_STATE console_plot_function gdi_draw_function;
KVT_STATE bool console_running;
KVT_STATE safestring console_lines[max_console_lines];
KVT_STATE int32_t num_console_lines;
// An entry with an empty name ends the list for both the search and HELP; a full table ends at its
// bound.
KVT_STATE console_command_data console_commands[max_console_commands];

// ---- font ---------------------------------------------------------------------------------------
// A plain 8 x 12 font built from a 5 x 7 pattern per character (rows 2..8, columns 1..5).

namespace {
struct console_font_data {
  // One byte per pixel row with the leftmost pixel in bit 0x80. The first index is the character
  // code minus 32.
  uint8_t rows[95][console_glyph_height];
};

constexpr uint8_t font5x7[95][7] = {
    {0, 0, 0, 0, 0, 0, 0},                                  // ' '
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},             // !
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00},             // "
    {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},             // #
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04},             // $
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},             // %
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D},             // &
    {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00},             // '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02},             // (
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},             // )
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00},             // *
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},             // +
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08},             // ,
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},             // -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},             // .
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},             // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},             // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},             // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},             // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},             // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},             // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},             // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},             // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},             // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},             // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},             // 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},             // :
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},             // ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02},             // <
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},             // =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08},             // >
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},             // ?
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E},             // @
    {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},             // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},             // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},             // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},             // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},             // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},             // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},             // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},             // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},             // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},             // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},             // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},             // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},             // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},             // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},             // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},             // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},             // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},             // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},             // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},             // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},             // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},             // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},             // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},             // X
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},             // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},             // Z
    {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},             // [
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00},             // backslash
    {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},             // ]
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00},             // ^
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},             // _
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00},             // `
    {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},             // a
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E},             // b
    {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},             // c
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F},             // d
    {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},             // e
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08},             // f
    {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},             // g
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11},             // h
    {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},             // i
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C},             // j
    {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},             // k
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},             // l
    {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},             // m
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11},             // n
    {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},             // o
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10},             // p
    {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},             // q
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10},             // r
    {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},             // s
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06},             // t
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},             // u
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04},             // v
    {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},             // w
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11},             // x
    {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},             // y
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F},             // z
    {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},             // {
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},             // |
    {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},             // }
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00},             // ~
};

// Moves each pattern two rows down and two bits left, which puts it in columns 1 to 5 of the cell:
// a row of 0x1F becomes 0x7C. The rows that are not written stay zero from the initialiser and
// form the blank space above and below.
constexpr console_font_data make_console_font() {
  console_font_data font{};
  for (int c = 0; c < 95; c++)
    for (int r = 0; r < 7; r++) font.rows[c][2 + r] = (uint8_t)(font5x7[c][r] << 2);
  return font;
}

// Built at compile time, so the font needs no set-up call and takes no room in the game image.
constexpr console_font_data console_font = make_console_font();
}  // namespace

// Answers null for space and for codes without a pattern, which the caller takes as "draw
// nothing". 'A' is 65 and gives row 33.
const uint8_t *console_glyph(unsigned code) {
  if (code < 33 || code > 126) return nullptr;
  return console_font.rows[code - 32];
}

// ---- lines and commands ---------------------------------------------------------------------------

static void set_command(console_command_data &command, const wchar16 *name, const wchar16 *description,
                        void (*handler)()) {
  // The copies are given no length, so both texts must fit the arrays of console_command_data. The
  // name must be in capitals and at most 31 characters long, because the parser compares it
  // exactly with a word it has capitalised and cut to that length.
  KVT_wcscpy(command.name, name);
  KVT_wcscpy(command.description, description);
  command.handler = handler;
}

void console_image_init() {
  set_command(console_commands[0], u"HELP", u"This command", console_cmd_help);
  set_command(console_commands[1], u"SHUTDOWN", u"Shut down (close) the server", console_cmd_shutdown);
  // The empty entry ends the table. A new command goes before it, and the end mark moves down by
  // one.
  console_commands[2] = console_command_data{};
  app_mode_data &row = app_mode_table[appmode_console];
  row.enter = appmode_console_init;
  row.exit = appmode_console_exit;
  row.frame = gdi_blit;
  row.key_down = console_keydown;
  row.character = console_char;
}

// When the list is full, the lines move up by one, the oldest is lost and the new one takes the
// last place. The argument must not point into console_lines, since the move would change its text
// before it is copied.
void console_print(const safestring *line) {
  if (!KVT_ASSERT(line)) return;
  if (num_console_lines >= max_console_lines) {
    for (int i = 1; i < max_console_lines; i++) console_lines[i - 1] = console_lines[i];
    num_console_lines = max_console_lines - 1;
  }
  safestring_copy(&console_lines[num_console_lines], line);
  num_console_lines++;
}

static void console_print_text(const wchar16 *text) {
  safestring line;
  safestring_create(&line, text);
  console_print(&line);
}

// Makes a bitmap whose memory the program writes directly. The negative height stores the top row
// first, which is what the y * width + x addressing of the plot functions relies on.
bool console_create_screen_buffer() {
  void *dc = KVT_GetDC(KVT_GetActiveWindow());
  // Bitmap header: size 40, width 1024, height -768 (top-down), one plane, 32 bits, no compression.
  struct {
    uint32_t size;
    int32_t width, height;
    uint16_t planes, bit_count;
    uint32_t compression, image_size;
    int32_t x_per_metre, y_per_metre;
    uint32_t colours_used, colours_important;
  } header = {40, console_width, -console_height, 1, 32, 0, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  KVT_CreateDIBSection(dc, &header, 0, &bits);
  screen_buffer = (uint32_t *)bits;
  // bits stays null when no bitmap was made, so this one test covers a failed call and makes
  // console_start fail.
  if (!KVT_ASSERT(screen_buffer)) return false;
  screen_buffer_clip = console_rect{0, 0, console_width, console_height};
  gdi_draw_function = nullptr;
  // The cast makes the whole product a size_t: 1024 * 768 * 4 is 3145728 bytes.
  memset(screen_buffer, 0, (size_t)console_width * console_height * sizeof(uint32_t));
  return true;
}

// Setting the count to 0 is enough to drop old lines. The ">" printed here is the first character
// of the line the user types on, and server_parse_command insists on finding it.
void appmode_console_init() {
  console_running = true;
  num_console_lines = 0;
  console_print_text(u">");
}

void appmode_console_exit() {}

void console_char(unsigned code) {
  // Enter (13) and Backspace (8) also arrive as characters after console_keydown has acted on
  // them; the lower limit keeps them out of the text.
  if (code < 32 || code > 127 || num_console_lines < 1) return;
  safestring &line = console_lines[num_console_lines - 1];
  // Keeps the last element for the terminator, so a line holds at most max_string_size - 1
  // characters and further typing is ignored.
  if (line.length + 1 > max_string_size - 1) return;
  line.text[line.length++] = (wchar16)code;
  line.text[line.length] = 0;
}

void console_keydown(unsigned key) {
  if (num_console_lines < 1) return;
  if (key == 13) {
    // Works on a copy because a command may print, and console_print can shift the lines while the
    // parser is still reading.
    safestring command = console_lines[num_console_lines - 1];
    server_parse_command(&command);
    // Printed after the command's own output, so the prompt is again the last line, the one that
    // typing edits.
    console_print_text(u">");
  } else if (key == 8) {
    safestring &line = console_lines[num_console_lines - 1];
    // The prompt counts as one character, so ">A" (length 2) shrinks to ">" and a bare prompt
    // stays.
    if (line.length >= 2) safestring_truncate(&line, line.length - 1);
  }
}

// Takes the first word after the prompt, capitalises it and looks for an exact match. From ">
// help me" it gets HELP and ignores the rest of the line.
void server_parse_command(const safestring *line) {
  if (!KVT_ASSERT_TEXT(line, "string")) return;
  const wchar16 *text = line->text;
  if (!KVT_ASSERT_TEXT(*text == u'>', "*string == '>'")) return;
  text++;
  while (*text == u' ' || *text == u'\t') text++;
  wchar16 word[32];
  int n = 0;
  while (*text && *text != u' ' && *text != u'\t') {
    // A word of more than 31 characters is cut, but the loop still reads to its end; the last
    // element of word stays free for the terminator. Subtracting 32 turns 'h' (104) into 'H' (72).
    if (n < 31) word[n++] = (*text >= u'a' && *text <= u'z') ? (wchar16)(*text - 32) : *text;
    text++;
  }
  word[n] = 0;
  // A bare prompt or a line of blanks is accepted without an answer.
  if (n == 0) return;
  for (const console_command_data &command : console_commands) {
    if (command.name[0] == 0) break;
    if (KVT_wcscmp(command.name, word) == 0) {
      if (command.handler) command.handler();
      return;
    }
  }
  // Reached when no name matched. The answer is a string-table row followed by the word in its
  // capitalised, possibly cut form.
  safestring answer;
  safestring_create_from_id(&answer, console_unknown_command_string_id);
  safestring_concat_str(&answer, word);
  console_print(&answer);
}

// Prints in table order up to the empty entry, for example "HELP -- This command", so a newly
// added command is listed without a change here.
void console_cmd_help() {
  for (const console_command_data &command : console_commands) {
    if (command.name[0] == 0) break;
    safestring line;
    safestring_create(&line, command.name);
    safestring_concat_str(&line, u" -- ");
    safestring_concat_str(&line, command.description);
    console_print(&line);
  }
}

// Leaves the switch to gdi_blit, so the mode does not change while the key handler that called
// this is still running and about to print its prompt.
void console_cmd_shutdown() { console_running = false; }

// ---- drawing -----------------------------------------------------------------------------------------

void console_plot_pixel_clipped(int x, int y, uint32_t colour) {
  screen_buffer[(size_t)y * console_width + (size_t)x] = colour;
}

// Drops pixels outside the buffer. It tests the buffer's size, not screen_buffer_clip; the two
// agree because the clip is set to the full buffer.
void console_plot_pixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= console_width || y >= console_height) return;
  screen_buffer[(size_t)y * console_width + (size_t)x] = colour;
}

void gdi_set_draw_function(int x0, int y0, int x1, int y1) {
  KVT_ASSERT(gdi_draw_function == NULL);
  // x1 and y1 are one past the last pixel, hence <= on the right and bottom. A glyph at x 1016
  // ends at 1024 and still counts as inside. Deciding once per rectangle spares a range check on
  // every pixel.
  bool inside = x0 >= screen_buffer_clip.left && y0 >= screen_buffer_clip.top &&
                x1 <= screen_buffer_clip.right && y1 <= screen_buffer_clip.bottom;
  gdi_draw_function = inside ? console_plot_pixel_clipped : console_plot_pixel;
}

// Tests the bits from 0x80 downwards for columns left to right. The draw function goes back to
// null at the end, or the assertion for the next glyph would fail.
static void draw_glyph(int x, int y, const uint8_t *rows) {
  gdi_set_draw_function(x, y, x + console_glyph_width, y + console_glyph_height);
  for (int r = 0; r < console_glyph_height; r++)
    for (int c = 0; c < console_glyph_width; c++)
      if (rows[r] & (0x80 >> c)) gdi_draw_function(x + c, y + r, console_text_colour);
  gdi_draw_function = nullptr;
}

void console_draw() {
  if (!screen_buffer) return;
  // Bit 0x200 of the millisecond counter changes every 512 ms, which makes the cursor blink about
  // once a second.
  bool cursor = num_console_lines > 0 && (KVT_GetTickCount() & 0x200u) != 0;
  safestring *last = num_console_lines > 0 ? &console_lines[num_console_lines - 1] : nullptr;
  // A full line has no room for the cursor: only a cursor that was really added is removed.
  int32_t typed_length = last ? last->length : 0;
  // The cursor is added to the stored line for the length of this call, so the loop below draws it
  // like any other character. It must be gone before returning, or it would become part of the
  // typed command.
  if (cursor) safestring_concat_str(last, u"_");
  for (int j = 0; j < num_console_lines; j++) {
    int y = 16 * j;
    for (int i = 0; i < console_lines[j].length; i++) {
      int x = 8 + 8 * i;
      // Text that runs past the right edge is not wrapped: character 126 is drawn at x 1016,
      // character 127 would start at 1024 and is skipped.
      if (x > console_width - 1 || y < -12 || y > console_height - 1) continue;
      const uint8_t *rows = console_glyph(console_lines[j].text[i]);
      if (rows) draw_glyph(x, y, rows);
    }
  }
  if (cursor && last->length > typed_length) safestring_truncate(last, typed_length);
}

void gdi_blit() {
  if (KVT_ASSERT(screen_buffer)) {
    // Each frame starts from black, so erased characters, shifted lines and the blinked-out cursor
    // leave nothing behind.
    memset(screen_buffer, 0, (size_t)console_width * console_height * sizeof(uint32_t));
    console_draw();
  }
  // Stands outside the buffer check, so SHUTDOWN works even without a buffer. Once quit mode is
  // current, gdi_main_pass ends the main loop.
  if (!console_running) set_app_mode(appmode_quit);
}
