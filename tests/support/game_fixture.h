#pragma once
// A whole game, headless, driven through the console exactly as a player or a script would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/console.h"
#include "engine/engine.h"

namespace testing_support {

// A fresh directory under /tmp, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct GameOptions {
  uint64_t seed = 7;
  bool debugKeys = true;
  std::string dataDir;    // empty: a fresh temporary directory
  std::string assetsDir;  // empty: DefaultAssetsDir()
};

// The assets a Game loads when its options name none: the source tree's shipped assets, unless
// a test program chose the fixed test content (UseFixedAssets) for all its games. The tables
// are read once per process, so one program keeps to one of the two.
const std::string& DefaultAssetsDir();
// Makes every Game of this test program load tests/support/fixed_assets; answers true so a
// program can call it from a namespace-scope initializer.
bool UseFixedAssets();

class Game {
 public:
  explicit Game(GameOptions options = {});
  ~Game();

  engine::Engine& engine() { return *engine_; }
  engine::Console& console() { return *console_; }
  const std::string& dataDir() const { return dataDir_; }

  // The parsed answer of one console command.
  nlohmann::json Cmd(const std::string& line);
  // The value of a command that must succeed (the test fails with the error otherwise).
  nlohmann::json Ok(const std::string& line);
  // The error text of a command that must fail.
  std::string Err(const std::string& line);

  // Shorthands for the common reads.
  nlohmann::json Get(const std::string& targetField) { return Ok("get " + targetField); }
  std::string Text(const std::string& targetField) { return Ok("text " + targetField).get<std::string>(); }
  bool Shown(const std::string& targetField) { return Ok("shown " + targetField).get<bool>(); }
  nlohmann::json State() { return Ok("state"); }
  float TimeScale() { return Ok("time")["timeScale"].get<float>(); }
  void Frame(float dt = 1.0f / 60.0f);
  void Advance(float seconds, float dt = 1.0f / 60.0f);

 private:
  std::unique_ptr<TempDir> temp_;
  std::string dataDir_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Console> console_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// The first component of type T in the live scene, or null.
template <class T>
T* FirstOf(Game& g) {
  auto all = g.engine().scene().FindAll<T>();
  return all.empty() ? nullptr : all.front();
}

// Resets the process-wide player state to a brand-new game (cook points 0 included); the
// singletons outlive each Game, as they outlive a scene reload in the real game.
void ResetPlayerState();

}  // namespace testing_support
