#pragma once
// How the state of the saved game is put into words for the player: why the store could not be
// written, what became of a damaged store file. Shared by the start-up message and the notice
// the game shows while it runs.
#include <string>

#include "engine/prefs.h"

namespace persistence {

// The cause of a failed save, in a few words ("磁盘已满").
std::string CauseInWords(engine::Prefs::Failure failure);

// The lasting notice while saving fails: the cause and that the game keeps trying.
std::string SaveFailedText(engine::Prefs::Failure failure);

// The notice for a store file that was found damaged and set aside under `asideFile`.
std::string MovedAsideText(const std::string& asideFile);

}  // namespace persistence
