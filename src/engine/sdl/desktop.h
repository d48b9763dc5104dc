#pragma once
// The desktop front end: a window that draws the Main scene and feeds it clicks and keys, and
// an offscreen renderer for screenshots. The only code that knows about SDL.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/console.h"
#include "engine/engine.h"

namespace desktop {

// What the desktop front end is asked to do besides playing.
struct Options {
  std::string font;           // the font file for Chinese text; empty: the one fontconfig finds
  std::string consoleScript;  // console commands to run before the window opens or the picture is taken
  std::string screenshot;     // RunScreenshot: the PNG to write
  int frames = 60;            // RunScreenshot: frames of 1/60 s to run before drawing
};

struct WindowExtras {
  // Prints how long the game took to present its first frame, then quits (for measuring).
  bool exitAfterFirstFrame = false;
  // Frames to run before quitting (0: until the window closes); for measuring and smoke runs.
  int64_t quitAfterFrames = 0;
  // Writes what the window shows in its last frame as a PNG (with quitAfterFrames).
  std::string captureFile;
  // The window's size in screen pixels once it is open (0: the portrait size the screen
  // allows), as a window manager would give it when the player maximises the window.
  int windowW = 0, windowH = 0;
};

// Makes the game's singletons and commands reachable from a console (the game's own
// registration; the desktop layer knows nothing of the game).
using ConsoleSetup = std::function<void(engine::Console&, engine::Engine&)>;

// Runs when a console script is done and the window is about to open: what the script's
// console took over from the player is given back (the game's own business).
using ScriptDone = std::function<void(engine::Engine&)>;

// Opens the window and runs the game until it is closed. With a console script in `options`,
// the script runs first (a demo, a measurement, a bug report's steps), then `scriptDone`.
int RunWindow(engine::Engine& engine, const Options& options, const WindowExtras& extras = {},
              const ConsoleSetup& setup = {}, const ScriptDone& scriptDone = {});

// Runs console commands from `file`, one per line ('#' starts a comment line); every failing
// line is reported on stderr. False if the file is unreadable or any line failed.
bool RunConsoleScript(engine::Engine& engine, const std::string& file, const ConsoleSetup& setup);

// Runs the console script of `options` (if any), then `options.frames` frames of 1/60 s, draws
// once with the software renderer and writes `options.screenshot` as a PNG. 0 on success.
int RunScreenshot(engine::Engine& engine, const Options& options, const ConsoleSetup& setup = {});
// Writes the game's icon (a `size` x `size` PNG); 0 on success.
int WriteIcon(const std::string& file, int size = 256);

// What the event handling keeps between events.
struct WindowState {
  bool quit = false;
  uint64_t pressedNode = 0;  // the button node under the pointer when it went down
  uint64_t hoveredNode = 0;  // the button node under the pointer that would act on a click
  bool resumed = false;      // set on return from the background; the loop resets its clock
};

// One SDL event, in logical coordinates (540 x 960): clicks go to the topmost button, the
// pointer's moves mark the button it is over, A-Z and 0-9 become the developer keys, Escape,
// Space, PageUp, PageDown and F1-F12 the player's keys, the mouse wheel WheelUp and WheelDown,
// F11 and Alt+Enter turn fullscreen over, minimising or hiding the window sends the game to the
// background and restoring or showing it brings it back.
void HandleEvent(engine::Engine& engine, const SDL_Event& event, WindowState& state);

}  // namespace desktop
