#include "engine/sdl/icon.h"

#include <SDL_image.h>

#include <iostream>

#include "engine/engine.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/offscreen.h"

namespace desktop {

namespace {

engine::Node* Shape(engine::Node* parent, engine::Vec3 pos, engine::Vec2 size, engine::Color color, engine::Shape shape,
                    float radius = 0) {
  engine::Node* n = parent->AddChild("Shape");
  n->position = pos;
  n->size = size;
  auto* img = n->Add<engine::Image>();
  img->color = color;
  img->shape = shape;
  img->cornerRadius = radius;
  return n;
}

// The icon in a 256 x 256 design space.
void BuildIcon(engine::Node* root) {
  const engine::Color tomato{214, 84, 52, 255}, cream{255, 244, 224, 255}, mustard{244, 176, 52, 255},
      soy{96, 60, 36, 255};
  engine::Node* tile = Shape(root, {0, 0, 0}, {236, 236}, tomato, engine::Shape::RoundedRect, 52);
  tile->Get<engine::Image>()->outline = {168, 58, 34, 255};
  tile->Get<engine::Image>()->outlineWidth = 6;
  // The awning: five stripes with a scalloped edge.
  for (int i = 0; i < 5; ++i) {
    const engine::Color c = i % 2 ? cream : mustard;
    const float x = -80.0f + 40.0f * static_cast<float>(i);
    Shape(tile, {x, -70, 0}, {40, 44}, c, engine::Shape::Rect);
    Shape(tile, {x, -48, 0}, {40, 36}, c, engine::Shape::Circle);
  }
  Shape(tile, {0, -94, 0}, {208, 10}, soy, engine::Shape::RoundedRect, 5);
  engine::Node* glyph = tile->AddChild("Eat");
  glyph->position = {0, 38, 0};
  glyph->size = {200, 130};
  auto* label = glyph->Add<engine::Label>();
  label->text = "吃";
  label->fontSize = 112;
  label->color = cream;
  label->bold = true;
}

// Averages each `factor` x `factor` block of an ARGB surface into one pixel, weighting colour by
// alpha so the transparent ground does not darken the tile's edge.
SDL_Surface* Shrink(const SDL_Surface* big, int factor) {
  const int w = big->w / factor, h = big->h / factor;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < w; ++x) {
      uint32_t a = 0, r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(big->pixels) +
                                                            (y * factor + dy) * big->pitch) +
                          x * factor;
        for (int dx = 0; dx < factor; ++dx) {
          const uint32_t p = src[dx], pa = p >> 24;
          a += pa;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          b += (p & 0xFF) * pa;
        }
      }
      const uint32_t n = static_cast<uint32_t>(factor * factor);
      dst[x] =
          a == 0 ? 0 : ((a + n / 2) / n) << 24 | ((r + a / 2) / a) << 16 | ((g + a / 2) / a) << 8 | (b + a / 2) / a;
    }
  }
  return out;
}

}  // namespace

SDL_Surface* DrawIcon(int size, const std::string& fontFlag, std::string& err) {
  // The shapes are drawn without smoothing and a small character's strokes come out thinner than
  // a pixel and break up: an icon under 256 px is drawn at least that large and averaged down.
  const int factor = size < 256 ? (256 + size - 1) / size : 1;
  const int drawn = size * factor;
  engine::Engine eng;
  engine::Node* root = eng.scene().root();
  root->scale = {static_cast<float>(drawn) / 256.0f, static_cast<float>(drawn) / 256.0f, 1};
  BuildIcon(root);
  Offscreen off;
  if (!off.Open(fontFlag, err, drawn, drawn)) return nullptr;
  off.scene().SetClearColor({0, 0, 0, 0});
  off.Draw(root);
  return factor == 1 ? SDL_DuplicateSurface(off.surface()) : Shrink(off.surface(), factor);
}

int WriteIcon(const std::string& file, int size) {
  std::string err;
  SDL_Surface* icon = DrawIcon(size, "", err);
  if (!icon) {
    std::cerr << "snackstall: " << err << "\n";
    return 1;
  }
  const int rc = IMG_SavePNG(icon, file.c_str());
  if (rc != 0) std::cerr << "snackstall: cannot write " << file << ": " << IMG_GetError() << "\n";
  SDL_FreeSurface(icon);
  return rc == 0 ? 0 : 1;
}

}  // namespace desktop
