// snackstall: the desktop game, or with --headless the console that scripts and tests drive.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "app/game_app.h"

#ifdef SNACK_HAVE_SDL
#include "engine/sdl/desktop.h"
#include "engine/sdl/message_window.h"
#include "scene/main_scene.h"
#endif

// Turns the command line into options, starts the game once, and hands the engine to one front
// end: a screenshot render, a window or the line console. Parsing fills the local variables
// through references, so they are read only after it. StartGame then returns an engine, or null
// with an exit code and a text for the player. The engine stays owned here until the chosen front
// end returns, and that front end's result becomes the process's exit code.
int main(int argc, char** argv) {
  app::Options o;
  // The desktop front end's own requests; a build without it still knows the flags.
  std::string screenshot, consoleScript, font;
  int frames = 60;
  CLI::App cli{"Snack Stall (小吃摊) - run a street-food stall: sell, buy, research, spin the wheel."};
  cli.set_version_flag("--version", std::string("snackstall ") + SNACK_VERSION, "Print the version and exit");
  cli.add_flag("--headless", o.headless, "Run without a window: read console commands on stdin, answer JSON lines");
  cli.add_option("--assets", o.assetsDir, "Directory holding Data/*.csv and settings.json");
  cli.add_option("--data-dir", o.dataDir, "Directory of the saved game and settings (default: XDG data dir)");
  auto* seed = cli.add_option("--seed", o.seed, "Seed of the random numbers (for repeatable runs)");
  cli.add_flag("--debug-keys", o.debugKeys, "Enable the developer keys (A, C, D, O, P, R, S, T, W, 0-6)");
  cli.add_option("--screenshot", screenshot, "Render headless with the software renderer and write a PNG");
  cli.add_option("--frames", frames, "Frames to run before the screenshot (default 60)");
  cli.add_option("--console-script", consoleScript,
                 "Console commands to run first (before the screenshot or the window)");
  cli.add_option("--font", font, "Font file to draw Chinese text with (default: found by fontconfig)");
  cli.add_flag("--verbose", o.verbose, "Echo the game log to stderr");
#ifdef SNACK_HAVE_SDL
  desktop::WindowExtras extras;
  std::string iconFile;
  int iconSize = 256;
  cli.add_flag("--exit-after-first-frame", extras.exitAfterFirstFrame,
               "Print the time to the first frame shown in the window, then quit");
  cli.add_option("--quit-after-frames", extras.quitAfterFrames, "Close the window after this many frames");
  cli.add_option("--write-icon", iconFile, "Write the game's icon as a PNG and exit");
  cli.add_option("--icon-size", iconSize, "Width and height in pixels of the --write-icon picture (default 256)")
      ->check(CLI::Range(16, 1024));
  cli.add_option("--capture-window", extras.captureFile,
                 "With --quit-after-frames: write the window's last frame as a PNG");
  std::string windowSize;
  cli.add_option("--window-size", windowSize, "Resize the window to WxH screen pixels once it is open (for measuring)")
      ->check([](const std::string& v) {
        int w = 0, h = 0;
        char end = 0;
        // The trailing %c catches leftovers: "300x600" converts two items and passes, "300x600px"
        // converts three and "300x" one, so both are refused. An empty string tells CLI11 the
        // value is valid.
        return std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &end) == 2 && w >= 270 && h >= 480 && w <= 16384 && h <= 16384
                   ? std::string()
                   : std::string("expected WxH, at least 270x480");
      });
#endif
  // This macro returns from main itself on --help, --version or a bad argument, so nothing below
  // runs then.
  CLI11_PARSE(cli, argc, argv);
#ifdef SNACK_HAVE_SDL
  // The check kept its numbers to itself, so the text, known to be well formed by now, is read
  // again.
  if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &extras.windowW, &extras.windowH);
#endif
  // Counted rather than compared with 0, so that --seed 0 is a real seed; without the flag
  // StartGame draws a random one.
  o.seedGiven = seed->count() > 0;

#ifdef SNACK_HAVE_SDL
  // Done before StartGame, so writing an icon neither creates a data directory nor opens the saved
  // game.
  if (!iconFile.empty()) return desktop::WriteIcon(iconFile, iconSize);
#endif
  int code = 0;
  std::string playerMessage;
  auto engine = app::StartGame(o, code, &playerMessage);
  if (!engine) {
#ifdef SNACK_HAVE_SDL
    // Started from the desktop, the player sees no terminal: the reason goes into a window too.
    if (!o.headless && screenshot.empty())
      desktop::ShowMessageWindow("小吃摊 Snack Stall", playerMessage, font, extras);
#endif
    return code;
  }

#ifdef SNACK_HAVE_SDL
  const desktop::Options shown{font, consoleScript, screenshot, frames};
  // Tested before the headless flag: --headless with --screenshot still renders a picture instead
  // of waiting on stdin.
  if (!screenshot.empty()) return desktop::RunScreenshot(*engine, shown, scene::RegisterConsole);
  if (!o.headless)
    return desktop::RunWindow(*engine, shown, extras, scene::RegisterConsole, scene::HandAdsBackToWindow);
#else
  if (!screenshot.empty()) {
    std::cerr << "snackstall: this build has no renderer for --screenshot\n";
    return 1;
  }
  if (!o.headless) std::cerr << "snackstall: this build has no window; running the console\n";
#endif
  // Reached with --headless, or without it in a build that has no window. RunConsole returns 0
  // both at end of input and on quit.
  return app::RunConsole(*engine, std::cin, std::cout);
}
