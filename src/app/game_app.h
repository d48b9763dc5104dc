#pragma once
// Start-up shared by the front ends: flags, the engine, the preference store and the Main
// scene, with every start-up failure reported as a message and an exit code.
#include <memory>
#include <string>

#include "engine/console.h"
#include "engine/engine.h"

namespace app {

struct Options {
  bool headless = false;
  std::string assetsDir;
  std::string dataDir;
  uint64_t seed = 0;
  bool seedGiven = false;
  bool debugKeys = false;
  bool verbose = false;
};

// The assets directory to use when none is given: next to the binary's install, or the
// source tree's.
std::string DefaultAssetsDir();

// Builds the engine and loads the Main scene. On failure prints why to stderr and sets
// `exitCode` (2 for bad data or settings, 1 otherwise); `playerMessage` then gets the same in
// the player's words, for a window. What the store had to skip or set aside is said on stderr
// and in the log; the game shows it in its window too.
std::unique_ptr<engine::Engine> StartGame(const Options& options, int& exitCode, std::string* playerMessage = nullptr);

// Reads console commands from `in` until end of input or quit; answers go to `out`.
int RunConsole(engine::Engine& engine, std::istream& in, std::ostream& out);

}  // namespace app
