// Compiled by a test with the game's include roots only: the desktop layer must not be found.
#include "stall/meal.h"
#include "engine/sdl/desktop.h"
