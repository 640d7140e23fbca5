// Front-end menus, folder-private: character creation's button records and page builders, shared
// by its rules (g_char_create.cpp) and its pages and drawing (g_char_create_pages.cpp).
#pragma once
#include "menus/g_character_create.h"
#include "ui/g_ui_core.h"

// Every button record of the creation screen; the core holds pointers to them while added.
struct char_create_buttons_data {
  window_definition_data window;
  button_definition_data back;
  button_definition_data race, char_class, race_class_ok;
  button_definition_data random, look[num_look_buttons], look_ok;
  button_definition_data name_ok;
  button_definition_data letter[num_name_letter_buttons];
  button_definition_data style, style_ok;
  button_definition_data town, town_ok;
};
extern char_create_buttons_data cc_buttons;

// Opens window 104 and adds Back.
void cc_add_window_and_back();
// Each page's buttons in table order; the focus goes to the page's first button with a
// controller, then the hover is refreshed.
void cc_add_race_class_buttons();
void cc_add_look_buttons();
void cc_add_name_buttons();
void cc_add_style_buttons();
void cc_add_town_buttons();
void cc_remove_race_class_buttons();
void cc_remove_look_buttons();
// The name's OK button and, while a controller is active, the letter buttons.
void cc_remove_name_ok();
void cc_remove_style_buttons();
void cc_remove_town_buttons();
// The builders by page number (0..4).
void cc_add_page_buttons(int32_t page);
void cc_remove_page_buttons(int32_t page);
