// Any text as a saved game: checked as a continue checks it, and when it passes, restored into
// the running game, which then plays on for a few frames (a restored game must be playable).
#include "fuzz_support.h"
#include "persistence/save_and_reload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Game& g = fuzzing::TheGame();
  static SaveAndReload* save = g.engine->scene().FindAll<SaveAndReload>().front();
  const std::string text = fuzzing::Text(data, size);
  SaveAndReload::Data parsed;
  std::string why;
  SaveAndReload::Data::Parse(text, parsed, why);
  if (save->ReplaceGame(text)) {
    for (float dt : {1.0f / 60, 1.0f / 3, 1.0f / 3}) g.engine->Frame(dt);
    save->SaveData();
  }
  return 0;
}
