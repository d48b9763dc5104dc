/*
 * Finds the first saver that is not removed and has saveCycle set, and saves through it alone.
 */
#include "persistence/save_on_quit.h"

#include "persistence/save_and_reload.h"

namespace persistence {

bool SaveOnQuit(engine::Engine& engine) {
  for (SaveAndReload* save : engine.scene().FindAll<SaveAndReload>()) {
    if (save->removed() || !save->saveCycle) continue;
    save->SaveData();
    return true;
  }
  return false;
}

}  // namespace persistence
