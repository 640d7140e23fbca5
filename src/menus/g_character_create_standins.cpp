// Stand-ins for character creation's choices until the front-end menus provide them: empty names,
// zero looks, class 0.
#include "core/kvt_image.h"
#include "menus/g_character_create.h"

KVT_STATE safestring player_names[max_clients];
KVT_STATE player_look_data cc_looks[max_clients];
KVT_STATE int32_t player_classes[max_clients];
