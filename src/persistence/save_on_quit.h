#pragma once
// Leaving for good keeps the game under way: the quit hook the game gives the engine.
#include "engine/engine.h"

namespace persistence {

// Saves once when a game is under way (periodic saving is on); at the main menu there is no
// game to keep. True when a save ran. The saver is looked up at quit time, so a scene built
// anew (an ad's reload) is the one saved.
bool SaveOnQuit(engine::Engine& engine);

}  // namespace persistence
