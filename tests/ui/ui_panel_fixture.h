// What the interface panel tests share: the wrapping of a function by its mangled name, the
// plain text of a safestring, a table of strings that each show their own number ("[12]"), and
// the one 1920 x 1080 view the panels are laid out in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ec_strings.h"
#include "gfx/vro_view.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"

// Defines the replacement the linker's --wrap option sends the mangled function's calls to.
#define KVT_WRAP(ret, mangled, params, body)                         \
  extern "C++" ret wrapped_##mangled params asm("__wrap_" #mangled); \
  ret wrapped_##mangled params body

// The characters of a safestring as a std::string (one char per character).
inline std::string ui_plain_text(const safestring *s) {
  std::string out;
  for (int32_t i = 0; i < s->length; i++) out += (char)s->text[i];
  return out;
}

constexpr int32_t ui_num_numbered_strings = 4400;

// ui_num_numbered_strings string rows, row i reading "[i]", made once per test program.
inline std::vector<string_definition_data> &ui_numbered_strings() {
  static std::vector<string_definition_data> rows = [] {
    std::vector<string_definition_data> r((size_t)ui_num_numbered_strings);
    for (int32_t i = 0; i < ui_num_numbered_strings; i++)
      safestring_create_from_char(&r[(size_t)i].string, ("[" + std::to_string(i) + "]").c_str());
    return r;
  }();
  return rows;
}

// One view of 1920 x 1080 at its interface scale (one unit 3 pixels) and a fresh interface core.
inline void ui_panels_at_1080p() {
  screen_size = ivector2d{1920, 1080};
  num_views = 1;
  ui_set_scale_from_resolution(1920, 1080);
  ui_core_init();
}
