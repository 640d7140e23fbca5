// Character selection (app mode 6): what the automation scripts call.
#pragma once

// Enter handler of app mode 6.
void appmode_char_select_init();
// Selects a character slot as its button does (button id = slot + 99).
void cs_do_select(int button_id);
