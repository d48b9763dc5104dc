#pragma once
// Draws the node tree with an SDL renderer, every frame: parents before children, children in
// order, skipping inactive nodes and nodes scaled to zero (and everything under them).
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/node.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/text.h"
#include "engine/sdl/transform.h"
#include "engine/ui.h"

namespace desktop {

constexpr float kLogicalW = 540, kLogicalH = 960;
// Outside the canvas (the letterbox bars of a window of another shape).
constexpr engine::Color kLetterbox{58, 36, 22, 255};

class SceneRenderer {
 public:
  struct Stats {
    int nodes = 0;
    int rects = 0;      // upright rectangles filled directly
    int triangles = 0;  // everything else
    int labels = 0;
  };

  SceneRenderer(SDL_Renderer* renderer, FontBook& fonts, float screenW = kLogicalW, float screenH = kLogicalH);

  // Device pixels per logical pixel: text is rasterised at this size, so it stays sharp on a
  // high-density screen while layout works in logical pixels.
  void SetPixelScale(float scale) { pixelScale_ = scale > 0 ? scale : 1; }
  float pixelScale() const { return pixelScale_; }
  // The button held down under the pointer is drawn a little darker.
  void SetPressed(uint64_t nodeId) { pressed_ = nodeId; }
  // What lies outside the canvas (transparent for an icon).
  void SetClearColor(engine::Color c) { clear_ = c; }

  // Clears to the letterbox colour and draws the tree under `root`. Does not present.
  void DrawFrame(engine::Node* root);
  const Stats& stats() const { return stats_; }
  TextCache& text() { return text_; }

 private:
  void DrawNode(engine::Node* n, const Affine& parent);
  void DrawImage(const engine::Image& img, const engine::Node& n, const Affine& m, bool pressed);
  void DrawWheel(const engine::Image& img, const engine::Node& n, const Affine& m);
  void DrawLabel(const engine::Label& label, const engine::Node& n, const Affine& m);
  void DrawText(std::string_view text, const TextStyle& style, const Affine& m, float left, float right);

  // Shapes as convex polygons in the node's local space.
  void ShapePolygon(const engine::Image& img, const engine::Node& n, const Affine& m, float inset,
                    std::vector<engine::Vec2>& out) const;
  int Segments(float radiusLocal, const Affine& m, float degrees) const;
  // Fills a convex polygon; `feather` adds a one-device-pixel rim fading to transparent, which
  // stands in for anti-aliasing on renderers that have none.
  void FillConvex(const std::vector<engine::Vec2>& local, const Affine& m, engine::Color c, bool feather = true);
  // A fading rim outside the screen-space arc `pts` (inner edge) towards `outer`.
  void FeatherStrip(const std::vector<engine::Vec2>& pts, const std::vector<engine::Vec2>& outer, engine::Color c,
                    bool closed);
  void FillRing(const std::vector<engine::Vec2>& outer, const std::vector<engine::Vec2>& inner, const Affine& m,
                engine::Color c);
  void FillRect(float x, float y, float w, float h, engine::Color c);
  void AddVertex(engine::Vec2 p, engine::Color c);
  void FlushSolid();
  void SetBlend(SDL_BlendMode mode);
  void ClearIfPending();

  SDL_Renderer* renderer_;
  FontBook& fonts_;
  TextCache text_;
  float screenW_, screenH_;
  float pixelScale_ = 1;
  // SDL's software rasteriser samples triangles at pixel corners, not centres; half a pixel of
  // shift puts its curves where a GPU would (measured against the ideal circle).
  float geometryShift_ = 0;
  uint64_t pressed_ = 0;
  engine::Color clear_ = kLetterbox;
  SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
  bool clearPending_ = false;
  float coverW_ = 0, coverH_ = 0;  // a rectangle this big makes the clear unnecessary
  Stats stats_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<engine::Vec2> poly_, inner_, clipped_, screen_, outer_;
};

// Clips a convex polygon to the half plane x <= maxX.
void ClipRight(const std::vector<engine::Vec2>& in, float maxX, std::vector<engine::Vec2>& out);

}  // namespace desktop
