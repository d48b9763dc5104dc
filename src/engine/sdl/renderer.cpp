#include "engine/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/sdl/resample.h"

namespace desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

bool Is(const engine::Component* c, const engine::TypeInfo& t) {
  return &c->Type() == &t;
}

engine::Color Darken(engine::Color c, float k) {
  return {static_cast<uint8_t>(c.r * k), static_cast<uint8_t>(c.g * k), static_cast<uint8_t>(c.b * k), c.a};
}

float MaxScale(const Affine& m) {
  return std::sqrt(std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d));
}

// A rounded rectangle's outline, clockwise on screen, `segs` steps per corner. A radius of zero
// still yields segs+1 points per corner so that an outline's inner and outer edges pair up.
void RoundedRectPoly(float hw, float hh, float r, int segs, std::vector<engine::Vec2>& out) {
  out.clear();
  const float cx[4] = {hw - r, hw - r, -hw + r, -hw + r};
  const float cy[4] = {-hh + r, hh - r, hh - r, -hh + r};
  for (int corner = 0; corner < 4; ++corner) {
    const float from = -90.0f + 90.0f * static_cast<float>(corner);
    for (int i = 0; i <= segs; ++i) {
      const float t = (from + 90.0f * static_cast<float>(i) / static_cast<float>(segs)) * kPi / 180.0f;
      out.push_back({cx[corner] + r * std::cos(t), cy[corner] + r * std::sin(t)});
    }
  }
}

void EllipsePoly(float rx, float ry, int segs, std::vector<engine::Vec2>& out) {
  out.clear();
  for (int i = 0; i < segs; ++i) {
    const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segs);
    out.push_back({rx * std::cos(t), ry * std::sin(t)});
  }
}

bool LeftHalf(float degrees) {
  const float a = std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f);
  return a > 90.0f && a < 270.0f;
}

float Luminance(engine::Color c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

uint8_t Mix(uint8_t a, float b, float k) {
  return static_cast<uint8_t>(std::clamp(a + (b - a) * k, 0.0f, 255.0f));
}

// A greyed look: most of the colour gone, a little lighter, so a button that cannot act now
// still reads as a button.
engine::Color Greyed(engine::Color c) {
  const float grey = Luminance(c) * 0.75f + 255 * 0.25f;
  return {Mix(c.r, grey, 0.8f), Mix(c.g, grey, 0.8f), Mix(c.b, grey, 0.8f), c.a};
}

engine::Color Lighter(engine::Color c, float k) {
  return {Mix(c.r, 255, k), Mix(c.g, 255, k), Mix(c.b, 255, k), c.a};
}

// How far down a held button's face sinks, logical pixels.
constexpr float kPressedDrop = 2;

}  // namespace

CaptionFit FitWheelCaption(float radius, float spanDegrees, float textW, float textH, float hubRadius) {
  CaptionFit fit;
  if (textW <= 0 || textH <= 0 || radius <= 0) return fit;
  constexpr float kMargin = 3;  // clear of the spoke, logical pixels
  const float outer = radius * 0.92f, inner = hubRadius + 4;
  const float half = std::min(spanDegrees, 178.0f) / 2 * kPi / 180.0f;
  const float t = std::tan(half);
  // At distance r along the middle line the sector is r * tan(half) wide on either side; the
  // caption's inner end is the narrowest place it must fit.
  float k = std::min(1.0f, (outer - inner) / textW);
  if (spanDegrees < 178) k = std::min(k, std::max(0.0f, outer * t - kMargin) / (textH / 2 + textW * t));
  fit.scale = std::max(k, 0.0f);
  const float halfLen = textW * fit.scale / 2;
  const float cMax = outer - halfLen;
  const float cMin =
      spanDegrees < 178 ? std::max(inner + halfLen, (textH * fit.scale / 2 + kMargin) / t + halfLen) : inner + halfLen;
  // In the middle of the room left, as far out as a narrow sector needs.
  fit.centre = std::clamp((inner + outer) / 2, std::min(cMin, cMax), cMax);
  return fit;
}

void ClipRight(const std::vector<engine::Vec2>& in, float maxX, std::vector<engine::Vec2>& out) {
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const engine::Vec2 p = in[i], q = in[(i + 1) % n];
    const bool pIn = p.x <= maxX, qIn = q.x <= maxX;
    if (pIn) out.push_back(p);
    if (pIn != qIn) {
      const float t = (maxX - p.x) / (q.x - p.x);
      out.push_back({maxX, p.y + t * (q.y - p.y)});
    }
  }
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontBook& fonts, float screenW, float screenH)
    : renderer_(renderer),
      fonts_(fonts),
      text_(renderer, fonts),
      pictures_(renderer, fonts),
      screenW_(screenW),
      screenH_(screenH) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) geometryShift_ = 0.5f;
}

void SceneRenderer::DrawFrame(engine::Node* root) {
  Prepare(root);
  DrawAll(root);
}

void SceneRenderer::DrawAll(engine::Node* root) {
  stats_ = {};
  blend_ = SDL_BLENDMODE_BLEND;
  SDL_SetRenderDrawBlendMode(renderer_, blend_);
  // The clear waits for the first drawing: when that is an opaque rectangle over the whole
  // output (the canvas background, offscreen), clearing first would only fill the screen twice.
  int w = 0, h = 0, lw = 0, lh = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  clearPending_ = true;
  clipping_ = false;
  // With letterbox bars around the canvas nothing drawn covers the output: always clear.
  cover_ = lw == 0 ? SDL_FRect{0, 0, static_cast<float>(w), static_cast<float>(h)} : SDL_FRect{0, 0, 1e9f, 1e9f};
  skipBelow_ = 0;
  takeAt_ = SIZE_MAX;
  DrawTree(root);
}

void SceneRenderer::DrawRegions(engine::Node* root, const std::vector<SDL_Rect>& regions) {
  stats_ = {};
  blend_ = SDL_BLENDMODE_BLEND;
  SDL_SetRenderDrawBlendMode(renderer_, blend_);
  const bool overlay =
      overlayFrom_ < overlayTo_ && regions.size() == plannedRegions_.size() &&
      std::equal(regions.begin(), regions.end(), plannedRegions_.begin(),
                 [](const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b) == SDL_TRUE; });
  if (overlay) {
    DrawOverlay(root);
    return;
  }
  for (const SDL_Rect& r : regions) {
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = r;
    clipping_ = true;
    clearPending_ = true;
    cover_ = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
    StartFromBackdrop(r);
    DrawTree(root);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
  skipBelow_ = 0;
  takeAt_ = SIZE_MAX;
  taking_ = nullptr;
  // Copies are kept for the regions of this frame only.
  backdrops_.erase(std::remove_if(backdrops_.begin(), backdrops_.end(), [](const Backdrop& b) { return !b.used; }),
                   backdrops_.end());
  for (Backdrop& b : backdrops_) b.used = false;
  lastRegions_ = regions;
  if (regions.empty()) {
    drawn_ = items_;
    drawnScale_ = pixelScale_;
    watched_ = collected_;
  }
}

void SceneRenderer::DrawOverlay(engine::Node* root) {
  // First the changes under the panel, drawn without it; then the panel over the screen.
  skipFrom_ = overlayFrom_;
  skipTo_ = overlayTo_;
  skipBelow_ = 0;
  takeAt_ = SIZE_MAX;
  auto region = [&](const SDL_Rect& r) {
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = r;
    clipping_ = true;
    clearPending_ = true;
    cover_ = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
    DrawTree(root);
  };
  for (const SDL_Rect& r : underOverlay_) region(r);
  skipFrom_ = skipTo_ = 0;
  SDL_RenderSetClipRect(renderer_, &overlayBox_);
  clip_ = overlayBox_;
  clipping_ = true;
  clearPending_ = false;
  skipBelow_ = overlayFrom_;
  DrawTree(root);
  skipBelow_ = 0;
  for (const SDL_Rect& r : overOverlay_) region(r);
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
  skipBelow_ = 0;
  overlayFrom_ = overlayTo_ = 0;
  ++overlaysDrawn_;
}

void SceneRenderer::DrawTree(engine::Node* root) {
  cursor_ = 0;
  if (root) DrawNode(root, Affine::Translate(screenW_ / 2, screenH_ / 2), false);
  if (takeAt_ >= items_.size() && takeAt_ != SIZE_MAX) TakeBackdrop();
  ClearIfPending();
  FlushSolid();
  drawn_ = items_;
  drawnScale_ = pixelScale_;
  watched_ = collected_;
}

SceneRenderer::Tone SceneRenderer::ToneOf(const engine::Node& n, bool insideDim) const {
  return ToneOf(n, n.Get<engine::Button>(), insideDim);
}

SceneRenderer::Tone SceneRenderer::ToneOf(const engine::Node& n, const engine::Button* b, bool insideDim) const {
  Tone tone;
  tone.dim = insideDim;
  if (b && !b->removed() && !b->available) tone.dim = true;
  tone.pressed = pressed_ != 0 && n.id() == pressed_;
  tone.hovered = !tone.pressed && hovered_ != 0 && n.id() == hovered_;
  return tone;
}

Affine SceneRenderer::LocalOf(const engine::Node& n) const {
  Affine local = Affine::Local(n);
  if (pressed_ != 0 && n.id() == pressed_) local.ty += kPressedDrop;
  return local;
}

void SceneRenderer::DrawNode(engine::Node* n, const Affine& parent, bool dim) {
  if (!n->activeSelf() || n->scale.x == 0 || n->scale.y == 0) return;
  const Affine m = parent * LocalOf(*n);
  ++stats_.nodes;
  const Tone tone = ToneOf(*n, dim);
  static const engine::TypeInfo& imageType = engine::TypeOf<engine::Image>();
  static const engine::TypeInfo& labelType = engine::TypeOf<engine::Label>();
  static const engine::TypeInfo& pictureType = engine::TypeOf<engine::Picture>();
  static const engine::TypeInfo& chartType = engine::TypeOf<engine::Chart>();
  for (const auto& c : n->components()) {
    if (c->removed()) continue;
    const bool image = Is(c.get(), imageType), label = Is(c.get(), labelType), picture = Is(c.get(), pictureType),
               chart = Is(c.get(), chartType);
    if (!image && !label && !picture && !chart) continue;
    // The walk meets the drawables in the order Prepare() listed them.
    const size_t index = cursor_;
    const Item* item = cursor_ < items_.size() ? &items_[cursor_++] : nullptr;
    if (index == takeAt_) TakeBackdrop();
    if (index < skipBelow_) continue;  // in the backdrop put back, or under an overlay
    if (index >= skipFrom_ && index < skipTo_) continue;
    if (clipping_ && item && !SDL_HasIntersection(&item->box, &clip_)) continue;
    if (image)
      DrawImage(static_cast<const engine::Image&>(*c), *n, m, tone);
    else if (label)
      DrawLabel(static_cast<const engine::Label&>(*c), *n, m, tone);
    else if (chart)
      DrawChart(static_cast<const engine::Chart&>(*c), *n, m);
    else
      DrawPicture(static_cast<const engine::Picture&>(*c), *n, m, tone);
  }
  for (size_t i = 0; i < n->childCount(); ++i) DrawNode(n->child(i), m, tone.dim);
}

int SceneRenderer::Segments(float radiusLocal, const Affine& m, float degrees) const {
  const float px = radiusLocal * MaxScale(m) * pixelScale_;
  // About one step per 5 device pixels of arc: round to the eye, few triangles.
  const int full = std::clamp(static_cast<int>(std::ceil(2 * kPi * px / 5)), 12, 160);
  return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * degrees / 360.0f)));
}

void SceneRenderer::ShapePolygon(const engine::Image& img, const engine::Node& n, const Affine& m, float inset,
                                 std::vector<engine::Vec2>& out) const {
  const float hw = n.size.x / 2, hh = n.size.y / 2;
  const float iw = std::max(hw - inset, 0.0f), ih = std::max(hh - inset, 0.0f);
  switch (img.shape) {
    case engine::Shape::Circle:
    case engine::Shape::Wheel:
      EllipsePoly(iw, ih, Segments(std::max(hw, hh), m, 360), out);
      break;
    case engine::Shape::RoundedRect: {
      const float r = std::clamp(img.cornerRadius.get(), 0.0f, std::min(hw, hh));
      RoundedRectPoly(iw, ih, std::clamp(r - inset, 0.0f, std::min(iw, ih)), Segments(r, m, 90), out);
      break;
    }
    case engine::Shape::Rect:
      out = {{-iw, -ih}, {iw, -ih}, {iw, ih}, {-iw, ih}};
      break;
  }
}

void SceneRenderer::DrawImage(const engine::Image& img, const engine::Node& n, const Affine& m, const Tone& tone) {
  const float hw = n.size.x / 2, hh = n.size.y / 2;
  if (hw <= 0 || hh <= 0) return;
  engine::Color color = tone.dim ? Greyed(img.color) : img.color;
  if (tone.pressed) color = Darken(color, 0.82f);
  if (tone.hovered) color = Lighter(color, 0.14f);
  const float fill = img.fillHorizontal ? std::clamp(img.fillAmount.get(), 0.0f, 1.0f) : 1.0f;

  if (img.shape == engine::Shape::Wheel) {
    DrawWheel(img, n, m);
  } else if (color.a > 0 && fill > 0) {
    const float r =
        img.shape == engine::Shape::RoundedRect ? std::clamp(img.cornerRadius.get(), 0.0f, std::min(hw, hh)) : 0;
    const bool rect = img.shape == engine::Shape::Rect || (img.shape == engine::Shape::RoundedRect && r == 0);
    if (rect && m.Upright()) {
      const engine::Vec2 p0 = m.Apply(-hw, -hh), p1 = m.Apply(hw, hh);
      // A bar's end on a device pixel, where change tracking expects it.
      const float x1 = fill >= 1 ? p1.x : std::round((p0.x + (p1.x - p0.x) * fill) * pixelScale_) / pixelScale_;
      FillRect(p0.x, p0.y, x1 - p0.x, p1.y - p0.y, color);
    } else if (img.shape == engine::Shape::RoundedRect && !rect && m.Upright()) {
      // Panels and bars, upright: rectangles for the straight parts and small fans for the
      // corners, far cheaper for a software renderer than triangles across the whole area. A
      // bar's fill ends inside the centre column or a cap; only a partly filled cap needs a
      // clipped polygon.
      const float ps = pixelScale_;
      const Upright u = UprightRounded(img, n, m, fill);
      const float x0 = u.x0, y0 = u.y0, x1 = u.x1, y1 = u.y1, rx = u.rx, ry = u.ry, xf = u.xf;
      const int segs = Segments(r, m, 90);
      const float px = 1.0f / ps;
      auto corner = [&](int which) {
        // 0 top right, 1 bottom right, 2 bottom left, 3 top left.
        const float cx = which < 2 ? x1 - rx : x0 + rx, cy = which == 1 || which == 2 ? y1 - ry : y0 + ry;
        if (!Visible(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1)) return;
        // A software target takes it pixel by pixel: a few hundred pixels, where the fan and
        // its rim would be a score of triangles the rasteriser sets up and blends one by one.
        if (CornerIntoTarget(which, cx, cy, rx, ry, color)) {
          ++stats_.rects;
          return;
        }
        Batch(color.a < 255);
        const int base = static_cast<int>(verts_.size());
        AddVertex({cx, cy}, color);
        const float from = -90.0f + 90.0f * static_cast<float>(which);
        screen_.clear();
        outer_.clear();
        for (int i = 0; i <= segs; ++i) {
          const float t = (from + 90.0f * static_cast<float>(i) / static_cast<float>(segs)) * kPi / 180.0f;
          const float cs = std::cos(t), sn = std::sin(t);
          screen_.push_back({cx + (rx - px / 2) * cs, cy + (ry - px / 2) * sn});
          outer_.push_back({cx + (rx + px / 2) * cs, cy + (ry + px / 2) * sn});
          AddVertex(screen_.back(), color);
        }
        for (int i = 0; i < segs; ++i) indices_.insert(indices_.end(), {base, base + 1 + i, base + 2 + i});
        stats_.triangles += segs;
        FeatherStrip(screen_, outer_, color, false);
      };
      // The outline of one cap (left or right of the centre column), in screen pixels.
      auto cap = [&](bool right, std::vector<engine::Vec2>& out) {
        out.clear();
        const float cx = right ? x1 - rx : x0 + rx;
        const float from = right ? -90.0f : 90.0f;
        out.push_back({cx, right ? y0 : y1});
        for (int half = 0; half < 2; ++half) {
          const float cy = (half == 0) == right ? y0 + ry : y1 - ry;
          for (int i = 0; i <= segs; ++i) {
            const float t =
                (from + 90.0f * static_cast<float>(half) + 90.0f * static_cast<float>(i) / static_cast<float>(segs)) *
                kPi / 180.0f;
            out.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
          }
        }
        out.push_back({cx, right ? y1 : y0});
      };
      FillRect(x0 + rx, y0, std::min(xf, x1 - rx) - (x0 + rx), y1 - y0, color);
      if (xf >= x0 + rx) {
        FillRect(x0, y0 + ry, rx, y1 - y0 - 2 * ry, color);
        corner(2);
        corner(3);
      } else {
        cap(false, poly_);
        ClipRight(poly_, xf, clipped_);
        FillConvex(clipped_, Affine{}, color);
      }
      if (xf >= x1) {
        FillRect(x1 - rx, y0 + ry, rx, y1 - y0 - 2 * ry, color);
        corner(0);
        corner(1);
      } else if (xf > x1 - rx) {
        // A soft rim here would show as a seam against the centre column; the last few
        // pixels of a bar go without.
        cap(true, poly_);
        ClipRight(poly_, xf, clipped_);
        FillConvex(clipped_, Affine{}, color, false);
      }
    } else {
      ShapePolygon(img, n, m, 0, poly_);
      if (fill < 1) {
        ClipRight(poly_, -hw + 2 * hw * fill, clipped_);
        FillConvex(clipped_, m, color);
      } else {
        FillConvex(poly_, m, color);
      }
    }
  }

  if (img.outlineWidth > 0 && img.outline.a > 0) {
    ShapePolygon(img, n, m, 0, poly_);
    ShapePolygon(img, n, m, img.outlineWidth, inner_);
    FillRing(poly_, inner_, m, tone.dim ? Greyed(img.outline) : img.outline);
  }
}

SceneRenderer::Upright SceneRenderer::UprightRounded(const engine::Image& img, const engine::Node& n, const Affine& m,
                                                     float fill) const {
  const float ps = pixelScale_;
  auto snap = [ps](float v) { return std::round(v * ps) / ps; };
  const float hw = n.size.x / 2, hh = n.size.y / 2;
  const float r = std::clamp(img.cornerRadius.get(), 0.0f, std::min(hw, hh));
  const engine::Vec2 a = m.Apply(-hw, -hh), b = m.Apply(hw, hh);
  Upright u;
  u.x0 = snap(a.x), u.y0 = snap(a.y), u.x1 = snap(b.x), u.y1 = snap(b.y);
  u.rx = std::min(snap(r * m.a), (u.x1 - u.x0) / 2);
  u.ry = std::min(snap(r * m.d), (u.y1 - u.y0) / 2);
  u.xf = fill >= 1 ? u.x1 : snap(a.x + (b.x - a.x) * fill);
  return u;
}

void SceneRenderer::DrawWheel(const engine::Image& img, const engine::Node& n, const Affine& m) {
  const float rx = n.size.x / 2, ry = n.size.y / 2;
  if (img.sectors.empty()) {
    ShapePolygon(img, n, m, 0, poly_);
    FillConvex(poly_, m, img.color);
    return;
  }
  // Angles: 0 degrees along the node's local +x axis, growing counter-clockwise on screen,
  // the same sense as a node's rotation; so the sectors turn with the disc.
  auto rim = [&](float degrees, float k) {
    const float t = degrees * kPi / 180.0f;
    return m.Apply(k * rx * std::cos(t), -k * ry * std::sin(t));
  };
  // The rim's fade runs from half a pixel inside to half a pixel outside the disc's edge.
  const float feather = 1 + 0.5f / (pixelScale_ * std::max(MaxScale(m) * std::max(rx, ry), 1.0f));
  // A round disc, turned and scaled alike in both directions (the wheel as it always is), is
  // filled row by row with one span per sector: every pixel is touched once. Anything else is
  // drawn as fans, whose thin triangles a software rasteriser scans box by box.
  const float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  const bool round = std::fabs(rx - ry) <= 1e-3f * rx && std::fabs(sx - sy) <= 1e-4f * sx &&
                     std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * sx * sy;
  if (round) FillWheelRows(img, m, rx * sx * (2 - feather));
  float start = img.wheelStart;
  for (const auto& s : img.sectors) {
    float span = s.endDegrees - start;
    while (span < 0) span += 360;
    if (span > 0) {
      const int segs = Segments(std::max(rx, ry), m, span);
      screen_.clear();
      outer_.clear();
      if (!round) {
        Batch(s.color.a < 255);
        AddVertex(m.Apply(0, 0), s.color);
      }
      const int base = static_cast<int>(verts_.size()) - 1;
      for (int i = 0; i <= segs; ++i) {
        const float at = start + span * static_cast<float>(i) / static_cast<float>(segs);
        screen_.push_back(rim(at, 2 - feather));
        outer_.push_back(rim(at, feather));
        if (!round) AddVertex(screen_.back(), s.color);
      }
      if (!round) {
        for (int i = 0; i < segs; ++i) indices_.insert(indices_.end(), {base, base + 1 + i, base + 2 + i});
        stats_.triangles += segs;
      }
      FeatherStrip(screen_, outer_, s.color, false);
    }
    start = s.endDegrees;
  }
  // Thin light spokes between the sectors, so neighbours of similar colour stay apart. Each is
  // drawn in short pieces: a slanted sliver's bounding box would be most of the disc.
  const engine::Color spoke{255, 250, 238, 220};
  const float halfWidth = 1.2f / std::max(rx, 1.0f);
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::max(rx, ry) * MaxScale(m) * pixelScale_ / 24)), 1, 64);
  start = img.wheelStart;
  for (const auto& s : img.sectors) {
    const float t = start * kPi / 180.0f;
    const float nx = -std::sin(t) * halfWidth * rx, ny = -std::cos(t) * halfWidth * ry;
    const engine::Vec2 tip{rx * std::cos(t), -ry * std::sin(t)};
    for (int k = 0; k < pieces; ++k) {
      const float f0 = static_cast<float>(k) / static_cast<float>(pieces),
                  f1 = static_cast<float>(k + 1) / static_cast<float>(pieces);
      poly_ = {{tip.x * f0 + nx, tip.y * f0 + ny},
               {tip.x * f1 + nx, tip.y * f1 + ny},
               {tip.x * f1 - nx, tip.y * f1 - ny},
               {tip.x * f0 - nx, tip.y * f0 - ny}};
      FillConvex(poly_, m, spoke, false);
    }
    start = s.endDegrees;
  }

  // Captions run along the radius of their sector's middle, shrunk and moved out until they
  // lie inside the sector. On the disc's left half they read from the rim inwards, so at rest
  // none is upside down.
  const float radius = std::min(rx, ry);
  const int fontPx = static_cast<int>(std::clamp(radius * 0.13f, 16.0f, 30.0f));
  start = img.wheelStart;
  for (const auto& s : img.sectors) {
    float span = s.endDegrees - start;
    while (span < 0) span += 360;
    const float mid = start + span / 2;
    start = s.endDegrees;
    if (s.caption.empty() || span <= 0) continue;
    TextStyle style;
    style.pixelSize = static_cast<int>(std::lround(static_cast<float>(fontPx) * pixelScale_));
    style.color = Luminance(s.color) > 160 ? engine::Color{74, 44, 26, 255} : engine::Color{255, 255, 255, 255};
    const TextCache::Entry& e = text_.Get(s.caption, style);
    if (!e.texture) continue;
    const float tw = static_cast<float>(e.width) / pixelScale_, th = static_cast<float>(e.height) / pixelScale_;
    const CaptionFit fit = FitWheelCaption(radius, span, tw, th, radius * 0.14f);
    const float t = mid * kPi / 180.0f;
    const Affine tm =
        m * Affine::Translate(fit.centre * std::cos(t) * rx / radius, -fit.centre * std::sin(t) * ry / radius) *
        Affine::Rotate(LeftHalf(mid) ? mid + 180 : mid) * Affine{fit.scale, 0, 0, fit.scale, 0, 0};
    FlushSolid();
    DrawTurned(e.texture, e.surface, tm, -tw / 2, -th / 2, tw, th);
    ++stats_.labels;
  }
}

void SceneRenderer::FillWheelRows(const engine::Image& img, const Affine& m, float radius) {
  const float ps = pixelScale_;
  const engine::Vec2 centre = m.Apply(0, 0);
  if (!(radius > 0) || !Visible(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius)) return;
  // Each sector's first edge as a direction on the screen, and its span in the disc's own
  // degrees (0 along its local +x, counter-clockwise on screen, as the sectors are given).
  struct Edge {
    float dx, dy, from, span;
  };
  std::vector<Edge> edges;
  float start = img.wheelStart;
  for (const auto& s : img.sectors) {
    float span = s.endDegrees - start;
    while (span < 0) span += 360;
    const float t = start * kPi / 180.0f;
    const engine::Vec2 tip = m.Apply(std::cos(t), -std::sin(t));
    edges.push_back({tip.x - centre.x, tip.y - centre.y, start, span});
    start = s.endDegrees;
  }
  // The sector under a point of the screen: its angle in the disc's own degrees.
  const float det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-12f) return;
  auto sectorAt = [&](float x, float y) -> int {
    const float lx = (m.d * x - m.c * y) / det, ly = (-m.b * x + m.a * y) / det;
    const float degrees = std::atan2(-ly, lx) * 180.0f / kPi;
    for (size_t i = 0; i < edges.size(); ++i) {
      float into = std::fmod(degrees - edges[i].from, 360.0f);
      if (into < 0) into += 360;
      if (into < edges[i].span) return static_cast<int>(i);
    }
    return -1;
  };
  spans_.resize(img.sectors.size());
  for (auto& list : spans_) list.clear();
  // Device rows whose centres lie inside the disc (and inside the region being redrawn).
  float top = centre.y - radius, bottom = centre.y + radius;
  if (clipping_)
    top = std::max(top, static_cast<float>(clip_.y)), bottom = std::min(bottom, static_cast<float>(clip_.y + clip_.h));
  const int firstRow = static_cast<int>(std::floor(top * ps)), lastRow = static_cast<int>(std::ceil(bottom * ps));
  std::vector<float> cuts;
  for (int row = firstRow; row <= lastRow; ++row) {
    const float y = (static_cast<float>(row) + 0.5f) / ps - centre.y;
    const float half2 = radius * radius - y * y;
    if (half2 <= 0) continue;
    const float half = std::sqrt(half2);
    cuts.clear();
    cuts.push_back(-half);
    for (const Edge& e : edges) {
      if (std::fabs(e.dy) < 1e-9f) continue;
      const float r = y / e.dy;  // along the edge from the centre to this row
      if (r <= 0) continue;
      const float x = r * e.dx;
      if (x > -half && x < half) cuts.push_back(x);
    }
    cuts.push_back(half);
    std::sort(cuts.begin(), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const float x0 = std::round((centre.x + cuts[i]) * ps), x1 = std::round((centre.x + cuts[i + 1]) * ps);
      if (x1 <= x0) continue;
      const int sector = sectorAt((cuts[i] + cuts[i + 1]) / 2, y);
      if (sector < 0) continue;
      // A tenth of a pixel inside, as FillRect does, so truncation lands on the device pixels.
      spans_[static_cast<size_t>(sector)].push_back(
          {(x0 + 0.1f) / ps, (static_cast<float>(row) + 0.1f) / ps, (x1 - x0 + 0.1f) / ps, 1.1f / ps});
    }
  }
  FlushSolid();
  for (size_t i = 0; i < spans_.size(); ++i) {
    if (spans_[i].empty()) continue;
    const engine::Color c = img.sectors[i].color;
    SetBlend(c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectsF(renderer_, spans_[i].data(), static_cast<int>(spans_[i].size()));
    stats_.rects += static_cast<int>(spans_[i].size());
  }
}

void SceneRenderer::DrawTurned(SDL_Texture* texture, const SDL_Surface* pixels, const Affine& m, float x, float y,
                               float w, float h, uint8_t opacity) {
  if (geometryShift_ > 0 && pixels && pixels->w > 0 && pixels->h > 0) {
    // Texture pixels to device pixels: into the quad, through `m`, then onto the device grid.
    const float ps = pixelScale_;
    const Affine toDevice = Affine{ps, 0, 0, ps, 0, 0} * m * Affine::Translate(x, y) *
                            Affine{w / static_cast<float>(pixels->w), 0, 0, h / static_cast<float>(pixels->h), 0, 0};
    int ox = 0, oy = 0;
    if (SDL_Surface* turned = TransformBilinear(pixels, toDevice, ox, oy)) {
      if (clipping_ && !Visible(static_cast<float>(ox) / ps, static_cast<float>(oy) / ps,
                                static_cast<float>(ox + turned->w) / ps, static_cast<float>(oy + turned->h) / ps)) {
        SDL_FreeSurface(turned);
        return;
      }
      if (SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, turned)) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(tex, opacity);
        const SDL_FRect dst{static_cast<float>(ox) / ps, static_cast<float>(oy) / ps,
                            static_cast<float>(turned->w) / ps, static_cast<float>(turned->h) / ps};
        SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        SDL_DestroyTexture(tex);
      }
      SDL_FreeSurface(turned);
    }
    return;
  }
  // A GPU samples the texture filtered by itself.
  const engine::Vec2 p[4] = {m.Apply(x, y), m.Apply(x + w, y), m.Apply(x + w, y + h), m.Apply(x, y + h)};
  const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  SDL_Vertex q[4];
  const float shift = geometryShift_ / pixelScale_;
  for (int i = 0; i < 4; ++i) q[i] = {{p[i].x + shift, p[i].y + shift}, {255, 255, 255, 255}, {u[i], v[i]}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, texture, q, 4, idx, 6);
}

TextStyle SceneRenderer::LabelStyle(const engine::Label& label, const engine::Node& n, const Tone& tone) const {
  TextStyle style;
  style.pixelSize = static_cast<int>(std::lround(static_cast<float>(label.fontSize) * pixelScale_));
  style.bold = label.bold;
  style.color = label.color;
  style.color.a = 255;
  style.opacity = static_cast<uint8_t>(std::lround(label.color.a * (tone.dim ? 0.62f : 1.0f)));
  style.align = label.align;
  style.wrapWidth = label.wrap ? static_cast<int>(n.size.x * pixelScale_) : 0;
  return style;
}

const TextCache::Entry* SceneRenderer::LabelEntry(const engine::Label& label, const engine::Node& n, const Tone& tone,
                                                  TextStyle& style) {
  style = LabelStyle(label, n, tone);
  if (label.text.empty() || label.color.a == 0) return nullptr;
  std::string_view shown = label.text;
  if (!label.prefix.empty() || !label.suffix.empty()) {
    shown_.clear();
    if (!label.prefix.empty()) {
      const engine::Color c = label.prefixColor;
      char tag[24];
      std::snprintf(tag, sizeof tag, "<color=#%02X%02X%02X%02X>", c.r, c.g, c.b, c.a);
      shown_ += tag;
      shown_ += label.prefix;
      shown_ += "</color>";
    }
    shown_ += label.text;
    shown_ += label.suffix;
    shown = shown_;
  }
  const TextCache::Entry* e = &text_.Get(shown, style);
  const int room = static_cast<int>(n.size.x * pixelScale_);
  if (label.shrinkToFit && !label.wrap && room > 0) {
    // A size from the ratio, then a step or two down: bold and kerning do not scale exactly.
    if (e->width > room && e->width > 0) {
      style.pixelSize = std::max(6, static_cast<int>(static_cast<int64_t>(style.pixelSize) * room / e->width));
      e = &text_.Get(shown, style);
    }
    while (e->width > room && style.pixelSize > 6) {
      --style.pixelSize;
      e = &text_.Get(shown, style);
    }
  }
  return e->texture ? e : nullptr;
}

void SceneRenderer::TextQuad(const TextCache::Entry& e, engine::Align align, float left, float right,
                             std::optional<float> top, float out[4]) const {
  const float w = static_cast<float>(e.width) / pixelScale_, h = static_cast<float>(e.height) / pixelScale_;
  out[0] = align == engine::Align::Left ? left : align == engine::Align::Right ? right - w : (left + right) / 2 - w / 2;
  out[1] = top ? *top : -h / 2;
  out[2] = w;
  out[3] = h;
}

void SceneRenderer::DrawLabel(const engine::Label& label, const engine::Node& n, const Affine& m, const Tone& tone) {
  TextStyle style;
  const TextCache::Entry* e = LabelEntry(label, n, tone, style);
  if (!e) return;
  DrawText(*e, style, m, -n.size.x / 2, n.size.x / 2, LabelTop(label, n));
}

void SceneRenderer::DrawText(const TextCache::Entry& e, const TextStyle& style, const Affine& m, float left,
                             float right, std::optional<float> top) {
  if (!e.texture || style.opacity == 0) return;
  FlushSolid();
  ++stats_.labels;
  // The texture is shared by every label with this text and style: its alpha is set per draw.
  SDL_SetTextureAlphaMod(e.texture, style.opacity);
  float quad[4];
  TextQuad(e, style.align, left, right, top, quad);
  const float x0 = quad[0], y0 = quad[1], w = quad[2], h = quad[3];
  if (m.Upright()) {
    engine::Vec2 p = m.Apply(x0, y0);
    SDL_FRect dst{p.x, p.y, w * m.a, h * m.d};
    if (AtUnitScale(m)) {
      // At rest, put texels on device pixels: no blur from half-pixel sampling.
      dst.x = std::round(p.x * pixelScale_) / pixelScale_;
      dst.y = std::round(p.y * pixelScale_) / pixelScale_;
    }
    SDL_RenderCopyF(renderer_, e.texture, nullptr, &dst);
    return;
  }
  DrawTurned(e.texture, e.surface, m, x0, y0, w, h, style.opacity);
}

uint8_t SceneRenderer::PictureAlpha(const engine::Picture& picture, const Tone& tone) const {
  return static_cast<uint8_t>(picture.alpha * (tone.dim ? 0.45f : 1.0f));
}

void SceneRenderer::DrawPicture(const engine::Picture& picture, const engine::Node& n, const Affine& m,
                                const Tone& tone) {
  const float side = std::min<float>(n.size.x, n.size.y);
  const uint8_t alpha = PictureAlpha(picture, tone);
  if (picture.glyph.empty() || side <= 0 || alpha == 0 || !pictures_.available()) return;
  // Made at the node's own size; a node being scaled (a pop, a panel opening) is drawn scaled.
  const PictureCache::Entry& e = pictures_.Get(picture.glyph, static_cast<int>(std::lround(side * pixelScale_)));
  if (!e.texture) return;
  FlushSolid();
  const float w = static_cast<float>(e.width) / pixelScale_, h = static_cast<float>(e.height) / pixelScale_;
  SDL_SetTextureAlphaMod(e.texture, alpha);
  if (m.Upright()) {
    const engine::Vec2 p = m.Apply(-w / 2, -h / 2);
    SDL_FRect dst{p.x, p.y, w * m.a, h * m.d};
    if (AtUnitScale(m)) {
      dst.x = std::round(p.x * pixelScale_) / pixelScale_;
      dst.y = std::round(p.y * pixelScale_) / pixelScale_;
    }
    SDL_RenderCopyF(renderer_, e.texture, nullptr, &dst);
  } else {
    // Turned pictures are rare (none in the game now); the GPU path samples them filtered.
    const engine::Vec2 p[4] = {m.Apply(-w / 2, -h / 2), m.Apply(w / 2, -h / 2), m.Apply(w / 2, h / 2),
                               m.Apply(-w / 2, h / 2)};
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    SDL_Vertex q[4];
    for (int i = 0; i < 4; ++i) q[i] = {{p[i].x, p[i].y}, {255, 255, 255, 255}, {u[i], v[i]}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, e.texture, q, 4, idx, 6);
  }
  ++stats_.pictures;
}

void SceneRenderer::FillLocalRect(const Affine& m, float x0, float y0, float x1, float y1, engine::Color c) {
  if (x1 <= x0 || y1 <= y0) return;
  if (m.Upright()) {
    const engine::Vec2 p0 = m.Apply(x0, y0), p1 = m.Apply(x1, y1);
    FillRect(p0.x, p0.y, p1.x - p0.x, p1.y - p0.y, c);
    return;
  }
  poly_ = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  FillConvex(poly_, m, c, false);
}

void SceneRenderer::ChartText(const std::string& text, const engine::Chart& chart, const Affine& m, float x, float y,
                              engine::Align align) {
  if (text.empty()) return;
  TextStyle style;
  style.pixelSize = static_cast<int>(std::lround(static_cast<float>(chart.fontSize) * pixelScale_));
  style.color = chart.textColor;
  style.color.a = 255;
  style.opacity = chart.textColor.a;
  style.align = align;
  const TextCache::Entry& e = text_.Get(text, style);
  if (!e.texture) return;
  const float h = static_cast<float>(e.height) / pixelScale_;
  // Left aligned starts at x, right aligned ends there, centred sits on it.
  DrawText(e, style, m, x, x, y - h / 2);
}

void SceneRenderer::DrawChart(const engine::Chart& chart, const engine::Node& n, const Affine& m) {
  const float hw = n.size.x / 2, hh = n.size.y / 2;
  if (hw <= 0 || hh <= 0) return;
  const float text = static_cast<float>(chart.fontSize);
  // The plot: the tick labels on its left, the entry labels under it, half a line above it so
  // the top tick label fits.
  const float x0 = -hw + chart.gutterLeft, x1 = hw - 4;
  const float y0 = -hh + text * 0.6f, y1 = hh - text - 6;
  if (x1 <= x0 || y1 <= y0) return;
  const float span = chart.axisMax - chart.axisMin;
  auto yOf = [&](float v) {
    const float k = span > 0 ? (v - chart.axisMin) / span : 0.0f;
    return y1 - (y1 - y0) * std::clamp(k, 0.0f, 1.0f);
  };
  const float px = 1.0f / (pixelScale_ * std::max(MaxScale(m), 1e-3f));  // one device pixel, locally

  const size_t ticks = chart.tickLabels.size();
  for (size_t i = 0; i < ticks; ++i) {
    const float y = ticks > 1 ? y1 - (y1 - y0) * static_cast<float>(i) / static_cast<float>(ticks - 1) : y1;
    FillLocalRect(m, x0, y - px / 2, x1, y + px / 2, chart.gridColor);
    ChartText(chart.tickLabels[i], chart, m, x0 - 6, y, engine::Align::Right);
  }
  // The zero line, or the bottom, a little stronger than the grid.
  const float base = yOf(std::max(chart.axisMin.get(), 0.0f));
  engine::Color axis = chart.gridColor;
  axis.a = static_cast<uint8_t>(std::min(255, axis.a * 3));
  FillLocalRect(m, x0, base - px, x1, base + px, axis);

  const size_t count = chart.entries();
  if (count == 0) {
    ChartText(chart.emptyText, chart, m, (x0 + x1) / 2, (y0 + y1) / 2, engine::Align::Center);
    return;
  }
  const float room = (x1 - x0) / static_cast<float>(count);
  auto xOf = [&](size_t i) { return x0 + room * (static_cast<float>(i) + 0.5f); };

  if (chart.kind == engine::ChartKind::StackedBars) {
    const float half = std::min(room * chart.barShare, chart.maxBarWidth.get()) / 2;
    for (size_t i = 0; i < count; ++i) {
      float sum = 0;
      for (const auto& s : chart.series) {
        const float v = i < s.values.size() ? std::max(s.values[i], 0.0f) : 0.0f;
        if (v <= 0) continue;
        const float top = yOf(sum + v), bottom = yOf(sum);
        sum += v;
        FillLocalRect(m, xOf(i) - half, top, xOf(i) + half, bottom, s.color);
      }
    }
  } else {
    const float half = chart.lineWidth / 2;
    for (size_t si = 0; si < chart.series.size(); ++si) {
      const auto& s = chart.series[si];
      if (s.values.empty()) continue;
      if (si == 0 && chart.fillUnderLine && s.values.size() > 1) {
        engine::Color shade = s.color;
        shade.a = static_cast<uint8_t>(s.color.a * 0.18f);
        for (size_t i = 0; i + 1 < s.values.size(); ++i) {
          poly_ = {{xOf(i), yOf(s.values[i])}, {xOf(i + 1), yOf(s.values[i + 1])}, {xOf(i + 1), base}, {xOf(i), base}};
          FillConvex(poly_, m, shade, false);
        }
      }
      for (size_t i = 0; i + 1 < s.values.size(); ++i) {
        const float ax = xOf(i), ay = yOf(s.values[i]), bx = xOf(i + 1), by = yOf(s.values[i + 1]);
        const float len = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        if (len <= 0) continue;
        const float nx = -(by - ay) / len * half, ny = (bx - ax) / len * half;
        poly_ = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
        FillConvex(poly_, m, s.color);
      }
      // Round joints, and a dot where a point stands alone or the points are few enough to count.
      const float dot = s.values.size() <= 16 ? half * 1.8f : half;
      for (size_t i = 0; i < s.values.size(); ++i) {
        EllipsePoly(dot, dot, Segments(dot, m, 360), poly_);
        for (auto& p : poly_) p = {p.x + xOf(i), p.y + yOf(s.values[i])};
        FillConvex(poly_, m, s.color);
      }
    }
  }
  for (size_t i = 0; i < count && i < chart.labels.size(); ++i)
    ChartText(chart.labels[i], chart, m, xOf(i), y1 + 4 + text / 2, engine::Align::Center);
}

void SceneRenderer::FillConvex(const std::vector<engine::Vec2>& local, const Affine& m, engine::Color c, bool feather) {
  if (local.size() < 3 || c.a == 0) return;
  screen_.clear();
  for (const auto& p : local) {
    const engine::Vec2 q = m.Apply(p.x, p.y);
    // Corners of radius zero repeat their point; a zero-length edge has no outward side.
    if (!screen_.empty() && std::fabs(q.x - screen_.back().x) < 1e-4f && std::fabs(q.y - screen_.back().y) < 1e-4f)
      continue;
    screen_.push_back(q);
  }
  while (screen_.size() > 1 && std::fabs(screen_.front().x - screen_.back().x) < 1e-4f &&
         std::fabs(screen_.front().y - screen_.back().y) < 1e-4f)
    screen_.pop_back();
  const int n = static_cast<int>(screen_.size());
  if (n < 3) return;
  // The points by int index, as the triangle indices count them; the list keeps its size from here.
  engine::Vec2* pts = screen_.data();
  float lx = pts[0].x, hx = lx, ly = pts[0].y, hy = ly;
  for (const auto& p : screen_)
    lx = std::min(lx, p.x), hx = std::max(hx, p.x), ly = std::min(ly, p.y), hy = std::max(hy, p.y);
  if (!Visible(lx - 1, ly - 1, hx + 1, hy + 1)) return;
  auto fan = [&] {
    Batch(c.a < 255);
    const int base = static_cast<int>(verts_.size());
    for (const auto& p : screen_) AddVertex(p, c);
    // Top to bottom, zig-zagging between the two sides: every triangle spans the shape's width
    // and a few rows. A fan from one corner would make long slivers, and a software rasteriser
    // pays for every pixel of each triangle's bounding box.
    int top = 0;
    for (int i = 1; i < n; ++i)
      if (pts[i].y < pts[top].y) top = i;
    int a = (top + 1) % n, b = (top + n - 1) % n;
    indices_.insert(indices_.end(), {base + top, base + a, base + b});
    for (int made = 1; made < n - 2; ++made) {
      const int na = (a + 1) % n, nb = (b + n - 1) % n;
      if (na == nb || pts[na].y <= pts[nb].y) {
        indices_.insert(indices_.end(), {base + a, base + na, base + b});
        a = na;
      } else {
        indices_.insert(indices_.end(), {base + a, base + nb, base + b});
        b = nb;
      }
    }
    stats_.triangles += n - 2;
  };
  if (!feather) return fan();

  float area = 0;
  for (int i = 0; i < n; ++i) {
    const engine::Vec2 p = pts[i], q = pts[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  if (area == 0) return fan();
  const float side = area > 0 ? 1.0f : -1.0f;
  auto outward = [&](engine::Vec2 from, engine::Vec2 to) {
    const float ex = to.x - from.x, ey = to.y - from.y;
    const float len = std::sqrt(ex * ex + ey * ey);
    return len > 0 ? engine::Vec2{side * ey / len, -side * ex / len} : engine::Vec2{0, 0};
  };
  const float px = 1.0f / pixelScale_;
  outer_.resize(static_cast<size_t>(n));
  engine::Vec2* rim = outer_.data();
  for (int i = 0; i < n; ++i) {
    const engine::Vec2 n1 = outward(pts[(i + n - 1) % n], pts[i]), n2 = outward(pts[i], pts[(i + 1) % n]);
    float bx = n1.x + n2.x, by = n1.y + n2.y;
    const float bl = std::sqrt(bx * bx + by * by);
    if (bl == 0) {
      bx = n1.x, by = n1.y;
    } else {
      bx /= bl, by /= bl;
    }
    // The rim straddles the true edge, half a pixel each side, so the shape keeps its size;
    // held one pixel wide along both edges, since sharp corners would otherwise spike.
    const float k = 0.5f * px / std::max(bx * n1.x + by * n1.y, 0.5f);
    rim[i] = {pts[i].x + bx * k, pts[i].y + by * k};
    pts[i] = {pts[i].x - bx * k, pts[i].y - by * k};
  }
  fan();
  FeatherStrip(screen_, outer_, c, true);
}

void SceneRenderer::FeatherStrip(const std::vector<engine::Vec2>& pts, const std::vector<engine::Vec2>& outer,
                                 engine::Color c, bool closed) {
  const int n = static_cast<int>(pts.size());
  if (n < 2 || outer.size() != pts.size()) return;
  const engine::Color clear{c.r, c.g, c.b, 0};
  Batch(true);
  const int base = static_cast<int>(verts_.size());
  for (const auto& p : pts) AddVertex(p, c);
  for (const auto& p : outer) AddVertex(p, clear);
  const int edges = closed ? n : n - 1;
  for (int i = 0; i < edges; ++i) {
    const int j = (i + 1) % n;
    indices_.insert(indices_.end(), {base + i, base + j, base + n + i, base + n + i, base + j, base + n + j});
  }
  stats_.triangles += 2 * edges;
}

void SceneRenderer::FillRing(const std::vector<engine::Vec2>& outer, const std::vector<engine::Vec2>& inner,
                             const Affine& m, engine::Color c) {
  if (outer.size() != inner.size() || outer.size() < 3) return;
  Batch(c.a < 255);
  const int base = static_cast<int>(verts_.size());
  const int n = static_cast<int>(outer.size());
  for (const auto& p : outer) AddVertex(m.Apply(p.x, p.y), c);
  for (const auto& p : inner) AddVertex(m.Apply(p.x, p.y), c);
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    indices_.insert(indices_.end(), {base + i, base + j, base + n + i, base + n + i, base + j, base + n + j});
  }
  stats_.triangles += 2 * n;
}

bool SceneRenderer::Visible(float x0, float y0, float x1, float y1) const {
  // Redrawing a region, everything outside it is skipped before SDL sees it: its software
  // rasteriser pays for a triangle's setup even when the clip rejects every pixel.
  if (!clipping_) return true;
  const auto cx = static_cast<float>(clip_.x), cy = static_cast<float>(clip_.y);
  return x1 >= cx && y1 >= cy && x0 <= static_cast<float>(clip_.x + clip_.w) &&
         y0 <= static_cast<float>(clip_.y + clip_.h);
}

void SceneRenderer::FillRect(float x, float y, float w, float h, engine::Color c) {
  if (w <= 0 || h <= 0 || c.a == 0) return;
  if (!Visible(x, y, x + w, y + h)) return;
  if (clearPending_) {
    clearPending_ = false;
    if (!(c.a == 255 && x <= cover_.x && y <= cover_.y && x + w >= cover_.x + cover_.w &&
          y + h >= cover_.y + cover_.h)) {
      clearPending_ = true;
      ClearIfPending();
    }
  }
  FlushSolid();
  // Opaque rectangles replace what is under them: no blending, which for the software renderer
  // is the difference between a memset and a multiply per pixel over the whole screen.
  SetBlend(c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  // SDL's software renderer truncates a scaled rectangle's corner and its size separately, so
  // at a fractional scale two rectangles that meet in logical pixels can miss a device pixel
  // between them: a seam across every rounded panel. Both edges go to the nearest device pixel
  // instead, a tenth of a pixel inside so that truncation and the GPU's pixel-centre rule both
  // land on them.
  const float ps = pixelScale_;
  const float dx0 = std::round(x * ps), dy0 = std::round(y * ps);
  const float dx1 = std::round((x + w) * ps), dy1 = std::round((y + h) * ps);
  if (dx1 <= dx0 || dy1 <= dy0) return;
  if (c.a != 255 &&
      BlendIntoTarget(static_cast<int>(dx0), static_cast<int>(dy0), static_cast<int>(dx1), static_cast<int>(dy1), c)) {
    ++stats_.rects;
    return;
  }
  const SDL_FRect r{(dx0 + 0.1f) / ps, (dy0 + 0.1f) / ps, (dx1 - dx0 + 0.1f) / ps, (dy1 - dy0 + 0.1f) / ps};
  SDL_RenderFillRectF(renderer_, &r);
  ++stats_.rects;
}

bool SceneRenderer::WholeScale(int& scale, SDL_Rect& viewport) const {
  if (!target_ || pixelScale_ != std::floor(pixelScale_) || pixelScale_ > 16) return false;
  float sx = 0, sy = 0;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  if (sx != pixelScale_ || sy != pixelScale_) return false;
  scale = static_cast<int>(pixelScale_);
  SDL_RenderGetViewport(renderer_, &viewport);
  return true;
}

bool SceneRenderer::TargetBox(int& x0, int& y0, int& x1, int& y1, int& ox, int& oy) const {
  // Only where device pixels are plain multiples of logical ones (no rounding of the viewport
  // or the clip to guess at).
  int s = 1;
  SDL_Rect vp;
  if (!WholeScale(s, vp)) return false;
  const uint32_t format = target_->format->format;
  if ((format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) || SDL_MUSTLOCK(target_)) return false;
  ox = vp.x * s, oy = vp.y * s;
  x0 = std::max(x0 + ox, ox), y0 = std::max(y0 + oy, oy);
  x1 = std::min(x1 + ox, ox + vp.w * s), y1 = std::min(y1 + oy, oy + vp.h * s);
  if (clipping_) {
    x0 = std::max(x0, ox + clip_.x * s), y0 = std::max(y0, oy + clip_.y * s);
    x1 = std::min(x1, ox + (clip_.x + clip_.w) * s), y1 = std::min(y1, oy + (clip_.y + clip_.h) * s);
  }
  return true;
}

bool SceneRenderer::BlendIntoTarget(int x0, int y0, int x1, int y1, engine::Color c) {
  int ox = 0, oy = 0;
  if (!TargetBox(x0, y0, x1, y1, ox, oy)) return false;
  // What SDL has queued lies under this rectangle.
  SDL_RenderFlush(renderer_);
  return BlendFill(target_, x0, y0, x1, y1, c.r, c.g, c.b, c.a);
}

bool SceneRenderer::CornerIntoTarget(int which, float cx, float cy, float rx, float ry, engine::Color c) {
  // The corner's square, on the device pixels where the panel's straight parts end.
  const float s = pixelScale_;
  const float dcx = cx * s, dcy = cy * s, drx = rx * s, dry = ry * s;
  const bool right = which < 2, bottom = which == 1 || which == 2;
  auto px = [](float v) { return static_cast<int>(std::round(v)); };
  int x0 = px(right ? dcx : dcx - drx), x1 = px(right ? dcx + drx : dcx);
  int y0 = px(bottom ? dcy : dcy - dry), y1 = px(bottom ? dcy + dry : dcy);
  int ox = 0, oy = 0;
  if (!TargetBox(x0, y0, x1, y1, ox, oy)) return false;
  // What is queued, ours and SDL's, lies under it.
  FlushSolid();
  SDL_RenderFlush(renderer_);
  return BlendCorner(target_, x0, y0, x1, y1, dcx + static_cast<float>(ox), dcy + static_cast<float>(oy), drx, dry, c.r,
                     c.g, c.b, c.a);
}

void SceneRenderer::AddVertex(engine::Vec2 p, engine::Color c) {
  const float shift = geometryShift_ / pixelScale_;
  verts_.push_back({{p.x + shift, p.y + shift}, {c.r, c.g, c.b, c.a}, {0, 0}});
}

void SceneRenderer::ClearIfPending() {
  if (!clearPending_) return;
  clearPending_ = false;
  SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
  if (!clipping_) {
    SDL_RenderClear(renderer_);
    return;
  }
  // A clear ignores the clip rectangle; fill just the region instead.
  SetBlend(SDL_BLENDMODE_NONE);
  SDL_RenderFillRect(renderer_, &clip_);
}

void SceneRenderer::SetBlend(SDL_BlendMode mode) {
  if (mode == blend_) return;
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  blend_ = mode;
}

void SceneRenderer::Batch(bool blended) {
  if (!indices_.empty() && blended != batchBlended_) FlushSolid();
  batchBlended_ = blended;
}

void SceneRenderer::FlushSolid() {
  // Every drawing call but a rectangle's goes through here first, so this is where a pending
  // clear happens.
  ClearIfPending();
  if (indices_.empty()) return;
  // Opaque triangles replace what is under them. SDL's software renderer blends a triangle
  // through a scratch surface of its own, which costs more than the triangle's pixels.
  SetBlend(batchBlended_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  if (!indices_.empty())
    SDL_RenderGeometry(renderer_, nullptr, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
  verts_.clear();
  indices_.clear();
}

}  // namespace desktop
