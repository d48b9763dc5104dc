#pragma once
// How the window game lives with its desktop: it leaves the same way whatever ends it (the
// window closed or destroyed by another program, the display gone, SIGTERM, SIGINT, SIGHUP or
// SIGQUIT): a game under way is saved once, the store folded into its file, exit code 0. It
// never lives on without a window. It keeps nothing awake (the screen saver and the screen
// lock work while it runs), and it lends the game the desktop's clipboard.
#include <SDL.h>

#include "engine/engine.h"

namespace desktop {

// Before SDL starts: the four signals only ask the loop to leave (SDL's own handlers, which
// know two of them, are turned off), and the screen saver stays allowed.
void PrepareToLeaveCleanly();
// One of the signals arrived, or the window is gone.
bool LeaveRequested();

// Once the window is open and drawn into (a GPU renderer may make it anew): X errors about a window that is gone no
// longer end the process on the spot, the destruction of the window is noticed, and a display that goes away takes the
// game out through one last save. Also hands the game the clipboard.
void WatchWindow(SDL_Window* window, engine::Engine& engine);
// The window was destroyed under the game (an event said so, or X refused a request for it).
bool WindowGone(const SDL_Event& event);
// Once the game has saved on its way out: the display's loss saves nothing more.
void StopWatching(engine::Engine& engine);
// SDL_DestroyWindow, with what the display still has to say about the window heard out.
void DestroyWindow(SDL_Window* window);

}  // namespace desktop
