// --screenshot: the game drawn once without a window, after an optional console script.
#include <fstream>
#include <iostream>

#include "engine/sdl/desktop.h"
#include "engine/sdl/offscreen.h"

namespace desktop {

int RunScreenshot(engine::Engine& engine, const app::Options& options, const ConsoleSetup& setup) {
  bool scriptFailed = false;
  if (!options.consoleScript.empty()) {
    std::ifstream in(options.consoleScript);
    if (!in) {
      std::cerr << "snackstall: cannot read the console script " << options.consoleScript << "\n";
      return 1;
    }
    engine::Console console(engine);
    if (setup) setup(console, engine);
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
        std::cerr << options.consoleScript << ":" << number << ": " << line << " -> " << answer << "\n";
        scriptFailed = true;
      }
      if (console.quitRequested()) break;
    }
  }
  for (int i = 0; i < options.frames; ++i) engine.Frame(1.0f / 60.0f);

  Offscreen off;
  std::string err;
  if (!off.Open(options.font, err)) {
    std::cerr << "snackstall: " << err << "\n";
    return 1;
  }
  off.Draw(engine.scene().root());
  if (!off.SavePng(options.screenshot, err)) {
    std::cerr << "snackstall: " << err << "\n";
    return 1;
  }
  // The picture is still written, so a broken script can be looked at, but it is not a success.
  return scriptFailed ? 1 : 0;
}

}  // namespace desktop
