/*
 * Builds a complete game inside the test process and talks to it through console lines answered in
 * JSON. A Game resets the shared player state, opens its saved data, loads the Main scene and only
 * then attaches the console. Start-up problems are reported as test failures instead of
 * exceptions. The assets come from a process-wide choice unless the options name a folder.
 */
#include "support/game_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/tables.h"
#include "scene/main_scene.h"
#include "state/player_attribute.h"
#include "state/statistics.h"

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "snackstall-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and tmpl
  // then holds the real path.
  char* made = mkdtemp(tmpl.data());
  path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
  // With an error code the removal does not throw, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
// A static inside the function is built on first use. UseFixedAssets may run from an initializer
// in another source file, before a namespace-scope variable here would be ready.
std::string& AssetsChoice() {
  static std::string dir = SNACK_SOURCE_ASSETS;
  return dir;
}
}  // namespace

const std::string& DefaultAssetsDir() {
  return AssetsChoice();
}

bool UseFixedAssets() {
  // The fixed tables beside the shipped settings with the fixed tuning numbers laid over them,
  // in a directory that lives as long as the test program.
  static TempDir dir;
  namespace fs = std::filesystem;
  const fs::path fixed = SNACK_FIXED_ASSETS;
  std::error_code ec;
  fs::copy(fixed / "Data", fs::path(dir.path()) / "Data", fs::copy_options::recursive, ec);
  std::ifstream shipped(fs::path(SNACK_SOURCE_ASSETS) / "settings.json");
  std::ifstream override(fixed / "settings.override.json");
  nlohmann::json settings = nlohmann::json::parse(shipped, nullptr, false);
  // Settings the override does not mention keep their shipped values.
  settings.merge_patch(nlohmann::json::parse(override, nullptr, false));
  std::ofstream(fs::path(dir.path()) / "settings.json") << settings.dump(2);
  AssetsChoice() = dir.path();
  return !ec;
}

void ResetPlayerState() {
  PlayerAttribute* pa = PlayerAttribute::getInstance();
  pa->InitAttribute();
  // InitAttribute leaves cook points alone, so they are cleared separately.
  pa->cookPoint = 0;
  GameStatistics::getInstance()->Reset();
}

Game::Game(GameOptions options) {
  if (options.dataDir.empty()) {
    temp_ = std::make_unique<TempDir>();
    dataDir_ = temp_->path();
  } else {
    dataDir_ = options.dataDir;
  }
  // Must come before the scene loads, since the singletons still hold the previous Game's values.
  ResetPlayerState();
  engine::EngineConfig cfg;
  cfg.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
  cfg.dataDir = dataDir_;
  cfg.seed = options.seed;
  cfg.debugKeys = options.debugKeys;
  engine_ = std::make_unique<engine::Engine>(cfg);
  std::string err;
  if (!engine_->OpenPrefs(err)) ADD_FAILURE() << err;
  scene::RegisterGame(*engine_);
  if (!engine_->LoadSceneNow("Main", err)) ADD_FAILURE() << "Main scene: " << err;
  for (const auto& e : LoadData::errors()) ADD_FAILURE() << "data: " << e.Describe();
  console_ = std::make_unique<engine::Console>(*engine_);
  scene::RegisterConsole(*console_, *engine_);
}

Game::~Game() {
  // The console was built on the engine, so it goes first. A temporary data folder is removed
  // last, when temp_ is destroyed after this body.
  console_.reset();
  engine_.reset();
}

nlohmann::json Game::Cmd(const std::string& line) {
  return nlohmann::json::parse(console_->Handle(line));
}

nlohmann::json Game::Ok(const std::string& line) {
  nlohmann::json a = Cmd(line);
  EXPECT_TRUE(a.value("ok", false)) << line << " -> " << a.dump();
  return a.value("value", nlohmann::json());
}

std::string Game::Err(const std::string& line) {
  nlohmann::json a = Cmd(line);
  // An answer without "ok" counts as true here and as false in Ok, so it fails the test either
  // way.
  EXPECT_FALSE(a.value("ok", true)) << line << " should fail, got " << a.dump();
  return a.value("error", std::string());
}

void Game::Frame(float dt) {
  engine_->Frame(dt);
  engine_->WaitForStore();  // as the console does after each command
}

void Game::Advance(float seconds, float dt) {
  std::ostringstream s;
  // The numbers travel as text with six significant digits, so a dt of 1/60 is sent as 0.0166667.
  s << "advance " << seconds << " " << dt;
  Ok(s.str());
}

}  // namespace testing_support
