// Interface core: windows and their elements (buttons and hover labels) per client.
#pragma once
#include "core/ec_types.h"

// A hover area of an interface window. The owner keeps the record; the interface holds a pointer
// to it while it is added, so it must outlive its element.
struct label_definition_data {
  int32_t popup_string_id;  // caption shown on hover when there is no callback, -1 none
  int32_t label_id;         // passed to the callback
  int32_t x, y;             // relative to the window
  int32_t width, height;
  void (*on_mouse_over)(int32_t label_id);  // may be null
};
