// Player sprite composition: the layer sheet lists, the option tables, the colour tables and the
// painting steps that compose a look into a client slot's texture.
#include "player/g_player_gfx.h"

#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "units/g_game_globals.h"

// Composes each client slot's player picture in a pixel buffer, sheet over sheet, and hands it to
// the slot's texture. player_load_gfx must run first: it turns the sheet lists into tables of
// sprite ids by location and option, and gives each slot a buffer, a texture and two materials.
// player_update_texture then compares a look with the one stored in the slot, and on a change
// update_texture clears the buffer and runs the texture_* steps, whose call order is the layer
// order. The slots share the loaded sprites, so a step that recolours a sheet does so just before
// painting it. player_free_gfx undoes the load.
KVT_STATE pgfx_location_data shared_pgfx_sprites[num_pgfx_shared_locations];
// The two race tables use the same location numbers, so one pgfx_* constant works for either race.
// Only the number of options may differ: 7 heads for race 0, 6 for the other.
KVT_STATE pgfx_location_data human_pgfx_sprites[num_pgfx_race_locations];
KVT_STATE pgfx_location_data ogre_pgfx_sprites[num_pgfx_race_locations];
// Indexed by client id. A slot owns its pixel buffer and remembers the look it last composed,
// which is what player_update_texture compares against.
KVT_STATE player_gfx_data player_gfx[max_clients];
// Filled once at the end of player_load_gfx; the values depend on the cell number alone, not on a
// client or a look.
KVT_STATE player_cell_uv player_cell_uvs[num_player_cells];

namespace {

// Each slot's single texture is shown through two materials, this pair of type and layer and the
// ui pair below, so one composition serves both.
constexpr int player_material_type = 3;
constexpr int player_material_layer = 15;
constexpr int player_ui_material_type = 6;
constexpr int player_ui_material_layer = 4;
constexpr uint32_t color_black = 0xFF000000u;
// The shade loops write palette entries 0 to 4 of a sheet, so black at 5 and blush at 7 lie past
// them and are not overwritten by a recolouring.
constexpr int palette_black = 5;
constexpr int palette_blush = 7;

// One row of a sheet list: the location and the sheet's name below "player\" (empty: an option
// without a sheet). A list ends with location -1; a row's option is its place within its location.
struct pgfx_sheet_row {
  // No option number is stored, so a row put in the middle of a location shifts the later options
  // there, and looks holding those numbers then show another sheet. The parallel locations of the
  // race lists must be changed together for the same reason.
  int32_t location;
  // Room for 63 characters and the terminator; a longer literal does not compile. load_sheet_list
  // sizes its path buffer to take such a name with its folder and extension.
  char name[64];
};

// clang-format off
const pgfx_sheet_row shared_pgfx_sheets[] = {
    {0, "player_base"},
    {1, "back_01"},
    {1, "back_02"},
    {1, "back_03"},
    {1, "back_04"},
    {1, "back_05"},
    {1, "back_xmas"},
    {1, "back_06"},
    {1, "back_xmas_green"},
    {2, "wand_spark"},
    {2, "wand_magic"},
    {3, "pick_iron"},
    {3, "pick_copper"},
    {3, "pick_mithril"},
    {3, "pick_adamantine"},
    {3, "pick_holy"},
    {3, "pick_cobalt"},
    {4, "axe_iron"},
    {4, "pulaski"},
    {5, "staff_bard"},
    {5, "staff_cleric"},
    {5, "staff_wizard"},
    {5, "staff_rogue"},
    {5, "staff_cosmic"},
    {5, "staff_necro"},
    {5, "staff_wizard_2"},
    {5, "staff_bl_wizard"},
    {5, "staff_bl_cleric"},
    {5, "staff_bl_enchanter"},
    {6, "wooden_shield"},
    {6, "buckler"},
    {6, "shield"},
    {6, "bard_shield"},
    {6, "wooden_shield"},
    {6, "buckler"},
    {6, "blunt_shield"},
    {6, "shield_warrior"},
    {6, "shield_bl_cleric"},
    {7, "wooden_sword"},
    {7, "short_sword"},
    {7, "sword"},
    {7, "bard_sword"},
    {7, "wooden_mace"},
    {7, "iron_mace"},
    {7, "mace"},
    {7, "sword_warrior"},
    {7, "mace_bl_cleric"},
    {8, "dual_wooden"},
    {8, "dual_iron"},
    {8, "dual_swords"},
    {8, "dual_rogue"},
    {8, "dual_warrior"},
    {8, "dual_bl_rogue"},
    {9, "wooden_sword2h"},
    {9, "iron_sword2h"},
    {9, "sword2h"},
    {9, "wooden_mace2h"},
    {9, "iron_mace2h"},
    {9, "mace2h"},
    {9, "sword2h_bl_paladin"},
    {9, "mace2h_bl_paladin"},
    {10, "transform_wisp"},
    {10, "transform_bat"},
    {-1, ""},
};
// Some locations are read with one choice and must keep equal lengths: heads and ears (0, 1) have
// 7 rows each, the hair pair (8, 9) 13, the hat pair (11, 12) 25 and the overlay pair (13, 14) 5.
// Empty rows hold the places. For example human_hair_03 and human_hair_03f are both option 2, and
// human_hat_16a and human_hat_16b both option 16.
const pgfx_sheet_row human_pgfx_sheets[] = {
    {0, "human\\human_head_01"},
    {0, "human\\human_head_02"},
    {0, "human\\human_head_03"},
    {0, "human\\human_head_04"},
    {0, "human\\human_head_05"},
    {0, "human\\human_head_06"},
    {0, "human\\human_head_lich"},
    {1, ""},
    {1, ""},
    {1, ""},
    {1, ""},
    {1, ""},
    {1, ""},
    {1, ""},
    {2, "human\\human_back_arms"},
    {2, "human\\human_back_arms_aspire"},
    {2, "human\\human_back_arms_cosmic"},
    {2, "human\\human_back_arms_verdant"},
    {2, "human\\human_back_arms_cobalt"},
    {2, "human\\human_back_arms_crimson"},
    {2, "human\\human_back_arms_xmas"},
    {2, "human\\human_back_arms_ash"},
    {2, "human\\human_back_arms_nether"},
    {2, "human\\human_back_arms_speed"},
    {2, "human\\human_back_arms_executioner"},
    {2, "human\\human_back_arms_thorns"},
    {2, "human\\human_back_arms_brawl"},
    {2, "human\\human_back_arms_hps"},
    {2, "human_outfits\\human_back_arms_aero"},
    {2, "human_outfits\\human_back_arms_pirate"},
    {2, "human_outfits\\human_back_arms_knight"},
    {2, "human_outfits\\human_back_arms_jester"},
    {2, "human_outfits\\human_back_arms_guardian"},
    {2, "human_outfits\\human_back_arms_ninja"},
    {2, "human_outfits\\human_back_arms_sniper"},
    {2, "human_outfits\\human_back_arms_scarecrow"},
    {2, "human_outfits\\human_back_arms_wanderer"},
    {2, "human_outfits\\human_back_arms_snowperson"},
    {2, "human_outfits\\human_back_arms_polarbear"},
    {3, "human\\human_front_arms"},
    {3, "human\\human_front_arms_aspire"},
    {3, "human\\human_front_arms_cosmic"},
    {3, "human\\human_front_arms_verdant"},
    {3, "human\\human_front_arms_cobalt"},
    {3, "human\\human_front_arms_crimson"},
    {3, "human\\human_front_arms_xmas"},
    {3, "human\\human_front_arms_ash"},
    {3, "human\\human_front_arms_nether"},
    {3, "human\\human_front_arms_speed"},
    {3, "human\\human_front_arms_executioner"},
    {3, "human\\human_front_arms_thorns"},
    {3, "human\\human_front_arms_brawl"},
    {3, "human\\human_front_arms_hps"},
    {3, "human_outfits\\human_front_arms_aero"},
    {3, "human_outfits\\human_front_arms_pirate"},
    {3, "human_outfits\\human_front_arms_knight"},
    {3, "human_outfits\\human_front_arms_jester"},
    {3, "human_outfits\\human_front_arms_guardian"},
    {3, "human_outfits\\human_front_arms_ninja"},
    {3, "human_outfits\\human_front_arms_sniper"},
    {3, "human_outfits\\human_front_arms_scarecrow"},
    {3, "human_outfits\\human_front_arms_wanderer"},
    {3, "human_outfits\\human_front_arms_snowperson"},
    {3, "human_outfits\\human_front_arms_polarbear"},
    {4, "human\\human_m_chest_light"},
    {4, "human\\human_m_chest_iron"},
    {4, "human\\human_m_chest_copper"},
    {4, "human\\human_m_chest_mithril"},
    {4, "human\\human_m_chest_rubium"},
    {4, "human\\human_chest_gold"},
    {4, "human\\human_chest_adamantine"},
    {4, "human\\human_chest_verdant"},
    {4, "human\\human_chest_aspire"},
    {4, "human\\human_chest_cosmic"},
    {4, "human\\human_chest_unique"},
    {4, "human\\human_m_chest_cobalt"},
    {4, "human\\human_chest_crimson"},
    {4, "human\\human_chest_xmas"},
    {4, "human\\human_m_chest_ash"},
    {4, "human\\human_chest_nether"},
    {4, "human\\human_chest_speed"},
    {4, "human\\human_chest_executioner"},
    {4, "human\\human_chest_thorns"},
    {4, "human\\human_chest_brawl"},
    {4, "human\\human_chest_hps"},
    {4, "human\\human_chest_ogre_unique"},
    {4, "human_outfits\\human_m_chest_aero"},
    {4, "human_outfits\\human_m_chest_pirate"},
    {4, "human_outfits\\human_m_chest_knight"},
    {4, "human_outfits\\human_m_chest_jester"},
    {4, "human_outfits\\human_m_chest_guardian"},
    {4, "human_outfits\\human_m_chest_ninja"},
    {4, "human_outfits\\human_m_chest_sniper"},
    {4, "human_outfits\\human_m_chest_scarecrow"},
    {4, "human_outfits\\human_m_chest_wanderer"},
    {4, "human_outfits\\human_m_chest_snowperson"},
    {4, "human_outfits\\human_m_chest_polarbear"},
    {5, "human\\human_f_chest_light"},
    {5, "human\\human_f_chest_iron"},
    {5, "human\\human_f_chest_copper"},
    {5, "human\\human_f_chest_mithril"},
    {5, "human\\human_f_chest_rubium"},
    {5, "human\\human_chest_gold"},
    {5, "human\\human_chest_adamantine"},
    {5, "human\\human_chest_verdant"},
    {5, "human\\human_chest_aspire"},
    {5, "human\\human_chest_cosmic"},
    {5, "human\\human_chest_unique"},
    {5, "human\\human_f_chest_cobalt"},
    {5, "human\\human_chest_crimson"},
    {5, "human\\human_chest_xmas"},
    {5, "human\\human_f_chest_ash"},
    {5, "human\\human_chest_nether"},
    {5, "human\\human_chest_speed"},
    {5, "human\\human_chest_executioner"},
    {5, "human\\human_chest_thorns"},
    {5, "human\\human_chest_brawl"},
    {5, "human\\human_chest_hps"},
    {5, "human\\human_chest_ogre_unique"},
    {5, "human_outfits\\human_f_chest_aero"},
    {5, "human_outfits\\human_f_chest_pirate"},
    {5, "human_outfits\\human_f_chest_knight"},
    {5, "human_outfits\\human_f_chest_jester"},
    {5, "human_outfits\\human_f_chest_guardian"},
    {5, "human_outfits\\human_f_chest_ninja"},
    {5, "human_outfits\\human_f_chest_sniper"},
    {5, "human_outfits\\human_f_chest_scarecrow"},
    {5, "human_outfits\\human_f_chest_wanderer"},
    {5, "human_outfits\\human_f_chest_snowperson"},
    {5, "human_outfits\\human_f_chest_polarbear"},
    {6, "human\\human_legs_light"},
    {6, "human\\human_legs_iron"},
    {6, "human\\human_legs_copper"},
    {6, "human\\human_legs_mithril"},
    {6, "human\\human_legs_rubium"},
    {6, "human\\human_legs_gold"},
    {6, "human\\human_legs_adamantine"},
    {6, "human\\human_legs_verdant"},
    {6, "human\\human_legs_aspire"},
    {6, "human\\human_legs_cosmic"},
    {6, "human\\human_legs_unique"},
    {6, "human\\human_legs_cobalt"},
    {6, "human\\human_legs_crimson"},
    {6, "human\\human_legs_xmas"},
    {6, "human\\human_legs_ash"},
    {6, "human\\human_legs_nether"},
    {6, "human\\human_legs_speed"},
    {6, "human\\human_legs_executioner"},
    {6, "human\\human_legs_thorns"},
    {6, "human\\human_legs_brawl"},
    {6, "human\\human_legs_hps"},
    {6, "human\\human_legs_ogre_unique"},
    {6, "human_outfits\\human_legs_aero"},
    {6, "human_outfits\\human_legs_pirate"},
    {6, "human_outfits\\human_legs_knight"},
    {6, "human_outfits\\human_legs_jester"},
    {6, "human_outfits\\human_legs_guardian"},
    {6, "human_outfits\\human_legs_ninja"},
    {6, "human_outfits\\human_legs_sniper"},
    {6, "human_outfits\\human_legs_scarecrow"},
    {6, "human_outfits\\human_legs_wanderer"},
    {6, "human_outfits\\human_legs_snowperson"},
    {6, "human_outfits\\human_legs_polarbear"},
    {7, "human\\human_feet"},
    {7, "human\\human_boots_iron"},
    {7, "human\\human_boots_copper"},
    {7, "human\\human_boots_mithril"},
    {7, "human\\human_boots_rubium"},
    {7, "human\\human_boots_gold"},
    {7, "human\\human_boots_adamantine"},
    {7, "human\\human_boots_verdant"},
    {7, "human\\human_boots_aspire"},
    {7, "human\\human_boots_cosmic"},
    {7, "human\\human_boots_unique"},
    {7, "human\\human_boots_cobalt"},
    {7, "human\\human_boots_crimson"},
    {7, "human\\human_boots_xmas"},
    {7, "human\\human_boots_ash"},
    {7, "human\\human_boots_nether"},
    {7, "human\\human_boots_speed"},
    {7, "human\\human_boots_executioner"},
    {7, "human\\human_boots_thorns"},
    {7, "human\\human_boots_brawl"},
    {7, "human\\human_boots_hps"},
    {7, "human\\human_boots_ogre_unique"},
    {7, "human_outfits\\human_boots_aero"},
    {7, "human_outfits\\human_boots_pirate"},
    {7, "human_outfits\\human_boots_knight"},
    {7, "human_outfits\\human_boots_jester"},
    {7, "human_outfits\\human_boots_guardian"},
    {7, "human_outfits\\human_boots_ninja"},
    {7, "human_outfits\\human_boots_sniper"},
    {7, "human_outfits\\human_boots_scarecrow"},
    {7, "human_outfits\\human_boots_wanderer"},
    {7, "human_outfits\\human_boots_snowperson"},
    {7, "human_outfits\\human_boots_polarbear"},
    {8, "human\\human_hair_01"},
    {8, "human\\human_hair_02"},
    {8, "human\\human_hair_03"},
    {8, "human\\human_hair_04"},
    {8, "human\\human_hair_05"},
    {8, "human\\human_hair_06"},
    {8, "human\\human_hair_07"},
    {8, "human\\human_hair_08"},
    {8, "human\\human_hair_09"},
    {8, "human\\human_hair_10"},
    {8, "human\\human_hair_11"},
    {8, "human\\human_hair_12"},
    {8, "human\\human_hair_13"},
    {9, ""},
    {9, ""},
    {9, "human\\human_hair_03f"},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {10, "human\\human_helm_iron"},
    {10, "human\\human_helm_copper"},
    {10, "human\\human_helm_mithril"},
    {10, "human\\human_helm_rubium"},
    {10, "human\\human_helm_gold"},
    {10, "human\\human_helm_adamantine"},
    {10, "human\\human_helm_verdant"},
    {10, "human\\human_helm_aspire"},
    {10, "human\\human_helm_cosmic"},
    {10, "human\\human_helm_unique"},
    {10, "human\\human_helm_cobalt"},
    {10, "human\\human_helm_crimson"},
    {10, "human\\human_helm_xmas"},
    {10, "human\\human_helm_ash"},
    {10, "human\\human_helm_nether"},
    {10, "human\\human_helm_speed"},
    {10, "human\\human_helm_executioner"},
    {10, "human\\human_helm_thorns"},
    {10, "human\\human_helm_brawl"},
    {10, "human\\human_helm_hps"},
    {10, "human\\human_helm_ogre_unique"},
    {10, "human_outfits\\human_helm_aero"},
    {10, "human_outfits\\human_helm_pirate"},
    {10, "human_outfits\\human_helm_knight"},
    {10, "human_outfits\\human_helm_jester"},
    {10, "human_outfits\\human_helm_guardian"},
    {10, "human_outfits\\human_helm_ninja"},
    {10, "human_outfits\\human_helm_sniper"},
    {10, "human_outfits\\human_helm_scarecrow"},
    {10, "human_outfits\\human_helm_wanderer"},
    {10, "human_outfits\\human_helm_snowperson"},
    {10, "human_outfits\\human_helm_polarbear"},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, "human\\human_hat_16a"},
    {11, ""},
    {11, ""},
    {11, "human\\human_hat_19a"},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, "human\\human_hat_20a"},
    {11, ""},
    {12, ""},
    {12, "human\\human_hat_01"},
    {12, "human\\human_hat_02"},
    {12, "human\\human_hat_03"},
    {12, "human\\human_hat_04"},
    {12, "human\\human_hat_05"},
    {12, "human\\human_hat_06"},
    {12, "human\\human_hat_07"},
    {12, "human\\human_hat_08"},
    {12, "human\\human_hat_09"},
    {12, "human\\human_hat_10"},
    {12, "human\\human_hat_11"},
    {12, "human\\human_hat_12"},
    {12, "human\\human_hat_13"},
    {12, "human\\human_hat_14"},
    {12, "human\\human_hat_15"},
    {12, "human\\human_hat_16b"},
    {12, "human\\human_hat_17"},
    {12, "human\\human_hat_18"},
    {12, "human\\human_hat_19b"},
    {12, "human\\human_hat_santa"},
    {12, "human\\human_hat_elf"},
    {12, "human\\human_hat_holiday"},
    {12, "human\\human_hat_20b"},
    {12, "human\\human_hat_santa_purple"},
    {13, ""},
    {13, "human\\human_overlay_02a"},
    {13, "human\\human_overlay_03a"},
    {13, "human\\human_overlay_04"},
    {13, "human\\human_overlay_05"},
    {14, "human\\human_overlay_01"},
    {14, "human\\human_overlay_02b"},
    {14, "human\\human_overlay_03b"},
    {14, ""},
    {14, ""},
    {-1, ""},
};
// Same layout as the human list. The armour locations 4 to 7 have 33 rows and the helmets 32 in
// both lists, because armour looks do not depend on race. Heads 01, 03, 04 and 05 share one ear
// sheet, so ogre_ears_01 is repeated at options 0, 2, 3 and 4 to stay in step with the heads.
const pgfx_sheet_row ogre_pgfx_sheets[] = {
    {0, "ogre\\ogre_head_01"},
    {0, "ogre\\ogre_head_02"},
    {0, "ogre\\ogre_head_03"},
    {0, "ogre\\ogre_head_04"},
    {0, "ogre\\ogre_head_05"},
    {0, "ogre\\ogre_head_lich"},
    {1, "ogre\\ogre_ears_01"},
    {1, "ogre\\ogre_ears_02"},
    {1, "ogre\\ogre_ears_01"},
    {1, "ogre\\ogre_ears_01"},
    {1, "ogre\\ogre_ears_01"},
    {1, "ogre\\ogre_ears_lich"},
    {2, "ogre\\ogre_back_arms"},
    {2, "ogre\\ogre_back_arms_aspire"},
    {2, "ogre\\ogre_back_arms_cosmic"},
    {2, "ogre\\ogre_back_arms_verdant"},
    {2, "ogre\\ogre_back_arms_cobalt"},
    {2, "ogre\\ogre_back_arms_crimson"},
    {2, "ogre\\ogre_back_arms_xmas"},
    {2, "ogre\\ogre_back_arms_ash"},
    {2, "ogre\\ogre_back_arms_nether"},
    {2, "ogre\\ogre_back_arms_speed"},
    {2, "ogre\\ogre_back_arms_executioner"},
    {2, "ogre\\ogre_back_arms_thorns"},
    {2, "ogre\\ogre_back_arms_brawl"},
    {2, "ogre\\ogre_back_arms_hps"},
    {2, "ogre_outfits\\ogre_back_arms_aero"},
    {2, "ogre_outfits\\ogre_back_arms_pirate"},
    {2, "ogre_outfits\\ogre_back_arms_knight"},
    {2, "ogre_outfits\\ogre_back_arms_jester"},
    {2, "ogre_outfits\\ogre_back_arms_guardian"},
    {2, "ogre_outfits\\ogre_back_arms_ninja"},
    {2, "ogre_outfits\\ogre_back_arms_sniper"},
    {2, "ogre_outfits\\ogre_back_arms_scarecrow"},
    {2, "ogre_outfits\\ogre_back_arms_wanderer"},
    {2, "ogre_outfits\\ogre_back_arms_snowperson"},
    {2, "ogre_outfits\\ogre_back_arms_polarbear"},
    {3, "ogre\\ogre_front_arms"},
    {3, "ogre\\ogre_front_arms_aspire"},
    {3, "ogre\\ogre_front_arms_cosmic"},
    {3, "ogre\\ogre_front_arms_verdant"},
    {3, "ogre\\ogre_front_arms_cobalt"},
    {3, "ogre\\ogre_front_arms_crimson"},
    {3, "ogre\\ogre_front_arms_xmas"},
    {3, "ogre\\ogre_front_arms_ash"},
    {3, "ogre\\ogre_front_arms_nether"},
    {3, "ogre\\ogre_front_arms_speed"},
    {3, "ogre\\ogre_front_arms_executioner"},
    {3, "ogre\\ogre_front_arms_thorns"},
    {3, "ogre\\ogre_front_arms_brawl"},
    {3, "ogre\\ogre_front_arms_hps"},
    {3, "ogre_outfits\\ogre_front_arms_aero"},
    {3, "ogre_outfits\\ogre_front_arms_pirate"},
    {3, "ogre_outfits\\ogre_front_arms_knight"},
    {3, "ogre_outfits\\ogre_front_arms_jester"},
    {3, "ogre_outfits\\ogre_front_arms_guardian"},
    {3, "ogre_outfits\\ogre_front_arms_ninja"},
    {3, "ogre_outfits\\ogre_front_arms_sniper"},
    {3, "ogre_outfits\\ogre_front_arms_scarecrow"},
    {3, "ogre_outfits\\ogre_front_arms_wanderer"},
    {3, "ogre_outfits\\ogre_front_arms_snowperson"},
    {3, "ogre_outfits\\ogre_front_arms_polarbear"},
    {4, "ogre\\ogre_m_chest_light"},
    {4, "ogre\\ogre_m_chest_iron"},
    {4, "ogre\\ogre_m_chest_copper"},
    {4, "ogre\\ogre_m_chest_mithril"},
    {4, "ogre\\ogre_m_chest_rubium"},
    {4, "ogre\\ogre_m_chest_gold"},
    {4, "ogre\\ogre_chest_adamantine"},
    {4, "ogre\\ogre_chest_verdant"},
    {4, "ogre\\ogre_chest_aspire"},
    {4, "ogre\\ogre_chest_cosmic"},
    {4, "ogre\\ogre_chest_unique"},
    {4, "ogre\\ogre_m_chest_cobalt"},
    {4, "ogre\\ogre_chest_crimson"},
    {4, "ogre\\ogre_chest_xmas"},
    {4, "ogre\\ogre_m_chest_ash"},
    {4, "ogre\\ogre_chest_nether"},
    {4, "ogre\\ogre_chest_speed"},
    {4, "ogre\\ogre_m_chest_executioner"},
    {4, "ogre\\ogre_chest_thorns"},
    {4, "ogre\\ogre_chest_brawl"},
    {4, "ogre\\ogre_chest_hps"},
    {4, "ogre\\ogre_chest_ogre_unique"},
    {4, "ogre_outfits\\ogre_m_chest_aero"},
    {4, "ogre_outfits\\ogre_m_chest_pirate"},
    {4, "ogre_outfits\\ogre_m_chest_knight"},
    {4, "ogre_outfits\\ogre_m_chest_jester"},
    {4, "ogre_outfits\\ogre_m_chest_guardian"},
    {4, "ogre_outfits\\ogre_m_chest_ninja"},
    {4, "ogre_outfits\\ogre_m_chest_sniper"},
    {4, "ogre_outfits\\ogre_m_chest_scarecrow"},
    {4, "ogre_outfits\\ogre_m_chest_wanderer"},
    {4, "ogre_outfits\\ogre_m_chest_snowperson"},
    {4, "ogre_outfits\\ogre_m_chest_polarbear"},
    {5, "ogre\\ogre_f_chest_light"},
    {5, "ogre\\ogre_f_chest_iron"},
    {5, "ogre\\ogre_f_chest_copper"},
    {5, "ogre\\ogre_f_chest_mithril"},
    {5, "ogre\\ogre_f_chest_rubium"},
    {5, "ogre\\ogre_f_chest_gold"},
    {5, "ogre\\ogre_chest_adamantine"},
    {5, "ogre\\ogre_chest_verdant"},
    {5, "ogre\\ogre_chest_aspire"},
    {5, "ogre\\ogre_chest_cosmic"},
    {5, "ogre\\ogre_chest_unique"},
    {5, "ogre\\ogre_f_chest_cobalt"},
    {5, "ogre\\ogre_chest_crimson"},
    {5, "ogre\\ogre_chest_xmas"},
    {5, "ogre\\ogre_f_chest_ash"},
    {5, "ogre\\ogre_chest_nether"},
    {5, "ogre\\ogre_chest_speed"},
    {5, "ogre\\ogre_f_chest_executioner"},
    {5, "ogre\\ogre_chest_thorns"},
    {5, "ogre\\ogre_chest_brawl"},
    {5, "ogre\\ogre_chest_hps"},
    {5, "ogre\\ogre_chest_ogre_unique"},
    {5, "ogre_outfits\\ogre_f_chest_aero"},
    {5, "ogre_outfits\\ogre_f_chest_pirate"},
    {5, "ogre_outfits\\ogre_f_chest_knight"},
    {5, "ogre_outfits\\ogre_f_chest_jester"},
    {5, "ogre_outfits\\ogre_f_chest_guardian"},
    {5, "ogre_outfits\\ogre_f_chest_ninja"},
    {5, "ogre_outfits\\ogre_f_chest_sniper"},
    {5, "ogre_outfits\\ogre_f_chest_scarecrow"},
    {5, "ogre_outfits\\ogre_f_chest_wanderer"},
    {5, "ogre_outfits\\ogre_f_chest_snowperson"},
    {5, "ogre_outfits\\ogre_f_chest_polarbear"},
    {6, "ogre\\ogre_legs_light"},
    {6, "ogre\\ogre_legs_iron"},
    {6, "ogre\\ogre_legs_copper"},
    {6, "ogre\\ogre_legs_mithril"},
    {6, "ogre\\ogre_legs_rubium"},
    {6, "ogre\\ogre_legs_gold"},
    {6, "ogre\\ogre_legs_adamantine"},
    {6, "ogre\\ogre_legs_verdant"},
    {6, "ogre\\ogre_legs_aspire"},
    {6, "ogre\\ogre_legs_cosmic"},
    {6, "ogre\\ogre_legs_unique"},
    {6, "ogre\\ogre_legs_cobalt"},
    {6, "ogre\\ogre_legs_crimson"},
    {6, "ogre\\ogre_legs_xmas"},
    {6, "ogre\\ogre_legs_ash"},
    {6, "ogre\\ogre_legs_nether"},
    {6, "ogre\\ogre_legs_speed"},
    {6, "ogre\\ogre_legs_executioner"},
    {6, "ogre\\ogre_legs_thorns"},
    {6, "ogre\\ogre_legs_brawl"},
    {6, "ogre\\ogre_legs_hps"},
    {6, "ogre\\ogre_legs_ogre_unique"},
    {6, "ogre_outfits\\ogre_legs_aero"},
    {6, "ogre_outfits\\ogre_legs_pirate"},
    {6, "ogre_outfits\\ogre_legs_knight"},
    {6, "ogre_outfits\\ogre_legs_jester"},
    {6, "ogre_outfits\\ogre_legs_guardian"},
    {6, "ogre_outfits\\ogre_legs_ninja"},
    {6, "ogre_outfits\\ogre_legs_sniper"},
    {6, "ogre_outfits\\ogre_legs_scarecrow"},
    {6, "ogre_outfits\\ogre_legs_wanderer"},
    {6, "ogre_outfits\\ogre_legs_snowperson"},
    {6, "ogre_outfits\\ogre_legs_polarbear"},
    {7, "ogre\\ogre_feet"},
    {7, "ogre\\ogre_boots_iron"},
    {7, "ogre\\ogre_boots_copper"},
    {7, "ogre\\ogre_boots_mithril"},
    {7, "ogre\\ogre_boots_rubium"},
    {7, "ogre\\ogre_boots_gold"},
    {7, "ogre\\ogre_boots_adamantine"},
    {7, "ogre\\ogre_boots_verdant"},
    {7, "ogre\\ogre_boots_aspire"},
    {7, "ogre\\ogre_boots_cosmic"},
    {7, "ogre\\ogre_boots_unique"},
    {7, "ogre\\ogre_boots_cobalt"},
    {7, "ogre\\ogre_boots_crimson"},
    {7, "ogre\\ogre_boots_xmas"},
    {7, "ogre\\ogre_boots_ash"},
    {7, "ogre\\ogre_boots_nether"},
    {7, "ogre\\ogre_boots_speed"},
    {7, "ogre\\ogre_boots_executioner"},
    {7, "ogre\\ogre_boots_thorns"},
    {7, "ogre\\ogre_boots_brawl"},
    {7, "ogre\\ogre_boots_hps"},
    {7, "ogre\\ogre_boots_ogre_unique"},
    {7, "ogre_outfits\\ogre_boots_aero"},
    {7, "ogre_outfits\\ogre_boots_pirate"},
    {7, "ogre_outfits\\ogre_boots_knight"},
    {7, "ogre_outfits\\ogre_boots_jester"},
    {7, "ogre_outfits\\ogre_boots_guardian"},
    {7, "ogre_outfits\\ogre_boots_ninja"},
    {7, "ogre_outfits\\ogre_boots_sniper"},
    {7, "ogre_outfits\\ogre_boots_scarecrow"},
    {7, "ogre_outfits\\ogre_boots_wanderer"},
    {7, "ogre_outfits\\ogre_boots_snowperson"},
    {7, "ogre_outfits\\ogre_boots_polarbear"},
    {8, ""},
    {8, "ogre\\ogre_hair_01"},
    {8, "ogre\\ogre_hair_02"},
    {8, "ogre\\ogre_hair_03"},
    {8, "ogre\\ogre_hair_04"},
    {8, "ogre\\ogre_hair_05"},
    {8, "ogre\\ogre_hair_06"},
    {8, "ogre\\ogre_hair_07"},
    {8, "ogre\\ogre_hair_08"},
    {8, "ogre\\ogre_hair_09"},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, "ogre\\ogre_hair_04f"},
    {9, ""},
    {9, ""},
    {9, ""},
    {9, "ogre\\ogre_hair_08f"},
    {9, ""},
    {10, "ogre\\ogre_helm_iron"},
    {10, "ogre\\ogre_helm_copper"},
    {10, "ogre\\ogre_helm_mithril"},
    {10, "ogre\\ogre_helm_rubium"},
    {10, "ogre\\ogre_helm_gold"},
    {10, "ogre\\ogre_helm_adamantine"},
    {10, "ogre\\ogre_helm_verdant"},
    {10, "ogre\\ogre_helm_aspire"},
    {10, "ogre\\ogre_helm_cosmic"},
    {10, "ogre\\ogre_helm_unique"},
    {10, "ogre\\ogre_helm_cobalt"},
    {10, "ogre\\ogre_helm_crimson"},
    {10, "ogre\\ogre_helm_xmas"},
    {10, "ogre\\ogre_helm_ash"},
    {10, "ogre\\ogre_helm_nether"},
    {10, "ogre\\ogre_helm_speed"},
    {10, "ogre\\ogre_helm_executioner"},
    {10, "ogre\\ogre_helm_thorns"},
    {10, "ogre\\ogre_helm_brawl"},
    {10, "ogre\\ogre_helm_hps"},
    {10, "ogre\\ogre_helm_ogre_unique"},
    {10, "ogre_outfits\\ogre_helm_aero"},
    {10, "ogre_outfits\\ogre_helm_pirate"},
    {10, "ogre_outfits\\ogre_helm_knight"},
    {10, "ogre_outfits\\ogre_helm_jester"},
    {10, "ogre_outfits\\ogre_helm_guardian"},
    {10, "ogre_outfits\\ogre_helm_ninja"},
    {10, "ogre_outfits\\ogre_helm_sniper"},
    {10, "ogre_outfits\\ogre_helm_scarecrow"},
    {10, "ogre_outfits\\ogre_helm_wanderer"},
    {10, "ogre_outfits\\ogre_helm_snowperson"},
    {10, "ogre_outfits\\ogre_helm_polarbear"},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, "ogre\\ogre_hat_16a"},
    {11, ""},
    {11, ""},
    {11, "ogre\\ogre_hat_19a"},
    {11, ""},
    {11, ""},
    {11, ""},
    {11, "ogre\\ogre_hat_20a"},
    {11, ""},
    {12, ""},
    {12, "ogre\\ogre_hat_01"},
    {12, "ogre\\ogre_hat_02"},
    {12, "ogre\\ogre_hat_03"},
    {12, "ogre\\ogre_hat_04"},
    {12, "ogre\\ogre_hat_05"},
    {12, "ogre\\ogre_hat_06"},
    {12, "ogre\\ogre_hat_07"},
    {12, "ogre\\ogre_hat_08"},
    {12, "ogre\\ogre_hat_09"},
    {12, "ogre\\ogre_hat_10"},
    {12, "ogre\\ogre_hat_11"},
    {12, "ogre\\ogre_hat_12"},
    {12, "ogre\\ogre_hat_13"},
    {12, "ogre\\ogre_hat_14"},
    {12, "ogre\\ogre_hat_15"},
    {12, "ogre\\ogre_hat_16b"},
    {12, "ogre\\ogre_hat_17"},
    {12, "ogre\\ogre_hat_18"},
    {12, "ogre\\ogre_hat_19b"},
    {12, "ogre\\ogre_hat_santa"},
    {12, "ogre\\ogre_hat_elf"},
    {12, "ogre\\ogre_hat_holiday"},
    {12, "ogre\\ogre_hat_20b"},
    {12, "ogre\\ogre_hat_santa_purple"},
    {13, "ogre\\ogre_overlay_01"},
    {13, "ogre\\ogre_overlay_02a"},
    {14, ""},
    {14, "ogre\\ogre_overlay_02b"},
    {-1, ""},
};
// clang-format on

// Ears are painted under these helmet looks only.
constexpr uint8_t ears_flags[num_armor_looks] = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// clang-format off
constexpr uint32_t human_skin_colors[num_human_skin_colors][num_skin_shades] = {
    {0xFFC67953, 0xFFCE8B6A, 0xFFD79F84, 0xFFE1B9A4, 0xFFECD2C5},
    {0xFFDD7330, 0xFFE1844A, 0xFFE69767, 0xFFECAF8B, 0xFFF2C8AF},
    {0xFFA4572E, 0xFFB66033, 0xFFC86B3B, 0xFFCF7E55, 0xFFD6916E},
    {0xFFD77D21, 0xFFE08A33, 0xFFE4994E, 0xFFE9AC6F, 0xFFEEBF90},
    {0xFF89532F, 0xFF985C34, 0xFFA9663A, 0xFFBE7341, 0xFFC58256},
    {0xFF573827, 0xFF5D3B2A, 0xFF63402D, 0xFF6B4430, 0xFF734A34},
};
// Eight bands here against six for humans, so a skin_color of 6 or 7 is valid for an ogre and
// fails the range check for a human.
constexpr uint32_t ogre_skin_colors[num_ogre_skin_colors][num_skin_shades] = {
    {0xFFBBBA5F, 0xFFC4C375, 0xFFD0CF91, 0xFFDCDBAC, 0xFFE3E2BD},
    {0xFF9E8B7D, 0xFFAD9D91, 0xFFBCAFA5, 0xFFC9BFB7, 0xFFD7CFC9},
    {0xFF877D9E, 0xFF9A91AD, 0xFFACA5BC, 0xFFBDB7C9, 0xFFCDC9D7},
    {0xFF7D939E, 0xFF91A4AD, 0xFFA5B5BC, 0xFFB7C4C9, 0xFFC9D2D7},
    {0xFFC36A2C, 0xFFD3793A, 0xFFD88952, 0xFFE0A175, 0xFFE8B897},
    {0xFF3A6C4A, 0xFF3F7551, 0xFF46825A, 0xFF5EA877, 0xFF86BE99},
    {0xFF5F5A3A, 0xFF6B6642, 0xFF777149, 0xFF9E9661, 0xFFB6B189},
    {0xFF71575A, 0xFF7A5D5E, 0xFF836467, 0xFF9E8083, 0xFFB7A0A2},
};
// The hair tables go the other way from the skin tables: eight human bands, five ogre ones. A
// hair_color kept across a change of race may therefore be out of range.
constexpr uint32_t human_hair_colors[num_human_hair_colors][num_hair_shades] = {
    {0xFF3D2826, 0xFF442D2A, 0xFF4C322F, 0xFF64423E, 0xFF705E5C},
    {0xFF7E7E7E, 0xFF8E8E8E, 0xFF9E9E9E, 0xFFA8A8A8, 0xFFBFBFBF},
    {0xFF0B0B0B, 0xFF121212, 0xFF191919, 0xFF262626, 0xFF404040},
    {0xFFA38D59, 0xFFC0A76D, 0xFFD9C189, 0xFFE3CF9F, 0xFFEAE0C8},
    {0xFF91422E, 0xFFA34A33, 0xFFB55239, 0xFFC45F45, 0xFFC28170},
    {0xFF532169, 0xFF5E2576, 0xFF672983, 0xFF7D319D, 0xFF974AB5},
    {0xFF216938, 0xFF25763F, 0xFF298345, 0xFF319D53, 0xFF4AB56C},
    {0xFF213A69, 0xFF254176, 0xFF294983, 0xFF31569D, 0xFF3964B6},
};
constexpr uint32_t ogre_hair_colors[num_ogre_hair_colors][num_hair_shades] = {
    {0xFF7E7E7E, 0xFF8E8E8E, 0xFF9E9E9E, 0xFFA8A8A8, 0xFFB1B1B1},
    {0xFF721818, 0xFF801B1B, 0xFF8E1E1E, 0xFFAA2424, 0xFF7C5050},
    {0xFF532169, 0xFF5E2576, 0xFF672983, 0xFF7D319D, 0xFF6A5C70},
    {0xFF216938, 0xFF25763F, 0xFF298345, 0xFF319D53, 0xFF5C7062},
    {0xFF213A69, 0xFF254176, 0xFF294983, 0xFF31569D, 0xFF5C6370},
};
// One blush per skin band, read with the same band number as the skin table; a new skin colour
// needs its blush at the same place.
constexpr uint32_t human_blush[num_human_skin_colors] = {0xFFFF856A, 0xFFFF856A, 0xFFBC5964,
                                                         0xFFFF856A, 0xFFBC5964, 0xFF56293B};
constexpr uint32_t ogre_blush[num_ogre_skin_colors] = {0xFFECC5DA, 0xFFD784AF, 0xFF8B50C6, 0xFF485BB6,
                                                       0xFF8489D7, 0xFF7150C6, 0xFFC6B550, 0xFFECC5DA};
// clang-format on

pgfx_location_data *race_table(int32_t race) { return race == 0 ? human_pgfx_sprites : ogre_pgfx_sprites; }

// Every possible option is set to invalid_id, not just those in use, because load_sheet_list
// leaves the entry of an empty row untouched and the painting steps read invalid_id as "nothing to
// paint".
void clear_table(pgfx_location_data *table, int count) {
  for (int l = 0; l < count; l++) {
    table[l].num_options = 0;
    for (int o = 0; o < max_options_per_location; o++) table[l].sprite_ids[o] = invalid_id;
  }
}

// Loads one list into its table; false when a location has too many options.
bool load_sheet_list(const pgfx_sheet_row *rows, pgfx_location_data *table, int num_locations) {
  // The longest path is 7 characters of folder, 63 of name, 4 of extension and the terminator, 75
  // bytes in all, so snprintf does not cut it.
  char path[96];
  // The scan stops only at the row with location -1, so a list without that row would be read past
  // its end.
  for (const pgfx_sheet_row *row = rows; row->location != -1; row++) {
    if (!KVT_ASSERT(row->location >= 0 && row->location < num_locations)) return false;
    pgfx_location_data &loc = table[row->location];
    // The running count of the location is the option of this row. Rows of one location therefore
    // need not be adjacent, only in the right order among themselves.
    int32_t o = loc.num_options;
    if (!KVT_ASSERT(o < max_options_per_location)) return false;
    // Counted before the name is looked at, so an empty row still takes up an option. That keeps
    // ogre_hair_01 at option 1 behind the empty row 0.
    loc.num_options = o + 1;
    if (row->name[0] == 0) continue;
    std::snprintf(path, sizeof path, "player\\%s.rz6", row->name);
    // A sheet named in several rows is requested once per row, so each option holds the result of
    // its own call and free_sheet_table can release options one by one.
    loc.sprite_ids[o] = vro_rz6_new_sprites(path);
  }
  return true;
}

// Walks only the counted options and skips empty ones. The count and ids are then reset as in
// clear_table, so a second call on the same table frees nothing.
void free_sheet_table(pgfx_location_data *table, int count) {
  for (int l = 0; l < count; l++) {
    for (int o = 0; o < table[l].num_options; o++)
      if (table[l].sprite_ids[o] != invalid_id) vro_rz6_free_sprites(table[l].sprite_ids[o]);
    table[l].num_options = 0;
    for (int o = 0; o < max_options_per_location; o++) table[l].sprite_ids[o] = invalid_id;
  }
}

// The look a slot holds before its first composition: every compared member differs from a real one.
void reset_stored_look(player_look_data *look) {
  // Clearing the whole struct first gives the members not set below a known value, since
  // look_changed reads them too.
  std::memset(look, 0, sizeof *look);
  // A paintable look has a skin_color of 0 or more, so the -1 here alone makes look_changed report
  // a difference and the first look of a client is composed without force.
  look->skin_color = look->hair_color = look->sex = -1;
  look->head_choice = look->hair_choice = look->overlay_choice = -1;
  look->transform = -1;
}

// The sheet is a grid of 8 columns, each 1/8 of the width, with rows of 1/16 of the height,
// numbered left to right and then down. Cell 10 is column 2, row 1: ul 0.25, vt 0.0625, ur 0.375,
// vb 0.125.
void fill_cell_table() {
  for (int n = 0; n < num_player_cells; n++) {
    player_cell_uv &c = player_cell_uvs[n];
    c.ul = (float)(n % 8) * 0.125f;
    // Integer division picks the row, so it must happen before the cast to float; a float division
    // would give the cells of one row different heights.
    c.vt = (float)(n / 8) * 0.0625f;
    c.ur = c.ul + 0.125f;
    c.vb = c.vt + 0.0625f;
  }
}

// The index test comes first and && stops there on failure, so player_gfx is not read out of
// bounds. The second test turns away a slot whose buffer was not allocated or has been freed.
bool slot_ok(uint32_t index) {
  return KVT_ASSERT(index < max_clients) &&
         KVT_ASSERT_TEXT(player_gfx[index].texture_data, "player_gfx[ index ].texture_data");
}

// Decompresses one sheet into the slot's buffer on top of what earlier steps left. The index and
// buffer are not checked here; update_texture does that once with slot_ok before the first step.
void paint(uint32_t index, uint32_t sprite_id) {
  // An option without a sheet is a normal case, not an error, so it is passed over without a
  // report.
  if (sprite_id == invalid_id) return;
  vro_rz6_decompress_player_graphics(sprite_id, player_gfx[index].texture_data);
}

// Writes the look's skin shades into palette entries 0 to 4 of the sprite itself. The sprite
// serves all slots and keeps the colours of whoever was painted last, so this must run before each
// paint of a skin sheet.
void recolor_skin(uint32_t sprite, const player_look_data *look, bool blush) {
  for (int s = 0; s < num_skin_shades; s++)
    vro_rz6_change_color(sprite, s, get_race_skin_color(look->race, look->skin_color, s));
  // Only for sheets that use the blush entry; callers pass false when entry 7 is not to be touched
  // by this call.
  if (blush) vro_rz6_change_color(sprite, palette_blush, get_race_skin_blush(look->race, look->skin_color));
}

// Hair shades go into the same entries 0 to 4 that recolor_skin uses, so a sheet can follow either
// the skin or the hair colour through these entries, not both.
void recolor_hair(uint32_t sprite, const player_look_data *look) {
  for (int s = 0; s < num_hair_shades; s++)
    vro_rz6_change_color(sprite, s, get_race_hair_color(look->race, look->hair_color, s));
}

// Checks the pointer and the race only. Colours, sex and choices may still be -1 here, and each
// step tests the ones it needs.
bool look_ok(const player_look_data *look) {
  return KVT_ASSERT(look) && KVT_ASSERT(look->race >= 0) && KVT_ASSERT(look->race < num_character_races);
}

// Accepts armor_look_empty up to the last look. Helmets are stored one place lower than the other
// armour, which texture_helm corrects itself.
bool armor_ok(int32_t armor_look) {
  return KVT_ASSERT(armor_look >= armor_look_empty) && KVT_ASSERT(armor_look < num_armor_looks);
}

// A shared option for a weapon or back look: painted when the look names one of the options.
void paint_shared(uint32_t index, int32_t location, int32_t option) {
  const pgfx_location_data &loc = shared_pgfx_sprites[location];
  // A look outside the list costs only this layer: the failure is reported and the composition
  // goes on with the next step.
  if (!KVT_ASSERT(option >= 0) || !KVT_ASSERT(option < loc.num_options)) return;
  paint(index, loc.sprite_ids[option]);
}

}  // namespace

// ---- the painting steps ---------------------------------------------------------------------------

void texture_head(uint32_t index, const player_look_data *look) {
  // Head and skin must be chosen by now; -1, as in a freshly reset look, is reported and no head
  // is painted.
  if (!look_ok(look) || !KVT_ASSERT(look->skin_color >= 0) || !KVT_ASSERT(look->head_choice >= 0)) return;
  uint32_t sprite = get_race_sprite_id(look->race, pgfx_head, look->head_choice);
  if (sprite == invalid_id) return;
  recolor_skin(sprite, look, false);
  // Entries 5 and 7 are set on each paint as well, since the sprite is shared. The blush depends
  // on the skin band, while black is the same for every look.
  vro_rz6_change_color(sprite, palette_black, color_black);
  vro_rz6_change_color(sprite, palette_blush, get_race_skin_blush(look->race, look->skin_color));
  paint(index, sprite);
}

// Ears follow the head choice, not a choice of their own. For race 0 the ear rows are all empty,
// so the step ends at the invalid_id test and paints nothing.
void texture_ears(uint32_t index, const player_look_data *look, int32_t armor_look) {
  if (!look_ok(look) || !armor_ok(armor_look) || !KVT_ASSERT(look->head_choice >= 0)) return;
  // armor_ok has already bounded the index. For example helmet look 6 keeps the ears and look 7
  // hides them.
  if (!ears_flags[armor_look]) return;
  uint32_t sprite = get_race_sprite_id(look->race, pgfx_ears, look->head_choice);
  if (sprite == invalid_id) return;
  recolor_skin(sprite, look, true);
  paint(index, sprite);
}

// Shared by back and front arms, whose lists have the same 25 options in the same order, so one
// arm option gives a matching pair.
static void texture_arms_layer(uint32_t index, const player_look_data *look, int32_t location, int32_t option) {
  if (!look_ok(look) || !KVT_ASSERT(option >= 0)) return;
  uint32_t sprite = get_race_sprite_id(look->race, location, option);
  if (sprite == invalid_id) return;
  // Option 0 is the bare arms, which must take the player's skin colour. The other options are
  // sleeves and are painted in the sheet's own colours.
  if (option == 0) recolor_skin(sprite, look, false);
  paint(index, sprite);
}

void texture_back_arms(uint32_t index, const player_look_data *look, int32_t option) {
  texture_arms_layer(index, look, pgfx_back_arms, option);
}

// texture_body paints these after the chest and the back arms before it, so the chest lies between
// the two.
void texture_front_arms(uint32_t index, const player_look_data *look, int32_t option) {
  texture_arms_layer(index, look, pgfx_front_arms, option);
}

// Both chest lists have a row for each armour look, so sex picks the list and the look picks the
// row. Armour with a single cut names the same sheet in both. The sheet's own colours are kept,
// even for the empty look.
void texture_chest(uint32_t index, const player_look_data *look, int32_t armor_look) {
  if (!look_ok(look) || !KVT_ASSERT(look->sex >= 0) || !KVT_ASSERT(look->sex < num_sexes) || !armor_ok(armor_look))
    return;
  paint(index, get_race_sprite_id(look->race, look->sex == 0 ? pgfx_male_chest : pgfx_female_chest, armor_look));
}

// Legs are painted as stored, without recolouring. An armour look is the option itself here, with
// the empty look as the first row.
void texture_legs(uint32_t index, const player_look_data *look, int32_t armor_look) {
  if (!look_ok(look) || !armor_ok(armor_look)) return;
  paint(index, get_race_sprite_id(look->race, pgfx_legs, armor_look));
}

void texture_feet(uint32_t index, const player_look_data *look, int32_t armor_look) {
  if (!look_ok(look) || !armor_ok(armor_look)) return;
  uint32_t sprite = get_race_sprite_id(look->race, pgfx_feet, armor_look);
  if (sprite == invalid_id) return;
  // Without boots the sheet shows bare feet, so it takes the skin shades; boots keep their own
  // colours. This mirrors option 0 of the arms.
  if (armor_look == armor_look_empty) recolor_skin(sprite, look, false);
  paint(index, sprite);
}

void texture_hair(uint32_t index, const player_look_data *look) {
  if (!look_ok(look) || !KVT_ASSERT(look->hair_color >= 0) || !KVT_ASSERT(look->hair_choice >= 0)) return;
  // Choice 0 means no hair in this step, for either race, and returns before the lookup so that
  // nothing is recoloured.
  if (look->hair_choice == 0) return;
  uint32_t sprite = get_race_sprite_id(look->race, pgfx_hair, look->hair_choice);
  if (sprite == invalid_id) return;
  recolor_hair(sprite, look);
  paint(index, sprite);
}

void texture_hair_front(uint32_t index, const player_look_data *look) {
  if (!look_ok(look) || !KVT_ASSERT(look->hair_color >= 0) || !KVT_ASSERT(look->hair_choice >= 0)) return;
  // A helmet hides the front hair unless a hat is worn in its place. The test reads the look's own
  // helm_look, not the helmet an outfit hands to texture_body.
  if (look->hat_look == 0 && look->helm_look > 0) return;
  // Read with the same choice as texture_hair. Only a few styles have a front part; for the others
  // the row is empty and the step ends below.
  uint32_t sprite = get_race_sprite_id(look->race, pgfx_hair_front, look->hair_choice);
  if (sprite == invalid_id) return;
  recolor_hair(sprite, look);
  paint(index, sprite);
}

void texture_hat(uint32_t index, const player_look_data *look, bool back_part) {
  // hat_look 1 is a hat without a picture: it paints nothing, yet texture_body still counts it as
  // a hat and so leaves out the helmet.
  if (!look_ok(look) || look->hat_look == 1) return;
  // hat_look counts from 1, as 0 means no hat, so look 17 reads option 16. A caller must not come
  // here with 0, which would ask for option -1 and be reported. Hats without a back part have an
  // empty row in the back list.
  uint32_t sprite = get_race_sprite_id(look->race, back_part ? pgfx_hat_back : pgfx_hat, look->hat_look - 1);
  if (sprite == invalid_id) return;
  // Palette entry 0 gets a colour with zero alpha, unlike the colour tables, whose values all have
  // 0xFF in the top byte.
  vro_rz6_change_color(sprite, 0, 0x00000000u);
  paint(index, sprite);
}

void texture_helm(uint32_t index, const player_look_data *look, int32_t armor_look) {
  if (!look_ok(look) || !armor_ok(armor_look)) return;
  // With the helmet display switched off nothing is painted. That setting is not part of the look,
  // so switching it shows up only when a look changes or player_update_texture is called with
  // force.
  if (armor_look == armor_look_empty || !config.show_helm) return;
  // There is no row for the empty look, so the list starts at look 1: look 1 reads option 0,
  // human_helm_iron or ogre_helm_iron, and look 32 reads option 31.
  uint32_t sprite = get_race_sprite_id(look->race, pgfx_helmet, armor_look - 1);
  if (sprite == invalid_id) return;
  vro_rz6_change_color(sprite, 0, 0x00000000u);
  paint(index, sprite);
}

void texture_overlay(uint32_t index, const player_look_data *look, bool under_hair) {
  // -1 means no overlay and is not an error; other negative values reach get_race_sprite_id and
  // are reported there.
  if (!look_ok(look) || look->overlay_choice == -1) return;
  if (!KVT_ASSERT(look->hair_color >= 0)) return;
  // One choice reads both lists, and an overlay may have a sheet in either or both. Human overlay
  // 1 has parts 02a and 02b, one painted before the hair and one after it.
  uint32_t sprite =
      get_race_sprite_id(look->race, under_hair ? pgfx_overlay_under : pgfx_overlay_over, look->overlay_choice);
  if (sprite == invalid_id) return;
  // Overlays take the hair colour, which is why hair_color is checked above although no hair is
  // drawn in this step.
  recolor_hair(sprite, look);
  paint(index, sprite);
}

// The body of step 5 (plain) or of the outfit composition: armour looks and arm option given.
static void texture_body(uint32_t index, const player_look_data *look, int32_t helm, int32_t chest, int32_t legs,
                         int32_t feet, int32_t arms) {
  // hat_tech decides how the hat shares the space with head and hair. With a hat, 3 replaces the
  // head, 2 keeps the head but replaces the hair, 1 wraps the hair between a back and a front
  // part, and 0 paints the hair and no hat at all.
  bool hat = look->hat_look > 0;
  int32_t tech = look->hat_tech;
  if (hat && tech == 3) {
    // The hat stands in for the whole head here, so overlays, hair and front hair are skipped
    // further down as well.
    texture_hat(index, look, false);
  } else {
    texture_head(index, look);
    // This test reads hat_tech even without a hat, so a bareheaded look needs a hat_tech of 1 or
    // less to show its overlays.
    if (tech <= 1) texture_overlay(index, look, true);
  }
  if (!hat) {
    texture_hair(index, look);
  } else if (tech == 2) {
    texture_hat(index, look, false);
  } else if (tech == 1) {
    // The back part must go first, then the hair, then the front part further below; in another
    // order the hair would cover the hat or vanish behind it.
    texture_hat(index, look, true);
    texture_hair(index, look);
  } else if (tech == 0) {
    texture_hair(index, look);
  }
  if (!hat) {
    // Helmets are painted only without a hat, over the hair that was just painted. Any hat_look
    // above 0 suppresses them.
    texture_helm(index, look, helm);
  } else if (tech == 1) {
    texture_hat(index, look, false);
  }
  // Ears follow the helmet look even when a hat is painted instead, and come after hat or helmet
  // so that they lie on top of it.
  texture_ears(index, look, helm);
  texture_back_arms(index, look, arms);
  // The order back arms, chest, front arms puts the torso between the arms; changing it would draw
  // an arm on the wrong side of the body.
  texture_chest(index, look, chest);
  texture_front_arms(index, look, arms);
  // Front hair and the upper overlay come after the chest so that they can hang over it. Hats of
  // tech 2 and 3 cover the hair and leave both out.
  if (!hat || tech <= 1) {
    texture_hair_front(index, look);
    if (tech <= 1) texture_overlay(index, look, false);
  }
  texture_legs(index, look, legs);
  texture_feet(index, look, feet);
}

// Composes into the slot's buffer only. The texture is not touched, so a caller other than
// player_update_texture must upload the buffer itself.
void update_texture(uint32_t index, const player_look_data *look) {
  if (!slot_ok(index) || !look_ok(look)) return;
  // The layers are painted over what is in the buffer, so the previous look must be wiped first or
  // its pixels would show wherever the new sheets leave gaps.
  std::memset(player_gfx[index].texture_data, 0, sizeof(uint32_t) * player_texture_words);
  uint32_t base =
      shared_pgfx_sprites[pgfx_base].num_options > 0 ? shared_pgfx_sprites[pgfx_base].sprite_ids[0] : invalid_id;
  vro_rz6_decompress_player_graphics(base, player_gfx[index].texture_data);
  if (look->transform > 0) {
    // A transformed player is the base sheet plus one form sheet. Transforms count from 1, so 1
    // reads transform_wisp at option 0 and 2 reads transform_bat at option 1. Weapons, armour and
    // head are skipped.
    if (KVT_ASSERT(look->transform < num_transforms)) paint_shared(index, pgfx_transform, look->transform - 1);
    return;
  }
  // Weapon looks are options counted from 0 with no value for "none": a look of 0 paints the first
  // sheet of that location. Tools and weapons are painted before the body, so the body layers come
  // on top of them.
  paint_shared(index, pgfx_wand, look->wand_look);
  paint_shared(index, pgfx_staff, look->staff_look);
  paint_shared(index, pgfx_pick, look->pick_look);
  paint_shared(index, pgfx_axe, look->axe_look);
  // melee_look_a picks both the shield and the one-handed weapon, so these two lists must stay
  // paired row by row; both have 9. wooden_shield and buckler appear twice there to go with the
  // swords and again with the maces: option 4 is wooden_shield with wooden_mace.
  paint_shared(index, pgfx_shield, look->melee_look_a);
  paint_shared(index, pgfx_one_handed, look->melee_look_a);
  paint_shared(index, pgfx_dual, look->melee_look_b);
  paint_shared(index, pgfx_two_handed, look->melee_look_c);
  // Here 0 does mean none, so the option is one lower: back_look 1 is back_01, and back_look 7
  // reads option 6, back_06.
  if (look->back_look > 0) paint_shared(index, pgfx_back, look->back_look - 1);
  int32_t outfit = look->outfit_look;
  if (outfit == 0) {
    texture_body(index, look, look->helm_look, look->chest_look, look->legs_look, look->feet_look, look->arms_look);
  } else {
    // Armour looks 22 to 32 have their own sleeves, held as arm options 14 to 24, hence the 8:
    // outfit 22 is aero with arms 14, and outfit 32 is polarbear with arms 24. Any other outfit
    // gets bare arms. New outfit rows must keep both lists in step or change this range.
    int32_t arms = (outfit >= 22 && outfit <= 32) ? outfit - 8 : 0;
    // An outfit number is an armour look used for all four pieces, in place of what is worn. Head,
    // hair, hat and weapons still come from the look.
    texture_body(index, look, outfit, outfit, outfit, outfit, arms);
  }
}

// The members whose change recomposes the texture (hat_tech and arms_look are not among them).
static bool look_changed(const player_look_data *a, const player_look_data *b) {
  // A plain comparison member by member. A new member of the look that affects the picture must be
  // added here, or a change of it alone will leave the old picture in place unless the caller
  // passes force.
  return a->race != b->race || a->skin_color != b->skin_color || a->hair_color != b->hair_color || a->sex != b->sex ||
         a->head_choice != b->head_choice || a->overlay_choice != b->overlay_choice ||
         a->hair_choice != b->hair_choice || a->hat_look != b->hat_look || a->helm_look != b->helm_look ||
         a->chest_look != b->chest_look || a->legs_look != b->legs_look || a->feet_look != b->feet_look ||
         a->wand_look != b->wand_look || a->pick_look != b->pick_look || a->axe_look != b->axe_look ||
         a->staff_look != b->staff_look || a->melee_look_a != b->melee_look_a || a->melee_look_b != b->melee_look_b ||
         a->transform != b->transform || a->back_look != b->back_look || a->melee_look_c != b->melee_look_c ||
         a->outfit_look != b->outfit_look;
}

// The slot comes from the current client, not from a parameter, so the caller must have made the
// right client current. Otherwise another client's picture is replaced.
void player_update_texture(const player_look_data *look, bool force) {
  if (!KVT_ASSERT(look)) return;
  // The front end composes its preview before any client is current: client 0's texture then.
  uint32_t index = game_globals.client ? game_globals.client->client_id : 0;
  if (!KVT_ASSERT(index < max_clients)) return;
  player_gfx_data &g = player_gfx[index];
  // Composing means decompressing many sheets and uploading the texture, so an unchanged look ends
  // here. This makes frequent calls with the same look cheap.
  if (!force && !look_changed(look, &g.look)) return;
  // Stored as a copy, so the caller may change or drop its look afterwards, and the next call
  // compares with what was composed now.
  g.look = *look;
  update_texture(index, look);
  // The upload needs both the pixels and an existing texture. The texture id stays the same, so
  // the slot's two materials show the new picture without being rebuilt.
  if (g.texture_data && g.texture_id != invalid_id)
    vro_texture_update(g.texture_id, g.texture_data, player_texture_width, player_texture_height);
}

// ---- load and free --------------------------------------------------------------------------------

void player_load_gfx() {
  // The tables must be emptied before the lists are read, because load_sheet_list adds to the
  // counts it finds and relies on invalid_id for empty rows.
  clear_table(shared_pgfx_sprites, num_pgfx_shared_locations);
  clear_table(human_pgfx_sprites, num_pgfx_race_locations);
  clear_table(ogre_pgfx_sprites, num_pgfx_race_locations);
  // A list that does not fit ends the load before any slot gets a buffer, and slot_ok then refuses
  // to compose.
  if (!load_sheet_list(shared_pgfx_sheets, shared_pgfx_sprites, num_pgfx_shared_locations)) return;
  if (!load_sheet_list(human_pgfx_sheets, human_pgfx_sprites, num_pgfx_race_locations)) return;
  if (!load_sheet_list(ogre_pgfx_sheets, ogre_pgfx_sprites, num_pgfx_race_locations)) return;
  for (int i = 0; i < max_clients; i++) {
    player_gfx_data &g = player_gfx[i];
    // Makes the first look of this slot count as changed, so it is composed even if the caller
    // does not force it.
    reset_stored_look(&g.look);
    g.texture_id = g.material_id = g.ui_material_id = invalid_id;
    // One word per pixel, held for as long as the graphics are loaded, since each composition
    // reuses the buffer. player_free_gfx releases it.
    g.texture_data = (uint32_t *)KUV_MALLOC((int)(sizeof(uint32_t) * player_texture_words), "player texture");
    if (!KVT_ASSERT_TEXT(g.texture_data, "player_gfx[ i ].texture_data")) return;
    vro_texture_safe_new_from_raw(&g.texture_id, g.texture_data, player_texture_width, player_texture_height);
    // The order matters: both materials are made from the texture id filled in by the call above.
    vro_material_safe_new(&g.material_id, player_material_type, g.texture_id, player_material_layer);
    vro_material_safe_new(&g.ui_material_id, player_ui_material_type, g.texture_id, player_ui_material_layer);
  }
  fill_cell_table();
}

void player_free_gfx() {
  for (int i = 0; i < max_clients; i++) {
    player_gfx_data &g = player_gfx[i];
    // Taken down in the reverse of the load: the materials that refer to the texture, then the
    // texture, then its pixels.
    vro_material_safe_free(&g.material_id);
    vro_material_safe_free(&g.ui_material_id);
    vro_texture_safe_free(&g.texture_id);
    if (!KVT_ASSERT_TEXT(g.texture_data, "player_gfx[ i ].texture_data")) return;
    kuv_free(g.texture_data);
    // Cleared so that slot_ok and the upload test in player_update_texture see that the slot has
    // no buffer any more.
    g.texture_data = nullptr;
  }
  // The sheets are shared by all slots, so they are released once, after the loop over the slots.
  free_sheet_table(shared_pgfx_sprites, num_pgfx_shared_locations);
  free_sheet_table(human_pgfx_sprites, num_pgfx_race_locations);
  free_sheet_table(ogre_pgfx_sprites, num_pgfx_race_locations);
}

uint32_t player_get_material_id(uint32_t client_id) {
  // An id outside the slots is reported and gives invalid_id, so callers must be ready for that
  // value.
  if (!KVT_ASSERT(client_id < max_clients)) return invalid_id;
  return player_gfx[client_id].material_id;
}

// ---- queries --------------------------------------------------------------------------------------

uint32_t get_race_sprite_id(int32_t race, int32_t location, int32_t choice) {
  // invalid_id comes back in two cases: a bad race, location or choice, which is reported, and an
  // option without a sheet, which is not. The painting steps treat both as nothing to paint.
  if (!KVT_ASSERT(race >= 0) || !KVT_ASSERT(race < num_character_races)) return invalid_id;
  if (!KVT_ASSERT(location >= 0) || !KVT_ASSERT(location < num_pgfx_race_locations)) return invalid_id;
  const pgfx_location_data &loc = race_table(race)[location];
  // The limit is the number of rows loaded for this race and location, so before player_load_gfx,
  // or after player_free_gfx, no choice is valid.
  if (!KVT_ASSERT(choice >= 0) || !KVT_ASSERT(choice < loc.num_options)) return invalid_id;
  return loc.sprite_ids[choice];
}

uint32_t get_race_skin_color(int32_t race, int32_t band, int32_t shade) {
  // A failed check returns 0, a colour with zero alpha, which differs from every entry of the
  // tables.
  if (!KVT_ASSERT(shade >= 0 && shade < num_skin_shades)) return 0;
  if (race == 0) {
    // The band is checked against the table of the race in question, as the two differ in length:
    // band 7 is fine for an ogre and returns 0 for a human.
    if (!KVT_ASSERT(band >= 0 && band < num_human_skin_colors)) return 0;
    return human_skin_colors[band][shade];
  }
  if (!KVT_ASSERT(band >= 0 && band < num_ogre_skin_colors)) return 0;
  // Any race other than 0 reads the ogre table, as in race_table. The race itself is not checked
  // here; the painting steps do that through look_ok.
  return ogre_skin_colors[band][shade];
}

uint32_t get_race_hair_color(int32_t race, int32_t band, int32_t shade) {
  // Works like get_race_skin_color with the hair tables, where the human one is longer: band 5
  // exists for a human but not for an ogre.
  if (!KVT_ASSERT(shade >= 0 && shade < num_hair_shades)) return 0;
  if (race == 0) {
    if (!KVT_ASSERT(band >= 0 && band < num_human_hair_colors)) return 0;
    return human_hair_colors[band][shade];
  }
  if (!KVT_ASSERT(band >= 0 && band < num_ogre_hair_colors)) return 0;
  return ogre_hair_colors[band][shade];
}

uint32_t get_race_skin_blush(int32_t race, int32_t band) {
  // The band is the skin colour, so blush and skin shades of one look are always taken from
  // matching rows.
  if (race == 0) {
    if (!KVT_ASSERT(band >= 0 && band < num_human_skin_colors)) return 0;
    return human_blush[band];
  }
  if (!KVT_ASSERT(band >= 0 && band < num_ogre_skin_colors)) return 0;
  return ogre_blush[band];
}

int32_t plrgfx_get_num_head_choices(const player_look_data *look) {
  if (!look_ok(look)) return 0;
  // The last head row of each race is the lich head, which is not offered as a choice: 7 rows give
  // 6 human heads, 6 rows give 5 ogre heads. That head must stay last, or a normal one would be
  // hidden in its place.
  return race_table(look->race)[pgfx_head].num_options - 1;
}

int32_t plrgfx_get_num_skin_colors(const player_look_data *look) {
  if (!look_ok(look)) return 0;
  // The size of the colour table of that race, so choices from 0 up to one below this number pass
  // the check in get_race_skin_color.
  return look->race == 0 ? num_human_skin_colors : num_ogre_skin_colors;
}

int32_t plrgfx_get_num_hair_colors(const player_look_data *look) {
  if (!look_ok(look)) return 0;
  return look->race == 0 ? num_human_hair_colors : num_ogre_hair_colors;
}

int32_t plrgfx_get_num_hair_choices(const player_look_data *look) {
  if (!look_ok(look)) return 0;
  // Choice 0 is included in the count, giving 13 for humans and 10 for ogres, so a menu built on
  // this number covers the "no hair" choice too.
  return race_table(look->race)[pgfx_hair].num_options;
}

int32_t plrgfx_get_num_overlay_choices(const player_look_data *look) {
  if (!look_ok(look)) return 0;
  // Counts the under-hair list alone and holds for both, as the two overlay lists are equally
  // long: 5 for humans, 2 for ogres. "No overlay" is -1 and is not part of the count.
  return race_table(look->race)[pgfx_overlay_under].num_options;
}
