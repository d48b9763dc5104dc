#include "app/game_app.h"

#include <filesystem>
#include <iostream>
#include <random>

#include "data/tables.h"
#include "persistence/save_status.h"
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

namespace {

// The first lines of a long list, and how many more there are.
std::string FirstLines(const std::vector<std::string>& lines, size_t shown) {
  std::string out;
  for (size_t i = 0; i < lines.size() && i < shown; ++i) out += (out.empty() ? "" : "\n") + lines[i];
  if (lines.size() > shown) out += "\n……另有 " + std::to_string(lines.size() - shown) + " 处（详见终端输出）";
  return out;
}

}  // namespace

std::unique_ptr<engine::Engine> StartGame(const Options& options, int& exitCode, std::string* playerMessage) {
  engine::EngineConfig cfg;
  cfg.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
  cfg.dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  cfg.seed = options.seedGiven ? options.seed : std::random_device{}();
  cfg.debugKeys = options.debugKeys;
  cfg.echoLog = options.verbose;
  auto eng = std::make_unique<engine::Engine>(cfg);

  // `words` for the window; the text for stderr follows them there unless they hold it already.
  auto fail = [&](int code, const std::string& text, const std::string& words, bool detailed = false) {
    std::cerr << "snackstall: " << text << "\n";
    exitCode = code;
    if (playerMessage) *playerMessage = detailed ? words : words + "\n\n" + text;
    return nullptr;
  };

  std::error_code ec;
  if (!cfg.dataDir.empty()) std::filesystem::create_directories(cfg.dataDir, ec);
  if (ec)
    return fail(1, "cannot create data directory " + cfg.dataDir + ": " + ec.message(),
                "小吃摊无法启动：无法创建存档目录\n" + cfg.dataDir);
  std::string err;
  if (!eng->OpenPrefs(err)) {
    const auto failure = eng->prefs().lastFailure();
    if (failure == engine::Prefs::Failure::InUse)
      return fail(1, "already running: " + err,
                  "小吃摊已经在运行，正在使用这份存档：\n" + cfg.dataDir +
                      "\n请切换到已经打开的游戏窗口。这份存档没有被改动。");
    return fail(1, err, "小吃摊无法打开存档：" + persistence::CauseInWords(failure) + "\n" + cfg.dataDir);
  }
  for (const auto& incident : eng->prefs().incidents()) {
    const std::string line = incident.kind == engine::Prefs::Incident::Kind::MovedAside
                                 ? "the saved game's store was damaged (" + incident.detail + "); it is kept as " +
                                       incident.file + " and the game goes on with what could be read"
                                 : "a row of the saved game's store was skipped: " + incident.detail;
    std::cerr << "snackstall: " << line << "\n";
    eng->log().Error(line);
  }
  scene::RegisterGame(*eng);
  if (!eng->LoadSceneNow("Main", err)) {
    // In the window each line names its key after the file's own name, not its whole path.
    const std::string settingsPath = (std::filesystem::path(cfg.assetsDir) / "settings.json").string();
    std::vector<std::string> lines;
    for (size_t at = 0; at <= err.size();) {
      const size_t lf = std::min(err.find('\n', at), err.size());
      std::string line = err.substr(at, lf - at);
      if (line.rfind(settingsPath, 0) == 0) line = "settings.json" + line.substr(settingsPath.size());
      lines.push_back(line);
      at = lf + 1;
    }
    return fail(2, "cannot build the game scene:\n" + err, "小吃摊无法启动：游戏设置有误\n" + FirstLines(lines, 3),
                true);
  }
  if (!LoadData::errors().empty()) {
    std::string text = "the game data is broken:";
    std::vector<std::string> lines;
    for (const auto& e : LoadData::errors()) {
      text += "\n  " + e.Describe();
      lines.push_back(e.Describe());
    }
    return fail(2, text, "小吃摊无法启动：游戏数据表有误\n" + FirstLines(lines, 3), true);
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
