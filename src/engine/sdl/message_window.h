#pragma once
// A message the game could not start without telling the player, in a small window of its own.
// It is drawn with the game's own renderer and font, so the Chinese words show on any desktop
// (SDL's own message box draws with the X server's core fonts, which often lack Chinese, and
// elsewhere needs zenity). Without a font it falls back to SDL's box; without a display it
// shows nothing, and the caller has said it on stderr already.
#include <string>

#include "engine/sdl/desktop.h"

namespace desktop {

// Shows `message` under `title` until the player closes the window or presses its button
// (Enter and Escape too). `extras.quitAfterFrames` closes it by itself after that many frames,
// writing the last one to `extras.captureFile` when given. False when nothing could be shown.
bool ShowMessageWindow(const std::string& title, const std::string& message, const std::string& fontFlag,
                       const WindowExtras& extras = {});

}  // namespace desktop
