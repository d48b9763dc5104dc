/*
 * Draws a scene into a memory surface through SDL's software renderer. Open builds the chain of
 * font, surface, renderer and scene renderer, and must succeed before Draw, DrawChanges or SavePng
 * is called. The destructor takes the chain down in the order its parts depend on each other, and
 * copes with an Open that stopped halfway.
 */
#include "engine/sdl/offscreen.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace desktop {

bool ChooseFont(const std::string& fontFlag, FontFile& out, std::string& err) {
  if (!fontFlag.empty()) {
    out = {fontFlag, 0};
    return true;
  }
  return FindChineseFont(out, err);
}

Offscreen::~Offscreen() {
  scene_.reset();  // its cached textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  // The faces must close while SDL_ttf is still running.
  fonts_.reset();
  if (ttf_) TTF_Quit();
}

bool Offscreen::Open(const std::string& fontFlag, std::string& err, int w, int h, float scale) {
  if (TTF_Init() != 0) {
    err = std::string("cannot start the font renderer: ") + TTF_GetError();
    return false;
  }
  // Set straight after the start, so that a failure further down still gets its TTF_Quit from the
  // destructor.
  ttf_ = true;
  FontFile file;
  if (!ChooseFont(fontFlag, file, err) || !fonts_->Open(file, err)) return false;
  std::string why;
  // A missing picture face is no failure: the note is kept and text is drawn without it.
  if (!fonts_->OpenPictures(why)) picturesNote_ = TextOnlyNote(why);
  // Written this way round so that NaN becomes 1 as well as zero and negative values.
  if (!(scale > 0)) scale = 1;
  const int dw = static_cast<int>(std::lround(static_cast<float>(w) * scale)),
            dh = static_cast<int>(std::lround(static_cast<float>(h) * scale));
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    err = std::string("cannot make the software renderer: ") + SDL_GetError();
    return false;
  }
  scene_ = std::make_unique<SceneRenderer>(renderer_, *fonts_, static_cast<float>(w), static_cast<float>(h));
  scene_->SetTarget(surface_);
  if (scale != 1) {
    SDL_RenderSetLogicalSize(renderer_, w, h);
    float sx = 1, sy = 1;
    // Read back because the surface has whole pixels: 333 at 1.5 is 499.5, made 500, so the real
    // scale can differ a little from the one asked for.
    SDL_RenderGetScale(renderer_, &sx, &sy);
    scene_->SetPixelScale(std::min(sx, sy));
  }
  return true;
}

void Offscreen::Draw(engine::Node* root) {
  scene_->DrawFrame(root);
  SDL_RenderPresent(renderer_);
}

std::vector<SDL_Rect> Offscreen::DrawChanges(engine::Node* root) {
  std::vector<SDL_Rect> regions = scene_->Prepare(root);
  if (!regions.empty()) scene_->DrawRegions(root, regions);
  SDL_RenderPresent(renderer_);
  return regions;
}

bool Offscreen::SavePng(const std::string& file, std::string& err) const {
  if (IMG_SavePNG(surface_, file.c_str()) != 0) {
    err = "cannot write " + file + ": " + IMG_GetError();
    return false;
  }
  return true;
}

uint32_t Offscreen::Pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  const auto* row =
      static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch);
  // Rows are found by pitch, in bytes, since a row may be longer than its pixels; only then is x
  // counted in 32-bit pixels.
  return reinterpret_cast<const uint32_t*>(row)[x];
}

}  // namespace desktop
