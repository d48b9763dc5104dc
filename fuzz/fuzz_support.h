#pragma once
// What the fuzz targets share: one game built from the shipped assets with its store in
// memory, made on first use and kept for the whole run, as the game keeps its singletons.
#include <memory>
#include <string>

#include "data/tables.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "scene/main_scene.h"

namespace fuzzing {

struct Game {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Console> console;
};

inline Game& TheGame() {
  static Game g = [] {
    Game made;
    engine::EngineConfig cfg;
    cfg.assetsDir = SNACK_SOURCE_ASSETS;  // dataDir empty: the store stays in memory
    cfg.seed = 1;
    made.engine = std::make_unique<engine::Engine>(cfg);
    std::string err;
    made.engine->OpenPrefs(err);
    scene::RegisterGame(*made.engine);
    if (!made.engine->LoadSceneNow("Main", err) || !LoadData::errors().empty()) __builtin_trap();
    made.console = std::make_unique<engine::Console>(*made.engine);
    scene::RegisterConsole(*made.console, *made.engine);
    return made;
  }();
  return g;
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
