// --screenshot: the game drawn once without a window, after an optional console script.
#include <fstream>
#include <iostream>

#include "engine/sdl/desktop.h"
#include "engine/sdl/offscreen.h"

namespace desktop {

bool RunConsoleScript(engine::Engine& engine, const std::string& file, const ConsoleSetup& setup) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << "snackstall: cannot read the console script " << file << "\n";
    return false;
  }
  engine::Console console(engine);
  if (setup) setup(console, engine);
  bool ok = true;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;  // blank lines and comments
    const std::string answer = console.Handle(line);
    const engine::Json parsed = engine::Json::parse(answer, nullptr, false);
    if (!parsed.is_object() || !parsed.value("ok", false)) {
      std::cerr << file << ":" << number << ": " << line << " -> " << answer << "\n";
      ok = false;
    }
    if (console.quitRequested()) break;
  }
  return ok;
}

int RunScreenshot(engine::Engine& engine, const Options& options, const ConsoleSetup& setup) {
  if (!options.consoleScript.empty() && !std::ifstream(options.consoleScript)) {
    std::cerr << "snackstall: cannot read the console script " << options.consoleScript << "\n";
    return 1;
  }
  // The fonts first, so that the game can name them (the about panel) while the script runs.
  Offscreen off;
  std::string err;
  if (!off.Open(options.font, err)) {
    std::cerr << "snackstall: " << err << "\n";
    return 1;
  }
  if (!off.picturesNote().empty()) engine.log().Info(off.picturesNote());
  engine.fontFiles = off.fonts().Files();
  const bool scriptOk = options.consoleScript.empty() || RunConsoleScript(engine, options.consoleScript, setup);
  for (int i = 0; i < options.frames; ++i) engine.Frame(1.0f / 60.0f);

  off.Draw(engine.scene().root());
  if (!off.SavePng(options.screenshot, err)) {
    std::cerr << "snackstall: " << err << "\n";
    return 1;
  }
  // The picture is still written, so a broken script can be looked at, but it is not a success.
  return scriptOk ? 0 : 1;
}

}  // namespace desktop
