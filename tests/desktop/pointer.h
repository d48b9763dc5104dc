#pragma once
// A click as the window's event handling receives it: the pointer pressed and released on the
// middle of a scene object, in a window of the design size.
#include "engine/engine.h"
#include "engine/sdl/desktop.h"

namespace testing_support {

inline void ClickThroughWindow(engine::Engine& eng, desktop::WindowState& state, engine::Node* target) {
  const engine::Vec3 p = target->WorldPosition();
  SDL_Event e{};
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<int>(p.x + 270);
  e.button.y = static_cast<int>(p.y + 480);
  e.type = SDL_MOUSEBUTTONDOWN;
  desktop::HandleEvent(eng, e, state);
  e.type = SDL_MOUSEBUTTONUP;
  desktop::HandleEvent(eng, e, state);
}

}  // namespace testing_support
