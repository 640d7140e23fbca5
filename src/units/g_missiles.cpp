// Missiles: creation, the per-step flight, what a missile does at a wall or a unit, area blasts,
// hatching, removal, and the save part with its id remapping.
#include "units/g_missiles.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_hit.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_death.h"
#include "sound/ec_fmod.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/missiles_local.h"
#include "units/unit_defs.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"

// Runs missiles from creation to removal over one doubly linked list. missile_add fills a new
// unit, and missile_init_common, which missile_load also calls, places it, gives it a particle and
// links it. In each step process_missiles hands a missile to its special, beam or flying routine,
// and a contact leads on to damage, digging, a bounce or a blast. A blast clears missile_hit_list,
// fills it cell by cell and then damages the units in it. missile_delete just sets a flag;
// missiles_delete_flagged later unlinks and frees, so a missile stays readable for the rest of its
// step.
KVT_STATE unit *missile_list;
KVT_STATE int32_t num_missiles;
KVT_STATE uint32_t missile_hit_list[max_missile_hit_list];
KVT_STATE int32_t missile_hit_count;
KVT_STATE missile_import_table missile_imports;

// Must run before the first missile hatches: missile_spawn_monster calls monster_create through
// this table without testing the pointer.
void missiles_image_init() {
  missile_imports.weapon_end = player_get_end_of_wand;
  missile_imports.player_weapon_type = player_get_weapon_type;
  missile_imports.current_player = player_get_unit;
  missile_imports.monster_create = monster_create;
}

// clang-format off
const ivector2d missile_disc_cells[num_disc_cells] = {
                {-1, -2}, {0, -2}, {1, -2},
      {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1},
      {-2,  0}, {-1,  0}, {0,  0}, {1,  0}, {2,  0},
      {-2,  1}, {-1,  1}, {0,  1}, {1,  1}, {2,  1},
                {-1,  2}, {0,  2}, {1,  2},
};
// clang-format on

namespace {

constexpr float range_flat = 32.0f;    // tiles without gravity
constexpr float range_lobbed = 64.0f;  // tiles with gravity
constexpr float gravity_pull = 0.01f;  // vertical velocity gained per step
constexpr float gravity_max = 0.5f;    // fastest fall per step
constexpr float bounce_slow_above = 0.1f;
constexpr float hatch_stand = 0.0001f;  // a hatched monster stands this far above the tile's floor
// Leaves 0.05 free on each side, so the query box of one cell does not reach into its neighbours.
constexpr float hit_box_half = 0.45f;   // half side of a cell's query box
constexpr float missile_depth = -0.1f;
constexpr float missile_light_intensity = 150.0f;
constexpr float missile_light_radius = 4.0f;
constexpr int32_t first_variant_emitter_row = 2;  // emitter of row 2 + damage type
constexpr int32_t first_variant_colour_row = 8;   // beam colour of row 8 + damage type
constexpr int32_t animated_texture = 14;          // frames 14..17
constexpr int32_t wall_burst_base = 24;
constexpr uint32_t wall_burst_colour_end = 0xFF2C221Bu;
constexpr int32_t explosion_base = 32;
constexpr int32_t cell_spark_base = 4;
constexpr uint32_t boss3_explosion_colour = 0xFF600000u;
constexpr int32_t boss3_explosion_size = 4;
constexpr int32_t pierce_keep_tenths = 6;  // a piercing missile keeps 60 % of its damage per unit

// Light colour by the stats' damage type 1..5 (white otherwise).
constexpr uint32_t missile_light_colours[] = {0xFFFFFFFFu, 0xFF9600FFu, 0xFFFF9100u,
                                              0xFF0096FFu, 0xFF00FFFFu, 0xFF00FF00u};

// Missile type -> the monster class it hatches where it lands.
struct hatch_row {
  int32_t missile_type, monster_class;
};
// clang-format off
constexpr hatch_row hatch_rows[] = {
  {25, 3}, {33, 17}, {37, 23}, {41, 34}, {45, 41}, {51, 54}, {53, 68},
};
// clang-format on

// The nine cells a tunnelling missile probes, in order.
constexpr ivector2d tunnel_cells[] = {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

bool has(uint32_t word, uint32_t bits) { return (word & bits) != 0; }
bool damage_type_is_elemental(int32_t t) { return t >= 1 && t <= 5; }

// Digging power of a digging shot: max(1, min / 2) .. max / 2, at least one above the minimum.
void dig_with_missile_power(uint32_t world_id, int32_t x, int32_t y, const unit_stats *stats) {
  // Damage 10..15 digs with 5..7. Damage 1..2 halves to 0 and 1, so low is raised to 1 and high to
  // 2, which keeps the range from being empty.
  const int32_t low = stats->min_damage / 2 > 1 ? stats->min_damage / 2 : 1;
  int32_t high = stats->max_damage / 2;
  if (high <= low) high = low + 1;
  // Picks out bit 9 (0x200) of the weapon flags: shifted down by 8 it has the value 2, so collect
  // is either 0 or 2.
  const int32_t collect = (int32_t)((stats->weapon_flags >> 8) & 2);
  dungeon_dig(world_id, x, y, low, high, 1, 0, false, collect, false, 0);
}

// A digging shot made inside a wall digs the solid cells of the disc around its cell.
void dig_disc(uint32_t world_id, const vector2d *position, const unit_stats *stats) {
  // missile_add calls this with a position that is not wrapped yet, so the column is masked before
  // digging: -1 becomes irlg_width - 1. The mask works only while irlg_width is a power of two.
  const int32_t cx = missile_floor(position->x), cy = missile_floor(position->y);
  for (const ivector2d &d : missile_disc_cells)
    if (missile_cell_is_solid(world_id, cx + d.x, cy + d.y))
      dig_with_missile_power(world_id, (cx + d.x) & (irlg_width - 1), cy + d.y, stats);
}

// Life that flies a distance at a speed; a speed of 0 (a row without velocity) lives one step.
int32_t life_for(float distance, float speed) {
  // Rounds to the nearest step: 32 tiles at 0.5 per step give 64. The test for speed 0 also keeps
  // the division from running with a zero divisor.
  if (speed == 0.0f) return 1;
  return kvt_ftol(floor((double)(distance / speed) + 0.5));
}

void set_angle_from(missile_custom_data *mcd, float dy, float dx) { mcd->angle = (float)kvt_atan2(dy, dx); }

// Turns the render particle to the angle where its row turns it.
void turn_particle(unit *m, const missile_custom_data *mcd, const missile_definition_data *row) {
  if (m->model_id == invalid_id) return;
  // Texture index 0 is drawn as a plain rectangle, which follows the flight whatever
  // texture_rotate says.
  if (row->texture_index == 0 || row->texture_rotate) particle_set_xyangle(m->model_id, mcd->angle);
}

// ---- creation --------------------------------------------------------------------------------------

void fill_new_missile(unit *m, unit *source, const unit_stats *stats, const vector2d &position,
                      const vector2d *direction, const missile_definition_data *row) {
  // Fills the fields that missile_init_common reads, so it has to run first. The stats are copied
  // into the missile, which lets pierce weaken them without touching the shooter's own.
  missile_custom_data *mcd = missile_data(m);
  m->flags = 0;
  m->position = position;
  mcd->start_position = position;
  // For missiles, forces holds the flight direction, facing.x the current speed and facing.y the
  // vertical velocity of a lobbed shot. The speed starts at 0 and fly sets it at the end of the
  // first step.
  m->forces = *direction;
  m->facing = vector2d{0.0f, 0.0f};
  m->radius = row->collision_radius;
  m->stats = *stats;
  const bool fighter = source->unit_type == unit_type_player || source->unit_type == unit_type_monster;
  // A source that is neither player nor monster gets no credit for the damage. beam_source_id
  // below still names it, so that a beam can be removed together with its source.
  mcd->source_id = fighter ? source->id : invalid_id;
  mcd->angle = (float)kvt_atan2(direction->y, direction->x);
  // The target side is the opposite of the shooter's: a source on the good team stores 0 and its
  // missile then collides with the bad team.
  mcd->hits_team_good = has(source->flags, unit_flag_team_good) ? 0 : 1;
  mcd->distance = row->gravity ? range_lobbed : range_flat;
  // A flat shot drops from 32 to about 10.67 tiles, which at speed 0.5 is a life of 21 steps. This
  // must come before the life is worked out.
  if (has(stats->weapon_flags, missile_weapon_short)) mcd->distance /= 3.0f;
  mcd->max_velocity = row->velocity;
  const int32_t life = life_for(mcd->distance, mcd->max_velocity);
  mcd->life = life > 1 ? life : 1;
  mcd->gravity = row->gravity;
  // y grows downwards, so a shot straight up starts at -0.5 and, gaining 0.01 per step, rises for
  // about 50 steps. The minimum limits only downward throws.
  if (row->gravity) m->facing.y = fminf(direction->y * 0.5f, 0.5f);
  mcd->is_beam = row->is_beam;
  if (row->is_beam) {
    mcd->beam_timer = 5;
    mcd->beam_damage_mark = 5;
    mcd->beam_source_id = source->id;
  }
  // Kept because a monster hatched from this missile is created at this level.
  m->level = source->level;
}

// The beam's colour: its row's, or with the elemental bit the row of its damage type.
uint32_t beam_colour(const unit *m, const missile_definition_data *row) {
  // The elemental bit switches to the rows 9..13 for damage types 1..5: type 3 takes its colour
  // from row 11. A type outside that range, or a row that is not there, gives grey.
  if (!has(m->stats.weapon_flags, missile_weapon_elemental)) return row->color;
  const int32_t t = m->stats.damage_type;
  if (!damage_type_is_elemental(t)) return colour_grey;
  const missile_definition_data *variant = missile_row(first_variant_colour_row + t);
  return variant ? variant->color : colour_grey;
}

void make_beam_particle(unit *m, const missile_custom_data *mcd, const missile_definition_data *row) {
  // The reach is velocity times distance, not a number of steps: velocity 0.5 with the flat range
  // of 32 draws a beam of 16 tiles.
  const float reach = mcd->max_velocity * mcd->distance;
  vector2d end{m->position.x + m->forces.x * reach, m->position.y + m->forces.y * reach};
  collision_result cr{};
  // Shortens the drawn beam to the first obstacle on the line. The end point is fixed here, so a
  // later missile_set_distance does not change the particle.
  dungeon_line_collide(m->world_id, &m->position, &end, &cr);
  if (cr.result) end = cr.location;
  const uint32_t colour = beam_colour(m, row);
  // The kind of particle follows the row's damage type, while the colour may follow the damage
  // type in the stats.
  if (row->damage_type == damage_type_lightning)
    m->model_id = particle_lightning_add(m->world_id, &m->position, &end, colour);
  else
    m->model_id = particle_beam_add(m->world_id, &m->position, &end, colour, row->drawn_diameter);
}

// Adding a particle can fail and give invalid_id, so each setter is guarded. The missile then
// flies on unseen, still with its light.
void make_flight_particle(unit *m, missile_custom_data *mcd, const missile_definition_data *row) {
  const float d = row->drawn_diameter;
  if (row->texture_index < 1) {
    m->model_id = particle_plain_add(m->world_id, &m->position, row->color, d, d);
  } else {
    m->model_id = particle_textured_add(m->world_id, &m->position, colour_white, row->texture_index);
    if (m->model_id != invalid_id) particle_set_width_height(m->model_id, d, d);
  }
  if (m->model_id != invalid_id) {
    particle_set_depth(m->model_id, missile_depth);
    if (row->texture_index < 1 || row->texture_rotate) particle_set_xyangle(m->model_id, mcd->angle);
  }
  if (row->texture_index == animated_texture) mcd->missile_flags |= missile_flag_animated;
  m->light_intensity = missile_light_intensity;
  m->light_radius = missile_light_radius;
  const int32_t t = m->stats.damage_type;
  // Damage types outside 1..5 fall back to entry 0, white, instead of reading past the table.
  m->light_color = missile_light_colours[damage_type_is_elemental(t) ? t : 0];
}

// The elemental bit replaces the row's emitter by that of rows 3..7, for damage types 1..5. A type
// outside that range gives -1, which like any negative emitter number means none.
void attach_emitter(unit *m, const missile_definition_data *row) {
  if (has(m->stats.weapon_flags, missile_weapon_quiet)) return;
  int32_t emitter = row->emitter;
  if (has(m->stats.weapon_flags, missile_weapon_elemental)) {
    const int32_t t = m->stats.damage_type;
    const missile_definition_data *variant =
        damage_type_is_elemental(t) ? missile_row(first_variant_emitter_row + t) : nullptr;
    emitter = variant ? variant->emitter : -1;
  }
  if (emitter >= 0) emitter_create(m->id, emitter, 0.0f, 0.0f, (int32_t)invalid_id);
}

void reset_reserved_tail(missile_custom_data *mcd) {
  memset(mcd->reserved_88, 0, 20);
  memset(mcd->reserved_88 + 20, 0xFF, 32);
}

// New missiles go in at the head. One that is added while process_missiles walks the list
// therefore lies behind the walk and takes its first step in the next call.
void list_push(unit *m) {
  m->type_previous = nullptr;
  m->type_next = missile_list;
  if (missile_list) missile_list->type_previous = m;
  missile_list = m;
  num_missiles++;
}

// Does not lower num_missiles; missile_free does that. A unit that is neither the head nor has a
// predecessor leaves missile_list as it is, so unlinking an unlisted missile does no harm to the
// list.
void list_unlink(unit *m) {
  if (m->type_previous)
    m->type_previous->type_next = m->type_next;
  else if (missile_list == m)
    missile_list = m->type_next;
  if (m->type_next) m->type_next->type_previous = m->type_previous;
  m->type_previous = m->type_next = nullptr;
}

// ---- contacts -----------------------------------------------------------------------------------

void bounce(unit *m, missile_custom_data *mcd, const missile_definition_data *row, const collision_result &cr) {
  // colresult_hit is handled as a contact along x and its absence as one along y. hit_wall and
  // tunnel read the flag the same way, so the three must change together.
  if (cr.result & colresult_hit)
    m->forces.x = -m->forces.x;
  else
    m->forces.y = -m->forces.y;
  set_angle_from(mcd, m->forces.y, m->forces.x);
  turn_particle(m, mcd, row);
  if (mcd->gravity) {
    // A lobbed missile moves vertically by facing.y and not by forces.y, so this value has to turn
    // over as well or the missile would keep pressing into the ground.
    m->facing.y = -m->facing.y;
    // Bounces slow the missile but cannot stop it: a speed of 0.4 goes to 0.2 and then 0.1, where
    // the halving ends.
    if (m->facing.x > bounce_slow_above) m->facing.x *= 0.5f;
  }
}

// Looks one direction length ahead along the blocked axis: from x 10.8 with direction 1 the probe
// is at 11.8, in column 11. The cells are tried from the middle outwards and the search ends after
// one dig, so a contact opens at most one cell. The full damage range is used, not the halved one
// of dig_with_missile_power.
void tunnel(unit *m, const collision_result &cr) {
  vector2d probe = m->position;
  if (cr.result & colresult_hit)
    probe.x += m->forces.x;
  else
    probe.y += m->forces.y;
  const int32_t px = missile_floor(probe.x), py = missile_floor(probe.y);
  for (const ivector2d &d : tunnel_cells) {
    const int32_t y = py + d.y;
    if (y < 0 || y >= irlg_height || missile_cell_is_solid(m->world_id, px + d.x, y)) {
      dungeon_dig(m->world_id, (px + d.x) & (irlg_width - 1), y, m->stats.min_damage, m->stats.max_damage, 1, 0, false,
                  collect_none, false, 0);
      return;
    }
  }
}

void hit_wall(unit *m, const collision_result &cr) {
  const uint32_t w = m->stats.weapon_flags;
  if (has(w, missile_weapon_tunnelling)) tunnel(m, cr);
  if (!has(w, missile_weapon_quiet)) {
    // The dust flies back from the wall: the direction is mirrored along the axis that was hit, as
    // in bounce, but in a copy.
    vector2d thrown = m->forces;
    if (cr.result & colresult_hit)
      thrown.x = -thrown.x;
    else
      thrown.y = -thrown.y;
    hit_wall_dust(m->world_id, &cr.location, &thrown);
    // Sizes run from 24 to 31. Quiet missiles skip this block and so draw no random number here.
    const int32_t size = wall_burst_base + KVT_RAND() % 8;
    bullet_explode(m->world_id, &cr.location, size, colour_grey, wall_burst_colour_end);
    missile_sound(m, sound_missile_wall);
  }
  const int32_t hatch = missile_hatch_class(m->unit_class);
  if (hatch >= 0) {
    // The contact may lie across the seam of the world, so x is brought back into the range of the
    // width before it is used as a monster's position.
    float x = cr.location.x;
    if (x < 0.0f) x += dungeon_width_f;
    if (x >= dungeon_width_f) x -= dungeon_width_f;
    // Puts the monster at the bottom of the cell that was hit: a contact at y 12.3 gives 12.9999,
    // which is still in row 12, while 13 would already be the row below.
    missile_spawn_monster(hatch, m->world_id, m->level, x, floorf(cr.location.y) + 1.0f - hatch_stand);
  }
  missile_delete(m);
}

bool already_pierced(const missile_custom_data *mcd, uint32_t id) {
  for (uint32_t ignored : mcd->ignore_ids)
    if (ignored == id) return true;
  return false;
}

void remember_pierced(missile_custom_data *mcd, uint32_t id) {
  for (uint32_t &slot : mcd->ignore_ids)
    if (slot == invalid_id) {
      slot = id;
      return;
    }
}

// The product is formed in 64 bits so that large damage cannot overflow. The fraction is cut off:
// 100 becomes 60, then 36, then 21. Negative damage ends at 0.
int32_t pierce_weaken(int32_t damage) {
  const int32_t kept = (int32_t)((int64_t)damage * pierce_keep_tenths / 10);
  return kept < 0 ? 0 : kept;
}

// A piercing missile can touch the same unit for several steps while it passes through, and
// ignore_ids keeps that unit from being hurt again in each of them.
void pierce(unit *m, missile_custom_data *mcd, collision_result &cr) {
  unit *target = cr.unit_hit;
  if (already_pierced(mcd, target->id)) {
    // The unit stopped the first collision query, so the move is tried again with filter 0, which
    // leaves units out. Whatever is found now is an obstacle and ends the flight.
    dungeon_circle_collide_unit(0, m, &cr);
    if (cr.result) missile_delete(m);
    return;
  }
  remember_pierced(mcd, target->id);
  // Damage comes before the weakening below, so the first unit takes the full amount and the
  // second 60 % of it. The missile id is left out here, unlike in hit_unit, so the damage rules
  // see no missile.
  unit_take_damage(target->id, &m->stats, mcd->source_id, invalid_id);
  if (target->unit_type == unit_type_monster) monster_get_hit(target, true);
  missile_do_explosion(m, &cr.location);
  missile_sound(m, sound_missile_hit);
  m->stats.min_damage = pierce_weaken(m->stats.min_damage);
  m->stats.max_damage = pierce_weaken(m->stats.max_damage);
  if (has(target->flags, unit_flag_stops_piercing)) missile_delete(m);
}

// The missile ends here even if the unit survives. A quiet one still does its damage and triggers
// the reaction, but without burst, sound or the monster's hit effect.
void hit_unit(unit *m, missile_custom_data *mcd, const collision_result &cr) {
  unit *target = cr.unit_hit;
  const bool quiet = has(m->stats.weapon_flags, missile_weapon_quiet);
  unit_take_damage(target->id, &m->stats, mcd->source_id, m->id);
  missile_unit_reacts(target, !quiet);
  if (!quiet) {
    missile_do_explosion(m, &cr.location);
    missile_sound(m, sound_missile_hit);
  }
  missile_delete(m);
}

// The order of the tests sets which flag wins. A missile that both explodes and bounces does not
// blast at a wall but bounces, and its blast comes when its life runs out. On a unit the same
// missile goes on to pierce or hit_unit.
void contact(unit *m, missile_custom_data *mcd, const missile_definition_data *row, collision_result &cr) {
  const uint32_t w = m->stats.weapon_flags;
  // A unit result without a unit pointer counts as a wall, so pierce and hit_unit can use unit_hit
  // without testing it.
  const bool on_unit = (cr.result & colresult_hit_unit) && cr.unit_hit;
  if (has(w, missile_weapon_explodes) && !has(w, missile_weapon_bouncing)) {
    missile_aoe(m, &cr);
    missile_delete(m);
  } else if (!on_unit && has(w, missile_weapon_bouncing)) {
    bounce(m, mcd, row, cr);
  } else if (!on_unit) {
    hit_wall(m, cr);
  } else if (has(w, missile_weapon_piercing)) {
    pierce(m, mcd, cr);
  } else {
    hit_unit(m, mcd, cr);
  }
}

// ---- one step of a flying missile ----------------------------------------------------------------

void set_step(unit *m, missile_custom_data *mcd, const missile_definition_data *row) {
  const float speed = m->facing.x;
  if (!mcd->gravity) {
    // For a missile, unwrapped_position carries the movement wanted for this step, not a place.
    // The position itself is not changed here, so this must run before the collision query in fly.
    m->unwrapped_position = vector2d{speed * m->forces.x, speed * m->forces.y};
    return;
  }
  const float dx = speed * m->forces.x;
  // Fall speed grows by 0.01 per step up to 0.5, which from rest takes about 50 steps. It does not
  // depend on the missile's speed, which only scales the sideways movement.
  const float vy = (float)((double)m->facing.y + (double)gravity_pull);
  m->facing.y = vy > gravity_max ? gravity_max : vy;
  const float dy = m->facing.y;
  if (m->model_id != invalid_id) {
    set_angle_from(mcd, dy, dx);
    turn_particle(m, mcd, row);
  }
  m->unwrapped_position = vector2d{dx, dy};
}

void fly(unit *m, missile_custom_data *mcd, const missile_definition_data *row) {
  if (has(mcd->missile_flags, missile_flag_animated) && m->model_id != invalid_id)
    particle_set_texture(m->model_id, animated_texture + KVT_RAND() % 4);
  set_step(m, mcd, row);
  // A filter of 0 matches no units, so a row without hits_units is stopped by walls alone.
  uint32_t filter = 0;
  if (row->hits_units) filter = mcd->hits_team_good ? collide_team_good : collide_team_bad;
  collision_result cr{};
  dungeon_circle_collide_unit(filter, m, &cr);
  if (cr.result) contact(m, mcd, row, cr);
  // A contact may already have flagged the missile. It must not age then, or an exploding one
  // could blast a second time in the same step.
  if (!has(m->flags, unit_flag_delete)) {
    mcd->life -= 1;
    // The test is below zero, so a life of 64 lasts 65 steps. Without gravity the first of them
    // stands still, which leaves 64 moves: at 0.5 each, the 32 tiles of the flat range.
    if (mcd->life < 0) {
      if (has(m->stats.weapon_flags, missile_weapon_explodes)) missile_aoe(m, &cr);
      missile_delete(m);
    }
  }
  // Starts the missile after its first step, so a new shot is tested for contacts where it was
  // created before it moves.
  if (m->facing.x == 0.0f) m->facing.x = mcd->max_velocity;
}

void special_step(unit *m, missile_custom_data *mcd) {
  switch (m->unit_class) {
    case missile_type_execute_blast:
    case missile_type_lightning_explode: {
      // The blast is credited to no unit, yet still strikes the proper side, because that is read
      // from hits_team_good. With an empty result there is no direct target, so the units reached
      // take the quarter damage of a splash.
      mcd->source_id = invalid_id;
      const collision_result empty{};
      missile_aoe(m, &empty);
      missile_delete(m);
      break;
    }
    case missile_type_boss3_direct:
      update_boss3_direct(m);
      break;
    case missile_type_miniboss_bomb:
      update_miniboss_bomb(m);
      break;
    default:
      break;  // waits until it is deleted from outside
  }
}

void process_one(unit *m) {
  missile_custom_data *mcd = missile_data(m);
  const missile_definition_data *row = missile_row_of(m);
  if (!KVT_ASSERT_TEXT(row, "mcd")) return;
  // The special bit is tested before is_beam, so a beam that carries it is run by special_step and
  // not by update_beam_missile.
  if (has(m->stats.weapon_flags, missile_weapon_special))
    special_step(m, mcd);
  else if (mcd->is_beam)
    update_beam_missile(m);
  else
    fly(m, mcd, row);
}

// ---- area blast -----------------------------------------------------------------------------------

void blast_cells(unit *m, const missile_definition_data *row, uint32_t filter) {
  // Covers a 5 by 5 square without its corners, 21 cells. Columns wrap around the world, while
  // rows above or below it are skipped.
  const int32_t cx = missile_floor(m->position.x), cy = missile_floor(m->position.y);
  const bool digs = has(m->stats.weapon_flags, missile_weapon_dig_mask);
  for (const ivector2d &d : missile_disc_cells) {
    const int32_t x = (cx + d.x) & (irlg_width - 1), y = cy + d.y;
    if (y < 0 || y >= irlg_height) continue;
    // Units are collected before the cell is tested for solidity, so one that overlaps a solid
    // cell is found too, and before any digging changes that cell.
    missile_hit_list_collect(m->world_id, x, y, filter);
    if (missile_cell_is_solid(m->world_id, x, y)) {
      if (digs) dig_with_missile_power(m->world_id, x, y, &m->stats);
    } else {
      const vector2d centre{(float)x + 0.5f, (float)y + 0.5f};
      // Only cells that are not solid draw a random number, so the number of draws depends on the
      // terrain around the blast.
      const int32_t size = cell_spark_base + KVT_RAND() % 4;
      bullet_explode(m->world_id, &centre, size, row->color, row->color);
    }
  }
}

void blast_units(unit *m, const collision_result *result) {
  const missile_custom_data *mcd = missile_data(m);
  // Splash is a quarter, cut to whole numbers: 10..19 becomes 2..4, and damage below 4 becomes 0.
  // The division is done on a copy because the direct target still needs the full stats.
  unit_stats splash = m->stats;
  splash.min_damage /= 4;
  splash.max_damage /= 4;
  const unit *direct = (result->result & colresult_hit_unit) ? result->unit_hit : nullptr;
  for (int32_t i = 0; i < missile_hit_count; i++) {
    // Units are looked up by id at each turn, since a hit earlier in the loop may have had effects
    // on others; an id that finds no unit is skipped.
    unit *u = unit_from_id(missile_hit_list[i]);
    if (!u) continue;
    // The direct target is tested first, so unit_flag_no_splash does not protect it from its own
    // hit.
    if (u == direct)
      unit_take_damage(u->id, &m->stats, mcd->source_id, m->id);
    else if (has(u->flags, unit_flag_no_splash))
      continue;
    else
      unit_take_damage(u->id, &splash, mcd->source_id, m->id);
    missile_unit_reacts(u, true);
    const vector2d centre = missile_unit_centre(u);
    missile_do_explosion(m, &centre);
  }
}

}  // namespace

// ---- shared helpers -----------------------------------------------------------------------------

missile_custom_data *missile_data(unit *missile) { return (missile_custom_data *)missile->custom_data; }

// Returns null when the table is not there or the type lies outside either limit, the fixed number
// of types or the number of loaded rows. Callers must test the result.
const missile_definition_data *missile_row(int32_t missile_type) {
  if (!missile_definitions || missile_type < 0 || missile_type >= num_missile_types ||
      missile_type >= num_missile_definitions)
    return nullptr;
  return &missile_definitions[missile_type];
}

const missile_definition_data *missile_row_of(const unit *missile) { return missile_row(missile->unit_class); }

void missile_hit_list_clear() {
  missile_hit_count = 0;
  for (uint32_t &id : missile_hit_list) id = invalid_id;
}

// Adds at most one unit per cell, the one the query reports. A tall unit shows up in several
// cells, so its id is compared with those already listed, or it would be hurt once per cell. Once
// the list is full, further units are dropped.
void missile_hit_list_collect(uint32_t world_id, int32_t x, int32_t y, uint32_t filter) {
  if (y < 0 || y >= irlg_height) return;
  const float cx = (float)(x & (irlg_width - 1)) + 0.5f, cy = (float)y + 0.5f;
  const box b{cx - hit_box_half, cy - hit_box_half, cx + hit_box_half, cy + hit_box_half};
  collision_result cr{};
  dungeon_aabb_collide_with_units(world_id, &b, filter, invalid_id, &cr, false);
  if (!(cr.result & colresult_hit_unit) || !cr.unit_hit) return;
  const uint32_t id = cr.unit_hit->id;
  for (int32_t i = 0; i < missile_hit_count; i++)
    if (missile_hit_list[i] == id) return;
  if (missile_hit_count < max_missile_hit_list) missile_hit_list[missile_hit_count++] = id;
}

uint32_t missile_side_filter(const missile_custom_data *mcd) {
  return mcd->hits_team_good == 1 ? collide_team_good : collide_team_bad;
}

// Units other than players and monsters have no hit routine here and just get the flash flag.
// monster_effect has no influence on players.
void missile_unit_reacts(unit *u, bool monster_effect) {
  if (u->unit_type == unit_type_player)
    player_get_hit(u, true, false);
  else if (u->unit_type == unit_type_monster)
    monster_get_hit(u, monster_effect);
  else
    u->flags |= unit_flag_hit_flash;
}

// The position is at the unit's feet and y grows downwards, so a unit at y 10 with height 2 has
// its centre at 9.
vector2d missile_unit_centre(const unit *u) { return vector2d{u->position.x, u->position.y - u->height / 2}; }

void missile_sound(const unit *missile, uint32_t sound_id) {
  channel_play_at_position(sound_id, (int32_t)missile->world_id, missile->position.x, missile->position.y);
}

vector2d missile_normalise(vector2d v) {
  const float squared = v.x * v.x + v.y * v.y;
  // Vectors that are already very close to length 1 come back unchanged, which saves the root and
  // keeps repeated calls from drifting.
  if (squared >= 0.9999f && squared <= 1.0001f) return v;
  const float length = (float)kvt_sqrt(squared);
  // Written as a negated comparison so that a NaN length also ends in the zero vector, like a
  // vector too short to divide by.
  if (!(length > 0.0001f)) return vector2d{0.0f, 0.0f};
  return vector2d{v.x / length, v.y / length};
}

// Gives the shorter way around the world: with width W, from W - 1 to 1 is 2 and not 2 - W. One
// correction is enough only if both values lie within one width.
float missile_seam_dx(float ax, float bx) {
  float dx = ax - bx;
  if (dx > dungeon_width_f / 2) dx -= dungeon_width_f;
  if (dx < -dungeon_width_f / 2) dx += dungeon_width_f;
  return dx;
}

// A plain cast would cut towards zero and put -0.5 into cell 0; floor puts it into cell -1, which
// the column mask can then wrap.
int32_t missile_floor(float v) { return kvt_ftol(floor((double)v)); }

bool missile_cell_is_solid(uint32_t world_id, int32_t x, int32_t y) {
  const dungeon_location *loc = dungeon_tile(world_id, x, y);
  return loc && (loc->flags & dbits_collide);
}

// Not the opposite of missile_cell_is_solid: where there is no tile both answer false.
bool missile_cell_is_open(uint32_t world_id, int32_t x, int32_t y) {
  const dungeon_location *loc = dungeon_tile(world_id, x, y);
  return loc && !(loc->flags & dbits_collide);
}

// ---- creation ------------------------------------------------------------------------------------

uint32_t missile_add(unit *source, const unit_stats *stats, const vector2d *position, const vector2d *direction,
                     int32_t missile_type) {
  if (!KVT_ASSERT(source)) return invalid_id;
  if (!KVT_ASSERT(missile_type >= 0)) return invalid_id;
  if (!KVT_ASSERT(missile_type < num_missile_types)) return invalid_id;
  const missile_definition_data *row = missile_row(missile_type);
  if (!KVT_ASSERT_TEXT(row, "mcd")) return invalid_id;
  if (!KVT_ASSERT(stats) || !KVT_ASSERT(position) || !KVT_ASSERT(direction)) return invalid_id;
  if (num_missiles >= max_missiles) return invalid_id;

  const uint32_t world_id = source->world_id;
  // A shot started inside a wall creates no missile, but still makes dust and sound and, with a
  // digging weapon, digs. Callers get invalid_id although the shot had an effect.
  if (!dungeon_square_is_open(world_id, row->collision_radius, position)) {
    const vector2d back{-direction->x, -direction->y};
    hit_wall_dust(world_id, position, &back);
    channel_play_at_position(sound_missile_wall, (int32_t)world_id, position->x, position->y);
    if (has(stats->weapon_flags, missile_weapon_dig_mask)) dig_disc(world_id, position, stats);
    return invalid_id;
  }

  // One width is added or taken off at most, so a position farther out fails the checks below.
  // They also catch a tiny negative x, which rounding can turn into exactly the full width.
  vector2d at = *position;
  if (at.x < 0.0f)
    at.x += dungeon_width_f;
  else if (at.x >= dungeon_width_f)
    at.x -= dungeon_width_f;
  if (!KVT_ASSERT_TEXT(at.x < dungeon_width_f, "missile->position.x < (float)irlg_width")) return invalid_id;
  if (!KVT_ASSERT_TEXT(at.x >= 0.0f, "missile->position.x >= 0.0f")) return invalid_id;

  unit *m = unit_new(unit_type_missile, 0, world_id);
  if (!m) return invalid_id;
  // The type must be set before missile_init_common, which finds the definition row through
  // unit_class.
  m->unit_class = missile_type;
  fill_new_missile(m, source, stats, at, direction, row);
  missile_init_common(m);
  m->data_version = 1;
  return m->id;
}

// Expects position, stats, type and custom data to be filled in. The particle depends on them, and
// linking comes last, so a missile that fails the checks above is never in the list.
void missile_init_common(unit *missile) {
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(missile->unit_type == unit_type_missile)) return;
  const missile_definition_data *row = missile_row_of(missile);
  if (!KVT_ASSERT_TEXT(row, "mcd")) return;
  missile_custom_data *mcd = missile_data(missile);
  // Runs after missile_load has copied the saved fields, so a loaded missile also starts with no
  // pierced units.
  for (uint32_t &id : mcd->ignore_ids) id = invalid_id;
  missile->collision_shape = unit_collision_shape_circle;
  dungeon_place_unit(missile);
  if (mcd->is_beam)
    make_beam_particle(missile, mcd, row);
  else
    make_flight_particle(missile, mcd, row);
  attach_emitter(missile, row);
  reset_reserved_tail(mcd);
  list_push(missile);
}

// The new life counts from now, not from the start of the flight: 8 tiles at 0.5 per step give 16.
// A distance that rounds to 0 steps ends a flying missile in its next step.
void missile_set_distance(uint32_t missile_id, float distance) {
  if (!KVT_ASSERT(missile_id != invalid_id)) return;
  if (!KVT_ASSERT(distance > 0.0f)) return;
  unit *m = unit_from_id(missile_id);
  if (!KVT_ASSERT_TEXT(m && m->unit_type == unit_type_missile, "missile")) return;
  missile_custom_data *mcd = missile_data(m);
  if (!KVT_ASSERT(mcd->max_velocity != 0.0f)) return;
  mcd->distance = distance;
  mcd->life = life_for(distance, mcd->max_velocity);
}

void missile_beam_set_length(uint32_t missile_id, int32_t length) {
  if (missile_id == invalid_id) return;
  unit *missile = unit_from_id(missile_id & unit_id_mask);
  missile_custom_data *md = missile && missile->unit_type == unit_type_missile ? missile_data(missile) : nullptr;
  if (!md || !KVT_ASSERT_TEXT(md->is_beam, "mcd->is_beam")) return;
  // Both values are set together, just as fill_new_missile starts them both at 5.
  md->beam_timer = length;
  md->beam_damage_mark = length;
}

// ---- the step ------------------------------------------------------------------------------------

void process_missiles() {
  for (unit *m = missile_list, *next = nullptr; m; m = next) {
    next = m->type_next;
    process_one(m);
  }
}

void missile_do_explosion(unit *missile, const vector2d *location) {
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(location)) return;
  if (has(missile->stats.weapon_flags, missile_weapon_quiet)) return;
  // The size, 32..47, is drawn before the hatching test, so a hatching missile uses up a number as
  // well. Moving the draw below that test would shift the random numbers that follow.
  const int32_t size = explosion_base + KVT_RAND() % 16;
  const int32_t hatch = missile_hatch_class(missile->unit_class);
  // A hatching missile releases its monster in place of the burst.
  if (hatch >= 0) {
    missile_spawn_monster(hatch, missile->world_id, missile->level, location->x, location->y);
    return;
  }
  const missile_definition_data *row = missile_row_of(missile);
  if (!KVT_ASSERT_TEXT(row, "mcd")) return;
  if (missile->unit_class == 0)
    bullet_explode(missile->world_id, location, size, row->color, colour_red);
  else if (missile->unit_class == missile_type_boss3_direct)
    bullet_explode(missile->world_id, location, boss3_explosion_size, boss3_explosion_colour, colour_red);
  else
    bullet_explode(missile->world_id, location, size, row->color, row->color);
}

int32_t missile_hatch_class(int32_t missile_type) {
  for (const hatch_row &r : hatch_rows)
    if (r.missile_type == missile_type) return r.monster_class;
  return -1;
}

// Creation can fail and give invalid_id, so the unit is looked up and tested before it is marked
// as airborne.
void missile_spawn_monster(int32_t monster_class, uint32_t world_id, int32_t level, float x, float y) {
  const vector2d at{x, y};
  if (!dungeon_quick_test_collision(world_id, &at)) return;
  const uint32_t id = missile_imports.monster_create(monster_class, world_id, &at, (int32_t)invalid_id, level);
  unit *monster = id != invalid_id ? unit_from_id(id) : nullptr;
  if (monster) monster->flags |= unit_flag_airborne;
}

// Does not end the missile; the caller does that. Without a contact the caller must pass an empty
// result, because a null one stops the blast.
void missile_aoe(unit *missile, const collision_result *result) {
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(missile->unit_type == unit_type_missile)) return;
  const missile_definition_data *row = missile_row_of(missile);
  if (!KVT_ASSERT_TEXT(row, "mcd")) return;
  if (!KVT_ASSERT_TEXT(result, "target")) return;
  const uint32_t filter = missile_side_filter(missile_data(missile));
  missile_hit_list_clear();
  blast_cells(missile, row, filter);
  blast_units(missile, result);
  missile_sound(missile, missile_hit_count > 0 ? sound_missile_hit : sound_missile_wall);
}

// ---- removal -------------------------------------------------------------------------------------

void missile_delete(unit *missile) {
  // Can be called again on a missile that is already flagged. Nothing is released here, so the
  // caller may go on using the pointer.
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(missile->unit_type == unit_type_missile)) return;
  missile->flags |= unit_flag_delete;
}

// Must not run inside process_missiles, whose walk holds a pointer to the next missile. Here the
// next pointer is read first because list_unlink clears it.
void missiles_delete_flagged() {
  for (unit *m = missile_list, *next = nullptr; m; m = next) {
    next = m->type_next;
    if (!has(m->flags, unit_flag_delete)) continue;
    list_unlink(m);
    missile_free(m);
  }
}

// The missile must be unlinked beforehand, or its neighbours would keep pointing at a freed unit.
// Particle and emitters go first, while the id still belongs to this missile.
void missile_free(unit *missile) {
  if (!KVT_ASSERT(missile)) return;
  dungeon_remove_unit(missile);
  if (missile->model_id != invalid_id) particle_remove(missile->model_id);
  missile->model_id = invalid_id;
  emitter_remove_all_from_unit(missile->id);
  // If the slot no longer belongs to this id, neither the slot is freed nor the count lowered, so
  // a unit that has taken the slot is left alone.
  if (!KVT_ASSERT_TEXT(unit_slot_is_live((int32_t)(missile->id & unit_id_mask)) &&
                           unit_hash_table[missile->id & unit_id_mask].id == missile->id,
                       "unit_hash_table[ key ].id == u->id"))
    return;
  unit_free(missile);
  num_missiles--;
}

// Takes the head off until the list is empty, whether or not the missiles are flagged. The count
// is set to 0 at the end even if the assertion found it wrong.
void missiles_free() {
  while (missile_list) {
    unit *m = missile_list;
    list_unlink(m);
    missile_free(m);
  }
  KVT_ASSERT(num_missiles == 0);
  missile_list = nullptr;
  num_missiles = 0;
}

// A flying missile loses its owner but goes on, while a beam ends with the unit it comes from.
// Beams are only flagged, so the walk can still read type_next.
void missiles_remove_source_id(uint32_t id) {
  for (unit *m = missile_list; m; m = m->type_next) {
    missile_custom_data *mcd = missile_data(m);
    if (mcd->source_id == id) mcd->source_id = invalid_id;
    if (mcd->is_beam && mcd->beam_source_id == id) missile_delete(m);
  }
}

// ---- save and load -------------------------------------------------------------------------------

namespace {

// The fields of the save part, in their order, without the reserved bytes 21-23 and 29-31.
template <typename Copy>
void each_saved_field(missile_custom_data *mcd, Copy copy) {
  // Saving and loading share this list, so both use the same offsets. These are the offsets in the
  // struct, so moving a member changes the save format. The last run starts at byte 32 and takes
  // the rest of the part.
  copy(offsetof(missile_custom_data, source_id), &mcd->source_id, 20);  // source id .. max_velocity
  copy(offsetof(missile_custom_data, gravity), &mcd->gravity, 1);
  copy(offsetof(missile_custom_data, hits_team_good), &mcd->hits_team_good, 5);  // .. is_beam
  copy(offsetof(missile_custom_data, beam_timer), &mcd->beam_timer, missile_save_size - 32);
}

bool finite_part(const missile_custom_data &p) {
  return std::isfinite(p.angle) && std::isfinite(p.distance) && std::isfinite(p.max_velocity) &&
         std::isfinite(p.start_position.x) && std::isfinite(p.start_position.y);
}

// The new id of a stored id; invalid_id stays.
uint32_t remapped(uint32_t id) { return id == invalid_id ? invalid_id : unit_get_remap_id(id); }

// Beams and flights longer than this many tiles come only from a damaged record.
constexpr float max_missile_reach = 2048.0f;

}  // namespace

int32_t missile_save(uint8_t *dest, unit *missile) {
  if (!KVT_ASSERT_TEXT(dest, "save_data")) return 0;
  if (!KVT_ASSERT(missile)) return 0;
  if (!KVT_ASSERT_TEXT(missile->unit_type == unit_type_missile, "mcd")) return 0;
  // Clears the whole part first, so the reserved bytes that are not copied are zero and not
  // leftovers from the buffer.
  memset(dest, 0, missile_save_size);
  each_saved_field(missile_data(missile),
                   [&](size_t offset, const void *field, size_t size) { memcpy(dest + offset, field, size); });
  return missile_save_size;
}

bool missile_load(const uint8_t *data, int32_t size, unit *missile) {
  if (!KVT_ASSERT_TEXT(data, "load_data")) return false;
  if (!KVT_ASSERT(missile)) return false;
  if (!KVT_ASSERT(missile->unit_type == unit_type_missile)) return false;
  // missile_init_common returns nothing, so a missing row has to be found here for the load to
  // report failure.
  if (!KVT_ASSERT_TEXT(missile_row_of(missile), "mcd")) return false;
  if (!KVT_ASSERT_TEXT(size >= missile_save_size, "load_size")) return false;
  missile_custom_data part{};
  memcpy(&part, data, sizeof part);
  // The product is checked too: velocity 100 and distance 100 each pass, but together they would
  // make a beam of 10,000 tiles. The checks work on a local copy, so a rejected record leaves the
  // missile's own data unchanged.
  const bool sane = finite_part(part) && fabsf(part.max_velocity) <= max_missile_reach &&
                    fabsf(part.distance) <= max_missile_reach &&
                    fabsf(part.max_velocity * part.distance) <= max_missile_reach;
  if (!KVT_ASSERT_TEXT(sane, "load_ok")) return false;
  missile_custom_data *mcd = missile_data(missile);
  each_saved_field(mcd, [&](size_t offset, void *field, size_t n) { memcpy(field, data + offset, n); });
  missile_init_common(missile);
  return true;
}

// A stored id may be translated once only, since a second pass would treat the new id as an old
// one; the flag marks missiles already done. All missiles must be loaded and linked before this
// runs, or their ids stay old.
void missiles_remap_ids() {
  for (unit *m = missile_list; m; m = m->type_next) {
    if (!KVT_ASSERT_TEXT((m->flags & unit_flag_remap_done) == 0, "( missile->flags & unit_flag_remap_done ) == 0"))
      continue;
    m->flags |= unit_flag_remap_done;
    missile_custom_data *mcd = missile_data(m);
    mcd->source_id = remapped(mcd->source_id);
    if (mcd->is_beam) mcd->beam_source_id = remapped(mcd->beam_source_id);
    for (uint32_t &id : mcd->ignore_ids) id = remapped(id);
  }
}
