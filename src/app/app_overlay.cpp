// The debug overlay's content: the information block, the damage-per-second line and the log
// lines (see app_overlay.h).
#include "app/app_overlay.h"

#include "core/ec_assert.h"
#include "core/ec_cursor.h"
#include "core/ec_debug_log.h"
#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "monsters/g_monsters.h"
#include "native_platform.h"
#include "player/g_player.h"
#include "player/g_player_step.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "units/g_units.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

// Puts debug text on screen by first building rows of safestring and then handing each to the
// interface font. Two parts are used: the information block, whose row builder is separate from
// its drawing, and a per-frame entry point that tests three independent switches and draws the
// block, the damage line and the log tail. format_row formats into a 256-character stack buffer
// before making the safestring, and its second number defaults to 0 for formats that take one.
static void format_row(safestring *row, const wchar16 *format, int a, int b = 0) {
  wchar16 text[256];
  KVT_swprintf(text, 256, format, a, b);
  safestring_create(row, text);
}

int debug_info_lines(safestring rows[max_debug_info_rows]) {
  int n = 0;
  format_row(&rows[n++], u"framerate : %i", (int)game_clock.frames_per_second);
  // The shift turns bytes into whole units of 1,048,576, dropping the fraction: 3,500,000 bytes
  // show as 3MB.
  format_row(&rows[n++], u"Allocations: %i  Used: %iMB", memory_num_allocations(),
             memory_allocated_bytes_total() >> 20);
  format_row(&rows[n++], u"Current Resolution: %ix%i", screen_size.x, screen_size.y);
  // Without an active game the block ends here with three rows; the rows below describe the
  // running game.
  if (game_is_inactive()) return n;
  cursor_debug_string(&rows[n++]);
  vro_video_memory_string(&rows[n++]);
  // Emptied beforehand because the row is counted whether or not the status call fills it; on
  // failure a blank line is drawn.
  rows[n].length = 0;
  rows[n].text[0] = 0;
  player_fill_status_string(&rows[n++]);  // on failure the row keeps what it held
  debug_count_string(&rows[n++]);
  format_row(&rows[n++], u"Number of particles: %i", num_particles);
  format_row(&rows[n++], u"Active channels: %i", num_active_channels);
  format_row(&rows[n++], u"Active Windows :%i", ui_num_open_windows());
  format_row(&rows[n++], u"Active Dungeon Locations: %i", num_active_dungeon_locations);
  return n;
}

void debug_count_string(safestring *row) {
  int32_t objects_active, objects_inactive, monsters_active, monsters_inactive, items_active, items_inactive;
  objects_count_lists(&objects_active, &objects_inactive);
  monsters_count_lists(&monsters_active, &monsters_inactive);
  items_count_lists(&items_active, &items_inactive);
  wchar16 text[256];
  KVT_swprintf(text, 256, u"Number of units: %i | Obj: %i/%i | Mon: %i/%i | Item: %i/%i", num_units, objects_active,
               objects_inactive, monsters_active, monsters_inactive, items_active, items_inactive);
  safestring_create(row, text);
}

void debug_info_string() {
  safestring rows[max_debug_info_rows];
  int n = debug_info_lines(rows);
  for (int i = 0; i < n; i++)
    ui_font_draw_string(debug_overlay_left, debug_overlay_left + debug_overlay_row_height * (float)i, &rows[i],
                        debug_overlay_colour, debug_overlay_scale, true);
}

void app_draw_debug_overlay() {
  if (debug_overlay) debug_info_string();
  if (debug_show_dps) {
    safestring line;
    if (player_make_dps_string(&line)) {
      float view_width = (float)(num_views == 2 ? screen_size.x / 2 : screen_size.x);
      float x = (view_width - ui_font_pixel_strlen(&line, debug_overlay_scale)) / 2.0f;
      float y = (float)screen_size.y - 32.0f - 32.0f * ui_scale_x3;
      ui_font_draw_string(x, y, &line, debug_overlay_colour, debug_overlay_scale, true);
    } else {
      // No line could be made, so the switch turns itself off and later frames skip the attempt.
      debug_show_dps = false;
    }
  }
  if (debug_show_log && debug_log_data) {
    int first = num_debug_log_lines > debug_overlay_log_lines ? num_debug_log_lines - debug_overlay_log_lines : 0;
    for (int i = first; i < num_debug_log_lines; i++) {
      const char *line = debug_log_data + (size_t)i * max_debug_log_line_length;
      char narrow[max_debug_log_line_length];
      // Both clamps keep the copy and its closing zero inside narrow, even for a line shorter than
      // its CR LF.
      int length = debug_log_line_length[i] - 2;  // without the CR LF
      if (length < 0) length = 0;
      if (length > max_debug_log_line_length - 1) length = max_debug_log_line_length - 1;
      for (int k = 0; k < length; k++) narrow[k] = line[k];
      narrow[length] = 0;
      safestring row;
      safestring_create_from_char(&row, narrow);
      ui_font_draw_string(debug_overlay_left, debug_overlay_left + debug_overlay_row_height * (float)(i - first), &row,
                          debug_overlay_colour, debug_overlay_scale, true);
    }
  }
}
