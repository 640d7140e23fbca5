// Using a town NPC: the recipe gate of the NPCs a player must first learn about, the class
// actions (sounds, the town panels, the farm produce, the seasonal quest visits) and the vendors'
// trade panels.
#include "monsters/g_npcs_interact.h"

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_farm.h"
#include "monsters/g_npcs_step.h"
#include "monsters/g_npcs_vendors.h"
#include "monsters/npcs_local.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_recipes.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"

// The pointers are null until npc_interact_image_init fills them, so that must run before an NPC
// is used.
KVT_STATE npc_interact_import_table npc_interact_imports;

namespace {

constexpr uint32_t colour_plain = 0xFFFFFFFFu;
constexpr int32_t message_needs_recipe = 3371;
constexpr int32_t message_needs_beehive_recipe = 3372;
constexpr uint32_t sound_hublen = sound_npc_greet, sound_gnome = sound_npc_bye;
constexpr int32_t quest_harvest_turkey = 36, quest_jack_o_lantern = 53;

// Ties a class to the recipe that unlocks it. A class without a row is open to every player.
struct recipe_gate {
  int32_t npc_class, recipe;
};
// clang-format off
constexpr recipe_gate recipe_gates[] = {
  {npc_class_wizard_vendor, 71}, {npc_class_hat_vendor, 72}, {npc_class_pet_vendor, 73},
  {npc_class_chicken, 216},      {npc_class_hublen, 238},    {npc_class_gnome, 244},
  {npc_class_barn_cow, 258},     {npc_class_beehive, 263},
  {npc_class_runeword_vendor, 258},  // the runeword vendor lives at the barn
};
// Lists the vendor classes that do not trade in currency 0, which npc_get_currency_type returns
// for a class without a row.
struct currency_row {
  int32_t npc_class, currency;
};
constexpr currency_row currencies[] = {
  {npc_class_halloween_vendor, 1}, {npc_class_holiday_vendor, 5}, {npc_class_runeword_vendor, 2},
  {npc_class_emblem_vendor, 4},    {npc_class_badlands_vendor, 3},
};
// clang-format on

void message_real(int32_t string_id, uint32_t colour, int32_t kind) { ui_message_add_id(string_id, colour, kind); }
int32_t sound_real(uint32_t sound_id, float volume) { return channel_play(sound_id, volume); }

// Returns -1 for an ungated class, which the caller must test before it asks about the recipe.
int32_t gate_recipe(int32_t npc_class) {
  for (const recipe_gate &g : recipe_gates)
    if (g.npc_class == npc_class) return g.recipe;
  return -1;
}

void refuse(int32_t string_id) {
  npc_interact_imports.message_id(string_id, colour_plain, 0);
  npc_interact_imports.play_sound(sound_ui_refuse, 1.0f);
}

// A quest visit: a hidden quest becomes new; the dialog opens until the quest is under way.
void quest_visit(int32_t quest) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  // State 0 is hidden, 1 is new, and higher values are under way or beyond. At 0 the quest is made
  // new before the dialog opens; at 1 only the dialog opens; above 1 the visit does nothing.
  const int32_t state = player_get_quest_state(player, (uint32_t)quest);
  if (state > 1) return;
  if (state == 0) npc_interact_imports.quest_set_new(quest, true);
  npc_interact_imports.quest_open();
}

// The vendors: the banker opens the bank, the others their stock in their currency.
void vendor_interact(unit *npc, npc_custom_data *ncd) {
  // This function is the default of npc_interact, so a class without a case of its own must have
  // is_vendor set by its set-up, or it is reported here.
  if (!KVT_ASSERT_TEXT(ncd->is_vendor, "ncd->is_vendor")) return;
  // A vendor hidden by an invasion neither trades nor opens the bank until the flag is cleared.
  if (ncd->npc_flags & npc_flag_hidden) return;
  if (npc->unit_class == npc_class_banker) {
    npc_interact_imports.banker_activate();
    return;
  }
  const int32_t list = npc_get_vendor_inv_index(npc->unit_class);
  // A negative index means the class has no stock list; it is tested first so that it is not
  // passed on as a list number.
  uint32_t *items = list < 0 ? nullptr : player_get_vendor_items_list(list);
  if (!items) return;  // no stock list: no panel to open
  npc_interact_imports.vendor_activate(npc->id, ncd->vendor_title_id, items, npc_get_currency_type(npc->unit_class));
}

}  // namespace

void npc_interact_image_init() {
  npc_interact_imports.message_id = message_real;
  npc_interact_imports.play_sound = sound_real;
  npc_interact_imports.vendor_activate = ui_vendor_activate;
  npc_interact_imports.banker_activate = ui_banker_activate;
  npc_interact_imports.quest_set_new = quest_set_new;
  npc_interact_imports.quest_open = ui_quest_open;
}

int32_t npc_get_currency_type(int32_t npc_class) {
  for (const currency_row &c : currencies)
    if (c.npc_class == npc_class) return c.currency;
  return 0;
}

// A failed NPC check returns without a message or sound, while a missing player or a locked recipe
// goes through refuse, so the player sees and hears why nothing happened.
bool player_can_interact_with_npc(unit *npc) {
  if (!npc_check(npc)) return false;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) {
    refuse(-1);
    return false;
  }
  const int32_t recipe = gate_recipe(npc->unit_class);
  // An ungated class is accepted before the recipe lookup, which therefore does not receive -1.
  if (recipe < 0 || player_has_unlocked_recipe(player, recipe)) return true;
  refuse(npc->unit_class == npc_class_beehive ? message_needs_beehive_recipe : message_needs_recipe);
  return false;
}

// The NPC is not used, since the quest state belongs to the player; the visitor only decides which
// quest is meant.
void interact_harvest_turkey(unit *) { quest_visit(quest_harvest_turkey); }
void interact_jack_o_lantern(unit *) { quest_visit(quest_jack_o_lantern); }

// The gate is checked here too, so a direct call cannot pass by it. After a caller's own
// successful check, this second one is silent; a caller that was refused must not go on, or the
// refusal would be shown twice.
void npc_interact(unit *npc) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || !player_can_interact_with_npc(npc)) return;
  switch (npc->unit_class) {
    case npc_class_cow:
      npc_play_sound(npc, sound_cow_moo);
      return;
    case npc_class_collector:
      ui_collector_activate(npc);
      return;
    case npc_class_chicken:
      interact_chicken(npc);
      return;
    case npc_class_barn_cow:
      interact_barn_cow(npc);
      return;
    case npc_class_beehive:
      interact_beehive(npc);
      return;
    case npc_class_harvest_turkey:
      interact_harvest_turkey(npc);
      return;
    case npc_class_jack_o_lantern:
      interact_jack_o_lantern(npc);
      return;
    case npc_class_hublen:
      npc_play_sound(npc, sound_hublen);
      return;
    case npc_class_gnome:
      npc_play_sound(npc, sound_gnome);
      return;
    // The empty case keeps the scarecrow out of the default branch, which expects a vendor.
    case npc_class_scarecrow:
      return;
    case npc_class_mayor:
      ui_town_activate();
      return;
    case npc_class_vault:
      ui_vault_activate();
      return;
    // The remaining classes are the vendors and the banker. A new class that does not trade needs
    // its own case above.
    default:
      vendor_interact(npc, ncd);
      return;
  }
}
