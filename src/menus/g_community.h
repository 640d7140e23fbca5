// Community screen (app mode 5): four large link buttons (chat invitation, social feed, forum,
// wiki), each with a coloured frame, an icon and a caption, and a Back button to the main menu.
// A link click plays the click and asks the platform to open the address (nothing on this
// platform); the screen stays as it was.
//
// Use: KVT_image_init binds the mode (g_community_image_init); the main menu requests it.
#pragma once
#include <cstdint>

#include "ui/g_ui_core.h"

constexpr int32_t community_window_id = 128;
constexpr int32_t community_back_id = 100;
constexpr int32_t community_chat_invite_id = 101;
constexpr int32_t community_social_feed_id = 102;
constexpr int32_t community_forum_id = 103;
constexpr int32_t community_wiki_id = 104;
constexpr int32_t num_community_links = 4;
constexpr int32_t max_community_vertices = 30;

extern button_definition_data community_link_buttons[num_community_links];
extern button_definition_data community_back_button;
extern button_definition_data *community_controller_button;
extern int32_t community_hover_button_id;

// Binds the handlers of app mode 5. Called by KVT_image_init.
void g_community_image_init();
void appmode_community_init();
void appmode_community_exit();
void appmode_community_frame();
void appmode_community_controller_axis(int axis, int value);
void appmode_community_controller_button(bool pressed, int sdl_button);
void community_do_back(int32_t button_id, bool shift = false);
void community_do_chat_invite(int32_t button_id, bool shift = false);
void community_do_social_feed(int32_t button_id, bool shift = false);
void community_do_forum(int32_t button_id, bool shift = false);
void community_do_wiki(int32_t button_id, bool shift = false);
void community_button_hover(int32_t button_id);
button_definition_data *community_button_navigate(button_definition_data *button, int32_t direction);
button_definition_data *community_controller_back_to_buttons(button_definition_data *button, int32_t direction);
// The address a link opens (row 0..3).
const char *community_link_address(int32_t link);
