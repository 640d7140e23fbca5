// Text console mode: started with "-s", app mode 15 keeps up to 16 text lines, takes typed
// command lines that begin with ">" and runs them against a table of console commands (HELP,
// SHUTDOWN), and draws the lines with an 8 x 12 bitmap font into a 1024 x 768 screen buffer.
// On this platform the copy of the buffer to the window does nothing: the console is driven by
// key input alone, and SHUTDOWN ends the program.
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"
#include "generated/kvt_ids.h"

constexpr int console_width = 1024;
constexpr int console_height = 768;
constexpr int max_console_lines = 16;
constexpr int max_console_commands = 3;  // two commands and the empty end record
constexpr int console_glyph_width = 8;
constexpr int console_glyph_height = 12;
constexpr uint32_t console_text_colour = 0xFFFFFF;
constexpr uint32_t console_unknown_command_string_id = string_id_console_unknown_command;

struct console_command_data {
  wchar16 name[32];
  wchar16 description[64];
  void (*handler)();
};

struct console_rect {
  int32_t left, top, right, bottom;
};

typedef void (*console_plot_function)(int x, int y, uint32_t colour);

extern uint32_t *screen_buffer;  // 1024 x 768 pixels 0x00RRGGBB, rows top-down
extern console_rect screen_buffer_clip;
extern console_plot_function gdi_draw_function;
extern bool console_running;
extern safestring console_lines[max_console_lines];
extern int32_t num_console_lines;
extern console_command_data console_commands[max_console_commands];

// Binds the console command table. Called by KVT_image_init.
void console_image_init();
// Creates the screen buffer, sets its clip rectangle and clears it; false when there are no pixels.
bool console_create_screen_buffer();
// Enter handler of app mode 15: running, one ">" line.
void appmode_console_init();
// Exit handler of app mode 15 (nothing).
void appmode_console_exit();
// Key-down handler: Return runs the last line, Backspace removes a unit after the prompt.
void console_keydown(unsigned key);
// Character handler: codes 32..127 are appended to the last line.
void console_char(unsigned code);
// Frame handler: clears and draws the buffer; ends the program once SHUTDOWN ran.
void gdi_blit();
// Runs one command line (it must begin with '>').
void server_parse_command(const safestring *line);
// Adds a line (the 17th drops the first).
void console_print(const safestring *line);
// Draws all lines into the screen buffer.
void console_draw();
// Chooses the pixel function for a rectangle (unchecked inside the clip rectangle).
void gdi_set_draw_function(int x0, int y0, int x1, int y1);
void console_plot_pixel_clipped(int x, int y, uint32_t colour);
void console_plot_pixel(int x, int y, uint32_t colour);
void console_cmd_help();
void console_cmd_shutdown();
// The 12 row bytes of a glyph (most significant bit leftmost) for codes 33..126, else null.
const uint8_t *console_glyph(unsigned code);
