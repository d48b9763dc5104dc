/*
 * Shows one message in a fixed-size window, with its own small scene and event loop.
 * ShowMessageWindow starts whichever of SDL video and SDL_ttf is not yet running, builds the scene
 * from Box and Text, and hands it to Run, which draws until a key, a click on the button, a close
 * or the frame limit ends it. If that fails while there is a display, SDL's message box is tried.
 * What was started here is stopped again in reverse order, and what the caller had running is left
 * alone.
 */
#include "engine/sdl/message_window.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <iostream>

#include "engine/engine.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/offscreen.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/transform.h"

namespace desktop {

namespace {

constexpr int kW = 480, kH = 460;
constexpr engine::Color kPaper{255, 248, 234, 255}, kInk{60, 40, 28, 255}, kBand{186, 66, 42, 255},
    kWhite{255, 255, 255, 255};

// SDL falls back to drivers that show nothing when there is no display.
bool HasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!driver) return false;
  const std::string d = driver;
  // A driver named in SDL_VIDEODRIVER counts as a display even when it shows nothing, so a run
  // that asks for "dummy" still draws and can capture its frame.
  return (asked && *asked) || (d != "offscreen" && d != "dummy" && d != "evdev");
}

engine::Node* Box(engine::Node* parent, const char* name, engine::Vec3 pos, engine::Vec2 size, engine::Color colour,
                  float radius) {
  engine::Node* n = parent->AddChild(name);
  n->position = pos;
  n->size = size;
  auto* img = n->Add<engine::Image>();
  img->color = colour;
  if (radius > 0) {
    img->shape = engine::Shape::RoundedRect;
    img->cornerRadius = radius;
  }
  return n;
}

engine::Label* Text(engine::Node* parent, const char* name, const std::string& text, engine::Vec3 pos,
                    engine::Vec2 size, int fontSize, engine::Color colour) {
  engine::Node* n = parent->AddChild(name);
  n->position = pos;
  n->size = size;
  auto* label = n->Add<engine::Label>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = colour;
  return label;
}

// Draws into the window's own surface with the software renderer: a message needs no GPU.
bool Run(SDL_Window* window, FontBook& fonts, engine::Engine& eng, engine::Node* ok, const WindowExtras& extras) {
  // The surface belongs to the window and goes with it, so it is not freed here.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) return false;
  bool shown = true;
  {
    // The inner block ends the scene renderer, and the textures it caches, before the SDL renderer
    // they were made with is destroyed.
    SceneRenderer scene(renderer, fonts, kW, kH);
    int64_t frames = 0;
    for (bool done = false; !done;) {
      scene.DrawFrame(eng.scene().root());
      SDL_RenderPresent(renderer);
      ++frames;
      // A limit of 0 or less means none. With 3, the third frame is drawn, captured and shown, and
      // then the loop ends.
      const bool last = extras.quitAfterFrames > 0 && frames >= extras.quitAfterFrames;
      // Comes after SDL_RenderPresent, which carries out the queued drawing, so the surface holds
      // the whole frame. A failed write makes Run answer false.
      if (last && !extras.captureFile.empty() && IMG_SavePNG(surface, extras.captureFile.c_str()) != 0) shown = false;
      SDL_UpdateWindowSurface(window);
      if (last) break;
      SDL_Event e;
      // Wakes at least every 100 ms, so frames go on being drawn and counted towards the limit
      // without any input.
      if (!SDL_WaitEventTimeout(&e, 100)) continue;
      // Takes all waiting events before the next drawing, so a burst of mouse movement does not
      // cost a frame for each event.
      do {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) done = true;
        if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                                      e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE))
          done = true;
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
          // Window coordinates serve as canvas coordinates unchanged, because both are kW by kH.
          engine::Button* b =
              FindButtonAt(eng.scene().root(), kW, kH, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          if (b && b->node() == ok) done = true;
        }
      } while (!done && SDL_PollEvent(&e));
    }
  }
  SDL_DestroyRenderer(renderer);
  return shown;
}

}  // namespace

bool ShowMessageWindow(const std::string& title, const std::string& message, const std::string& fontFlag,
                       const WindowExtras& extras) {
  // Remembered so that the end of the function shuts video down only if it was started here.
  const bool videoWasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!videoWasUp && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  bool shown = false;
  if (HasDisplay()) {
    const bool ttfWasUp = TTF_WasInit() > 0;
    FontFile file;
    std::string err;
    if (ttfWasUp || TTF_Init() == 0) {
      // The faces close before the font renderer does.
      if (FontBook fonts; ChooseFont(fontFlag, file, err) && fonts.Open(file, err)) {
        SDL_Window* window =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH, SDL_WINDOW_SHOWN);
        if (window) {
          engine::Engine eng;
          engine::Node* root = eng.scene().root();
          Box(root, "Paper", {0, 0, 0}, {kW, kH}, kPaper, 0);
          // Positions are box centres measured from the middle of the window, y growing downwards:
          // -460 / 2 + 30 = -200, so a band 60 high runs from the top edge at -230 to -170.
          Box(root, "Band", {0, -kH / 2.0f + 30, 0}, {kW, 60}, kBand, 0);
          Text(root, "Title", title, {0, -kH / 2.0f + 30, 0}, {kW - 40.0f, 50}, 26, kWhite)->bold = true;
          // 290 high around y = 8, this covers -137 to 153, between the band's end at -170 and the
          // button's top at 190 - 26 = 164.
          engine::Label* text = Text(root, "Message", message, {0, 8, 0}, {kW - 48.0f, kH - 170.0f}, 18, kInk);
          text->wrap = true;
          text->alignTop = true;
          text->align = engine::Align::Left;
          engine::Node* ok = Box(root, "Close", {0, kH / 2.0f - 40, 0}, {160, 52}, kBand, 14);
          ok->Add<engine::Button>();
          Text(ok, "Caption", "知道了", {0, 0, 0}, {160, 52}, 22, kWhite);
          eng.scene().Begin();
          shown = Run(window, fonts, eng, ok, extras);
          SDL_DestroyWindow(window);
        }
      }
      if (!ttfWasUp) TTF_Quit();
    }
    // Reached too when the font, the window or the renderer could not be had.
    if (!shown) shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
  }
  if (!videoWasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return shown;
}

}  // namespace desktop
