#!/usr/bin/env python3
"""Writes the readable sources of the test pack's data tables.

Run once from the repository root (python3 data/gen/make_tables.py); it rewrites
data/tables/*.tsv and data/strings/strings.tsv. The output is committed, so the build itself
needs no Python: kvt-data compiles the .tsv files. Rows are made by rule (families of item
classes, zone bands of monsters, growth curves of levels and scaling) and by the fixed ids the
game code relies on; names and descriptions go into the string table from id 4400 on.
"""
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_texts import CLASS_DESCS, GAME_TEXTS, QUESTS  # noqa: E402
from roles import roles_of  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TABLES = os.path.join(ROOT, "tables")
STRINGS = os.path.join(ROOT, "strings")

# ---------------------------------------------------------------------------------------------
# String table
# ---------------------------------------------------------------------------------------------
NUM_FIXED_STRINGS = 4400  # ids 0..4399 are the game's own texts
strings = {}
next_string_id = NUM_FIXED_STRINGS

NAMED_STRINGS = {
    # Window, console and fatal start-up messages
    0: ("window_title", "Cinderdeep"),
    6: ("console_unknown_command", "Unknown command: "),
    76: ("fatal_window", "The game window could not be created."),
    78: ("fatal_display_mode", "No usable display mode was found."),
    82: ("fatal_sound_create", "The sound system could not be created."),
    83: ("fatal_sound_version", "The sound system is too old for this game."),
    84: ("fatal_sound_init", "The sound system could not be started."),
    4218: ("console_title_suffix", " - Server Console"),
    # Main menu (version text is followed by the version number), news, community
    1: ("mm_version", "Version "),
    2: ("mm_maker", "Made by the Cinderdeep team"),
    10: ("mm_play", "Play"),
    11: ("mm_news", "News"),
    12: ("mm_news_new", "New!"),
    13: ("mm_options", "Options"),
    14: ("mm_exit", "Exit"),
    3235: ("mm_community", "Community"),
    15: ("news_next", "Next"),
    16: ("menu_back_small", "Back"),
    3236: ("community_chat", "Chat"),
    3237: ("community_social", "Follow Us"),
    3238: ("community_wiki", "Wiki"),
    3239: ("community_forum", "Forum"),
    3852: ("account_checking", "Checking your saved games..."),
    # Local input assignment and the hand-over between two local players
    3851: ("multi_title", "Local Co-op"),
    4076: ("multi_hint", "Choose how each player will play"),
    4039: ("multi_device_heading", "Input"),
    4033: ("multi_player_one", "Player 1"),
    4034: ("multi_player_two", "Player 2"),
    4037: ("multi_keyboard", "Keyboard and Mouse"),
    4038: ("multi_controller", "Controller"),
    4078: ("multi_start", "Start"),
    4079: ("select_msg_player_one", "Player 1: choose your character"),
    4080: ("select_msg_player_two", "Player 2: choose your character"),
    4291: ("handover_next_player", "Next player, get ready!"),
    # Character selection (lines 20/21 are followed by the level, race and class; 22 by the style)
    17: ("cs_empty_slot", "Empty Slot"),
    18: ("menu_back", "Back"),
    19: ("cs_title", "Choose a Character"),
    20: ("cs_level", "Level "),
    21: ("cs_dead_level", "Dead - Level "),
    22: ("cs_style", "Style: "),
    23: ("cs_character_dead", "This character is dead."),
    24: ("cs_damaged", "Damaged save file"),
    4081: ("cs_other_style", "Different game style"),
    4289: ("cs_taken_by_player_one", "Chosen by Player 1"),
    1860: ("cs_delete_confirm", "Delete this character for good?"),
    36: ("button_ok", "OK"),
    # Character creation
    3309: ("cc_race", "Race"),
    32: ("cc_class", "Class"),
    3316: ("cc_race_class_next", "Next"),
    3310: ("race_0_name", "Human"),
    3311: ("race_0_desc", "Sturdy and lucky: more resistances from vigor and a bonus to luck."),
    3312: ("race_1_name", "Elf"),
    3313: ("race_1_desc", "Light and quick: more armor and life, faster with weapons, and a lighter fall."),
    1590: ("cc_weapon", "Weapon: "),
    1586: ("cc_weapon_wand", "Wand"),
    1587: ("cc_weapon_any", "Any weapon"),
    1588: ("cc_weapon_bow", "Bow"),
    1589: ("cc_weapon_sword", "Sword"),
    1594: ("cc_weapon_staff", "Staff"),
    1935: ("cc_weapon_hammer", "Hammer"),
    33: ("cc_random", "Random"),
    25: ("cc_hair_style", "Hair Style"),
    26: ("cc_hair_colour", "Hair Colour"),
    27: ("cc_face", "Face"),
    29: ("cc_skin", "Skin"),
    30: ("cc_markings", "Markings"),
    31: ("cc_body", "Body"),
    3317: ("cc_look_next", "Next"),
    34: ("cc_enter_name", "Enter a Name"),
    35: ("cc_name_missing", "Please enter a name."),
    3318: ("cc_name_next", "Next"),
    38: ("cc_game_style", "Game Style"),
    39: ("style_0_name", "Normal"),
    40: ("style_0_desc", "The full game: hunger, energy and night invasions. You drop some of your items when you die."),
    41: ("style_1_name", "Casual"),
    42: ("style_1_desc", "Casual: no hunger, no invasions, no item loss on death."),
    43: ("style_2_name", "Hardcore"),
    44: ("style_2_desc", "Hardcore: death is permanent."),
    1753: ("style_3_name", "Adventure"),
    1754: ("style_3_desc", "A quest through the dungeons: no hunger, and crafting stations need no recipes."),
    1759: ("style_4_name", "Hardcore Adventure"),
    1760: ("style_4_desc", "Hardcore Adventure: death is permanent."),
    1287: ("style_2_warning", "If this character dies, it is lost for good."),
    1761: ("style_4_warning", "If this character dies, it is lost for good."),
    1526: ("cc_disabled", "Not available"),
    3366: ("cc_style_next", "Next"),
    3358: ("cc_town", "Town"),
    3359: ("cc_town_new", "Start a new town"),
    3360: ("cc_town_shared", "Join the shared town"),
    # Options menu: pages, labels and values
    60: ("opt_on", "On"),
    61: ("opt_off", "Off"),
    62: ("opt_back", "Back"),
    63: ("opt_cancel", "Cancel"),
    64: ("opt_save", "Save"),
    1762: ("opt_page_graphics", "Graphics"),
    1763: ("opt_page_sound", "Sound"),
    1764: ("opt_page_gameplay", "Gameplay"),
    1765: ("opt_page_keymap", "Key Map"),
    3828: ("opt_page_controller", "Controller"),
    1766: ("opt_title_graphics", "Graphics"),
    1769: ("opt_title_sound", "Sound"),
    1770: ("opt_title_gameplay", "Gameplay"),
    1767: ("opt_window_mode", "Window Mode"),
    46: ("opt_fullscreen", "Fullscreen"),
    47: ("opt_windowed", "Windowed"),
    48: ("opt_borderless", "Borderless"),
    49: ("opt_resolution", "Resolution"),
    51: ("opt_display_changed", "Save to apply the new display settings."),
    1956: ("opt_camera_distance", "Camera Distance"),
    1957: ("opt_camera_hint", "A far camera may slow the game down."),
    1778: ("opt_vsync", "Vertical Sync"),
    52: ("opt_brightness", "Brightness"),
    56: ("opt_lighting", "Lighting Quality"),
    4107: ("opt_quality_high", "High"),
    4108: ("opt_quality_medium", "Medium"),
    4109: ("opt_quality_low", "Low"),
    1768: ("opt_rain", "Rain"),
    4205: ("opt_bloom", "Bloom"),
    53: ("opt_music_volume", "Music Volume"),
    54: ("opt_combat_volume", "Combat Volume"),
    55: ("opt_sound_volume", "Sound Volume"),
    57: ("opt_screen_shake", "Screen Shake"),
    58: ("opt_show_helmet", "Show Helmet"),
    59: ("opt_auto_step_up", "Auto Step Up"),
    1771: ("opt_health_bars", "Health Bars"),
    1772: ("opt_map_mode", "Map Key"),
    1773: ("opt_map_cycle", "Cycle All"),
    1774: ("opt_map_overlay", "Overlay"),
    1775: ("opt_map_large", "Large Map"),
    1776: ("opt_map_corner", "Corner Map"),
    3266: ("opt_map_transparency", "Map Transparency"),
    1777: ("opt_item_names", "Always Show Item Names"),
    2107: ("opt_pickup_seeds", "Pick Up Seeds"),
    3265: ("opt_directional_dig", "Directional Digging"),
    3843: ("opt_damage_numbers", "Damage Numbers"),
    3844: ("opt_damage_numbers_off", "Off"),
    3845: ("opt_damage_numbers_small", "Small"),
    3846: ("opt_damage_numbers_normal", "Normal"),
    # Key map page
    1969: ("key_heading_controller", "Controller"),
    1970: ("key_use_controller", "Use Controller"),
    1784: ("key_heading_movement", "Movement"),
    1785: ("key_move_left", "Move Left"),
    1786: ("key_move_right", "Move Right"),
    1787: ("key_crouch", "Crouch"),
    1788: ("key_jump", "Jump"),
    1789: ("key_interact", "Interact"),
    1790: ("key_recharge", "Recharge"),
    1791: ("key_sleep", "Sleep"),
    1792: ("key_shift", "Modifier"),
    1793: ("key_heading_hotbar", "Hotbar"),
    **{1794 + i: ("key_hotbar_%d" % (i + 1), "Hotbar Slot %d" % (i + 1)) for i in range(12)},
    1806: ("key_heading_interface", "Interface"),
    1807: ("key_map", "Map"),
    1808: ("key_map_scroll_up", "Map Scroll Up"),
    1809: ("key_map_scroll_down", "Map Scroll Down"),
    1810: ("key_inventory", "Inventory"),
    1811: ("key_crafting", "Crafting"),
    1812: ("key_survival", "Survival Tree"),
    3230: ("key_story_log", "Story Log"),
    3823: ("key_achievements", "Achievements"),
    3271: ("key_directional_dig", "Directional Digging"),
    1813: ("key_recall", "Recall"),
    3831: ("key_quest_log", "Quest Log"),
    1814: ("key_enter", "Select"),
    1815: ("key_escape", "Menu"),
    1816: ("key_none", "None"),
    1817: ("key_waiting", "Press a key"),
    1819: ("key_missing", "Unassigned"),
    1820: ("key_warning", "Every action needs a key before you can save."),
    # In-game list menus: pause, utility, death, town transfer, tips
    65: ("menu_paused", "Paused"),
    66: ("menu_resume", "Resume"),
    67: ("menu_save", "Save Game"),
    68: ("menu_quit_to_main", "Quit to Main Menu"),
    69: ("menu_exit_game", "Exit Game"),
    3722: ("util_inventory", "Inventory"),
    3723: ("util_crafting", "Crafting"),
    3724: ("util_quests", "Quests"),
    3726: ("util_level_up", "Level Up"),
    3727: ("util_survival", "Survival Tree"),
    3728: ("util_story", "Story Log"),
    3826: ("util_achievements", "Achievements"),
    3777: ("util_map", "Map"),
    3729: ("util_recall", "Recall"),
    3731: ("util_main_menu", "Main Menu"),
    70: ("death_title", "You Have Died"),
    71: ("death_items_dropped", "Some of your items lie where you fell."),
    72: ("death_respawn_homestone", "Respawn at Homestone"),
    74: ("death_final_title", "You Have Died"),
    75: ("death_final_main_menu", "Return to Main Menu"),
    1296: ("death_respawn", "Respawn"),
    3569: ("town_transfer_title", "Your town has moved"),
    3570: ("town_transfer_ok", "Return to Main Menu"),
    1176: ("tip_lead", "Tip: "),
    1177: ("tip_map", "Open the map with '"),
    1178: ("tip_recharge", "Recharge your mana with '"),
    1179: ("tip_sleep", "Sleep in a bed to restore energy."),
    1180: ("tip_eat", "Eat often: hunger hurts your health."),
    1181: ("tip_homestone", "A homestone marks where you recall to."),
    1182: ("tip_craft", "Stations near you unlock new recipes."),
    1183: ("tip_invasion", "Build walls: invaders come at night."),
    1184: ("tip_blocks", "Dug blocks go to your block inventory."),
    1185: ("tip_save", "Quitting to the menu saves your game."),
    # Status display and the HUD (layer texts follow 3748/3749; 104 is followed by a count)
    104: ("hud_invaders_left", "Invaders left: "),
    3745: ("layer_front", "Front"),
    3746: ("layer_back", "Back"),
    3747: ("layer_both", "Both"),
    3748: ("layer_building_on", "Building on: "),
    3749: ("hint_open_crafting", "Craft '"),
    3750: ("hint_open_crafting_pad", "Craft "),
    330: ("hotbar_inventory", "Inventory"),
    331: ("hotbar_crafting", "Crafting"),
    335: ("hotbar_menu", "Menu"),
    332: ("hotbar_recall", "Recall"),
    333: ("hotbar_recall_desc", "Return to your homestone."),
    334: ("hotbar_recall_needs", "You need a homestone to recall."),
    1535: ("hotbar_recall_key", "Press '"),
    1534: ("hotbar_recall_key_end", "' to recall"),
    1418: ("hotbar_ancient_empty", "Empty ancient slot#nPlace an ancient item here to use its power."),
    369: ("player_recharging", "Recharging..."),
    # Inventory panel
    4186: ("inv_bag", "Bag"),
    4187: ("inv_blocks", "Blocks "),
    147: ("inv_slot_head", "Head"),
    148: ("inv_slot_chest", "Chest"),
    146: ("inv_slot_gloves", "Gloves"),
    150: ("inv_slot_feet", "Feet"),
    149: ("inv_slot_ring", "Ring"),
    152: ("inv_slot_ring_locked", "Second ring#nUnlocks at level 25"),
    151: ("inv_slot_hat", "Hat"),
    1299: ("inv_slot_pet", "Pet"),
    1300: ("inv_slot_trinket", "Trinket"),
    1849: ("inv_slot_back", "Back"),
    3679: ("inv_slot_outfit", "Outfit"),
    153: ("inv_trash", "Trash"),
    154: ("inv_close", "Close"),
    4297: ("inv_to_world", "Drop on the ground"),
    4188: ("inv_to_block", "Put in the block inventory"),
    1301: ("inv_scroll_up", "Scroll up"),
    1302: ("inv_scroll_down", "Scroll down"),
    4191: ("inv_change_page", "Switch between bag and blocks"),
    315: ("currency_gold", "Gold"),
    3315: ("currency_quartz", "Quartz"),
    316: ("currency_crystal_shards", "Crystal Shards"),
    1712: ("currency_compost", "Compost"),
    4295: ("currency_heroic_emblems", "Heroic Emblems"),
    4299: ("currency_event", "Festival Tokens"),
    4192: ("inv_block_take", "Left-click: take a block"),
    4193: ("inv_block_take_stack", "Shift + left-click: take a stack"),
    4194: ("inv_block_back", "Right-click: back to the bag"),
    4195: ("inv_block_take_pad", "Take a block "),
    4196: ("inv_block_take_stack_pad", "Take a stack "),
    4197: ("inv_block_back_pad", "Back to the bag "),
    3739: ("inv_hint_close", "Close "),
    3779: ("inv_hint_actions", "Item actions "),
    3757: ("inv_hint_switch", "Switch panels "),
    # Popups: NPC titles, vendor lines, object key hints (keyboard texts end where the key is added)
    1094: ("npc_general_vendor", "General Vendor"),
    1096: ("npc_banker", "Banker"),
    1099: ("npc_wizard_vendor", "Wizard"),
    1101: ("npc_hat_vendor", "Hat Vendor"),
    1103: ("npc_pet_vendor", "Pet Vendor"),
    1105: ("npc_cow", "Cow"),
    1622: ("npc_collector", "Collector"),
    1782: ("npc_chicken", "Chicken"),
    1825: ("npc_harvest_vendor", "Harvest Festival Vendor"),
    1950: ("npc_harvest_turkey", "Harvest Turkey"),
    1993: ("npc_winter_vendor", "Winter Festival Vendor"),
    2131: ("npc_mushroom_keeper", "Mushroom Keeper"),
    2514: ("npc_minstrel", "Minstrel"),
    2515: ("npc_scarecrow", "Scarecrow"),
    2888: ("npc_beehive", "Beehive"),
    3089: ("npc_rune_vendor", "Rune Vendor"),
    3090: ("vendor_rune_title", "Rune Vendor"),
    3275: ("npc_emblem_vendor", "Emblem Vendor"),
    3276: ("npc_badlands_rune_vendor", "Badlands Rune Vendor"),
    3278: ("vendor_badlands_rune_title", "Badlands Rune Vendor"),
    3354: ("npc_town_guard", "Town Guard"),
    3375: ("npc_account_vault", "Account Vault"),
    3684: ("npc_jack_o_lantern", "Jack-o'-Lantern"),
    1112: ("npc_use", "Click to trade"),
    1964: ("npc_use_pad", "Trade "),
    1113: ("npc_out_of_reach", "Out of reach"),
    1620: ("npc_pick_up_building", "Shift + right-click to pick up"),
    3752: ("npc_pick_up_building_pad", "Pick up "),
    113: ("hint_pick_up", "Right-click to pick up"),
    114: ("hint_shift_pick_up", "Shift + right-click to pick up"),
    115: ("hint_too_far", "Too far away"),
    116: ("hint_chop", "Left-click to chop"),
    117: ("hint_chop_too_far", "Too far away to chop"),
    118: ("hint_use", "Use '"),
    119: ("hint_out_of_reach", "Out of reach"),
    120: ("hint_operate", "Left-click to 'use"),
    121: ("hint_use_other", "Use '"),
    123: ("hint_open", "Open '"),
    124: ("hint_close", "Close '"),
    125: ("hint_door_blocked", "Something is in the way"),
    1429: ("hint_operate_109", "Left-click to 'use"),
    1638: ("hint_crystal_harvest", "Left-click to harvest"),
    1639: ("hint_crystal_key", "Harvest with "),
    1965: ("hint_pick_up_pad", "Pick up "),
    1967: ("hint_operate_pad", "Use "),
    1968: ("hint_crystal_harvest_pad", "Harvest "),
    3732: ("hint_use_other_pad", "Use "),
    3733: ("hint_use_pad", "Use "),
    3740: ("hint_chop_pad", "Chop"),
    3741: ("hint_open_pad", "Open "),
    3742: ("hint_close_pad", "Close "),
    418: ("popup_rots_in", "Rots in: "),
    1430: ("popup_time_left", "Time left: "),
    1460: ("popup_harvests_left", "Harvests left: "),
    # Boss bar and monster name prefixes of the map difficulties 4..11
    4047: ("difficulty_4", "Veteran "),
    4118: ("difficulty_5", "Elite "),
    4119: ("difficulty_6", "Champion "),
    4206: ("difficulty_7", "Heroic "),
    4219: ("difficulty_8", "Legendary "),
    4220: ("difficulty_9", "Mythic "),
    4272: ("difficulty_10", "Ancient "),
    4273: ("difficulty_11", "Eternal "),
    1843: ("msg_damage_per_second", "Damage per second: "),
    288: ("msg_health_left", "health left"),
    3625: ("msg_heart_4", "The fourth heart is destroyed!"),
    3626: ("msg_heart_3", "The third heart is destroyed!"),
    3627: ("msg_heart_2", "The second heart is destroyed!"),
    3628: ("msg_heart_1", "The first heart is destroyed!"),
    # Day clock and seasons (day texts are followed by the day number)
    1702: ("season_spring", "Spring"),
    1703: ("season_summer", "Summer"),
    1704: ("season_autumn", "Autumn"),
    1705: ("season_winter", "Winter"),
    1706: ("season_first_day", "First day of "),
    1707: ("season_late", "Late "),
    1708: ("season_last_day", "Last day of "),
    1710: ("season_day", " Day "),
    1958: ("msg_crops_ready", "Your crops are ready to harvest!"),
    # Messages: experience, needs, story, quests, notices
    272: ("msg_level_up", "Level up!"),
    274: ("msg_now_level", "You are now level "),
    275: ("msg_points_to_spend", "You have new points to spend."),
    278: ("msg_level_5_drops", "From now on you drop some of your items when you die."),
    1402: ("msg_level_4", "The nights grow more dangerous: keep your home lit and walled."),
    106: ("msg_too_hungry_to_sleep", "You are too hungry to sleep."),
    107: ("msg_fully_rested", "You are fully rested."),
    3228: ("msg_story_page", "You found a story page!"),
    3229: ("msg_story_page_key", "Read it in the story log: '"),
    4123: ("msg_story_page_pad", "Read it in the story log from the menu."),
    3233: ("msg_story_page_known", "You already have this story page."),
    1088: ("msg_quest_complete", "Quest complete!"),
    3691: ("msg_gift_jack_o_lantern", "You received a gift for the harvest festival!"),
    3718: ("msg_gift_harvest_turkey", "You received a gift for the harvest feast!"),
    2141: ("msg_points_refunded", "Your attribute points were refunded. Spend them again."),
    2222: ("msg_statistics_recomputed", "Your statistics were recalculated."),
    4173: ("msg_crystals_removed", "Crystals were removed from your equipment and dropped at your feet."),
    4181: ("msg_closet_unlock", "New outfits are unlocked in your closet!"),
    4082: ("msg_bank_page", "A new bank page is unlocked!"),
    1254: ("msg_survival_tree_reset", "Your survival tree was reset and its points refunded."),
    3272: ("msg_directional_dig_on", "Directional digging on"),
    3273: ("msg_directional_dig_off", "Directional digging off"),
    3224: ("intro_continue", "Press Space to continue"),
    # Night invasion
    97: ("msg_invasion", "A night invasion has begun!"),
    98: ("msg_invader_1", "Your town is ours tonight!"),
    99: ("msg_invader_2", "Burn it all down!"),
    100: ("msg_invader_3", "Nobody escapes the night!"),
    101: ("msg_invader_4", "Your walls will fall!"),
    102: ("msg_invasion_over", "The invaders are gone. The townsfolk return."),
    # Messages: world objects, travel, rooms
    126: ("msg_room_chest", "A chest has appeared!"),
    127: ("msg_shrine_blessing", "A blessing fills you with power!"),
    128: ("msg_shrine_spent", "This shrine has no power left."),
    337: ("msg_no_return_point", "There is no return point to go back to."),
    338: ("msg_destination_blocked", "The way there is blocked."),
    341: ("msg_already_porting", "You are already travelling."),
    589: ("msg_room_found", "A way into a new room opens!"),
    1655: ("msg_no_room_found", "There is no room to be found here."),
    2147: ("msg_teleported", "You are carried away!"),
    4041: ("msg_portal_not_here", "That portal does not work in here."),
    4049: ("msg_boss_door_4", "Clear this map before you face its guardian."),
    4122: ("msg_boss_door_5", "Clear this map before you face its guardian."),
    4209: ("msg_boss_door_7", "Clear this map before you face its guardian."),
    4221: ("msg_boss_door_8", "Clear this map before you face its guardian."),
    4274: ("msg_boss_door_10", "Clear this map before you face its guardian."),
    3371: ("msg_npc_needs_recipe", "You need to learn the recipe for this first."),
    3372: ("msg_needs_recipe", "You need to learn the recipe for this first."),
    3373: ("msg_object_needs_recipe", "You need the right recipe to use this."),
    3374: ("msg_mound_refused", "You cannot use this mound."),
    # Messages: inventory, items and crafting refusals
    137: ("msg_wrong_slot", "That item does not go there."),
    138: ("msg_inventory_full", "Your inventory is full."),
    140: ("msg_cannot_afford", "You cannot afford that."),
    141: ("msg_holding_other_item", "You are already holding a different item."),
    142: ("msg_stack_full", "There is no room in that stack."),
    253: ("msg_put_item_down", "Put down the item you are holding first."),
    285: ("msg_seed_level", "Your survival rank is too low to plant that."),
    1721: ("msg_seed_place", "That cannot be planted here."),
    3370: ("msg_recipe_not_learned", "You have not learned that recipe yet."),
    3369: ("msg_level_too_low", "Your level is too low for that."),
    3368: ("msg_item_level_too_high", "Your level is too low to use that item."),
    3450: ("msg_bound_no_vault", "Character-bound items cannot go in the vault."),
    4298: ("msg_bound_no_drop", "Character-bound items cannot be dropped."),
    1417: ("msg_not_ancient", "Only ancient items go there."),
    1504: ("msg_not_for_fridge", "That cannot go in the refrigerator."),
    1459: ("msg_not_compostable", "That item cannot be composted."),
    1952: ("msg_egg_needs_maize", "You need 500 maize to upgrade the egg."),
    3351: ("msg_book_level_high", "This item's level is too high for that book."),
    3468: ("msg_book_level_low", "This item's level is too low for that book."),
    3353: ("msg_no_free_socket", "This item has no free slots left."),
    3827: ("msg_needs_target", "Use this from the hotbar to pick a target."),
    3849: ("msg_ancient_locked", "Your account has not unlocked that ancient yet."),
    4190: ("msg_cosmetic_locked", "You have not unlocked that cosmetic yet."),
    3850: ("msg_whirlwind_weapon", "You need a melee weapon for that."),
    761: ("msg_no_landing", "There is no place to land there."),
    1836: ("msg_cannot_dash", "You cannot dash there."),
    798: ("msg_already_active", "That is already active."),
    # Messages: scrolls
    572: ("msg_map_revealed", "The map of this area is revealed."),
    573: ("msg_map_key", "Open the map with '"),
    578: ("msg_scroll_destruction", "The ground around you crumbles!"),
    583: ("msg_scroll_death", "Death creeps over you!"),
    592: ("msg_portal_found", "A portal location was found."),
    593: ("msg_portal_none", "No portal location was found."),
    1295: ("msg_portals_found", "Portal locations were found."),
    2008: ("msg_holiday_scroll", "The holiday magic has no effect here."),
    # More refusals
    1116: ("msg_hands_full", "Put down the item you are holding first."),
    1725: ("msg_food_other_quality", "That food does not stack with the one you hold."),
    3451: ("msg_class_weapon", "Your class cannot use that weapon."),
    # Unique monster names: first part, second part and title are joined as they are
    1130: ("unique_first_1130", "Gor"),
    1131: ("unique_first_1131", "Mal"),
    1132: ("unique_first_1132", "Vex"),
    1133: ("unique_first_1133", "Thra"),
    1134: ("unique_first_1134", "Ur"),
    1135: ("unique_first_1135", "Kel"),
    1136: ("unique_first_1136", "Dra"),
    1137: ("unique_first_1137", "Zar"),
    1138: ("unique_first_1138", "Mor"),
    4057: ("unique_first_4057", "Skar"),
    4058: ("unique_first_4058", "Bel"),
    4059: ("unique_first_4059", "Nar"),
    4066: ("unique_first_4066", "Grim"),
    4067: ("unique_first_4067", "Vor"),
    1139: ("unique_second_1139", "gash"),
    1140: ("unique_second_1140", "thak"),
    1141: ("unique_second_1141", "nor"),
    1142: ("unique_second_1142", "vex"),
    1143: ("unique_second_1143", "dul"),
    1144: ("unique_second_1144", "rim"),
    1145: ("unique_second_1145", "goth"),
    1146: ("unique_second_1146", "mar"),
    1147: ("unique_second_1147", "zek"),
    4060: ("unique_second_4060", "rak"),
    4061: ("unique_second_4061", "dun"),
    4062: ("unique_second_4062", "ash"),
    4068: ("unique_second_4068", "mog"),
    4069: ("unique_second_4069", "ruk"),
    1148: ("unique_title_1148", " the Cruel"),
    1149: ("unique_title_1149", " the Vile"),
    1150: ("unique_title_1150", " the Burning"),
    1151: ("unique_title_1151", " the Hungry"),
    1152: ("unique_title_1152", " the Ashen"),
    1153: ("unique_title_1153", " the Deep"),
    4063: ("unique_title_4063", " the Unbroken"),
    4064: ("unique_title_4064", " the Howling"),
    4065: ("unique_title_4065", " the Cursed"),
    3661: ("unique_minion_title", "'s Minion"),
    # Random names of the named wanderers: 1154, one of 1155..1158, one of 1159..1162, joined as they are
    1154: ("wanderer_name_lead", "Sir "),
    1155: ("wanderer_name_1", "Bram"),
    1156: ("wanderer_name_2", "Osric"),
    1157: ("wanderer_name_3", "Tobin"),
    1158: ("wanderer_name_4", "Wulf"),
    1159: ("wanderer_title_1", " the Lost"),
    1160: ("wanderer_title_2", " the Brave"),
    1161: ("wanderer_title_3", " the Mad"),
    1162: ("wanderer_title_4", " the Old"),
    3847: ("msg_account_ancient_unlock", "A new ancient item is unlocked for this class on your account!"),
    # Map dungeon entry speech
    4048: ("map_entry_4a", "Who dares to enter my halls?"),
    4111: ("map_entry_4b", "You will not leave this place."),
    4112: ("map_entry_4c", "Another fool seeking treasure."),
    4113: ("map_entry_4d", "Turn back while you still can."),
    4126: ("map_entry_5", "So you have come this far. It ends here."),
    4213: ("map_entry_7", "The deep remembers every intruder."),
    4224: ("map_entry_8", "Your light will go out down here."),
    4277: ("map_entry_10", "None have ever returned from my domain."),
}


for _sid, _row in GAME_TEXTS.items():
    assert _sid not in NAMED_STRINGS, "string %d is worded twice" % _sid
    NAMED_STRINGS[_sid] = _row


def word_strings_from_roles():
    """The game texts a rule gives a meaning (data/roles/strings.tsv) take their token and their
    wording from their roles; the tables above word the rest."""
    for sid, roles in roles_of("strings").items():
        assert sid < NUM_FIXED_STRINGS, "string %d is not one of the game's own texts" % sid
        token, text = NAMED_STRINGS.get(sid, ("str_%04d" % sid, ""))
        NAMED_STRINGS[sid] = (roles.get("token", token), roles.get("text", text))
        assert NAMED_STRINGS[sid][1], "string %d has a role but no wording" % sid


word_strings_from_roles()


def add_string(token, text):
    global next_string_id
    sid = next_string_id
    next_string_id += 1
    strings[sid] = (token[:63], text)
    return sid


def write_strings():
    rows = []
    for sid in range(NUM_FIXED_STRINGS):
        if sid in NAMED_STRINGS:
            rows.append((sid,) + NAMED_STRINGS[sid])
        else:
            rows.append((sid, "str_%04d" % sid, "Text %d" % sid))
    for sid in sorted(strings):
        rows.append((sid,) + strings[sid])
    os.makedirs(STRINGS, exist_ok=True)
    with open(os.path.join(STRINGS, "strings.tsv"), "w", newline="\n") as f:
        f.write("id\tstring_token\tstring\n")
        for sid, tok, text in rows:
            assert "\t" not in text and text and tok
            f.write("%d\t%s\t%s\n" % (sid, tok, text))


# ---------------------------------------------------------------------------------------------
# Table writer
# ---------------------------------------------------------------------------------------------
def fmt(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, float):
        s = ("%.6f" % v).rstrip("0")
        return s + "0" if s.endswith(".") else s
    return str(v)


def write_table(name, columns, rows):
    os.makedirs(TABLES, exist_ok=True)
    with open(os.path.join(TABLES, name + ".tsv"), "w", newline="\n") as f:
        f.write("\t".join(columns) + "\n")
        for r in rows:
            f.write("\t".join(fmt(r[c]) for c in columns) + "\n")


def title(token):
    return " ".join(w.capitalize() for w in token.split("_"))


# ---------------------------------------------------------------------------------------------
# Sounds: exactly 138 rows (the sound layer keeps handles for 138 rows of 4 alternatives)
# ---------------------------------------------------------------------------------------------
NUM_SOUNDS = 138
SOUND_NAMES = {
    0: "ui_hover", 1: "ui_click", 2: "ui_refuse", 3: "ui_open", 4: "ui_close", 5: "quest_new",
    6: "quest_done", 7: "item_pickup", 8: "item_drop", 9: "door_open", 10: "door_close",
    11: "chest_open", 12: "eat", 13: "dig_dirt", 14: "dig_stone", 15: "dig_ore", 16: "place_block",
    17: "chop", 18: "tree_fall", 19: "sword_swing", 20: "sword_hit", 21: "mace_hit",
    22: "wand_fire", 23: "staff_fire", 24: "arrow_fire", 25: "player_hurt", 26: "player_die",
    27: "level_up", 28: "potion_drink", 29: "spray_water", 30: "music_surface",
    31: "ambient_surface", 32: "coins", 33: "craft", 34: "sleep", 35: "wake",
    36: "ambient_caves", 37: "ambient_deep", 38: "ambient_ruins", 39: "ambient_magma",
    40: "rain_loop", 41: "thunder", 42: "harvest", 43: "plant_seed", 44: "till_soil",
    45: "water_splash", 46: "footstep_dirt", 47: "footstep_stone", 48: "jump", 49: "collect_egg",
    50: "fireball", 51: "frost_bolt", 52: "lightning_bolt", 53: "poison_cloud", 54: "buy",
    55: "sell", 56: "teleport", 57: "shield_block", 58: "dodge", 59: "critical_hit",
    60: "enchant", 61: "socket_crystal", 62: "salvage", 63: "portal_open", 64: "portal_close",
    65: "explosion", 66: "bomb_fuse", 67: "trash", 68: "land", 69: "equip", 70: "unequip",
    71: "torch_light", 72: "cow_moo", 73: "chicken_cluck", 74: "bell_day", 75: "bell_night",
    76: "invasion", 77: "fireworks", 78: "season_change", 79: "shrine", 80: "anvil",
    81: "furnace", 82: "loom", 83: "cauldron", 84: "mill", 85: "npc_greet", 86: "npc_bye",
    87: "book_open", 88: "music_boss", 89: "music_depths", 90: "music_caverns", 91: "heal",
    92: "mana_restore", 109: "bone_rattle", 110: "ambient_abyss", 111: "ambient_badlands_1",
    112: "ambient_badlands_2", 113: "ambient_badlands_3", 114: "ambient_badlands_4",
    115: "slime_squish", 116: "spray_poison", 117: "bat_screech", 118: "wolf_howl",
    119: "spider_hiss", 120: "ghost_wail", 121: "spray_fire", 122: "golem_stomp",
    123: "demon_roar", 124: "skeleton_attack", 125: "zombie_groan", 126: "imp_cackle",
    127: "wraith_attack", 128: "dragon_roar", 129: "warp", 130: "beam_hum", 131: "bow_draw",
    132: "milk_cow", 133: "produce_ready", 134: "corruption", 135: "error_buzz",
    136: "achievement", 137: "boss_death",
}
for i in range(93, 109):
    SOUND_NAMES[i] = "intro_voice_%02d" % (i - 92)
MUSIC = {30, 37, 88, 89, 90}
AMBIENT_LOOPS = {31, 36, 38, 39, 40, 110, 111, 112, 113, 114}
COMBAT = {19, 20, 21, 22, 23, 24, 25, 50, 51, 52, 53, 57, 58, 59, 65, 109, 115, 117, 118, 119,
          120, 122, 123, 124, 125, 126, 127, 128, 137}
MULTI = {13: 3, 14: 3, 17: 2, 19: 3, 20: 3, 21: 2, 25: 2, 46: 4, 47: 4, 72: 2, 73: 2}


def make_sounds():
    rows = []
    for i in range(NUM_SOUNDS):
        tok = SOUND_NAMES[i]
        n = MULTI.get(i, 1)
        music = i in MUSIC or i in AMBIENT_LOOPS
        r = dict(sound=tok, is_music=music, is_combat=i in COMBAT,
                 loops=music or i == 40, volume_mod=0.8 if i in COMBAT else 1.0, num_alts=n)
        for k in range(4):
            r["filename%d" % (k + 1)] = (tok if n == 1 else "%s_%d" % (tok, k + 1)) if k < n else ""
        rows.append(r)
    write_table("sounds", ["sound", "is_music", "is_combat", "loops", "volume_mod", "num_alts",
                           "filename1", "filename2", "filename3", "filename4"], rows)


# ---------------------------------------------------------------------------------------------
# Damage types
# ---------------------------------------------------------------------------------------------
def make_damage_types():
    names = ["physical", "arcane", "fire", "cold", "lightning", "poison"]
    write_table("damage_types", ["damage_type"], [dict(damage_type=n) for n in names])


# ---------------------------------------------------------------------------------------------
# World: block textures, props, tiles
# ---------------------------------------------------------------------------------------------
MATERIALS = ["dirt", "grass", "stone", "clay", "sand", "granite", "marble", "basalt", "ash",
             "ice", "moss", "brick", "plank", "flesh", "crystal", "obsidian"]


def make_block_textures():
    rows = []
    for i in range(166):
        m = MATERIALS[i % len(MATERIALS)]
        rows.append(dict(block_texture="bt_%03d_%s" % (i, m), alternates=(i * 7) % 5 + 1 if i else 0,
                         tech=1 if m in ("brick", "plank", "crystal") else 0))
    write_table("block_textures", ["block_texture", "alternates", "tech"], rows)


def make_props():
    rows = []
    for i in range(100):
        if i == 0:
            tok = "none"
        elif i in (36, 37, 38, 39, 66, 67):
            tok = "select_mark_%d" % i
        elif 72 <= i <= 99:
            tok = "ore_vein_%d" % (i - 72)
        elif i < 20:
            tok = "grass_tuft_%d" % i
        elif i < 30:
            tok = "flesh_growth_%d" % (i - 20)
        elif i < 36:
            tok = "crack_%d" % (i - 30)
        else:
            tok = "dirt_overlay_%d" % i
        ore = 72 <= i <= 99
        rows.append(dict(prop_type=tok, pixel_x=(i % 16) * 8, pixel_y=(i // 16) * 8, pixel_width=8,
                         pixel_height=8, world_z=0.5 + (i % 4) * 0.01, can_flip=i % 3 == 0,
                         dig_item=96 + (i - 72) % 13 if ore else -1,
                         map_red=(i * 37) % 256, map_green=(i * 91) % 256, map_blue=(i * 53) % 256))
    write_table("props", ["prop_type", "pixel_x", "pixel_y", "pixel_width", "pixel_height", "world_z",
                          "can_flip", "dig_item", "map_red", "map_green", "map_blue"], rows)


def tile_kind(t):
    if t == 0:
        return "empty"
    if t in (1, 26, 28, 30, 31, 58):
        return "dirt"
    if t in (2, 68, 69, 70, 71, 73):
        return "grass"
    if t == 72:
        return "timed"
    if t in (91, 92):
        return "flesh"
    if 96 <= t <= 110:
        return "ore"
    if t % 4 == 0:
        return "brick"
    return "stone"


def make_tiles():
    rows = []
    for t in range(150):
        k = tile_kind(t)
        hp = dict(empty=0, dirt=20, grass=20, timed=10, flesh=40, ore=100, brick=80, stone=60)[k]
        hp += (t // 30) * 10 if k in ("stone", "ore", "brick") else 0
        tex = t % 166
        col = dict(empty=(0, 0, 0), dirt=(120, 80, 40), grass=(60, 160, 50), timed=(200, 200, 90),
                   flesh=(170, 40, 60), ore=(150, 150, 170), brick=(160, 70, 50),
                   stone=(110, 110, 115))[k]
        rows.append(dict(
            rlg_tile="empty" if t == 0 else "%s_%03d" % (k, t),
            dig_sound={"dirt": 13, "grass": 13, "ore": 15}.get(k, 14) if t else -1,
            hp=hp, item=(t if t <= 40 else 1 + t % 40) if t else -1,
            dirt_overlay=k in ("stone", "ore", "brick"), creep_kill=k in ("dirt", "grass", "stone"),
            paladin_replace=t == 72, blocks_ambient=t != 0, is_stone=k == "stone",
            is_dirt=k in ("dirt", "grass"), is_ore=k == "ore", light=12 if k == "ore" and t % 5 == 0 else 0,
            dig_prop=72 + (t - 96) if k == "ore" else -1, dirt_zone=(t // 25) % 6,
            dirt_red=col[0], dirt_green=col[1], dirt_blue=col[2],
            texture_top=tex, texture_front=tex, texture_side=(tex + 1) % 166,
            texture_bottom=(tex + 2) % 166,
            map_red=min(255, col[0] + t % 20), map_green=min(255, col[1] + t % 13),
            map_blue=min(255, col[2] + t % 7)))
    write_table("tiles", ["rlg_tile", "dig_sound", "hp", "item", "dirt_overlay", "creep_kill",
                          "paladin_replace", "blocks_ambient", "is_stone", "is_dirt", "is_ore",
                          "light", "dig_prop", "dirt_zone", "dirt_red", "dirt_green", "dirt_blue",
                          "texture_top", "texture_front", "texture_side", "texture_bottom",
                          "map_red", "map_green", "map_blue"], rows)


# ---------------------------------------------------------------------------------------------
# Items
# ---------------------------------------------------------------------------------------------
NUM_ITEMS = 1023
SLOTS = ["hands", "head", "chest", "gloves", "feet", "ring", "amulet", "hat", "pet", "trinket",
         "back", "outfit"]


def ranges(*spec):
    out = []
    for s in spec:
        if isinstance(s, tuple):
            out.extend(range(s[0], s[1] + 1))
        else:
            out.append(s)
    return out


# Later families win over earlier ones for a class named twice.
FAMILIES = [
    ("misc", ranges((0, NUM_ITEMS - 1))),
    ("readable", ranges((181, 193), (206, 228), (278, 286), 302, 303, (339, 342), 480, 529, 531,
                        577, (607, 611), 627, 672, 673, (728, 731), (768, 776), (804, 812), 872,
                        891, (973, 978), 999, 1000, 1015, 1016)),
    ("block", ranges((1, 40), 359, 483, 630, 689, 690, (699, 716), (859, 869), 1001, 1002)),
    ("meat", ranges((48, 50), 53, 62, 81, 82, 481, 482, 524, 525, 613)),
    ("ore", ranges((96, 108), 396, 398, (489, 505), (635, 641))),
    ("armour", ranges((115, 138), (400, 403), (493, 496), (507, 510), (643, 650))),
    ("hat", ranges((140, 156), 537, 538, (595, 597), 651, 998)),
    ("wand", ranges((157, 174), 485, 488, 849, 851, 852, 858)),
    ("melee", ranges((420, 477), (547, 574), 453, 454, 848, 850, (853, 857))),
    ("potion", ranges((175, 180), 395, (614, 619), 671, 972)),
    ("coffee", ranges(177, 667, 668)),
    ("mushroom", ranges((195, 202), (760, 767))),
    ("ring", ranges((205, 227))),
    ("crystal", ranges((229, 248), (360, 363), (389, 394), (989, 993))),
    ("ancient", ranges((250, 276), (364, 371), 405, (434, 437), 452, (459, 463), 478, 534, 546,
                       (578, 581), (653, 662), (675, 682))),
    ("unique", ranges(259, 498, 499, 802, 803, (357, 358), (372, 388), (500, 502), (777, 797))),
    ("blueprint", ranges((277, 283), 479, 530, 624, 631, 632, 663, 669, 698, 733)),
    ("set", ranges((319, 328), (598, 601), (735, 759))),
    ("pet", ranges((329, 338), 535, 536, (582, 593), 695, (871, 878))),
    ("pick", ranges(356, 628, 629, 634, 890)),
    ("seed", ranges((407, 415), 497, 511, 696, 697)),
    ("food", ranges((514, 528), (620, 626), 664, 666, 670)),
    ("egg", ranges(532, 588)),
    ("currency", ranges(0, 417, 533, 674, (718, 722), 1021, 1022)),
    ("brew", ranges(540, 541, 875)),
    ("back", ranges((543, 545), 575, 576, 594, 652, 995)),
    ("special", ranges(583, 586, 587, 608, 873, 979, 1017, 1019)),
    ("outfit", ranges((879, 887), 996, 997)),
    ("runeword", ranges((892, 971), (1003, 1012))),
    ("axe", ranges(41, 45)),
]
# The skill-tree ancients are the warrior's and the wizard's levelling ancients (levels 1, 5, 10,
# 15 and 20 in this order, as the character upgrade that reset them names them): an ancient is
# made upgradeable, and so gets its tree, only as a class's levelling ancient.
TREE_CLASS_ANCIENTS = [459, 461, 460, 462, 463, 265, 268, 267, 370, 371]
TREE_ANCIENTS = set(TREE_CLASS_ANCIENTS)


def class_ancients(fam):
    """The five levelling ancients of each class, in the order of CLASSES (40 classes)."""
    plain = [c for c in sorted(fam) if fam[c] == "ancient" and c not in TREE_ANCIENTS]
    return plain[:30] + TREE_CLASS_ANCIENTS


RECIPE_LOCKED = {43: 2, 44: 3, 47: 7, 77: 204, 78: 201, 79: 201, 356: 141, 407: 162, 408: 162,
                 409: 162, 410: 162, 411: 162}


def item_family_table():
    """The family of every class: the family ranges, then the family a role names (data/roles)."""
    fam = {}
    for name, classes in FAMILIES:
        for c in classes:
            fam[c] = name
    for c, roles in roles_of("items").items():
        if "family" in roles:
            fam[c] = roles["family"]
    return fam


def role_value(default, text):
    """A role's value in the type of the column's default."""
    if isinstance(default, bool):
        return text.strip() not in ("0", "", "false", "False")
    if isinstance(default, float):
        return float(text)
    if isinstance(default, int):
        return int(text, 0)
    return text


def apply_roles(table, i, row):
    """Writes the columns the roles of row i name over what the family rules gave it."""
    for role, value in roles_of(table).get(i, {}).items():
        if role in row:
            row[role] = role_value(row[role], value)


# The player's look options per worn or held kind (the fewest of the human and ogre sheets in
# data/assets/player_sheets.tsv): a worn or held item's gfx_offset picks one of them.
LOOK_OPTIONS_BY_SLOT = {1: 32, 2: 32, 3: 32, 4: 32, 7: 25, 10: 8}
LOOK_OPTIONS_BY_WEAPON = {1: 2, 2: 10, 4: 6, 8: 6, 16: 6, 32: 6, 64: 6}
PICK_LOOKS, AXE_LOOKS = 6, 2


def look_in_range(r):
    """The row's gfx_offset folded into the look options of every kind it is worn or held as."""
    counts = [LOOK_OPTIONS_BY_SLOT.get(r["slot"], 0), LOOK_OPTIONS_BY_WEAPON.get(r["weapon_type"], 0),
              PICK_LOOKS if r["is_pick"] else 0, AXE_LOOKS if r["is_axe"] else 0]
    counts = [n for n in counts if n > 0]
    return r["gfx_offset"] % min(counts) if counts else r["gfx_offset"]


# The beds a seed is planted on (the dirt mounds and the mushroom mound): planting looks for one
# near the player, so they take part in the near-the-player test.
SEED_BEDS = (72, 73, 108, 152, 153)


def set_item_fields_from_roles(rows):
    """The item strings a rule reads for one class (data/roles/*.tsv, table items): "name" and
    "desc" reword the row's two strings (the columns the roles name were set by apply_roles)."""
    for c, roles in roles_of("items").items():
        r = rows[c]
        for role, value in roles.items():
            if role in ("name", "desc"):
                sid = r["display_string" if role == "name" else "desc_string"]
                strings[sid] = (strings[sid][0], value)


# The item fields the quests' roles set (data/roles/quests.tsv): what places a quest's object,
# the start quests' sticks, the garden's hoe; and the names those items show.
QUEST_TOOLS = {"hoe": dict(is_hoe=True, slot=0, handed=1, rightarm_index=3, use_sound=17, min_damage=2,
                           max_damage=4, atk_rate=18, gold_cost=30)}


def apply_quest_item_roles(c, r):
    """A quest's tool role gives the row the fields of its kind (the columns the roles name were
    set by apply_roles, the names by set_item_fields_from_roles)."""
    role = roles_of("items").get(c, {})
    if "tool" in role:
        r.update(QUEST_TOOLS[role["tool"]])


def make_items():
    fam = item_family_table()
    levelling = set(class_ancients(fam))
    index_in_family = {}
    rows = []
    for c in range(NUM_ITEMS):
        f = fam[c]
        n = index_in_family.get(f, 0)
        index_in_family[f] = n + 1
        tier = n % 10 + 1
        tok = "%s_%d" % (f, c)
        r = dict(item_type=tok, display_string=add_string("item_name_%d" % c,
                 "%s %d" % (title(f), n + 1) if f not in ("currency",) or c != 0 else "Gold"),
                 desc_string=add_string("item_desc_%d" % c, "%s %s of tier %d (class %d)." % (
                     "An" if f[0] in "aeiou" else "A", f, tier, c)),
                 use_sound=-1, inv_sound=7, gfx_offset=c % 256, weapon_end_x=0.0, weapon_end_y=0.0,
                 descent_drop=f not in ("blueprint", "seed"), show_ilevel=f in (
                     "armour", "hat", "wand", "melee", "ring", "set", "unique", "pick"),
                 show_desc=True, char_bound=f in ("ancient", "special"), slot=-1, icon=c % 1024,
                 rightarm_index=0, handed=0, weapon_type=0, is_pick=False, is_axe=False,
                 is_hoe=False, potion_type=0, is_scroll=False, is_mushroom=False, is_ancient=False,
                 ancient_rarity=0, ancient_ranks=0, ancient_version=0, unique_rarity=0, region=0,
                 is_blueprint=False, is_runeword=0, is_ambient=False, is_crop=0, is_ore=False,
                 is_metal_bar=False, is_special=False, can_enchant=False, season_flags=0,
                 block_class=-1, object_class=-1, operate_class=-1, extra_percent=0,
                 is_consumable=False, feed=0, slevel_req=0, stack_count=0, auto_pickup=False,
                 slot_shape=0, crystal_shape=0, damage_type=0, min_damage=0, max_damage=0,
                 atk_rate=0, emblem_cost=0, compost_cost=0, gold_cost=5 + 3 * tier,
                 sell_percent=25, can_trash=True)
        if f == "block":
            r.update(block_class=c if 1 <= c <= 149 else 1 + c % 149, stack_count=999,
                     gold_cost=1, inv_sound=16)
        elif f in ("meat", "food", "egg", "coffee", "brew"):
            r.update(feed=10 + 5 * tier, stack_count=50, is_consumable=True, gold_cost=4 + tier)
        elif f == "ore":
            # The ores are the classes the roles name (each reveals its recipe group when picked
            # up); every other class of the family is a metal bar.
            ore = roles_of("items").get(c, {}).get("is_ore") == "1"
            r.update(is_ore=ore, is_metal_bar=not ore, stack_count=250, auto_pickup=True,
                     gold_cost=10 * tier)
        elif f in ("armour", "set"):
            r.update(slot=[2, 3, 4, 1][n % 4], can_enchant=True, slot_shape=1 + n % 4,
                     gold_cost=40 * tier, show_ilevel=True)
        elif f == "hat":
            r.update(slot=7, can_enchant=True, gold_cost=30 * tier)
        elif f == "ring":
            # Every ring is worn in the ring slot; the second ring slot takes a ring only from
            # level 25 on (the equipment click's fit rule), never by the row itself.
            r.update(slot=5, can_enchant=True, gold_cost=60 * tier)
        elif f == "wand":
            # The muzzle is a point of the player's 32 x 32 sprite cell (the hand holds the
            # wand near (11, 20)): in front of the hand, at the height of the player's middle.
            r.update(weapon_type=1 if n % 3 else 2, slot=0, handed=1, rightarm_index=2,
                     weapon_end_x=26.0, weapon_end_y=21.0, use_sound=22, damage_type=n % 6,
                     min_damage=2 + 3 * tier, max_damage=5 + 5 * tier, atk_rate=20 - tier,
                     can_enchant=True, gold_cost=50 * tier)
        elif f == "melee":
            wt = int(roles_of("items").get(c, {}).get("weapon_type", [4, 8, 16, 32, 64][n % 5]))
            r.update(weapon_type=wt, slot=0, handed=2 if wt >= 32 else 1, rightarm_index=1,
                     use_sound=19, damage_type=0, min_damage=3 + 4 * tier, max_damage=6 + 7 * tier,
                     atk_rate=18 - tier, can_enchant=True, gold_cost=50 * tier)
        elif f == "potion":
            r.update(potion_type=1 if c == 176 else 2 + n % 4, stack_count=20, is_consumable=True,
                     gold_cost=25)
        elif f == "mushroom":
            r.update(is_mushroom=True, stack_count=99, feed=3, auto_pickup=True, gold_cost=2)
        elif f == "crystal":
            r.update(crystal_shape=1 + n % 4, stack_count=10, gold_cost=100 + 20 * tier)
        elif f == "ancient":
            r.update(is_ancient=True, ancient_rarity=0 if c in levelling else 1 + n % 3,
                     ancient_ranks=5 + n % 6, ancient_version=1 if c in TREE_ANCIENTS else 0,
                     region=1 if n % 4 else 3, can_trash=False, sell_percent=0)
            # The tooltip shows rank k's text at desc_string + k (1 .. ancient_ranks): right
            # after the description, before the next row's name.
            for k in range(1, r["ancient_ranks"] + 1):
                add_string("item_rank_%d_%d" % (c, k), "Rank %d: its power grows by %d%%." % (k, 10 * k))
        elif f == "unique":
            r.update(unique_rarity=1 + n % 3, region=1 if n % 3 else 2, slot=[2, 3, 4, 1][n % 4],
                     can_enchant=True, gold_cost=500 + 50 * tier)
        elif f == "blueprint":
            r.update(is_blueprint=True, gold_cost=200, object_class=n % 183)
        elif f == "pet":
            r.update(is_ambient=True, slot=8, emblem_cost=20 + n, can_trash=False)
        elif f == "pick":
            r.update(is_pick=True, slot=0, handed=1, rightarm_index=3, use_sound=19,
                     min_damage=2 + tier, max_damage=4 + 2 * tier, atk_rate=16, gold_cost=30 * tier)
        elif f == "axe":
            r.update(is_axe=True, slot=0, handed=1, rightarm_index=3, use_sound=17,
                     min_damage=2, max_damage=5, atk_rate=18, gold_cost=30)
        elif f == "seed":
            r.update(season_flags=1 << (n % 4), slevel_req=n, object_class=9 + n % 10,
                     stack_count=50, gold_cost=8)
        elif f == "currency":
            r.update(stack_count=9999 if c == 0 else 999, auto_pickup=True, sell_percent=0,
                     gold_cost=1 if c == 0 else 0)
        elif f == "back":
            r.update(slot=10, compost_cost=50 + 10 * n)
        elif f == "outfit":
            r.update(slot=11, compost_cost=80 + 10 * n)
        elif f == "special":
            r.update(is_special=True, can_trash=False)
        elif f == "readable":
            r.update(is_scroll=True, stack_count=10)
        elif f == "runeword":
            r.update(is_runeword=1, stack_count=0, gold_cost=300)
        if c in (420, 421, 422):
            r.update(is_hoe=True)
        apply_roles("items", c, r)
        apply_quest_item_roles(c, r)
        r.update(gfx_offset=look_in_range(r))
        rows.append(r)
    set_item_fields_from_roles(rows)
    cols = ["item_type", "display_string", "desc_string", "use_sound", "inv_sound", "gfx_offset",
            "weapon_end_x", "weapon_end_y", "descent_drop", "show_ilevel", "show_desc", "char_bound",
            "slot", "icon", "rightarm_index", "handed", "weapon_type", "is_pick", "is_axe", "is_hoe",
            "potion_type", "is_scroll", "is_mushroom", "is_ancient", "ancient_rarity",
            "ancient_ranks", "ancient_version", "unique_rarity", "region", "is_blueprint",
            "is_runeword", "is_ambient", "is_crop", "is_ore", "is_metal_bar", "is_special",
            "can_enchant", "season_flags", "block_class", "object_class", "operate_class",
            "extra_percent", "is_consumable", "feed", "slevel_req", "stack_count", "auto_pickup",
            "slot_shape", "crystal_shape", "damage_type", "min_damage", "max_damage", "atk_rate",
            "emblem_cost", "compost_cost", "gold_cost", "sell_percent", "can_trash"]
    write_table("items", cols, rows)
    return fam


def make_equipment_slots():
    rows = [dict(equipment_slot=s, display_string=add_string("slot_%s" % s, title(s)),
                 has_stats=i <= 7 or i == 9) for i, s in enumerate(SLOTS)]
    write_table("equipment_slots", ["equipment_slot", "display_string", "has_stats"], rows)


def make_treasure(fam):
    by_family = {}
    for c, f in sorted(fam.items()):
        by_family.setdefault(f, []).append(c)
    leaf_families = ["ore", "food", "potion", "mushroom", "crystal", "ring", "armour", "wand",
                     "melee", "hat", "block", "meat", "seed", "readable"]
    rows = []
    for t in range(100):
        f = leaf_families[t % len(leaf_families)]
        pool = by_family[f]
        r = dict(treasure_table="tt_%02d_%s" % (t, f))
        weights = [40, 30, 20, 8, 2]
        for k in range(5):
            r["weight_%d" % k] = weights[k]
            r["item_%d" % k] = pool[(t * 5 + k * 3) % len(pool)]
            r["table_%d" % k] = -1
        rows.append(r)
    # The unique roll: its first two outcomes consult the ordinary tables of the two regions.
    rows[16].update(treasure_table="tt_16_unique_roll", item_0=-1, table_0=13, item_1=-1,
                    table_1=82, weight_0=600, weight_1=300, weight_2=60, weight_3=40, weight_4=24,
                    item_2=by_family["unique"][0], item_3=by_family["unique"][1],
                    item_4=by_family["unique"][2])
    cols = ["treasure_table"]
    for k in range(5):
        cols += ["weight_%d" % k, "item_%d" % k, "table_%d" % k]
    write_table("treasure", cols, rows)


# ---------------------------------------------------------------------------------------------
# Monsters
# ---------------------------------------------------------------------------------------------
MONSTERS = [
    # zone 0 (surface)
    "slime", "bat", "wolf", "crow", "boar", "bandit", "scarecrow", "wisp",
    # zone 1
    "cave_spider", "rat_king", "goblin", "kobold", "mole", "fungus_man", "cave_bat", "skeleton",
    # zone 2
    "zombie", "ghoul", "ghost", "cultist", "mimic", "gargoyle", "lizardman", "dark_elf",
    # zone 3
    "golem", "troll", "harpy", "naga", "wraith", "banshee", "ogre", "basilisk",
    # zone 4
    "imp", "hellhound", "fire_elemental", "salamander", "lava_worm", "succubus", "pit_fiend",
    "ash_wraith",
    # zone 5
    "lich", "death_knight", "bone_dragon", "void_eye", "shade", "abomination", "horror",
    "soul_eater",
    # badlands (zones 0..3)
    "sand_crawler", "vulture", "scorpion", "dust_devil", "mummy", "sphinx_cub", "sand_wyrm",
    "jackal", "dune_raider", "cactus_beast", "sun_priest", "storm_hawk", "obelisk_guard",
    "tomb_lord", "sand_golem", "plague_rat",
    # bosses and specials
    "slime_queen", "spider_matriarch", "necromancer_boss", "golem_king", "demon_lord", "lich_king",
    "badlands_pharaoh", "nightmare_horror", "miniboss_brute", "miniboss_shaman", "cow", "chicken",
    "sheep", "pig", "bee_swarm", "town_guard", "ancient_tree_spirit",
]
assert len(MONSTERS) == 81
UNDEAD = {"skeleton", "zombie", "ghoul", "ghost", "wraith", "banshee", "ash_wraith", "lich",
          "death_knight", "bone_dragon", "shade", "mummy", "tomb_lord", "necromancer_boss", "lich_king",
          "badlands_pharaoh"}
DEMON = {"imp", "hellhound", "succubus", "pit_fiend", "demon_lord", "abomination", "horror",
         "soul_eater", "nightmare_horror"}
RANGED = {"bandit", "kobold", "cultist", "dark_elf", "naga", "succubus", "lich", "sun_priest",
          "miniboss_shaman", "necromancer_boss", "lich_king", "fire_elemental", "void_eye"}
WALLERS = {"mole", "lava_worm", "sand_wyrm"}
PASSIVE = {"cow", "chicken", "sheep", "pig", "town_guard"}


# Class ids that the game code gives a role of its own. Such a class never sits in a zone group
# (`zone`) or a badlands group (`badlands_zone`): the code creates it where its role needs it.
#
#   class  role                                   made by
#   -----  -------------------------------------  -------------------------------------------------
#     4    corruption bringer (one at a time)     the corrupted band's upkeep
#    15    beholder boss (zone 1 boss)            the zone's boss room
#    17    flooded rooms' walker                  rooms flagged "every monster class 17"; hatchlings
#    21    heart boss (zone 2 boss)               the zone's boss room
#    22    heart boss eye                         the heart boss
#    28    snake boss (zone 3 boss)               the zone's boss room
#    32    necromancer's pet                      the player's necromancer skill
#    37    violet eye (a short-lived ally)        a player power
#    39    boss 4 (zone 4 boss)                   the zone's boss room
#    40    boss 4 eye (its shield)                boss 4
#    42    roaming monster                        the roaming-monster placement
#    43    familiar                               the player's wizard skill
#    44    Halloween dread                        a seasonal hat
#    45    Halloween dread                        a seasonal hat
#    46    Christmas boss                         a seasonal scroll
#    49    t-familiar                             an ancient item's power
#    50    boss 5 (zone 5 boss)                   the zone's boss room
#    51    boss 5 eye                             boss 5
#    52    boss 5 beam pod                        boss 5
#    59    skeleton ogre (set-piece monster)      a set piece
#    64    badlands miniboss (zone 2)             the badlands boss room
#    65    miniboss heart                         the badlands minibosses
#    70    badlands boss (zone 3)                 the badlands boss room
#    71    badlands miniboss (zone 1)             the badlands boss room
#    72    Halloween dread                        a seasonal hat
#    73    Krampus (seasonal map boss)            the seasonal map
#    74    Krampus's wisp                         Krampus
#    75    Krampus's orb                          Krampus
#    76    black-and-white boss                   set piece
#    77    Samhain (map boss, comes in twos)      the seasonal map
#    78    Mogravain (map boss)                   the seasonal map
#    79    Mogravain's imp                        Mogravain
#    80    Mogravain's orb                        Mogravain
#
# Ordinary classes that the code also names, and that stay in groups: 0, 1, 2 (night monsters
# near the surface), 5, 55 (named invasion leaders), 6, 11, 53, 56 (town invaders), 3, 9, 14, 23,
# 41, 54, 60 (wall walkers; 3, 23, 34, 41, 54, 68 also hatch from eggs), 2 and 53 (eyes that spawn
# or shoot), 6 and 13 (explode on death), 26, 56, 69 (ghosts), 27, 35, 38 (always see their
# target), 36 (born from a dying monster), 47 (never gets the fourth nightmare buff), 58 (hidden
# until hit), 30, 34, 57, 62, 66, 67, 68 (own animations or moves).
MONSTER_BOSSES = {15, 21, 28, 39, 50, 46, 59, 64, 70, 71, 73, 76, 77, 78}
MONSTER_SEASONAL = {44, 45, 72}
MONSTER_PARTS = {22, 40, 51, 52, 65, 75, 80}
MONSTER_MINIONS = {74, 79}
MONSTER_ALLIES = {32, 37, 43, 49}
MONSTER_LONERS = {4, 17, 42}
MONSTER_SPECIAL = (MONSTER_BOSSES | MONSTER_SEASONAL | MONSTER_PARTS | MONSTER_MINIONS |
                   MONSTER_ALLIES | MONSTER_LONERS)
NUM_MONSTER_ZONES, MONSTERS_PER_ZONE = 6, 8
NUM_BADLANDS_ZONES, MONSTERS_PER_BADLANDS_ZONE = 4, 4


def monster_groups():
    """(zone, badlands zone) of every class: the ordinary classes in id order, eight per zone;
    the badlands groups take the last sixteen of them, four per zone."""
    ordinary = [i for i in range(len(MONSTERS)) if i not in MONSTER_SPECIAL]
    assert len(ordinary) <= NUM_MONSTER_ZONES * MONSTERS_PER_ZONE
    assert len(ordinary) >= NUM_BADLANDS_ZONES * MONSTERS_PER_BADLANDS_ZONE
    zone = {c: k * NUM_MONSTER_ZONES // len(ordinary) for k, c in enumerate(ordinary)}
    badlands = ordinary[-NUM_BADLANDS_ZONES * MONSTERS_PER_BADLANDS_ZONE:]
    bz = {c: k // MONSTERS_PER_BADLANDS_ZONE for k, c in enumerate(badlands)}
    return [(zone.get(i, -1), bz.get(i, -1)) for i in range(len(MONSTERS))]


def make_monster_sprites():
    rows = []
    for i, m in enumerate(MONSTERS):
        rows.append(dict(monster_sprite_sheet=m, active=True, filename="mon_%s" % m,
                         palette_file="pal_%s" % m if i % 9 == 4 else ".", height=256 if i % 3 else 128))
    write_table("monster_sprites", ["monster_sprite_sheet", "active", "filename", "palette_file",
                                    "height"], rows)


# The zone whose depth sets a special class's base hit points and damage (others: 3).
MONSTER_ROLE_DEPTH = {15: 1, 21: 2, 22: 2, 28: 3, 39: 4, 40: 4, 50: 5, 51: 5, 52: 5, 71: 3, 64: 4,
                      65: 4, 70: 5}


def monster_flags(i, m, zone, bz):
    """The role-dependent columns of class i."""
    special = i in MONSTER_SPECIAL
    boss = i in MONSTER_BOSSES or i in MONSTER_SEASONAL
    part = i in MONSTER_PARTS
    ally = i in MONSTER_ALLIES
    passive = not special and m in PASSIVE
    # Flying is how a class moves: every class has its movement modes, and only the classes
    # whose modes fly (data/roles/monsters.tsv) fly; a name alone makes no flier.
    roles = roles_of("monsters").get(i, {})
    flies = roles.get("flies") == "1"
    return dict(boss=boss, part=part, ally=ally, passive=passive, flies=flies,
                title=boss, can_deactivate=not (boss or part or ally or i in MONSTER_MINIONS),
                ultra_100=boss or part, can_be_unique=not special or i == 17,
                gives_exp=not (passive or part or ally),
                nightmare=not special and zone >= 0 and (i % 2 == 0 or i >= 53),
                gold_drop=not (passive or part or ally),
                no_drops=passive or part or ally or i in MONSTER_MINIONS)


def make_monsters():
    idle = [109, 115, 117, 118, 119, 120, 122, 123, 125, 126]
    attack = [20, 21, 24, 50, 51, 52, 53, 124, 127, 128]
    groups = monster_groups()
    rows = []
    for i, m in enumerate(MONSTERS):
        zone, bz = groups[i]
        depth = zone if zone >= 0 else MONSTER_ROLE_DEPTH.get(i, bz + 2 if bz >= 0 else 3)
        lvl = depth + 1
        f = monster_flags(i, m, zone, bz)
        boss = f["boss"]
        ranged = m in RANGED
        name = title(m)
        r = dict(code_name=m, display_string=add_string("monster_%s" % m, name),
                 ultra_string=add_string("monster_ultra_%s" % m, "Ultra " + name), title=f["title"],
                 can_deactivate=f["can_deactivate"], sprite_sheet=i, idle_sound=idle[i % 10],
                 attack_sound=attack[i % 10], ultra_100=f["ultra_100"], can_be_unique=f["can_be_unique"],
                 is_demon=m in DEMON, is_undead=m in UNDEAD, flies=f["flies"],
                 fly_bob=f["flies"] and i % 2 == 0,
                 waller=roles_of("monsters").get(i, {}).get("waller") == "1" or (
                     m in WALLERS and i not in MONSTER_SPECIAL),
                 gives_exp=f["gives_exp"], hp=(40 * lvl + 10 * (i % 8)) * (20 if boss else 1),
                 ultra_hp=(80 * lvl + 20 * (i % 8)) * (20 if boss else 1),
                 regen_per_sec=lvl if boss or m in UNDEAD else 0,
                 world_width=2.5 if boss else 1.0 + (i % 3) * 0.25,
                 world_height=3.0 if boss else 1.0 + (i % 4) * 0.25,
                 damage_type=[0, 2, 3, 4, 5, 1][i % 6] if i % 3 == 0 else 0,
                 min_damage=2 * lvl + i % 4, max_damage=4 * lvl + i % 6,
                 atk_rate=90 if ranged else 60, atk_range=8.0 if ranged else 1.5,
                 ranged_atk=ranged, fast_atk_anim=i % 4 == 1,
                 speed=0.6 + (i % 5) * 0.1, jump_speed=0.0 if f["flies"] else 0.35, anim_speed=1.0,
                 has_wand=ranged, rotate_x=10.0, rotate_y=20.0, wand_end_x=22.0, wand_end_y=8.0,
                 zone=zone, surface_respawn=zone == 0, nightmare=f["nightmare"],
                 badlands_zone=bz, gold_drop=f["gold_drop"],
                 survival_drop=not f["no_drops"] and i % 5 == 0,
                 drop_rate=100 if boss else (0 if f["no_drops"] else 10 + i % 10),
                 treasure=16 if boss else (i % 99 if not f["no_drops"] else 4))
        rows.append(r)
    assert sum(1 for r in rows if r["nightmare"]) >= 24
    for r, i in zip(rows, range(len(rows))):
        assert i not in MONSTER_SPECIAL or (r["zone"] == -1 and r["badlands_zone"] == -1)
    cols = ["code_name", "display_string", "ultra_string", "title", "can_deactivate", "sprite_sheet",
            "idle_sound", "attack_sound", "ultra_100", "can_be_unique", "is_demon", "is_undead", "flies",
            "fly_bob", "waller", "gives_exp", "hp", "ultra_hp", "regen_per_sec", "world_width",
            "world_height", "damage_type", "min_damage", "max_damage", "atk_rate", "atk_range",
            "ranged_atk", "fast_atk_anim", "speed", "jump_speed", "anim_speed", "has_wand", "rotate_x",
            "rotate_y", "wand_end_x", "wand_end_y", "zone", "surface_respawn", "nightmare",
            "badlands_zone", "gold_drop", "survival_drop", "drop_rate", "treasure"]
    write_table("monsters", cols, rows)


def make_monster_scaling():
    rows = []
    for i in range(110):
        lvl = i + 1
        hp = 1.07 ** i
        dmg = 1.05 ** i
        rows.append(dict(level=lvl, monster_hp_scale=round(hp, 4), monster_dmg_scale=round(dmg, 4),
                         armor=2 * i, monster_hp_creative=round(hp * 0.5, 4),
                         monster_dmg_creative=round(dmg * 0.5, 4), expected_plr_armor=6 * lvl,
                         xp_per_mob=int(round(12 * 1.09 ** i))))
    write_table("monster_scaling", ["level", "monster_hp_scale", "monster_dmg_scale", "armor",
                                    "monster_hp_creative", "monster_dmg_creative",
                                    "expected_plr_armor", "xp_per_mob"], rows)


# ---------------------------------------------------------------------------------------------
# Objects and pets
# ---------------------------------------------------------------------------------------------
OBJECT_NAMES = {
    0: "torch", 1: "campfire", 2: "wall_torch", 3: "standing_torch", 4: "chimney_smoke",
    5: "workbench", 6: "anvil", 7: "furnace", 8: "loom", 9: "sapling_oak", 10: "young_oak",
    11: "oak_tree", 12: "oak_top", 13: "oak_stump", 14: "pine_tree", 15: "pine_top",
    16: "pine_stump", 17: "sapling_birch", 18: "young_birch", 19: "birch_tree", 20: "birch_top",
    21: "birch_stump", 22: "willow_tree", 23: "willow_top", 24: "willow_stump", 26: "berry_bush",
    28: "beehive", 29: "well", 30: "mailbox", 31: "noticeboard", 33: "bed", 34: "homestone",
    35: "mirror", 36: "alchemy_table", 42: "cow_pen", 56: "rose_bush", 60: "grape_vine",
    71: "apple_bush", 72: "crop_plot", 73: "scarecrow_post", 74: "chest", 75: "chest_open",
    78: "door_wood", 79: "door_wood_open", 80: "door_iron", 81: "door_iron_open",
    82: "door_stone", 83: "door_stone_open", 84: "shrine", 108: "mound", 109: "timed_crystal",
    112: "mystery_seedling", 117: "morph_plant", 124: "ancient_tree", 125: "ancient_top",
    126: "ancient_stump", 147: "fountain", 148: "windmill", 167: "vault_door", 179: "chimney_a",
    180: "chimney_b", 181: "chimney_c", 182: "chimney_d",
}
ANIMATED = {0, 1, 2, 3, 4, 5, 147, 148, 179, 180, 181, 182}


# Every class the objects' operate step acts on (the crafting stations, beds, homestone, chests,
# doors, shrine, altar, portals, mushrooms and crystal plants, refrigerator, composter and the
# rest): an object that cannot be operated is never handed to it.
OPERATED = {5, 6, 7, 8, 29, 30, 31, 33, 34, 35, 36, 74, 76, 84, 86, 88, 109, 127, 128, 129, 130, 136, 140,
            144, 154, 161} | set(range(97, 107)) | set(range(113, 116))


def object_name(o):
    """An object class's token: its role's name, else the family name table's."""
    return roles_of("objects").get(o, {}).get("name") or OBJECT_NAMES.get(o, "object_%03d" % o)


# The object fields the quests' roles set (data/roles/quests.tsv): what a quest's objects become
# when picked up or taken to a new world, and the start quests' sticks.
QUEST_OBJECT_FIELDS = ("pickup_item", "new_world_item", "interact_item", "interact_quantity", "can_pickup")


def make_objects():
    rows = []
    for o in range(183):
        tok = object_name(o)
        tree = tok.endswith("_tree")
        growing = tok.startswith("sapling") or tok.startswith("young")
        door = 78 <= o <= 83
        torch = o in (0, 1, 2, 3)
        replace = -1
        if growing:
            replace = o + 1 if tok.startswith("sapling") else o + 1
        elif door:
            replace = o + 1 if o % 2 == 0 else o - 1
        elif o == 74:
            replace = 75
        r = dict(object_type=tok, display_string=add_string("object_%s" % tok, title(tok)),
                 use_sound=9 if door else (11 if o == 74 else -1), can_deactivate=not (torch or o in ANIMATED),
                 is_chopable=tree or growing or o in (26, 56, 60, 71), can_select=True,
                 can_operate=door or o in OPERATED,
                 can_pickup=o not in (11, 14, 19, 22, 124, 34) and not door,
                 # Picked up with Shift and a right click; a plain right click opens the refrigerator.
                 shift_pickup=o in (5, 6, 7, 8, 36, 127), is_tall_object=tree,
                 open_crafting=o in (5, 6, 7, 8, 36),
                 interact_quantity=3 if tree else (1 if o in (26, 56, 60, 71, 28) else 0),
                 interact_item=41 if tree else (514 if o in (26, 56, 60, 71) else (-1 if o != 28 else 520)),
                 extra_percent=10 if tree else 0, replace=replace,
                 pickup_item=(277 + o % 7) if o >= 5 else -1, new_world_item=(277 + o % 7) if o >= 5 else -1,
                 place_ground=not (o in (2, 0)), check_nearby=o in (5, 6, 7, 8, 36, 33, 34) + SEED_BEDS,
                 growth_rate=600 if growing else 0, rot_rate=0, perennial=3 if o in (26, 56, 60, 71) else 0,
                 season_flags=0, season_item=-1, hit_points=30 if tree else (10 if growing else 0),
                 light_flicker=torch, light_radius=6.0 if torch else (3.0 if o == 109 else 0.0),
                 light_red=255 if torch else 0, light_green=180 if torch else 0, light_blue=80 if torch else 0,
                 world_width=1.0, world_height=2.0 if door or tree else 1.0, world_depth=0.4 + (o % 5) * 0.01,
                 animates=o in ANIMATED, pixel_x=(o % 16) * 32, pixel_y=(o // 16) * 32,
                 wrld_width_var=0.2 if tree else 0.0, wrld_height_var=0.3 if tree else 0.0)
        role = roles_of("objects").get(o, {})
        for field in QUEST_OBJECT_FIELDS:
            if field in role:
                r[field] = int(role[field])
        # The art is as large as the box (eight pixels a tile): the box is what the pointer selects,
        # what collides and what a placement needs free, and a door's collision is its art's height.
        r.update(pixel_width=int(8 * r["world_width"]), pixel_height=int(8 * r["world_height"]))
        rows.append(r)
    cols = ["object_type", "display_string", "use_sound", "can_deactivate", "is_chopable", "can_select",
            "can_operate", "can_pickup", "shift_pickup", "is_tall_object", "open_crafting",
            "interact_quantity", "interact_item", "extra_percent", "replace", "pickup_item",
            "new_world_item", "place_ground", "check_nearby", "growth_rate", "rot_rate", "perennial",
            "season_flags", "season_item", "hit_points", "light_flicker", "light_radius", "light_red",
            "light_green", "light_blue", "world_width", "world_height", "world_depth", "animates",
            "pixel_x", "pixel_y", "pixel_width", "pixel_height", "wrld_width_var", "wrld_height_var"]
    write_table("objects", cols, rows)


PETS = ["kitten", "puppy", "bunny", "fox_kit", "owlet", "bat_pet", "frog", "hedgehog", "piglet",
        "fairy", "dragonling", "ghost_pet", "slime_pet", "turtle", "crab", "beetle", "raven",
        "snail", "phoenix_chick", "lamb", "duckling", "mouse", "wisp_pet", "golem_pet", "imp_pet",
        "moth"]
FLYING_PETS = {"owlet", "bat_pet", "fairy", "dragonling", "ghost_pet", "raven", "phoenix_chick",
               "wisp_pet", "imp_pet", "moth"}


def make_ambient():
    rows = [dict(code_name=p, sprite_filename="pet_%s" % p, is_flying=p in FLYING_PETS) for p in PETS]
    write_table("ambient", ["code_name", "sprite_filename", "is_flying"], rows)


# ---------------------------------------------------------------------------------------------
# Effects, missiles, classes
# ---------------------------------------------------------------------------------------------
def make_emitters():
    base = ["smoke", "sparks", "fire_trail", "frost_trail", "spark_trail", "poison_trail",
            "arcane_trail", "blood", "dust", "leaves", "bubbles", "embers", "glow", "heal",
            "mana", "dig_dust", "rain_splash", "snow", "torch_flame", "chimney_smoke"]
    rows = []
    for e in range(54):
        name = base[e] if e < len(base) else "effect_%02d" % e
        rows.append(dict(emitter_type=name, rate=1 + e % 8, attach_unit=e % 4 != 3))
    write_table("emitters", ["emitter_type", "rate", "attach_unit"], rows)


def make_missiles():
    dmg_names = ["physical", "arcane", "fire", "cold", "lightning", "poison"]
    colours = [(200, 200, 200), (180, 90, 255), (255, 120, 20), (120, 200, 255), (255, 255, 120),
               (90, 220, 60)]
    rows = []
    # Fixed meanings: 0 and 1 are the bolts of wand classes 157 and 158; the wand and staff
    # deliveries pick 2 + damage type (bolts), 8 + damage type (beams) and 14 + damage type
    # (delivery 4), each for damage types 0..5.
    for m in range(63):
        if m <= 1:
            tok, dt, beam = "wand_bolt_%d" % m, 1, False
        elif 2 <= m <= 7:
            dt = m - 2
            tok, beam = "bolt_%s" % dmg_names[dt], False
        elif 8 <= m <= 13:
            dt = m - 8
            tok, beam = "beam_%s" % dmg_names[dt], True
        elif 14 <= m <= 19:
            dt = m - 14
            tok, beam = "wave_%s" % dmg_names[dt], False
        else:
            dt, beam = m % 6, m % 11 == 0
            tok = ["arrow", "rock", "bomb", "fireball", "ice_shard", "spit"][m % 6] + "_%02d" % m
        c = colours[dt]
        grav = tok.startswith("rock") or tok.startswith("bomb")
        rows.append(dict(missile_type=tok, velocity=0.4 if grav else 0.6 + (m % 4) * 0.1,
                         collision_radius=0.25, drawn_diameter=1.0 if beam else 0.75,
                         red=c[0], green=c[1], blue=c[2], emitter=(2 + dt) if 2 <= m <= 7 else (m % 54 if m % 3 == 0 else -1),
                         inaccurate=m % 5 == 0, hits_units=True, gravity=grav, is_beam=beam, damage_type=dt,
                         texture_index=14 if m == 20 else (m % 16 if m > 13 else 0),
                         texture_rotate=m > 13 and m % 2 == 0))
    write_table("missiles", ["missile_type", "velocity", "collision_radius", "drawn_diameter", "red",
                             "green", "blue", "emitter", "inaccurate", "hits_units", "gravity", "is_beam",
                             "damage_type", "texture_index", "texture_rotate"], rows)


CLASSES = ["bard", "cleric", "enchanter", "necromancer", "paladin", "rogue", "warrior", "wizard"]


def make_character_classes(fam):
    ancients = class_ancients(fam)
    rows = []
    for i, c in enumerate(CLASSES):
        caster = c in ("cleric", "enchanter", "necromancer", "wizard")
        a = ancients[i * 5:(i + 1) * 5]
        rows.append(dict(object_type="character_class_%s" % c,
                         char_class_string=add_string("class_%s" % c, title(c)),
                         char_class_desc=add_string("class_desc_%s" % c, CLASS_DESCS[c]),
                         is_locked=c in ("necromancer", "paladin"), uses_int=caster,
                         weapon_flags=0x7F if c == "bard" else (3 if caster else 0x7C),
                         ancient_1=a[0], ancient_5=a[1], ancient_10=a[2], ancient_15=a[3], ancient_20=a[4]))
    write_table("character_classes", ["object_type", "char_class_string", "char_class_desc", "is_locked",
                                      "uses_int", "weapon_flags", "ancient_1", "ancient_5", "ancient_10",
                                      "ancient_15", "ancient_20"], rows)


# ---------------------------------------------------------------------------------------------
# Recipes and runewords
# ---------------------------------------------------------------------------------------------
def parse_recipe_role(text):
    """A recipe's row fields from its role: "group item[xN] component[xN],... station"."""
    group, made, components, station = text.split()
    item, _, count = made.partition("x")
    row = dict(reveal_group=int(group), final_item=int(item), final_quantity=int(count or 1),
               nearby_object=int(station), crystal_shards=0, compost=0)
    parts = [c.partition("x") for c in components.split(",")]
    assert len(parts) <= 4, text
    for k in range(1, 5):
        cls, _, n = parts[k - 1] if k <= len(parts) else ("-1", "", "0")
        row.update({"item_%d" % k: int(cls), "quantity_%d" % k: int(n or 1) if int(cls) >= 0 else 0,
                    "mushroom_%d" % k: -1})
    return row


def make_recipes(fam):
    craftable = [c for c in sorted(fam) if fam[c] in ("armour", "hat", "wand", "melee", "potion",
                                                       "food", "block", "pick", "ring", "blueprint",
                                                       "brew", "seed", "back")]
    ores = [c for c in sorted(fam) if fam[c] == "ore"]
    rng = random.Random(284)
    order = list(range(284))
    rng.shuffle(order)
    locked = {}
    for item, rec in RECIPE_LOCKED.items():
        locked.setdefault(rec, item)
    quest_recipes = {r: parse_recipe_role(role["makes"]) for r, role in roles_of("recipes").items()
                     if "makes" in role}
    rows = []
    for r in range(284):
        final = quest_recipes[r]["final_item"] if r in quest_recipes else locked.get(r, craftable[(r * 7) % len(craftable)])
        f = fam[final]
        rows.append(dict(recipe_name="recipe_%03d_%s" % (r, f),
                         desc_string=add_string("recipe_desc_%d" % r, "Makes a %s." % title(f).lower())
                         if r % 4 == 0 else -1,
                         sort_order=order[r], reveal_group=(r * 217) // 284, category=r % 11,
                         final_item=final, final_quantity=10 if f == "block" else 1,
                         quantity_1=2 + r % 4, quantity_2=1 + r % 3 if r % 2 else 0,
                         quantity_3=1 if r % 5 == 0 else 0, quantity_4=0,
                         item_1=ores[r % len(ores)], item_2=ores[(r + 3) % len(ores)] if r % 2 else -1,
                         item_3=-1, item_4=-1, mushroom_1=-1, mushroom_2=-1,
                         mushroom_3=r % 8 if r % 5 == 0 else -1, mushroom_4=-1,
                         nearby_object=[-1, 5, 6, 7, 36][r % 5], crystal_shards=(r % 7) * 5,
                         compost=(r % 3) * 10))
        if r in quest_recipes:
            rows[-1].update(quest_recipes[r])
    cols = ["recipe_name", "desc_string", "sort_order", "reveal_group", "category", "final_item",
            "final_quantity", "quantity_1", "quantity_2", "quantity_3", "quantity_4", "item_1", "item_2",
            "item_3", "item_4", "mushroom_1", "mushroom_2", "mushroom_3", "mushroom_4", "nearby_object",
            "crystal_shards", "compost"]
    write_table("recipes", cols, rows)


def make_runewords(fam):
    """The altar's rows. The rows the altar reads by number (weapon, runeword, socket, set and
    crystal rows) take their one result from data/roles/runewords.tsv; every other row makes a
    new item. The components are a specific crystal (a generic crystal never exists as an item:
    it becomes one of its tier's crystals when made) and, every third row, an ore or bar."""
    runeword_items = [c for c in sorted(fam) if fam[c] == "runeword"]
    sets = [c for c in sorted(fam) if fam[c] == "set"]
    crystals = [c for c in range(229, 249) if c not in (229, 234, 239, 244)]
    roles = roles_of("runewords")
    items = roles_of("items")
    rows = []
    for w in range(90):
        r = dict(runeword="runeword_%02d" % w, final_item=-1, armor_slot=-1, any_weapon=False,
                 weapon_type=0, any_crystal=False, runeword_item=runeword_items[w % len(runeword_items)])
        for k in range(1, 8):
            r["item_%d" % k] = -1
        role = roles.get(w, {})
        if "set_class" in role:
            set_class = int(role["set_class"])
            r["armor_slot"] = int(items[set_class]["slot"])
        elif not role:
            r["final_item"] = sets[w % len(sets)]
        apply_roles("runewords", w, r)
        r["item_1"] = crystals[w % len(crystals)]
        if w % 3 == 0:
            r["item_2"] = 96 + w % 13
        rows.append(r)
    cols = ["runeword", "final_item", "armor_slot", "any_weapon", "weapon_type", "any_crystal",
            "runeword_item"] + ["item_%d" % k for k in range(1, 8)]
    write_table("runewords", cols, rows)


# ---------------------------------------------------------------------------------------------
# Quests, levels, achievements, story
# ---------------------------------------------------------------------------------------------
def quest_words(text):
    """A quest text with each {item N} and {object N} replaced by that row's name."""
    def name(m):
        n = int(m.group(2))
        token = "item_name_%d" % n if m.group(1) == "item" else "object_%s" % object_name(n)
        words = [w for t, w in strings.values() if t == token]
        assert words, token
        return words[0]
    def with_article(m):
        word = name(m)
        return ("an " if word[0].lower() in "aeiou" else "a ") + word
    text = re.sub(r"\ba \{(item|object) (\d+)\}", with_article, text)
    return re.sub(r"\{(item|object) (\d+)\}", name, text)


def make_quests():
    # The chains come from the quests' roles; a quest no role names ends its chain.
    nxt = {q: -1 for q in range(56)}
    for q, role in roles_of("quests").items():
        if "next_quest" in role:
            nxt[q] = int(role["next_quest"])
    rewards = {q: int(role["reward"]) for q, role in roles_of("quests").items() if "reward" in role}
    rows = []
    for q in range(56):
        name, story, objectives = QUESTS[q]
        nobj = len(objectives)  # the objective bits the game code marks for it
        r = dict(quest="quest_%02d" % q, hidden=45 <= q <= 53,
                 title=add_string("quest_title_%d" % q, name),
                 text=add_string("quest_text_%d" % q, quest_words(story)),
                 num_objectives=nobj)
        for k in range(1, 4):
            r["obj_text_%d" % k] = add_string("quest_%d_obj_%d" % (q, k), quest_words(objectives[k - 1])) if k <= nobj else -1
            r["obj_text_%dc" % k] = -1
            r["obj_%d_multi" % k] = k <= nobj and q % 4 == 0
        r.update(complete_text=add_string("quest_done_%d" % q, "%s: done! Collect your reward." % name),
                 reward=rewards.get(q, 176 if q % 5 == 0 else -1), reward_stack_size=1 if q in rewards else 3,
                 experience=50 + 25 * q, survival_exp=20 + 10 * q, next_quest=nxt[q])
        if "experience" in roles_of("quests").get(q, {}):
            r["experience"] = int(roles_of("quests")[q]["experience"])
        rows.append(r)
    cols = ["quest", "hidden", "title", "text", "num_objectives", "obj_text_1", "obj_text_2", "obj_text_3",
            "obj_text_1c", "obj_text_2c", "obj_text_3c", "obj_1_multi", "obj_2_multi", "obj_3_multi",
            "complete_text", "reward", "reward_stack_size", "experience", "survival_exp", "next_quest"]
    write_table("quests", cols, rows)


def make_levels():
    rows = []
    for i in range(100):
        lvl = i + 1
        rows.append(dict(level=lvl, hit_points=50 + 10 * i, exp_needed=int(round(100 * lvl ** 2.2)),
                         death_cost=5 * lvl * lvl, stomach=100 + 2 * i,
                         survival_exp_needed=int(round(50 * lvl ** 1.5))))
    write_table("levels", ["level", "hit_points", "exp_needed", "death_cost", "stomach",
                           "survival_exp_needed"], rows)


NUM_ACHIEVEMENTS = 20


def achievement_words(text):
    """An achievement text with each {monster N} replaced by that class's name and each {item N}
    by that item's."""
    text = re.sub(r"\{monster (\d+)\}", lambda m: title(MONSTERS[int(m.group(1))]), text)
    return quest_words(text)


def make_achievements():
    """Every achievement is named and worded from the rule that completes it
    (data/roles/achievements.tsv)."""
    roles = roles_of("achievement")
    rows = []
    for i in range(NUM_ACHIEVEMENTS):
        a = roles[i]["token"]
        rows.append(dict(achievement=a, name_string=add_string("ach_name_%s" % a, roles[i]["name"]),
                         desc_string=add_string("ach_desc_%s" % a, achievement_words(roles[i]["desc"])),
                         points=10 + 5 * (i % 5)))
    write_table("achievement", ["achievement", "name_string", "desc_string", "points"], rows)


def make_story():
    rows = [dict(story_type="intro", text_filename="intro")]
    for p in range(1, 14):
        rows.append(dict(story_type="page_%02d" % p, text_filename="page_%02d" % p))
    write_table("story", ["story_type", "text_filename"], rows)


def main():
    make_sounds()
    make_damage_types()
    make_block_textures()
    make_props()
    make_tiles()
    make_equipment_slots()
    fam = make_items()
    make_treasure(fam)
    make_monster_sprites()
    make_monsters()
    make_monster_scaling()
    make_objects()
    make_emitters()
    make_missiles()
    make_recipes(fam)
    make_runewords(fam)
    make_quests()
    make_levels()
    make_character_classes(fam)
    make_ambient()
    make_achievements()
    make_story()
    write_strings()


if __name__ == "__main__":
    main()
