// Compiled by a test with the engine's include root only: the game header must not be found.
#include "engine/engine.h"
#include "stall/meal.h"
