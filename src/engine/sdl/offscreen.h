#pragma once
// Drawing without a window: the software renderer on an SDL surface. Pixel-stable, so the
// screenshots, the image tests and the render benchmark all use it.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/renderer.h"

namespace desktop {

// The font to draw with: the `--font` file when given, else fontconfig's Chinese face.
bool ChooseFont(const std::string& fontFlag, FontFile& out, std::string& err);

class Offscreen {
 public:
  Offscreen() = default;
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  // Starts SDL_ttf if needed, opens the font and makes a `w` x `h` canvas. The pictures' emoji
  // face is opened too when there is one; picturesNote() tells why when there is not. With a
  // `scale` other than 1 the canvas is drawn into `scale` times as many device pixels, as a
  // window of another size draws it.
  bool Open(const std::string& fontFlag, std::string& err, int w = static_cast<int>(kLogicalW),
            int h = static_cast<int>(kLogicalH), float scale = 1);
  const std::string& picturesNote() const { return picturesNote_; }

  // Draws the tree; the surface holds the picture until the next draw.
  void Draw(engine::Node* root);
  // Redraws only what changed since the last drawing; answers the regions redrawn.
  std::vector<SDL_Rect> DrawChanges(engine::Node* root);
  bool SavePng(const std::string& file, std::string& err) const;

  SDL_Surface* surface() const { return surface_; }
  SceneRenderer& scene() { return *scene_; }
  FontBook& fonts() { return *fonts_; }
  // The ARGB colour of one pixel of the last drawing.
  uint32_t Pixel(int x, int y) const;

 private:
  std::unique_ptr<FontBook> fonts_ = std::make_unique<FontBook>();
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SceneRenderer> scene_;
  bool ttf_ = false;  // SDL_ttf counts its starts, so every Open pairs with one quit
  std::string picturesNote_;
};

}  // namespace desktop
