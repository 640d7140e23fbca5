// The unit table: every game object (players, monsters, missiles, items, world objects, town
// characters, pets) is a unit in one of 16384 fixed slots, unit_hash_table, whose slot index is
// the unit's id. Other records refer to a unit by id; only the table's own lists (per tile, per
// type, the good team) link units by address.
//
// Use: units_get_memory() when app mode 0 starts (freed by app mode 12);
//      init_units() when a game or the account data starts, free_units() when it ends;
//      unit *u = unit_new(unit_type_monster, monster_class, world_main);  (the creator links it)
//      unit *v = unit_from_id(id);   (null when the slot is free or holds another unit)
//      unit_set_animation(u, &walk); unit_animate(u) once per step; unit_set_collision_box(u);
//      unit_delete(u) flags it; its owner frees the slot at the end of the step.
#pragma once
#include <cstddef>

#include "core/ec_matrix.h"
#include "core/ec_strings.h"
#include "core/ec_types.h"

constexpr int max_units = 16384;
constexpr int unit_hash_size = 16384;
constexpr uint32_t unit_id_mask = 0x3FFF;  // slot of an id
constexpr int max_unit_emitters = 16;
constexpr int unit_custom_data_size = 6144;
constexpr uint32_t unit_record_version = 1;

constexpr int num_worlds = 3;
enum world_id_values : uint32_t { world_main = 0, world_secret = 1, world_badlands = 2 };

enum unit_type_id : int32_t {
  unit_type_player = 0,
  unit_type_monster = 1,
  unit_type_missile = 2,
  unit_type_item = 3,
  unit_type_object = 4,
  unit_type_npc = 5,
  unit_type_ambient = 6,  // pets
  num_unit_types = 7,
};

enum unit_collision_shape_id : int32_t {
  unit_collision_shape_none = 0,
  unit_collision_shape_rectangle = 1,
  unit_collision_shape_circle = 2,
};

// Bits of unit.flags.
// clang-format off
constexpr uint32_t unit_flag_team_good       = 1u << 0;   // team 1: players and their allies
constexpr uint32_t unit_flag_team_bad        = 1u << 1;   // team 2: monsters
constexpr uint32_t unit_team_mask            = unit_flag_team_good | unit_flag_team_bad;
constexpr uint32_t unit_flag_item_unowned    = 1u << 2;   // item stays without an owning player
constexpr uint32_t unit_flag_swing_a         = 1u << 13;  // weapon-swing modes of the animation code
constexpr uint32_t unit_flag_whirlwind       = 1u << 14;
constexpr uint32_t unit_flag_dashing         = 1u << 15;
constexpr uint32_t unit_flag_swing_b         = 1u << 16;
constexpr uint32_t unit_flag_swing_c         = 1u << 17;
constexpr uint32_t unit_flag_stops_piercing  = 1u << 18;  // ends piercing missiles and beams
constexpr uint32_t unit_flag_no_splash       = 1u << 20;  // no splash, no status effects
constexpr uint32_t unit_flag_wand            = 1u << 21;  // has a weapon
constexpr uint32_t unit_flag_exhausted       = 1u << 22;  // animations at half speed
constexpr uint32_t unit_flag_guarding        = 1u << 23;
constexpr uint32_t unit_flag_airborne        = 1u << 24;
constexpr uint32_t unit_flag_hit_flash       = 1u << 25;  // hit in this step
constexpr uint32_t unit_flag_remap_done      = 1u << 26;  // stored ids already remapped by a load
constexpr uint32_t unit_flag_ghost           = 1u << 27;  // passes through solid tiles
constexpr uint32_t unit_flag_in_view         = 1u << 29;
constexpr uint32_t unit_flag_active_list     = 1u << 30;  // on its type's active list
constexpr uint32_t unit_flag_delete          = 1u << 31;  // freed by its owner at the end of the step
constexpr uint32_t unit_swing_mask           = 0x232000;  // bits 13, 16, 17, 21: a swinging weapon

// Bits of unit.client_flags[client].
constexpr uint32_t client_flag_near          = 0x01;  // near that client's player
constexpr uint32_t client_flag_selected      = 0x02;  // under its cursor or chosen for placement

// Bits of unit_stats.status_flags.
constexpr uint32_t unit_status_poisoned      = 1u << 0;
constexpr uint32_t unit_status_frozen        = 1u << 1;
constexpr uint32_t unit_status_burning       = 1u << 2;
constexpr uint32_t unit_status_shocked       = 1u << 3;
constexpr uint32_t unit_status_stunned       = 1u << 4;
constexpr uint32_t unit_status_blind         = 1u << 5;
constexpr uint32_t unit_status_confused      = 1u << 6;
constexpr uint32_t unit_status_bleeding      = 1u << 7;
constexpr uint32_t unit_status_knocked_back  = 1u << 8;
constexpr uint32_t unit_status_mind_broken   = 1u << 9;
constexpr uint32_t unit_status_purified      = 1u << 10;
constexpr uint32_t unit_status_yanked        = 1u << 11;
constexpr uint32_t unit_status_execute_spent = 1u << 12;
constexpr uint32_t unit_status_pushed        = 1u << 13;
constexpr uint32_t unit_status_crit_guarded  = 1u << 14;
constexpr uint32_t unit_status_shield_cooldown = 1u << 15;
constexpr uint32_t unit_status_no_poison_spread = 1u << 16;

// Bits of unit_stats.attribute_flags: lasting powers of a unit, or-ed in from its items and buffs.
constexpr uint32_t attribute_flag_no_digest        = 1u << 1;   // its needs do not run down
constexpr uint32_t attribute_flag_shadows          = 1u << 3;   // shadow form: drawn dim, hidden from monsters
constexpr uint32_t attribute_flag_regen            = 1u << 4;   // heals hit_point_regen_percent every 60 steps
constexpr uint32_t attribute_flag_infrared         = 1u << 5;   // sees in the dark like nightvision
constexpr uint32_t attribute_flag_block_collect    = 1u << 6;   // digging collects the blocks it breaks
constexpr uint32_t attribute_flag_no_fall_damage   = 1u << 7;
constexpr uint32_t attribute_flag_high_jump        = 1u << 8;
constexpr uint32_t attribute_flag_crit_invulnerable = 1u << 9;  // a critical hit on it makes it invulnerable
constexpr uint32_t attribute_flag_invulnerable     = 1u << 10;  // takes no damage; a killing hit leaves 1 hit point
constexpr uint32_t attribute_flag_requality        = 1u << 11;  // an item's quality is drawn again when an old save loads
constexpr uint32_t attribute_flag_pulse            = 1u << 12;  // flute, prism and atone pulses every 60 steps
constexpr uint32_t attribute_flag_poisons          = 1u << 13;  // its hits poison
constexpr uint32_t attribute_flag_slows            = 1u << 14;  // its hits slow
constexpr uint32_t attribute_flag_frozen_shield    = 1u << 15;  // the wizard tree's absorbing shield
constexpr uint32_t attribute_flag_double_jump      = 1u << 16;
constexpr uint32_t attribute_flag_no_recoil        = 1u << 17;  // melee and shots do not push it back
constexpr uint32_t attribute_flag_area_dig         = 1u << 18;  // digs an area, not one block
constexpr uint32_t attribute_flag_light            = 1u << 19;  // a bright light of radius 16
constexpr uint32_t attribute_flag_wide_pulse       = 1u << 20;  // pulses reach 12 tiles, not 8; emitters orbit wider
constexpr uint32_t attribute_flag_slow_fall        = 1u << 21;  // falls as if in liquid
constexpr uint32_t attribute_flag_nightvision      = 1u << 22;
constexpr uint32_t attribute_flag_unlimited_jump   = 1u << 23;
constexpr uint32_t attribute_flag_resurrect        = 1u << 24;  // death resurrects it (the holy vial)
constexpr uint32_t attribute_flag_goblet           = 1u << 25;  // a healing potion also gives the goblet's regeneration
constexpr uint32_t attribute_flag_free_shots       = 1u << 26;  // shots may cost no charge
constexpr uint32_t attribute_flag_fog              = 1u << 27;  // hidden from monsters like shadows
constexpr uint32_t attribute_flag_ukulele          = 1u << 28;  // ukulele damage every 30 steps
constexpr uint32_t attribute_flag_vitality_resist  = 1u << 30;  // vitality adds to every resistance
constexpr uint32_t attribute_flag_triple_jump      = 1u << 31;  // also prevents fall damage

// Bits of unit_stats.attribute2_flags: the second word of lasting powers.
constexpr uint32_t attribute2_flag_resist_damage   = 1u << 0;   // its own resistance of a damage type adds to that damage
constexpr uint32_t attribute2_flag_fast_shield     = 1u << 1;   // the absorbing shield refills every 30 steps, not 60
constexpr uint32_t attribute2_flag_wisp            = 1u << 2;   // wisp form
constexpr uint32_t attribute2_flag_vitality_hp     = 1u << 3;   // 60 hit points per vitality
constexpr uint32_t attribute2_flag_luck_damage     = 1u << 4;   // luck rating adds to the damage range
constexpr uint32_t attribute2_flag_bat             = 1u << 5;   // bat form
constexpr uint32_t attribute2_flag_purified_armor  = 1u << 6;   // armour gains purified_armor_percent against purified attackers
constexpr uint32_t attribute2_flag_hardened        = 1u << 9;   // digs hardened blocks
constexpr uint32_t attribute2_flag_shield          = 1u << 10;  // the ancient frozen shield: an absorbing shield that refills
constexpr uint32_t attribute2_flag_double_soul     = 1u << 11;  // the soul charge of a kill comes twice
constexpr uint32_t attribute2_flag_poison_spread   = 1u << 12;  // poison on a monster may spread to its neighbours
constexpr uint32_t attribute2_flag_quake_boots     = 1u << 13;  // a landing shakes the ground
constexpr uint32_t attribute2_flag_explosive       = 1u << 14;  // burning monsters explode when they die
constexpr uint32_t attribute2_flag_conductor       = 1u << 15;  // lightning conducts to the firestorm's targets
constexpr uint32_t attribute2_flag_ring_805        = 1u << 16;  // set by the ring of class 805; nothing reads it
constexpr uint32_t attribute2_flag_reach_15        = 1u << 17;  // melee reach + 15 %
constexpr uint32_t attribute2_flag_long_shrines    = 1u << 18;  // shrine buffs last half as long again
constexpr uint32_t attribute2_flag_boot_793        = 1u << 19;  // set by the boot of class 793; nothing reads it
constexpr uint32_t attribute2_flag_return_bleed    = 1u << 20;  // returned damage may also make the attacker bleed
constexpr uint32_t attribute2_flag_reach_25        = 1u << 21;  // melee reach + 25 %
constexpr uint32_t attribute2_flag_concussive      = 1u << 22;  // the concussive missile hits 20 % harder
constexpr uint32_t attribute2_flag_cleave_chance   = 1u << 23;  // melee hits may cleave
constexpr uint32_t attribute2_flag_rare_chest      = 1u << 24;  // rooms' rare chests come more often
constexpr uint32_t attribute2_flag_cowl_execute    = 1u << 25;  // dexterity adds to execute (the ancient cowl)

// Bits of unit_stats.trigger_flags: chances that fire on a hit, when struck or on a kill.
constexpr uint32_t trigger_flag_ward               = 1u << 0;   // struck: ward buff
constexpr uint32_t trigger_flag_shield             = 1u << 1;   // struck: shield buff
constexpr uint32_t trigger_flag_execute            = 1u << 2;   // hitting: execute buff
constexpr uint32_t trigger_flag_treasure           = 1u << 3;   // hitting: treasure buff
constexpr uint32_t trigger_flag_kill_heal          = 1u << 4;   // a kill may heal 10 %
constexpr uint32_t trigger_flag_crit_crit          = 1u << 5;   // a critical hit raises the critical chance
constexpr uint32_t trigger_flag_crit_dodge         = 1u << 6;   // a critical hit raises dodging
constexpr uint32_t trigger_flag_life_steal         = 1u << 7;   // hitting heals a hundredth of the damage
constexpr uint32_t trigger_flag_blind              = 1u << 8;   // hits blind
constexpr uint32_t trigger_flag_confuse            = 1u << 9;   // hits confuse
constexpr uint32_t trigger_flag_amplify            = 1u << 10;  // hits amplify the damage the target takes
constexpr uint32_t trigger_flag_growth             = 1u << 11;  // shots give the growth buff
constexpr uint32_t trigger_flag_kill_regen         = 1u << 12;  // a kill gives regeneration
constexpr uint32_t trigger_flag_berserker          = 1u << 13;  // struck: berserker buff
constexpr uint32_t trigger_flag_burn               = 1u << 14;  // hits set on fire
constexpr uint32_t trigger_flag_poison             = 1u << 15;  // hits poison
constexpr uint32_t trigger_flag_poison_bolt        = 1u << 16;  // struck: a poison bolt flies back
constexpr uint32_t trigger_flag_scream             = 1u << 17;  // struck: the scream
constexpr uint32_t trigger_flag_chill              = 1u << 18;  // hits chill (the ice spear's)
constexpr uint32_t trigger_flag_soul_charge        = 1u << 19;  // a kill gives a soul charge
constexpr uint32_t trigger_flag_deep_wounds        = 1u << 20;
constexpr uint32_t trigger_flag_ancient_crit_dodge = 1u << 21;  // a critical hit gives the ancient dodge buff
constexpr uint32_t trigger_flag_lifeforce          = 1u << 22;  // a kill may heal 5 %
constexpr uint32_t trigger_flag_reverse_fate       = 1u << 23;  // a status on it may be cured at once
constexpr uint32_t trigger_flag_cauterize          = 1u << 24;  // struck critically: cauterizing regeneration
constexpr uint32_t trigger_flag_tabard_jump        = 1u << 25;  // hitting in the air jumps again; landing ends it
constexpr uint32_t trigger_flag_smite              = 1u << 26;  // a kill gives smite
constexpr uint32_t trigger_flag_soul_jar           = 1u << 27;  // struck: the soul jar
constexpr uint32_t trigger_flag_vitality           = 1u << 28;  // hitting: vitality buff
constexpr uint32_t trigger_flag_shock              = 1u << 29;  // hits shock
constexpr uint32_t trigger_flag_freeze             = 1u << 30;  // hits freeze
constexpr uint32_t trigger_flag_mind_break         = 1u << 31;  // lightning hits break the mind

// Bits of unit_stats.trigger2_flags: the second word of triggers.
constexpr uint32_t trigger2_flag_purified_haste    = 1u << 0;   // killing a purified monster gives haste
constexpr uint32_t trigger2_flag_execute_reset     = 1u << 1;   // an execution may end the execute cooldown
constexpr uint32_t trigger2_flag_kill_heal         = 1u << 2;   // a kill may heal 10 %
constexpr uint32_t trigger2_flag_armor_pen         = 1u << 5;   // hits lower armour (the familiar's)
constexpr uint32_t trigger2_flag_shield_heal       = 1u << 6;   // a critical hit refills the absorbing shield
constexpr uint32_t trigger2_flag_autostorm         = 1u << 7;   // struck: a storm
constexpr uint32_t trigger2_flag_familiar_heal     = 1u << 8;   // hits heal through the familiar
constexpr uint32_t trigger2_flag_autofire          = 1u << 9;   // critical cold or lightning hits fire back
constexpr uint32_t trigger2_flag_riposte           = 1u << 10;  // struck: riposte damage
constexpr uint32_t trigger2_flag_crit_next_spent   = 1u << 11;  // hitting ends the next-hit critical buff
constexpr uint32_t trigger2_flag_melee_reflect     = 1u << 12;  // struck in melee: reflects
constexpr uint32_t trigger2_flag_block_next_spent  = 1u << 13;  // hitting ends the next-hit block buff
constexpr uint32_t trigger2_flag_struck_bracers    = 1u << 14;  // struck: the plate bracers' buff
constexpr uint32_t trigger2_flag_charm_crit        = 1u << 15;  // a critical hit: the whirlwind charm's buff
constexpr uint32_t trigger2_flag_charm_execute     = 1u << 16;  // an execution: the whirlwind charm's buff
constexpr uint32_t trigger2_flag_charm_heal        = 1u << 17;  // an execution heals by the whirlwind charm
constexpr uint32_t trigger2_flag_last_stand        = 1u << 18;  // the ancient shield heals below 20 % hit points
constexpr uint32_t trigger2_flag_deep_freeze       = 1u << 19;  // a frozen target may stay frozen when hit
constexpr uint32_t trigger2_flag_status_regen      = 1u << 20;  // a status on it gives regeneration
constexpr uint32_t trigger2_flag_struck_speed      = 1u << 21;  // struck: speed buff
constexpr uint32_t trigger2_flag_trophy            = 1u << 22;  // a kill may drop a trophy
constexpr uint32_t trigger2_flag_hit_haste         = 1u << 23;  // hitting: haste
constexpr uint32_t trigger2_flag_execute_blast     = 1u << 24;  // an execution explodes
constexpr uint32_t trigger2_flag_melee_return      = 1u << 25;  // struck in melee: returns damage
constexpr uint32_t trigger2_flag_missile_return    = 1u << 26;  // struck by a missile: returns damage
constexpr uint32_t trigger2_flag_lightning_explode = 1u << 27;  // lightning hits may explode
constexpr uint32_t trigger2_flag_melee_execute     = 1u << 28;  // melee may execute monsters that resist it

// Bits of unit_stats.weapon_flags: how a missile made with these stats flies and hits (bits 0..9)
// and what a melee weapon's hits do (bits 16..21).
constexpr uint32_t missile_weapon_explodes   = 1u << 0;  // area blast on contact and at the end of life
constexpr uint32_t missile_weapon_digs       = 1u << 1;  // digs where it is made inside a wall
constexpr uint32_t missile_weapon_elemental  = 1u << 2;  // emitter and beam colour by damage type; an item with it shoots random elements
constexpr uint32_t missile_weapon_short      = 1u << 3;  // a third of the range
constexpr uint32_t missile_weapon_piercing   = 1u << 4;
constexpr uint32_t missile_weapon_bouncing   = 1u << 5;
constexpr uint32_t missile_weapon_tunnelling = 1u << 6;  // digs the wall it meets
constexpr uint32_t missile_weapon_special    = 1u << 7;  // boss bombs and blasts: their own update
constexpr uint32_t missile_weapon_quiet      = 1u << 8;  // no emitter, dust, sparks or explosions
constexpr uint32_t missile_weapon_digs_clean = 1u << 9;  // digs without dropping blocks
constexpr uint32_t missile_weapon_dig_mask   = missile_weapon_digs | missile_weapon_digs_clean;
constexpr uint32_t weapon_flag_bleed          = 1u << 16;  // melee hits may make the target bleed
constexpr uint32_t weapon_flag_stun           = 1u << 17;  // melee hits may stun
constexpr uint32_t weapon_flag_cleave         = 1u << 18;  // melee hits every monster in reach
constexpr uint32_t weapon_flag_knockback      = 1u << 19;
constexpr uint32_t weapon_flag_concussive     = 1u << 20;  // melee hits send a concussive missile ahead
constexpr uint32_t weapon_flag_carnage        = 1u << 21;  // longer reach and a carnage missile
constexpr uint32_t weapon_flag_first_melee    = weapon_flag_bleed;  // every bit from here up is a melee effect

// Bits of unit_stats.warrior_flags: the warrior's tree nodes and class items.
constexpr uint32_t warrior_flag_reflect_missiles    = 1u << 0;   // missiles may be reflected
constexpr uint32_t warrior_flag_block_reflect       = 1u << 1;   // a blocked missile may be reflected
constexpr uint32_t warrior_flag_dual_dexterity      = 1u << 2;   // tower shield: dexterity with dual swords
constexpr uint32_t warrior_flag_shield_vitality     = 1u << 3;   // tower shield: vitality with sword and shield
constexpr uint32_t warrior_flag_vitality_damage     = 1u << 4;   // tower shield: vitality adds to the damage range
constexpr uint32_t warrior_flag_double_armour       = 1u << 5;   // guarding doubles the armour
constexpr uint32_t warrior_flag_block_damage        = 1u << 6;   // a block gives the next hit extra damage
constexpr uint32_t warrior_flag_bracer_vitality     = 1u << 7;   // plate bracers: vitality with sword and shield
constexpr uint32_t warrior_flag_bracer_dexterity    = 1u << 8;   // plate bracers: dexterity with dual swords
constexpr uint32_t warrior_flag_dexterity_execute   = 1u << 9;   // plate bracers: dexterity adds to execute
constexpr uint32_t warrior_flag_second_hit          = 1u << 10;  // dual swords may hit twice
constexpr uint32_t warrior_flag_life_steal          = 1u << 11;  // extra melee hits steal life
constexpr uint32_t warrior_flag_missing_hp          = 1u << 12;  // extra melee hits grow with missing hit points
constexpr uint32_t warrior_flag_whirlwind_cooldown  = 1u << 13;  // an execution may shorten the whirlwind's cooldown
constexpr uint32_t warrior_flag_whirl_bonus         = 1u << 16;  // the whirlwind gains the buff-151 bonus
constexpr uint32_t warrior_flag_reflect_bonus       = 1u << 17;  // reflected missiles hit harder
constexpr uint32_t warrior_flag_dash_debuff         = 1u << 18;  // the dash dazes what it passes
constexpr uint32_t warrior_flag_dash_damage         = 1u << 19;  // the dash damages what it passes
constexpr uint32_t warrior_flag_whirl_dexterity     = 1u << 20;  // dexterity / 5 adds to the whirlwind's damage

// Bits of unit_stats.wizard_flags: the wizard's tree nodes and class items.
constexpr uint32_t wizard_flag_familiar_speed       = 1u << 0;   // frozen shield node: the familiar attacks faster
constexpr uint32_t wizard_flag_frozen_node_6        = 1u << 1;   // frozen shield node 6; nothing reads it
constexpr uint32_t wizard_flag_familiar_node_4      = 1u << 2;   // familiar node 4; nothing reads it
constexpr uint32_t wizard_flag_familiar_node_5      = 1u << 4;   // familiar node 5; nothing reads it
constexpr uint32_t wizard_flag_fire_familiar_heal   = 1u << 5;   // fire hits of the familiar heal
constexpr uint32_t wizard_flag_passive_storm        = 1u << 6;   // shots may start the passive firestorm
constexpr uint32_t wizard_flag_burning_20           = 1u << 7;   // + 20 % damage on burning targets
constexpr uint32_t wizard_flag_burning_40           = 1u << 8;   // + 40 % damage on burning targets
constexpr uint32_t wizard_flag_frozen_20            = 1u << 9;   // + 20 % damage on frozen targets
constexpr uint32_t wizard_flag_frozen_40            = 1u << 10;  // + 40 % damage on frozen targets
constexpr uint32_t wizard_flag_thunder_1            = 1u << 11;  // thunderstorm node levels 1..4 of lightning hits
constexpr uint32_t wizard_flag_thunder_2            = 1u << 12;
constexpr uint32_t wizard_flag_thunder_3            = 1u << 13;
constexpr uint32_t wizard_flag_thunder_4            = 1u << 14;
constexpr uint32_t wizard_flag_pet_damage_1         = 1u << 15;  // translocate node levels 1..4 of pet damage; nothing reads them
constexpr uint32_t wizard_flag_pet_damage_2         = 1u << 16;
constexpr uint32_t wizard_flag_pet_damage_3         = 1u << 17;
constexpr uint32_t wizard_flag_pet_damage_4         = 1u << 18;
constexpr uint32_t wizard_flag_fast_shield          = 1u << 20;  // the absorbing shield refills every 30 steps
constexpr uint32_t wizard_flag_fire_lightning       = 1u << 21;  // fire hits give the lightning buff
constexpr uint32_t wizard_flag_lightning_fire       = 1u << 22;  // lightning hits give the fire buff
constexpr uint32_t wizard_flag_translocate_storm    = 1u << 23;  // translocation calls a storm
constexpr uint32_t wizard_flag_shield_vitality      = 1u << 24;  // vitality raises the shield's maximum
// clang-format on

constexpr int num_damage_kinds = 6;  // entries of the per-damage-type stat arrays
enum damage_type_id : int32_t {
  damage_type_fire = 2,
  damage_type_cold = 3,
  damage_type_lightning = 4,
  damage_type_poison = 5,
};

// A unit's combat and character statistics; also what one buff adds, a monster's base copy and
// the stats a missile carries. Plain 32-bit words only, no padding (saved and hashed as is).
struct unit_stats {
  int32_t attack_power, attack_power_scaled;
  int32_t vitality, vitality_scaled;
  int32_t intelligence, intelligence_scaled;
  int32_t old_wisdom, old_wisdom_scaled;
  int32_t dexterity, dexterity_scaled;
  int32_t vigor, vigor_scaled;
  int32_t speed;
  int32_t resistances[num_damage_kinds];
  int32_t critical_hit;
  int32_t hit_points, hit_points_scaled, hit_points_percent;
  int32_t hit_points_crit_steal;  // per mille of a critical hit healed to the attacking player
  int32_t hit_point_regen;
  int32_t mana, mana_scaled, mana_percent;
  int32_t armor, armor_scaled, armor_percent;
  int32_t damage_type;
  int32_t min_damage, min_plus, max_damage, max_plus;
  int32_t undead_percent, demon_percent;
  int32_t attack_rate, rate_modifier;
  int32_t execute;
  int32_t armor_damage_percent;
  int32_t dodge_percent, block_percent;
  int32_t absorb_shield;
  int32_t ele_damage[num_damage_kinds];
  int32_t amplify;
  int32_t crit_damage_percent;
  int32_t resurrect_percent, gold_find, luck_rating, exp_percent;
  int32_t rank;
  int32_t crit_crit, crit_dodge, mind_crit;
  uint32_t attribute_flags, attribute2_flags, weapon_flags, trigger_flags, trigger2_flags, status_flags;
  int32_t extra_attack_percent, reflect_percent, damage_done_reduction_percent, hit_point_regen_percent;
  int32_t purified_armor_percent, execute_reset_percent, recharge_speed, armor_penetration;
  int32_t elemental_crit[num_damage_kinds];
  int32_t riposte;
  int32_t damage_taken_reduction_percent;
  int32_t life_steal_percent;
  int32_t expansion_stats[7];
  uint32_t bard_flags, cleric_flags, enchanter_flags, necro_flags;
  uint32_t paladin_flags, rogue_flags, warrior_flags, wizard_flags;
  uint32_t aspire_set, cosmic_set, regen_set, holiday_set;
  uint32_t future_sets[15];
};
static_assert(sizeof(unit_stats) == 472);
static_assert(offsetof(unit_stats, speed) == 48);
static_assert(offsetof(unit_stats, resistances) == 52);
static_assert(offsetof(unit_stats, critical_hit) == 76);
static_assert(offsetof(unit_stats, hit_points) == 80);
static_assert(offsetof(unit_stats, mana) == 100);
static_assert(offsetof(unit_stats, armor) == 112);
static_assert(offsetof(unit_stats, damage_type) == 124);
static_assert(offsetof(unit_stats, min_damage) == 128);
static_assert(offsetof(unit_stats, absorb_shield) == 176);
static_assert(offsetof(unit_stats, ele_damage) == 180);
static_assert(offsetof(unit_stats, rank) == 228);
static_assert(offsetof(unit_stats, attribute_flags) == 244);
static_assert(offsetof(unit_stats, status_flags) == 264);
static_assert(offsetof(unit_stats, elemental_crit) == 300);
static_assert(offsetof(unit_stats, expansion_stats) == 336);
static_assert(offsetof(unit_stats, bard_flags) == 364);
static_assert(offsetof(unit_stats, aspire_set) == 396);
static_assert(offsetof(unit_stats, future_sets) == 412);

// Bits of anim_data.flags; with neither, the unit returns to its default animation at the end.
constexpr uint32_t anim_flag_loop = 1u << 0;
constexpr uint32_t anim_flag_hold = 1u << 1;
constexpr int max_anim_frames = 16;

// One animation: static, read-only records of the owning subsystems.
struct anim_data {
  uint32_t flags;
  int32_t num_frames;              // 1..16
  int32_t rate;                    // steps per frame
  int32_t frame[max_anim_frames];  // frame indexes into the sprite sheet
  vector2d wand_direction;         // amplitude of the weapon swing in x and y
};
static_assert(sizeof(anim_data) == 84);

// ---- The unit record --------------------------------------------------------------------------
//
// A slot is live when its id is not invalid_id and id & 0x3FFF equals the slot index (ids are slot
// indexes, so id == slot). A freed slot holds invalid_id; a slot the creation cursor has not yet
// reached since the table was allocated is still the allocation's zero page and holds id 0, which
// only slot 0 could mistake for live, so slot 0 is always marked free explicitly. Use
// unit_slot_is_live(), never a plain "id != invalid_id", to walk the table.
//
// Who changes what:
// - id: only unit_new (takes the slot) and the owner's free (unit_free: invalid_id).
// - dungeon_next: only the world grid's tile-list operations (add, remove, move).
// - type_previous, type_next: only the owning subsystem's per-type lists.
// - team_next: only the good team's list (team functions of the unit subsystem).
// - unit_flag_active_list / unit_flag_delete: the owner's list code, units_activate_list, unit_delete.
// - custom_data: only the owning subsystem, laid out as its type's record.
//
// Run-time only (never saved, never hashed, never compared between machines): anim, default_anim,
// dungeon_next, type_previous, type_next, team_next (addresses differ between processes) and
// client_flags bits 0 and 1 (cleared when a unit is loaded). Everything else is game state: a
// record holds no uninitialised byte (the table is zero-filled and unit_new clears or sets every
// field; the padding fields are always zero).
struct unit {
  uint32_t unit_version;  // 1 for every unit made now
  uint32_t id;            // = slot index; invalid_id marks a free slot
  safestring name;
  uint32_t flags;            // unit_flag_*
  uint32_t client_flags[4];  // one word per client slot: client_flag_near, client_flag_selected
  int32_t unit_type;         // unit_type_id
  int32_t unit_class;        // row of the type's definition table
  int32_t unit_mode;         // owner's behaviour mode
  uint32_t model_id;         // graphics model, invalid_id at creation
  const anim_data *anim;     // current animation, null until set (run-time only)
  const anim_data *default_anim;
  int32_t anim_delay;  // steps left on the current frame
  int32_t anim_rate;   // steps per frame of the current animation
  int32_t anim_frame;
  bool anim_new_frame;  // the frame changed in this step
  uint8_t reserved_anim[3];
  vector2d wand_anim_offset;
  float wand_anim_angle;  // [0, 6.283185]
  float wand_anim_delta;  // phase added per step
  float anim_speed_mod;   // 1.0 at creation
  unit_stats stats;
  int32_t level;
  uint32_t world_id;            // 0..2
  vector2d position;            // bottom centre, tiles, y downward
  vector2d unwrapped_position;  // displacement of the current step
  vector2d movement;            // one-time extra horizontal push
  vector2d forces;              // facing direction: x +1 or -1, y 0
  vector2d facing;              // velocity in tiles per step (y negative upward)
  int32_t collision_shape;      // unit_collision_shape_id
  box aabb;
  float width, height;  // rectangle size in tiles
  float radius;         // circle radius in tiles
  float light_radius, light_intensity;
  uint32_t light_color;                     // 0xAARRGGBB
  uint32_t emitter_ids[max_unit_emitters];  // invalid_id in an empty slot
  uint32_t buffdebuff_list;                 // first buff or debuff, invalid_id when none
  uint32_t reserved_links;
  unit *dungeon_next;   // next unit on the same tile (run-time only)
  unit *type_previous;  // neighbours on the owner's per-type list (run-time only)
  unit *type_next;
  unit *team_next;  // next unit of the good team (run-time only)
  int32_t data_version;
  uint32_t reserved_custom;
  uint8_t custom_data[unit_custom_data_size];  // the owning subsystem's per-type record
};
static_assert(offsetof(unit, id) == 4);
static_assert(offsetof(unit, name) == 8);
static_assert(offsetof(unit, flags) == 2060);
static_assert(offsetof(unit, client_flags) == 2064);
static_assert(offsetof(unit, unit_type) == 2080);
static_assert(offsetof(unit, anim) == 2096);
static_assert(offsetof(unit, anim_new_frame) == 2124);
static_assert(offsetof(unit, anim_speed_mod) == 2144);
static_assert(offsetof(unit, stats) == 2148);
static_assert(offsetof(unit, level) == 2620);
static_assert(offsetof(unit, position) == 2628);
static_assert(offsetof(unit, aabb) == 2672);
static_assert(offsetof(unit, light_color) == 2708);
static_assert(offsetof(unit, emitter_ids) == 2712);
static_assert(offsetof(unit, buffdebuff_list) == 2776);
static_assert(offsetof(unit, dungeon_next) == 2784);
static_assert(offsetof(unit, team_next) == 2808);
static_assert(offsetof(unit, data_version) == 2816);
static_assert(offsetof(unit, custom_data) == 2824);
static_assert(sizeof(unit) == 8968);
static_assert(alignof(unit) == 8);

// ---- Table state (game image) -----------------------------------------------------------------

extern unit *unit_hash_table;       // 16384 records (zero-filled tracked allocation), null when not allocated
extern uint32_t *unit_id_remap;     // 16384 ids, old id -> new id while loading (tracked allocation)
extern int32_t num_units;           // live units
extern int32_t unit_search_cursor;  // next slot the free-slot search tests, 0..16383
extern int32_t unit_slots_reached;  // slots below this were written since allocation; the rest are zero pages

// Binds the unit types' activate, draw and delete handlers and the network hashes' walk over the
// table (called by KVT_image_init).
void units_image_init();
// Hands the network state hashes the walk over the unit table (live units, whole-record hashes).
void units_connect_net();
// Allocates the unit table and the id remap table zero-filled (each must be null before); false on
// failure. Untouched pages of the table stay unresident.
bool units_get_memory();
// Every slot free, every remap entry invalid_id, the used records cleared, count and cursor 0;
// false (asserted) when either table is missing.
bool init_units();
// Marks every slot free and clears the remap table, count and cursor, records kept.
void units_reset();
// Logs "Unit not freed: %i" for every slot still in use and asserts "num_units == 0".
void free_units();

// Whether slot holds a live unit (its id equals the slot index); false without a table.
bool unit_slot_is_live(int32_t slot);
// The unit of id, or null when its slot is free or holds another unit; asserts the id range.
unit *unit_from_id(uint32_t id);
// A cleared unit in the next free slot after the cursor, or null (asserted) when the table is full
// or world_id >= num_worlds. Links the unit into no list.
unit *unit_new(int32_t unit_type, int32_t unit_class, uint32_t world_id);
// Releases the unit's slot (id invalid_id, num_units - 1); asserts the slot holds this unit.
void unit_free(unit *u);
// Hands every unit of a per-type list (linked by type_next, at most max_units of them) to its
// owner's release, reading each next link first, then empties the list head.
void units_free_type_list(unit *&head, void (*release)(unit *));
// The next free slot (moving the cursor as unit_new does), or -1 when none.
int32_t unit_find_free_slot();
// The world of a live unit's id; 0 (asserted) when the id names no live unit.
uint32_t unit_id_get_world(uint32_t unit_id);
// The new id of a unit saved under old_id during a load; invalid_id (asserted) for an id out of
// range or without a remap table.
uint32_t unit_get_remap_id(uint32_t old_id);

// Recomputes u->aabb from its position, step displacement and shape.
void unit_set_collision_box(unit *u);
// Starts anim unless it already runs (frame 0, delay = rate; resets the weapon swing).
void unit_set_animation(unit *u, const anim_data *anim);
// Advances the unit's animation and weapon swing by one step (nothing before an animation is set).
void unit_animate(unit *u);
// The sprite-sheet frame to show: the current frame, clamped to the animation's last (a one-shot
// whose default is itself leaves anim_frame at num_frames); 0 without an animation.
int32_t unit_anim_sprite_frame(const unit *u);
// Writes where the unit's weapon ends, its direction and angle; false when the unit has none.
bool player_get_end_of_wand(unit *u, vector2d *position, vector2d *direction, float *angle);

// Marks the monsters and objects of a tile list as in view and activates the inactive ones.
void units_activate_list(unit *list);
// Draws the units of one tile's list, with a monster count above crowded tiles.
void player_draw(uint32_t world_id, int32_t tile_x, int32_t tile_y, unit *list, bool infrared, bool labels);
// Flags a unit for removal through its type's delete (players refused, pets untouched).
void unit_delete(unit *u);

// Brings the units of a loaded world up to a rebuilt world's version.
void units_new_world_version();
