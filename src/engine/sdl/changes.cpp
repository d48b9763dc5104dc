// What changed since the last drawing: the display list, its fingerprints and the regions to
// redraw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene.h"
#include "engine/sdl/renderer.h"

namespace desktop {

namespace {

// Eight bytes at a step, each step a multiply and a fold: cheap, and a collision only costs a
// missed redraw of one item until its next change.
struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void Word(uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (; n >= 8; b += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, b, 8);
      Word(w);
    }
    if (n > 0) {
      uint64_t w = 0;
      std::memcpy(&w, b, n);
      Word(w ^ uint64_t{n} << 59);
    }
  }
  template <class T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Add(const std::string& s) {
    Add(s.size());
    Bytes(s.data(), s.size());
  }
  void Add(const engine::Color& c) { Add(uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | c.a); }
  // A look's fields by the values they hold, never by their bytes (a text's are a pointer).
  void Add(const engine::TrackedString& s) { Add(s.str()); }
  void Add(const engine::TrackedColor& c) { Add(engine::Color(c)); }
  template <class T>
  void Add(const engine::Tracked<T>& v) {
    Add(v.get());
  }
  void Add(const Affine& m) {
    const float f[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    Bytes(f, sizeof f);
  }
};

// Frames between two lookups of an unchanged label's texture: fewer than the text cache keeps
// an unused texture for.
constexpr uint64_t kTextRefresh = 45;
thread_local uint64_t collectFrame = 0;

// Asks for the first `lines` cache lines of an object before they are read.
void Prefetch(const void* p, int lines) {
  for (int i = 0; i < lines; ++i) __builtin_prefetch(static_cast<const char*>(p) + 64 * i);
}

bool Empty(const SDL_Rect& r) {
  return r.w <= 0 || r.h <= 0;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

int64_t Area(const SDL_Rect& r) {
  return Empty(r) ? 0 : int64_t{r.w} * r.h;
}

}  // namespace

SDL_Rect SceneRenderer::Bounds(const Affine& m, float x0, float y0, float x1, float y1) const {
  const engine::Vec2 p[4] = {m.Apply(x0, y0), m.Apply(x1, y0), m.Apply(x1, y1), m.Apply(x0, y1)};
  float lx = p[0].x, hx = p[0].x, ly = p[0].y, hy = p[0].y;
  for (const auto& q : p) {
    lx = std::min(lx, q.x), hx = std::max(hx, q.x);
    ly = std::min(ly, q.y), hy = std::max(hy, q.y);
  }
  if (!std::isfinite(lx) || !std::isfinite(hx) || !std::isfinite(ly) || !std::isfinite(hy)) return {};
  // Two pixels of margin: soft edges, half-pixel shifts and rounding all stay inside.
  const int x = static_cast<int>(std::floor(lx)) - 2, y = static_cast<int>(std::floor(ly)) - 2;
  return {x, y, static_cast<int>(std::ceil(hx)) + 2 - x, static_cast<int>(std::ceil(hy)) + 2 - y};
}

template <class Look, class Seen, class C>
void SceneRenderer::Keep(std::vector<std::pair<const C*, Seen>>& kept, size_t& count, const C& component) {
  // The copies stay from one list to the next, so keeping the same look again allocates nothing.
  if (count < kept.size()) {
    kept[count].first = &component;
    static_cast<Look&>(kept[count].second) = static_cast<const Look&>(component);
  } else {
    kept.emplace_back(&component, Seen(static_cast<const Look&>(component)));
  }
  ++count;
}

void SceneRenderer::Collect(engine::Node* n, const Affine& parent, bool dim) {
  // An inactive node is not looked at: switching it on rearranges the tree.
  if (!n->activeSelf()) return;
  const engine::Button* button = n->Get<engine::Button>();
  if (button && button->removed()) button = nullptr;
  const bool hidden = n->scale.x == 0 || n->scale.y == 0;
  const size_t seenAt = nodesSeen_.size(), itemsAt = items_.size();
  nodesSeen_.push_back(
      {n, n->position, n->scale, n->rotationZ, n->size, button, button ? button->available : false, hidden});
  if (hidden) return;
  // The tree is scattered over the heap and mostly out of the caches after a frame's sleep: ask
  // for the components and the children all at once instead of one miss after the other.
  for (const auto& c : n->components()) Prefetch(c.get(), 3);
  for (size_t i = 0; i < n->childCount(); ++i) Prefetch(n->child(i), 3);
  const Affine m = parent * LocalOf(*n);
  const Tone tone = ToneOf(*n, button, dim);
  static const engine::TypeInfo& imageType = engine::TypeOf<engine::Image>();
  static const engine::TypeInfo& labelType = engine::TypeOf<engine::Label>();
  static const engine::TypeInfo& pictureType = engine::TypeOf<engine::Picture>();
  static const engine::TypeInfo& chartType = engine::TypeOf<engine::Chart>();
  const float hw = n->size.x / 2, hh = n->size.y / 2;
  const auto& comps = n->components();
  for (size_t ci = 0; ci < comps.size(); ++ci) {
    const engine::Component* c = comps[ci].get();
    if (c->removed()) continue;
    Item item;
    item.key = n->id() * 64 + ci;
    Fingerprint f;
    f.Add(m);
    f.Add(n->size.x);
    f.Add(n->size.y);
    if (&c->Type() == &imageType) {
      const auto& img = static_cast<const engine::Image&>(*c);
      Keep<engine::ImageLook>(imagesSeen_, imagesKept_, img);
      imagesSeen_[imagesKept_ - 1].second.edge = -1;
      f.Add(img.color);
      f.Add(img.fillHorizontal);
      f.Add(img.shape);
      f.Add(img.cornerRadius);
      f.Add(img.outline);
      f.Add(img.outlineWidth);
      f.Add(img.wheelStart);
      for (const auto& s : img.sectors) {
        f.Add(s.endDegrees);
        f.Add(s.color);
        f.Add(s.caption);
      }
      f.Add(tone.dim);
      f.Add(tone.pressed);
      f.Add(tone.hovered);
      if (img.shape == engine::Shape::Wheel || img.shape == engine::Shape::Circle) {
        // A disc turned any way covers the same pixels: its bounds are those of its ellipse, not
        // of its turned square (a spinning wheel would otherwise redraw up to twice its area).
        const float ex = std::hypot(m.a * hw, m.c * hh), ey = std::hypot(m.b * hw, m.d * hh);
        item.box = Bounds(Affine::Translate(m.tx, m.ty), -ex, -ey, ex, ey);
      } else {
        item.box = Bounds(m, -hw, -hh, hw, hh);
      }
      if (img.fillHorizontal) {
        const float fill = std::clamp(img.fillAmount.get(), 0.0f, 1.0f);
        if (m.Upright() && (img.shape == engine::Shape::Rect || img.shape == engine::Shape::RoundedRect)) {
          // Where the drawing puts the fill's end, to the device pixel: a bar that moved less
          // than a pixel looks the same, and one that moved changes only up to its old end.
          const Upright u = UprightRounded(img, *n, m, fill);
          item.edge = fill >= 1 ? 1e9f : std::round(u.xf * pixelScale_);
          imagesSeen_[imagesKept_ - 1].second.m = m;
          imagesSeen_[imagesKept_ - 1].second.edge = item.edge;
          f.Add(fill > 0);
          if (img.shape == engine::Shape::RoundedRect) {
            f.Add(u.Regime());
            item.capLeft = u.x0 + u.rx;
            item.capRight = u.x1 - u.rx;
          }
          item.shape = f.h;
        }
        f.Add(fill);
      }
      if (item.edge < 0) item.shape = f.h;
    } else if (&c->Type() == &labelType) {
      const auto& label = static_cast<const engine::Label&>(*c);
      Keep<engine::LabelLook>(labelsSeen_, labelsKept_, label);
      // Everything the texture and its place follow from; the size a label shrinks to is
      // decided by these too.
      TextStyle style = LabelStyle(label, *n, tone);
      f.Add(label.text);
      f.Add(label.prefix);
      f.Add(label.prefixColor);
      f.Add(label.suffix);
      f.Add(style.pixelSize);
      f.Add(style.bold);
      f.Add(style.color);
      f.Add(style.opacity);
      f.Add(style.align);
      f.Add(style.wrapWidth);
      f.Add(label.alignTop);
      f.Add(label.shrinkToFit);
      const Item* was = cursor_ < drawn_.size() && drawn_[cursor_].key == item.key ? &drawn_[cursor_] : nullptr;
      if (was && was->look == f.h && (collectFrame + n->id()) % kTextRefresh != 0) {
        // As last drawn: the same texture in the same place. Now and then the texture is looked
        // up all the same, so the text cache keeps it while it is on the screen.
        item.box = was->box;
      } else if (const TextCache::Entry* e = LabelEntry(label, *n, tone, style)) {
        // The texture's size is the text's real extent, which may run past its node.
        float q[4];
        TextQuad(*e, style.align, -hw, hw, LabelTop(label, *n), q);
        item.box = Bounds(m, q[0], q[1], q[0] + q[2], q[1] + q[3]);
      }
      item.whole = ScaledCopy(m);
      item.shape = f.h;
    } else if (&c->Type() == &pictureType) {
      const auto& picture = static_cast<const engine::Picture&>(*c);
      Keep<engine::PictureLook>(picturesSeen_, picturesKept_, picture);
      f.Add(picture.glyph);
      f.Add(PictureAlpha(picture, tone));
      f.Add(pictures_.available());
      if (pictures_.available() && !picture.glyph.empty()) item.box = Bounds(m, -hw, -hh, hw, hh);
      item.whole = ScaledCopy(m);
      item.shape = f.h;
    } else if (&c->Type() == &chartType) {
      const auto& chart = static_cast<const engine::Chart&>(*c);
      Keep<engine::ChartLook>(chartsSeen_, chartsKept_, chart);
      f.Add(chart.kind);
      for (const auto& s : chart.series) {
        f.Add(s.color);
        f.Add(s.values.size());
        f.Bytes(s.values.data(), s.values.size() * sizeof(float));
      }
      for (const auto& l : chart.labels) f.Add(l);
      for (const auto& l : chart.tickLabels) f.Add(l);
      f.Add(chart.axisMin);
      f.Add(chart.axisMax);
      f.Add(chart.emptyText);
      f.Add(chart.textColor);
      f.Add(chart.gridColor);
      f.Add(chart.fontSize);
      f.Add(chart.gutterLeft);
      f.Add(chart.lineWidth);
      f.Add(chart.fillUnderLine);
      f.Add(chart.barShare);
      f.Add(chart.maxBarWidth);
      // Tick labels stand left of the plot and may reach past the node a little.
      item.box = Bounds(m, -hw - chart.gutterLeft, -hh, hw, hh);
      item.shape = f.h;
    } else {
      continue;
    }
    item.look = f.h;
    items_.push_back(item);
    // The last drawing's item for the next one, when the two lists still run side by side.
    if (cursor_ < drawn_.size() && drawn_[cursor_].key == item.key) ++cursor_;
  }
  for (size_t i = 0; i < n->childCount(); ++i) Collect(n->child(i), m, tone.dim);
  // Nothing drawn in this subtree and no hidden node below that could open: how the node is
  // placed changes no pixel, so the rest need not look at it.
  if (items_.size() == itemsAt && nodesSeen_.size() == seenAt + 1) nodesSeen_.pop_back();
}

bool SceneRenderer::SameBar(const engine::Image& img, const ImageSeen& seen) const {
  if (seen.edge < 0) return false;
  const float was = std::clamp(seen.fillAmount.get(), 0.0f, 1.0f), fill = std::clamp(img.fillAmount.get(), 0.0f, 1.0f);
  // An empty bar draws nothing at all, and a full one ends at its edge (as Collect tells them).
  if ((was > 0) != (fill > 0)) return false;
  const float edge = fill >= 1 ? 1e9f : std::round(UprightRounded(img, *img.node(), seen.m, fill).xf * pixelScale_);
  return edge == seen.edge;
}

bool SceneRenderer::Unchanged(const engine::Node* root) {
  if (!watched_ || drawn_.empty() || !root || root != rootSeen_ || root->scene()->id() != sceneSeen_ ||
      root->scene()->arrangement() != arrangementSeen_ || pixelScale_ != scaleSeen_ || pressed_ != pressedSeen_ ||
      hovered_ != hoveredSeen_ || pictures_.available() != picturesSeenAvailable_)
    return false;
  // Only the nodes and drawables the look log names since the list was collected, unless the
  // log has let go of entries this renderer has not read.
  if (logSeen_ < engine::LookLog::Begin()) return SameNodes() && SameLooks();
  const uint64_t end = engine::LookLog::End();
  if (logSeen_ == end) return true;
  if (!rangesSorted_) SortRanges();
  for (uint64_t i = logSeen_; i < end; ++i) {
    const auto* field = static_cast<const char*>(engine::LookLog::At(i));
    // The kept drawable whose object holds the field, if any: the last to start at or before it.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), field,
                               [](const char* f, const Range& r) { return f < r.begin; });
    if (it == ranges_.begin()) continue;
    --it;
    if (field >= it->end || SameLook(it->kind, it->index)) continue;
    return false;
  }
  logSeen_ = end;
  return true;
}

bool SceneRenderer::SameNode(const NodeSeen& seen) {
  const engine::Node& n = *seen.node;
  if (!(n.scale == seen.scale)) return false;
  if (seen.hidden) return true;
  return n.position == seen.position && n.rotationZ == seen.rotation && n.size == seen.size &&
         (!seen.button || seen.button->available == seen.available);
}

bool SceneRenderer::SameNodes() const {
  // Nodes and components are read straight from this list: each is asked for a few entries
  // before it is compared, so the misses of a cold cache overlap. Far enough ahead for a miss to
  // the memory to come back before its node is reached.
  constexpr size_t kAhead = 16;
  const size_t nodes = nodesSeen_.size();
  for (size_t i = 0; i < nodes; ++i) {
    if (i + kAhead < nodes) {
      Prefetch(nodesSeen_[i + kAhead].node, 1);
      if (const engine::Button* b = nodesSeen_[i + kAhead].button) Prefetch(b, 2);
    }
    if (!SameNode(nodesSeen_[i])) return false;
  }
  return true;
}

bool SceneRenderer::SameLook(Kind kind, size_t i) {
  switch (kind) {
    case Kind::Node:
      return SameNode(nodesSeen_[i]);
    case Kind::Image: {
      const engine::Image* img = imagesSeen_[i].first;
      ImageSeen& seen = imagesSeen_[i].second;
      engine::ImageLook& kept = seen;
      const engine::ImageLook& look = *img;
      if (kept == look) return true;
      // A bar creeping on below a pixel a frame: the same pixels until its end reaches the next.
      engine::LookLog::Quiet quiet;
      const float keptFill = kept.fillAmount;
      kept.fillAmount = look.fillAmount;
      const bool onlyFill = kept == look;
      kept.fillAmount = keptFill;
      return onlyFill && SameBar(*img, seen);
    }
    case Kind::Label:
      return labelsSeen_[i].second == static_cast<const engine::LabelLook&>(*labelsSeen_[i].first);
    case Kind::Picture:
      return picturesSeen_[i].second == static_cast<const engine::PictureLook&>(*picturesSeen_[i].first);
    case Kind::Chart:
      return chartsSeen_[i].second == static_cast<const engine::ChartLook&>(*chartsSeen_[i].first);
  }
  return false;
}

bool SceneRenderer::SameLooks() {
  constexpr size_t kAhead = 6;
  auto same = [this](Kind kind, const auto& kept, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) Prefetch(kept[i + kAhead].first, 3);
      if (!SameLook(kind, i)) return false;
    }
    return true;
  };
  if (!same(Kind::Image, imagesSeen_, imagesKept_) || !same(Kind::Label, labelsSeen_, labelsKept_) ||
      !same(Kind::Picture, picturesSeen_, picturesKept_) || !same(Kind::Chart, chartsSeen_, chartsKept_))
    return false;
  logSeen_ = engine::LookLog::End();
  return true;
}

void SceneRenderer::SortRanges() {
  ranges_.clear();
  auto add = [this](Kind kind, const auto& kept, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const auto* at = reinterpret_cast<const char*>(kept[i].first);
      ranges_.push_back({at, at + sizeof(*kept[i].first), kind, i});
    }
  };
  add(Kind::Image, imagesSeen_, imagesKept_);
  add(Kind::Label, labelsSeen_, labelsKept_);
  add(Kind::Picture, picturesSeen_, picturesKept_);
  add(Kind::Chart, chartsSeen_, chartsKept_);
  for (size_t i = 0; i < nodesSeen_.size(); ++i) {
    const auto* node = reinterpret_cast<const char*>(nodesSeen_[i].node);
    ranges_.push_back({node, node + sizeof(engine::Node), Kind::Node, i});
    if (const auto* button = reinterpret_cast<const char*>(nodesSeen_[i].button))
      ranges_.push_back({button, button + sizeof(engine::Button), Kind::Node, i});
  }
  std::sort(ranges_.begin(), ranges_.end(), [](const Range& x, const Range& y) { return x.begin < y.begin; });
  rangesSorted_ = true;
}

std::vector<SDL_Rect> SceneRenderer::Prepare(engine::Node* root) {
  overlayFrom_ = overlayTo_ = 0;
  if (Unchanged(root)) {
    // The list and the screen stay as they are; the caches keep what they hold until a frame
    // that draws moves them on.
    ++stillFrames_;
    return {};
  }
  text_.EndFrame();  // the last frame is over: text and pictures it did not use may go
  pictures_.EndFrame();
  items_.clear();
  cursor_ = 0;
  ++collectFrame;
  nodesSeen_.clear();
  labelsKept_ = imagesKept_ = picturesKept_ = chartsKept_ = 0;
  watched_ = false;
  collected_ = root != nullptr;
  rootSeen_ = root;
  if (root) {
    sceneSeen_ = root->scene()->id();
    arrangementSeen_ = root->scene()->arrangement();
    pressedSeen_ = pressed_;
    hoveredSeen_ = hovered_;
    scaleSeen_ = pixelScale_;
    picturesSeenAvailable_ = pictures_.available();
    // What changes from here on is in the look log after this point; the copies are taken
    // without writing to it.
    engine::LookLog::Quiet quiet;
    logSeen_ = engine::LookLog::End();
    rangesSorted_ = false;
    Collect(root, Affine::Translate(screenW_ / 2, screenH_ / 2), false);
  }
  std::vector<SDL_Rect> regions = Compare();
  // Nothing to draw: the screen already shows what this list describes.
  if (regions.empty()) watched_ = collected_;
  return regions;
}

std::vector<SDL_Rect> SceneRenderer::Compare() {
  const SDL_Rect screen{0, 0, static_cast<int>(std::ceil(screenW_)), static_cast<int>(std::ceil(screenH_))};
  changed_.assign(items_.size(), 1);
  if (drawnScale_ != pixelScale_ || drawn_.empty()) return {screen};

  // Items are matched by their node and component: one that came (a tip, a new row) is drawn
  // where it is, one that went is painted over where it was, and the rest of the screen stays.
  // Nodes never move within the tree, so the items both frames have keep their order: each is
  // looked for first where the last match leaves off, and only when it is not there by key.
  std::vector<bool> matched(drawn_.size());
  bool keyed = false;
  auto keyDrawn = [&] {
    if (keyed) return;
    drawnAt_.clear();
    for (size_t k = 0; k < drawn_.size(); ++k) drawnAt_.emplace(drawn_[k].key, k);
    keyed = true;
  };
  // A panel that opened is drawn over the rest afterwards; when every item of the last drawing
  // came again in the same order, nothing is new and there is none.
  if (cursor_ != drawn_.size() || items_.size() != drawn_.size()) {
    keyDrawn();
    PlanOverlay(screen);
  }
  size_t next = 0;
  std::vector<SDL_Rect> dirty;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i >= overlayFrom_ && i < overlayTo_) continue;  // drawn over the rest afterwards
    const Item& now = items_[i];
    size_t j = drawn_.size();
    if (next < drawn_.size() && drawn_[next].key == now.key && !matched[next]) {
      j = next;
    } else {
      keyDrawn();
      if (const auto found = drawnAt_.find(now.key); found != drawnAt_.end() && !matched[found->second])
        j = found->second;
    }
    if (j == drawn_.size()) {
      if (!Empty(now.box)) dirty.push_back(now.box);
      continue;
    }
    matched[j] = true;
    next = j + 1;
    const Item& was = drawn_[j];
    if (now.look == was.look && SDL_RectEquals(&now.box, &was.box)) {
      changed_[i] = 0;
      continue;
    }
    if (now.shape == was.shape && SDL_RectEquals(&now.box, &was.box) && now.edge >= 0 && was.edge >= 0) {
      // Only a bar's fill moved: just the pixels between its old and its new end change.
      if (now.edge == was.edge) {
        changed_[i] = 0;
        continue;
      }
      float lo = std::min(now.edge, was.edge) / pixelScale_;
      float hi = std::min(std::max(now.edge, was.edge), 1e6f) / pixelScale_;
      if (lo < now.capLeft) lo = -1e9f;
      if (hi > now.capRight) hi = 1e9f;
      const int x0 = static_cast<int>(std::max(static_cast<float>(now.box.x), std::floor(lo) - 2));
      const int x1 = static_cast<int>(std::min(static_cast<float>(now.box.x + now.box.w), std::ceil(hi) + 2));
      if (x1 > x0) dirty.push_back({x0, now.box.y, x1 - x0, now.box.h});
      continue;
    }
    // Both where it was and where it is: a moved tip leaves its old place to be repainted.
    if (!Empty(was.box)) dirty.push_back(was.box);
    if (!Empty(now.box)) dirty.push_back(now.box);
  }
  for (size_t j = 0; j < drawn_.size(); ++j)
    if (!matched[j] && !Empty(drawn_[j].box)) dirty.push_back(drawn_[j].box);
  for (auto& r : dirty)
    if (!SDL_IntersectRect(&r, &screen, &r)) r = {};
  dirty.erase(std::remove_if(dirty.begin(), dirty.end(), Empty), dirty.end());
  if (overlayFrom_ >= overlayTo_) return MergeWhole(std::move(dirty), screen);
  // The regions to show are those of both steps; DrawRegions() draws them step by step.
  underOverlay_ = MergeWhole(std::move(dirty), screen);
  std::vector<SDL_Rect> shown = underOverlay_;
  shown.push_back(overlayBox_);
  plannedRegions_ = Merge(std::move(shown));
  return plannedRegions_;
}

void SceneRenderer::PlanOverlay(const SDL_Rect& screen) {
  overlayFrom_ = overlayTo_ = 0;
  // The last drawings that are new this frame, one after the other in drawing order: a panel
  // that opened, with its veil. The screen already holds what lies under them once the other
  // changes are drawn there without them; they are then drawn over it, and their place need
  // not be drawn from the ground up.
  size_t to = items_.size();
  while (to > 0 && drawnAt_.count(items_[to - 1].key) != 0) --to;
  size_t from = to;
  SDL_Rect box{};
  while (from > 0 && drawnAt_.count(items_[from - 1].key) == 0) {
    --from;
    if (!Empty(items_[from].box)) box = Empty(box) ? items_[from].box : Union(box, items_[from].box);
  }
  if (from == to || !SDL_IntersectRect(&box, &screen, &box)) return;
  // Worth a step of its own only for a large panel; small newcomers go with the other changes.
  if (Area(box) * 4 < Area(screen)) return;
  // Drawings over the panel (a banner, a tip) are drawn over it again where they are, whole.
  std::vector<SDL_Rect> late;
  for (size_t i = to; i < items_.size(); ++i) {
    SDL_Rect r;
    if (SDL_IntersectRect(&items_[i].box, &box, &r)) late.push_back(r);
  }
  late = MergeWhole(std::move(late), screen);
  int64_t lateArea = 0;
  for (const SDL_Rect& r : late) lateArea += Area(r);
  if (lateArea * 2 > Area(box)) return;
  overOverlay_ = std::move(late);
  overlayFrom_ = from;
  overlayTo_ = to;
  overlayBox_ = box;
}

bool SceneRenderer::TargetPixels(const SDL_Rect& region, SDL_Rect& device) const {
  // As BlendIntoTarget: device pixels are whole multiples of logical ones, so the region's
  // device pixels are exactly those SDL's clip to it lets through.
  if (!target_ || target_->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target_)) return false;
  int s = 1;
  SDL_Rect vp;
  if (!WholeScale(s, vp)) return false;
  const int ox = vp.x * s, oy = vp.y * s;
  const int x0 = std::max({ox + region.x * s, ox, 0}), y0 = std::max({oy + region.y * s, oy, 0});
  const int x1 = std::min({ox + (region.x + region.w) * s, ox + vp.w * s, target_->w});
  const int y1 = std::min({oy + (region.y + region.h) * s, oy + vp.h * s, target_->h});
  if (x1 <= x0 || y1 <= y0) return false;
  device = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void SceneRenderer::StartFromBackdrop(const SDL_Rect& region) {
  skipBelow_ = 0;
  takeAt_ = SIZE_MAX;
  taking_ = nullptr;
  SDL_Rect device;
  if (changed_.size() != items_.size() || !TargetPixels(region, device)) return;
  // The region's first drawing that changed; everything drawn before it is as it was.
  size_t first = items_.size();
  for (size_t i = 0; i < items_.size(); ++i)
    if (changed_[i] && SDL_HasIntersection(&items_[i].box, &region)) {
      first = i;
      break;
    }
  Fingerprint f;
  f.Add(region);
  f.Add(device);
  f.Add(clear_);
  f.Add(pixelScale_);
  int under = 0;
  for (size_t i = 0; i < first; ++i)
    if (SDL_HasIntersection(&items_[i].box, &region)) {
      f.Add(items_[i].key);
      f.Add(items_[i].look);
      f.Add(items_[i].box);
      ++under;
    }
  if (under == 0) return;  // nothing under it but the clear
  Backdrop* kept = nullptr;
  for (Backdrop& b : backdrops_)
    if (SDL_RectEquals(&b.region, &region)) kept = &b;
  if (kept && kept->key == f.h && SDL_RectEquals(&kept->device, &device) &&
      kept->pixels.size() == static_cast<size_t>(device.w) * static_cast<size_t>(device.h)) {
    // What SDL has queued for an earlier region goes first.
    SDL_RenderFlush(renderer_);
    const auto w = static_cast<size_t>(device.w);
    for (int y = 0; y < device.h; ++y)
      std::memcpy(static_cast<uint8_t*>(target_->pixels) +
                      static_cast<size_t>(device.y + y) * static_cast<size_t>(target_->pitch) +
                      static_cast<size_t>(device.x) * 4,
                  kept->pixels.data() + static_cast<size_t>(y) * w, w * 4);
    kept->used = true;
    skipBelow_ = first;
    clearPending_ = false;
    ++backdropsReused_;
    return;
  }
  // A copy costs a pass over the region's pixels: worth it only for a region that comes back,
  // frame after frame, such as a spinning wheel's.
  bool again = false;
  for (const SDL_Rect& r : lastRegions_) again = again || SDL_RectEquals(&r, &region);
  if (!again) return;
  if (!kept) {
    backdrops_.push_back({});
    kept = &backdrops_.back();
  }
  kept->region = region;
  kept->device = device;
  kept->key = 0;  // holds nothing until taken
  kept->used = true;
  taking_ = kept;
  takingKey_ = f.h;
  takeAt_ = first;
}

void SceneRenderer::TakeBackdrop() {
  takeAt_ = SIZE_MAX;
  if (!taking_) return;
  Backdrop& b = *taking_;
  taking_ = nullptr;
  FlushSolid();  // with the clear, when nothing was drawn yet
  SDL_RenderFlush(renderer_);
  const auto w = static_cast<size_t>(b.device.w);
  b.pixels.resize(w * static_cast<size_t>(b.device.h));
  for (int y = 0; y < b.device.h; ++y)
    std::memcpy(b.pixels.data() + static_cast<size_t>(y) * w,
                static_cast<const uint8_t*>(target_->pixels) +
                    static_cast<size_t>(b.device.y + y) * static_cast<size_t>(target_->pitch) +
                    static_cast<size_t>(b.device.x) * 4,
                w * 4);
  b.key = takingKey_;
}

std::vector<SDL_Rect> SceneRenderer::MergeWhole(std::vector<SDL_Rect> rects, const SDL_Rect& screen) const {
  rects = Merge(std::move(rects));
  for (bool grew = !rects.empty(); grew;) {
    grew = false;
    for (const Item& item : items_) {
      SDL_Rect b;
      if (!item.whole || !SDL_IntersectRect(&item.box, &screen, &b)) continue;
      for (SDL_Rect& r : rects) {
        SDL_Rect common;
        if (!SDL_IntersectRect(&b, &r, &common) || SDL_RectEquals(&common, &b)) continue;
        r = Union(r, b);
        grew = true;
      }
    }
    if (grew) rects = Merge(std::move(rects));
  }
  return rects;
}

std::vector<SDL_Rect> SceneRenderer::Merge(std::vector<SDL_Rect> rects) const {
  // Neighbours and overlaps become one rectangle: each region costs a walk of the tree, and
  // overlapping ones would draw their common pixels twice.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        SDL_Rect grown{rects[i].x - 8, rects[i].y - 8, rects[i].w + 16, rects[i].h + 16};
        if (SDL_HasIntersection(&grown, &rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          rects.erase(rects.begin() + static_cast<long>(j));
          merged = true;
        }
      }
  }
  // At most a handful: join the pair that wastes least.
  constexpr size_t kMaxRegions = 6;
  while (rects.size() > kMaxRegions) {
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const int64_t waste = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
        if (waste < best) best = waste, bi = i, bj = j;
      }
    rects[bi] = Union(rects[bi], rects[bj]);
    rects.erase(rects.begin() + static_cast<long>(bj));
  }
  return rects;
}

}  // namespace desktop
