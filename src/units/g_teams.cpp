// The good team's list through unit.team_next.
#include "units/g_teams.h"

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "units/g_units.h"

KVT_STATE unit *good_guys_list;

static void team_set_bits(unit *u, uint32_t team) { u->flags = (u->flags & ~unit_team_mask) | team; }

void team_reset_good_guys() { good_guys_list = nullptr; }

void team_add_to_good_guys(unit *u) {
  if (!KVT_ASSERT(u)) return;
  team_set_bits(u, unit_flag_team_good);
  // Pushing a member again would link it to itself and loop every walk of the list.
  for (unit *m = good_guys_list; m; m = m->team_next)
    if (m == u) return;
  u->team_next = good_guys_list;
  good_guys_list = u;
}

bool team_remove_from_good_guys(unit *u) {
  if (!KVT_ASSERT(u)) return false;
  team_set_bits(u, unit_flag_team_bad);
  for (unit **link = &good_guys_list; *link; link = &(*link)->team_next) {
    unit *m = *link;
    if (m->id != u->id) continue;
    *link = m->team_next;
    m->team_next = nullptr;
    return true;
  }
  return false;
}
