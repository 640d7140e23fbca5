// Object placing: the preview of an object in hand and its placing in the world.
#pragma once
#include "core/ec_types.h"

struct ivector2d;
struct unit;

// Takes the object preview off the unit list of the tile at location.
void dungeon_remove_placing_object(const ivector2d *location, unit *object);
