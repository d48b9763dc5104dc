#include "app/game_app.h"

#include <filesystem>
#include <iostream>
#include <random>

#include "data/tables.h"
#include "scene/main_scene.h"

namespace app {

std::string DefaultAssetsDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path installed = exe.parent_path().parent_path() / "share" / "snackstall" / "assets";
    if (fs::exists(installed / "settings.json", ec)) return installed.string();
  }
  return SNACK_SOURCE_ASSETS;
}

std::unique_ptr<engine::Engine> StartGame(const Options& options, int& exitCode) {
  engine::EngineConfig cfg;
  cfg.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
  cfg.dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  cfg.seed = options.seedGiven ? options.seed : std::random_device{}();
  cfg.debugKeys = options.debugKeys;
  cfg.echoLog = options.verbose;
  auto eng = std::make_unique<engine::Engine>(cfg);

  std::string err;
  if (!eng->OpenPrefs(err)) {
    std::cerr << "snackstall: " << err << "\n";
    exitCode = 1;
    return nullptr;
  }
  scene::RegisterGame(*eng);
  if (!eng->LoadSceneNow("Main", err)) {
    std::cerr << "snackstall: cannot build the game scene:\n" << err << "\n";
    exitCode = 2;
    return nullptr;
  }
  if (!LoadData::errors().empty()) {
    std::cerr << "snackstall: the game data is broken:\n";
    for (const auto& e : LoadData::errors()) std::cerr << "  " << e.Describe() << "\n";
    exitCode = 2;
    return nullptr;
  }
  // A missing table stays empty and the game goes on, as the loader promises; what the game
  // will lack because of it (a starting meal, a first-day material, a festival set) is said
  // plainly on stderr and in the error log, so a broken install does not pass for a good one.
  for (const auto& m : LoadData::MissingContent()) {
    std::cerr << "snackstall: the game data is incomplete: " << m << "\n";
    eng->log().Error("the game data is incomplete: " + m);
  }
  exitCode = 0;
  return eng;
}

int RunConsole(engine::Engine& eng, std::istream& in, std::ostream& out) {
  engine::Console console(eng);
  scene::RegisterConsole(console, eng);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out << console.Handle(line) << "\n" << std::flush;
    if (console.quitRequested()) break;
  }
  return 0;
}

}  // namespace app
