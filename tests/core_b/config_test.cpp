#include "core_b_support.h"
