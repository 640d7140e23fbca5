// One more regrowth for every perennial plant of both object lists (a survival skill).
#include <initializer_list>

#include "environment/g_objects.h"

void objects_set_extra_bloom() {
  for (unit *list : {object_active_list, object_inactive_list}) {
    // The lists never hold more objects than the unit table: a longer walk has met a cycle.
    int32_t hops = 0;
    for (unit *o = list; o && hops < max_units; o = o->type_next, hops++) {
      ocd *record = object_ocd(o);
      if (record && (record->object_flags & regrows)) record->object_param += 1;
    }
  }
}
