// The player's containers and the mouse item. Every item a player owns outside the world sits in
// a slot of the player record (inventory with the hotbar, equipment, ancient bar, bank, altar,
// refrigerator) or of the account vault. One held item per player, the mouse item, carries every
// move between them: taking an item onto the cursor writes no slot (the item stays in its source
// slot until a move writes the slots), so ending a placement never loses an item.
//
// Moves are the family try_OP_to_D_from_S (OP swap, to_empty, add_one, drop_one_to_empty); the
// click handlers below pick the member from the held item's source. Every operation acts on the
// current client's player and asserts that the unit it is given is that player.
//
// Use: player_clicked_hotbar_or_inventory(slot, shift);  // left click on an inventory slot
//      player_rmb_hotbar_or_inventory(slot);             // right click
//      player_add_inventory_item(id, true, false);       // a picked-up item
#pragma once
#include <cstdint>

#include "player/player_defs.h"

struct unit;

// Location codes of mouse_item_from_location.
enum mouse_item_from_id : int32_t {
  mouse_item_from_ground = 0,
  mouse_item_from_inventory = 1,
  mouse_item_from_equipment = 2,
  mouse_item_from_ancient = 3,
  mouse_item_from_bank = 4,
  mouse_item_from_altar = 5,
  mouse_item_from_fridge = 6,
  mouse_item_from_vault = 7,
  num_mouse_item_locations = 8,
};

// Operations of the move family.
enum container_op_id : int32_t {
  container_op_swap = 0,
  container_op_to_empty = 1,
  container_op_add_one = 2,
  container_op_drop_one = 3,
};

// The value copy of the mouse item handed to drawing and the trade screens.
struct player_mouse_data {
  uint32_t item_id;
  int32_t stack_mode;
  bool placing;
  uint8_t pad[3];
  int32_t from_location;
  int32_t from_index;
};

// ---- the mouse item ----
// Puts an item (left in its slot) on the cursor; take_half holds half of a stack of more than 1.
void player_set_mouse_item(unit *player, uint32_t item_id, bool take_half, int32_t from_location, int32_t from_index);
// Empties the cursor (the held count is kept).
void player_clear_mouse_item(unit *player);
// Ends any placing and empties the cursor after a move or when a panel closes.
void player_finished_item_placing(unit *player, bool wake);
player_mouse_data player_get_mouse_item(unit *player);
// Whether the player's level meets the item's requirement (10 levels of grace for class 5).
bool player_meets_item_level_req(unit *player, uint32_t item_id);
// Whether the item is a placeable object (an object class or a blueprint, no stack level).
bool item_is_placeable_object(uint32_t item_id);
// Whether the item fits equipment slot s (a ring also fits slot 6 above level 24).
bool item_is_indended_slot(unit *player, uint32_t item_id, int32_t slot);
// Ends the growth buff (type 60) when the player's trigger flag 0x800 is set.
void check_growth_remove(unit *player);

// ---- the move family ----
// The member op/to D/from the held item's source at a slot of D; false after a failed check or
// when the family has no such member.
bool player_container_move(unit *player, int32_t op, int32_t destination, int32_t slot);
// The item id in a slot of a container (invalid_id after a failed check).
uint32_t player_container_get(unit *player, int32_t location, int32_t slot);

// ---- inventory and ancient bar ----
void player_clicked_hotbar_or_inventory(int32_t slot, bool shift);
void player_clicked_ancient_bar(int32_t slot, bool shift);
void player_drop_one_hotbar_or_inventory(int32_t slot);
void player_rmb_hotbar_or_inventory(int32_t slot);
void player_shift_rmb_inventory_at_bank(int32_t slot);
void player_shift_rmb_inventory_at_vault(int32_t slot);
void player_shift_rmb_inventory_at_altar(int32_t slot);
void player_shift_rmb_inventory_at_fridge(int32_t slot);
// The pending identify, composter, enchant or unbind cursor used on inventory slot 0..45.
void player_attempt_identify_inventory(int32_t slot);
void player_attempt_composting_inventory(int32_t slot);
void player_attempt_enchant_inventory(int32_t slot);
void player_attempt_unbind_inventory(int32_t slot);
// The pending enchant cursor used on an equipment slot.
void player_attempt_enchant_equipment(int32_t slot);
// Takes a used-up scroll, key or book out of the first inventory, else bank, slot holding it.
void player_remove_item_from_inv_or_bank(uint32_t item_id);
// Where the mouse item ends from the inventory panel's side buttons: thrown away, dropped into the
// world at the player, or turned back into the block inventory (a block item only).
void player_trash_mouse_item();
void player_to_world_mouse_item();
void player_to_block_mouse_item();
void player_shift_rmb_ancient_at_bank(int32_t slot);
void player_shift_rmb_ancient_at_vault(int32_t slot);
void player_shift_rmb_ancient_at_altar(int32_t slot);
// Puts a new item into the current player's containers; false (the item untouched) when no room.
bool player_add_inventory_item(uint32_t item_id, bool prefer_own_slot, bool keep_separate);
// Whether an inventory slot is free, or (allow_stacking) a stack of the class exists.
bool player_has_inventory_space(int32_t item_class, int32_t allow_stacking);
// The first inventory slot holding the id, -1 when none.
int32_t player_find_inventory_index(unit *player, uint32_t item_id);
uint32_t player_get_inventory_id(unit *player, int32_t slot);
uint32_t player_get_bank_id(unit *player, int32_t slot);

// ---- hotbar ----
// Selects a hotbar slot (0..5) of the current client's player.
void player_set_hotbar_selection(int32_t slot, bool by_key);
// Moves the hotbar selection by wheel steps.
void player_wheel_hotbar_selection(int32_t direction);
bool player_use_instant_item(unit *player, uint32_t item_id);
// Uses up one unit of the item being placed; true when its slot became empty.
bool player_use_hotbar_selected();
int32_t player_get_hotbar_selection(unit *player);
uint32_t player_get_hotbar_id(unit *player, int32_t slot);
uint32_t player_get_hotbar_ancient_id(unit *player, int32_t slot);
uint32_t bank_page_item_get_flag(uint32_t item_id);
uint32_t player_get_bank_flags();
void player_add_bank_page(uint32_t item_id);

// ---- equipment, altar, refrigerator, block inventory ----
void player_clicked_equipment(int32_t slot);
uint32_t player_get_equipment_id(unit *player, int32_t slot);
void player_clicked_altar(int32_t slot);
void player_shift_rmb_at_altar(int32_t slot);
void player_did_altar_combine(uint32_t item_id);
uint32_t player_get_altar_id(unit *player, int32_t slot);
void player_clicked_refrigerator(int32_t slot, bool shift);
void player_rmb_at_refrigerator(int32_t slot, bool shift);
uint32_t player_get_refrigerator_id(unit *player, int32_t slot);
void player_clicked_block_inventory(int32_t item_class, bool shift);
int32_t player_get_inventory_item_count(unit *player, int32_t item_class);
bool player_attempt_rapid_harvest();

// ---- using items from the hotbar and the inventory ----
// The binding index 0..3 of a controller button (X, Y, right, left shoulder); -1 (reported)
// for any other.
int32_t controller_button_to_hotbar_button(int32_t button);
// A controller hotbar button pressed (state 1) or released (state 3).
void player_use_hotbar_button(int32_t button, int32_t state);
void player_use_ancient_item(unit *player, uint32_t item_id);
// Uses the item of an ancient bar slot (0..5) of the current client's player.
void player_use_hotbar_ancient(int32_t slot);
// Plants from the selected hotbar slot; whether it planted.
bool player_operate_hotbar_seeds(bool show_errors);
bool player_operate_inventory_item(int32_t slot);
bool player_operate_ancient_bar_item(int32_t slot);
// A closet cosmetic the account unlocked becomes a new item on the cursor.
void player_clicked_closet_cosmetic(int32_t item_class, uint32_t unlock_word, uint32_t mask);

// ---- the members of the move family ----
// Each member try_swap_to_D_from_S, try_to_empty_D_from_S, try_add_one_to_D_from_S and
// try_drop_one_to_empty_D_from_S (player, slot of D) moves the held item from its source S into
// D; the rows name each member's follow-ups (container_rule_*). A source/destination pair
// without a row has no member: such a click does nothing.
// clang-format off
constexpr uint32_t container_rule_stack        = 0x001;  // stacking in swap, half split in to_empty
constexpr uint32_t container_rule_recount      = 0x002;  // recipe components recounted
constexpr uint32_t container_rule_wake         = 0x004;  // the placing ends waking the player
constexpr uint32_t container_rule_growth_src   = 0x008;  // growth ends when the source slot is selected
constexpr uint32_t container_rule_growth_dst   = 0x010;  // ... when the destination slot is selected
constexpr uint32_t container_rule_quest        = 0x020;  // hotbar quest check on items now in slots 0..5
constexpr uint32_t container_rule_reset        = 0x040;  // ancients leaving the ancient bar are reset
constexpr uint32_t container_rule_refuse_false = 0x080;  // an entry refusal answers false
constexpr uint32_t container_rule_split_one    = 0x100;  // a held stack puts one unit down
constexpr uint32_t container_rule_ring_only    = 0x200;  // only between the two ring slots

#define KVT_CONTAINER_MEMBERS(X)                                                          \
  X(try_swap_to_, container_op_swap, inv, equip, container_rule_refuse_false)             \
  X(try_swap_to_, container_op_swap, inv, inv, 0x039)                                     \
  X(try_swap_to_, container_op_swap, inv, ancient, 0x045)                                 \
  X(try_swap_to_, container_op_swap, inv, bank, 0x013)                                    \
  X(try_swap_to_, container_op_swap, inv, vault, 0x093)                                   \
  X(try_swap_to_, container_op_swap, inv, altar, 0x013)                                   \
  X(try_swap_to_, container_op_swap, inv, fridge, 0x083)                                  \
  X(try_to_empty_, container_op_to_empty, inv, equip, 0)                                  \
  X(try_to_empty_, container_op_to_empty, inv, inv, 0x029)                                \
  X(try_to_empty_, container_op_to_empty, inv, ancient, 0x045)                            \
  X(try_to_empty_, container_op_to_empty, inv, bank, 0x003)                               \
  X(try_to_empty_, container_op_to_empty, inv, vault, 0x003)                              \
  X(try_to_empty_, container_op_to_empty, inv, altar, 0x002)                              \
  X(try_to_empty_, container_op_to_empty, inv, fridge, 0x003)                             \
  X(try_add_one_to_, container_op_add_one, inv, inv, 0)                                   \
  X(try_add_one_to_, container_op_add_one, inv, ancient, 0x040)                           \
  X(try_add_one_to_, container_op_add_one, inv, bank, 0x002)                              \
  X(try_add_one_to_, container_op_add_one, inv, altar, 0x002)                             \
  X(try_add_one_to_, container_op_add_one, inv, fridge, 0x002)                            \
  X(try_add_one_to_, container_op_add_one, inv, vault, 0x002)                             \
  X(try_drop_one_to_empty_, container_op_drop_one, inv, inv, 0x020)                       \
  X(try_drop_one_to_empty_, container_op_drop_one, inv, ancient, 0x060)                   \
  X(try_drop_one_to_empty_, container_op_drop_one, inv, bank, 0x022)                      \
  X(try_drop_one_to_empty_, container_op_drop_one, inv, altar, 0)                         \
  X(try_drop_one_to_empty_, container_op_drop_one, inv, fridge, 0x002)                    \
  X(try_drop_one_to_empty_, container_op_drop_one, inv, vault, 0x002)                     \
  X(try_swap_to_, container_op_swap, ancient, inv, 0x045)                                 \
  X(try_swap_to_, container_op_swap, ancient, ancient, 0x001)                             \
  X(try_swap_to_, container_op_swap, ancient, bank, 0x045)                                \
  X(try_swap_to_, container_op_swap, ancient, vault, 0x045)                               \
  X(try_swap_to_, container_op_swap, ancient, altar, 0x045)                               \
  X(try_to_empty_, container_op_to_empty, ancient, inv, 0x005)                            \
  X(try_to_empty_, container_op_to_empty, ancient, ancient, 0x001)                        \
  X(try_to_empty_, container_op_to_empty, ancient, bank, 0x005)                           \
  X(try_to_empty_, container_op_to_empty, ancient, vault, 0x005)                          \
  X(try_to_empty_, container_op_to_empty, ancient, altar, 0x004)                          \
  X(try_swap_to_, container_op_swap, bank, bank, 0x001)                                   \
  X(try_swap_to_, container_op_swap, bank, equip, container_rule_refuse_false)            \
  X(try_swap_to_, container_op_swap, bank, inv, 0x00B)                                    \
  X(try_swap_to_, container_op_swap, bank, ancient, 0x045)                                \
  X(try_to_empty_, container_op_to_empty, bank, bank, 0x001)                              \
  X(try_to_empty_, container_op_to_empty, bank, equip, 0)                                 \
  X(try_to_empty_, container_op_to_empty, bank, inv, 0x00B)                               \
  X(try_to_empty_, container_op_to_empty, bank, ancient, 0x045)                           \
  X(try_add_one_to_, container_op_add_one, bank, bank, 0)                                 \
  X(try_add_one_to_, container_op_add_one, bank, inv, 0x002)                              \
  X(try_add_one_to_, container_op_add_one, bank, ancient, 0x040)                          \
  X(try_drop_one_to_empty_, container_op_drop_one, bank, bank, 0)                         \
  X(try_drop_one_to_empty_, container_op_drop_one, bank, inv, 0x002)                      \
  X(try_drop_one_to_empty_, container_op_drop_one, bank, ancient, 0x040)                  \
  X(try_swap_to_, container_op_swap, vault, vault, 0x001)                                 \
  X(try_swap_to_, container_op_swap, vault, equip, 0)                                     \
  X(try_swap_to_, container_op_swap, vault, inv, 0x00B)                                   \
  X(try_swap_to_, container_op_swap, vault, ancient, 0x045)                               \
  X(try_to_empty_, container_op_to_empty, vault, vault, 0x001)                            \
  X(try_to_empty_, container_op_to_empty, vault, equip, 0)                                \
  X(try_to_empty_, container_op_to_empty, vault, inv, 0x00B)                              \
  X(try_to_empty_, container_op_to_empty, vault, ancient, 0x045)                          \
  X(try_add_one_to_, container_op_add_one, vault, vault, 0)                               \
  X(try_add_one_to_, container_op_add_one, vault, inv, 0x082)                             \
  X(try_add_one_to_, container_op_add_one, vault, ancient, 0x0C0)                         \
  X(try_drop_one_to_empty_, container_op_drop_one, vault, vault, 0)                       \
  X(try_drop_one_to_empty_, container_op_drop_one, vault, inv, 0x082)                     \
  X(try_drop_one_to_empty_, container_op_drop_one, vault, ancient, 0x0C0)                 \
  X(try_swap_to_, container_op_swap, equip, equip, container_rule_ring_only)              \
  X(try_swap_to_, container_op_swap, equip, inv, 0)                                       \
  X(try_swap_to_, container_op_swap, equip, bank, 0)                                      \
  X(try_swap_to_, container_op_swap, equip, vault, 0)                                     \
  X(try_swap_to_, container_op_swap, equip, altar, 0)                                     \
  X(try_to_empty_, container_op_to_empty, equip, equip, container_rule_ring_only)         \
  X(try_to_empty_, container_op_to_empty, equip, inv, 0)                                  \
  X(try_to_empty_, container_op_to_empty, equip, bank, 0)                                 \
  X(try_to_empty_, container_op_to_empty, equip, altar, 0)                                \
  X(try_to_empty_, container_op_to_empty, equip, vault, 0)                                \
  X(try_swap_to_, container_op_swap, altar, equip, 0)                                     \
  X(try_swap_to_, container_op_swap, altar, inv, 0)                                       \
  X(try_swap_to_, container_op_swap, altar, altar, 0)                                     \
  X(try_to_empty_, container_op_to_empty, altar, equip, 0)                                \
  X(try_to_empty_, container_op_to_empty, altar, inv, container_rule_split_one)           \
  X(try_to_empty_, container_op_to_empty, altar, altar, 0)                                \
  X(try_swap_to_, container_op_swap, fridge, fridge, 0x001)                               \
  X(try_swap_to_, container_op_swap, fridge, inv, 0x003)                                  \
  X(try_to_empty_, container_op_to_empty, fridge, fridge, 0x001)                          \
  X(try_to_empty_, container_op_to_empty, fridge, inv, 0x003)                             \
  X(try_add_one_to_, container_op_add_one, fridge, inv, 0x002)                            \
  X(try_add_one_to_, container_op_add_one, fridge, fridge, 0)                             \
  X(try_drop_one_to_empty_, container_op_drop_one, fridge, inv, 0x002)                    \
  X(try_drop_one_to_empty_, container_op_drop_one, fridge, fridge, 0)
// clang-format on

#define KVT_CONTAINER_DECLARE(prefix, op, d, s, rules) bool prefix##d##_from_##s(unit *player, int32_t slot);
KVT_CONTAINER_MEMBERS(KVT_CONTAINER_DECLARE)
#undef KVT_CONTAINER_DECLARE

// ---- storage panels, socketing from the cursor --------------------------------------------------
// Closes the vendor, bank, altar, refrigerator and vault panels the current client has open.
void player_close_storage_uis();
// Sockets the held crystal into the item of an inventory (0..45), equipment (1..7), bank or vault
// slot; true when the click is handled (socketed, or refused with a message), false when the
// click goes on to the move family.
bool try_crystal_into_inv_item(unit *player, int32_t slot);
bool try_crystal_into_equip_item(unit *player, int32_t slot);
bool try_crystal_into_bank_item(unit *player, int32_t slot);
bool try_crystal_into_vault_item(unit *player, int32_t slot);
// Whether a unique crystal in the item clashes with one worn in equipment slots 1..4; the slot
// being replaced (when given) counts as empty.
bool player_check_equipment_item_for_equipped_unique_crystals(unit *player, uint32_t item_id, const int32_t *slot);
// Whether the crystal may join the item's sockets (no crystal there of its unique type).
bool check_ok_to_slot_item_with_unique_crystal(unit *player, uint32_t item_id, uint32_t crystal_id);
// Takes the first crystal of the list out of the item onto the cursor (through a free inventory
// slot); false when there is none or no room.
bool do_crystal_removal(unit *player, uint32_t item_id, const uint32_t *crystal_ids);

// ---- bank and account vault slots ----------------------------------------------------------------
// Left and right clicks on bank slots (0 .. num_banking_slots - 1) and vault slots (0..29); shift
// takes half on a left click and quick-moves into the inventory on a right click.
void player_clicked_bank(int32_t slot, bool shift);
void player_rmb_at_bank(int32_t slot, bool shift);
void player_drop_one_bank(int32_t slot);
void player_clicked_vault(int32_t slot, bool shift);
void player_rmb_at_vault(int32_t slot, bool shift);
void player_drop_one_vault(unit *player, int32_t slot);
// A fresh copy of an unlocked leveling ancient (class 0..7, index 0..4) onto the cursor.
void player_clicked_vault_ancient(int32_t character_class, int32_t ancient_index);
// Moves the item of a bank, vault or refrigerator slot into the inventory (onto its stacks, then
// into the first free bag slot, then hotbar slot).
void player_quick_move_to_inventory(int32_t location, int32_t slot);

// ---- the targeting cursors on the other containers, the held item ------------------------------
void player_attempt_identify_bank(int32_t slot);
void player_attempt_composting_bank(int32_t slot);
void player_attempt_composting_refrigerator(int32_t slot);
void player_attempt_composting_vault(int32_t slot);
void player_attempt_enchant_bank(int32_t slot);
void player_attempt_unbind_bank(int32_t slot);
void player_attempt_unbind_ancient(int32_t slot);
bool player_has_mouse_item();
