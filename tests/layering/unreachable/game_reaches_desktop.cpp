// Compiled by a test with the game's include roots only: the desktop layer must not be found.
// A game header first, so the roots are shown to work before the refusal.
#include "stall/meal.h"

#include "engine/sdl/desktop.h"
