// Stand-ins for the services the HUD, the list menus and the selection call that are not built
// yet: the town characters' talk, the crafting panel's hiding and the level-up button.
#include "monsters/g_monsters.h"
#include "monsters/g_npcs.h"
#include "player/g_player_survival.h"
#include "ui/g_ui.h"

void level_up_button_clicked(int32_t, bool) {}

void player_get_survival_details(int32_t *experience, int32_t *needed, float *fraction) {
  if (experience) *experience = 0;
  if (needed) *needed = 0;
  if (fraction) *fraction = 0.0f;
}
float player_survival_percent(unit *) { return 0.0f; }
