// Any text as settings.json: read, checked key by key, and the whole Main scene built from it
// when it passes, as the game does at start.
#include "fuzz_support.h"

namespace {
std::string current;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* eng = [] {
    fuzzing::Game& g = fuzzing::TheGame();
    g.engine->RegisterScene("Fuzzed", [](engine::Scene& scene, std::string& err) {
      engine::Settings settings;
      if (!settings.Parse(current, "settings.json", err)) return false;
      return scene::BuildMainScene(scene, settings, err);
    });
    return g.engine.get();
  }();
  current = fuzzing::Text(data, size);
  std::string err;
  if (eng->LoadSceneNow("Fuzzed", err)) eng->Frame(1.0f / 60);
  return 0;
}
