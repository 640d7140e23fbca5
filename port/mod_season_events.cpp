// The seasonal currency of monster drops.
#include "port/mod_season.h"

int32_t KVT_mod_season_currency(int32_t item_class) {
  return mod_season_game.season() == 2 ? mod_season_autumn_currency_class : item_class;
}
