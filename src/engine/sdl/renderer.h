#pragma once
// Draws the node tree with an SDL renderer, every frame: parents before children, children in
// order, skipping inactive nodes and nodes scaled to zero (and everything under them).
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/node.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/pictures.h"
#include "engine/sdl/text.h"
#include "engine/sdl/transform.h"
#include "engine/ui.h"

namespace desktop {

constexpr float kLogicalW = 540, kLogicalH = 960;
// Outside the canvas (the letterbox bars of a window of another shape).
constexpr engine::Color kLetterbox{58, 36, 22, 255};

// Where a wheel's caption goes: drawn at `scale` (at most 1) with its middle `centre` logical
// pixels out from the hub along its sector's middle line, so that all of it lies inside the
// sector, clear of the spokes, the hub and the rim.
struct CaptionFit {
  float scale = 1;
  float centre = 0;
};
CaptionFit FitWheelCaption(float radius, float spanDegrees, float textW, float textH, float hubRadius);

class SceneRenderer {
 public:
  struct Stats {
    int nodes = 0;
    int rects = 0;      // upright rectangles filled directly
    int triangles = 0;  // everything else
    int labels = 0;
    int pictures = 0;
  };

  SceneRenderer(SDL_Renderer* renderer, FontBook& fonts, float screenW = kLogicalW, float screenH = kLogicalH);

  // Device pixels per logical pixel: text is rasterised at this size, so it stays sharp on a
  // high-density screen while layout works in logical pixels.
  void SetPixelScale(float scale) { pixelScale_ = scale > 0 ? scale : 1; }
  float pixelScale() const { return pixelScale_; }
  // The button held down under the pointer is drawn a little darker and lower; the one under the
  // pointer, a little lighter.
  void SetPressed(uint64_t nodeId) { pressed_ = nodeId; }
  void SetHovered(uint64_t nodeId) { hovered_ = nodeId; }
  // The surface a software renderer draws into: translucent rectangles are then blended into
  // it directly when its scale is whole (same pixels, far less time).
  void SetTarget(SDL_Surface* surface) {
    target_ = surface;
    backdrops_.clear();
  }
  // What lies outside the canvas (transparent for an icon).
  void SetClearColor(engine::Color c) { clear_ = c; }

  // Clears to the letterbox colour and draws the tree under `root`. Does not present.
  void DrawFrame(engine::Node* root);
  // The same after a Prepare() of this frame (whose answer decided that drawing is needed).
  void DrawAll(engine::Node* root);

  // Change tracking, for displays where every pixel costs CPU. Prepare() walks the tree once
  // and lists what it would draw (each image and label with a fingerprint of how it looks and
  // its bounds); against the list last drawn it answers the logical rectangles whose pixels
  // change: none when the picture is the same, the whole screen when the scene changed shape
  // (a node added, removed or reordered, a new pixel scale). DrawRegions() then redraws just
  // those rectangles; call it right after Prepare(), before the tree changes.
  std::vector<SDL_Rect> Prepare(engine::Node* root);
  void DrawRegions(engine::Node* root, const std::vector<SDL_Rect>& regions);
  // The next Prepare() answers the whole screen (the target's pixels were lost).
  void Invalidate() {
    drawn_.clear();
    backdrops_.clear();
    watched_ = false;
  }
  // How many Prepare() calls found the screen as drawn without walking the tree (see Unchanged).
  int64_t stillFrames() const { return stillFrames_; }
  // How many region redraws started from a kept copy of what lies under their first change.
  int64_t backdropsReused() const { return backdropsReused_; }
  // How many panels were drawn over the screen as it was instead of with everything under them.
  int64_t overlaysDrawn() const { return overlaysDrawn_; }

  const Stats& stats() const { return stats_; }
  TextCache& text() { return text_; }
  PictureCache& pictures() { return pictures_; }

 private:
  // How a node is drawn besides its own look: inside a button that cannot act now (greyed),
  // as the button held down, or as the button under the pointer.
  struct Tone {
    bool dim = false, pressed = false, hovered = false;
  };
  Tone ToneOf(const engine::Node& n, bool insideDim) const;
  Tone ToneOf(const engine::Node& n, const engine::Button* button, bool insideDim) const;
  // The node's own transform, moved down a little while it is the button held down.
  Affine LocalOf(const engine::Node& n) const;
  struct Item {
    uint64_t key = 0;    // node and component
    uint64_t look = 0;   // fingerprint of everything that decides its pixels
    uint64_t shape = 0;  // the same without a bar's fill amount
    float edge = -1;     // an upright bar's fill end, in device pixels (-1: not such a bar)
    // Where its rounded caps begin, logical pixels: a fill end inside a cap changes the whole
    // cap, which is drawn as one clipped polygon.
    float capLeft = -1e9f, capRight = 1e9f;
    SDL_Rect box{};  // logical pixels it may touch
    // Drawn as a scaled copy by the software renderer, which samples a copy cut at a region's
    // edge differently from one drawn entire: a region that reaches it takes it in whole.
    bool whole = false;
  };
  // An upright rounded rectangle as drawn: edges, corner radii and the fill's end, all on
  // device pixels. Drawing and change tracking must agree on these to the pixel.
  struct Upright {
    float x0, y0, x1, y1, rx, ry, xf;
    // Which parts are drawn whole and which clipped; a change of regime redraws the whole bar.
    int Regime() const { return (xf > x0) | (xf >= x0 + rx) << 1 | (xf > x1 - rx) << 2 | (xf >= x1) << 3; }
  };
  Upright UprightRounded(const engine::Image& img, const engine::Node& n, const Affine& m, float fill) const;
  void Collect(engine::Node* n, const Affine& parent, bool dim);
  // An image's look, and for an upright bar filled from the left where it was drawn: its
  // transform and its fill's end in device pixels (-1 for any other image).
  struct ImageSeen : engine::ImageLook {
    ImageSeen() = default;
    explicit ImageSeen(const engine::ImageLook& look) : engine::ImageLook(look) {}
    Affine m;
    float edge = -1;
  };
  // Whether everything the last collected list was made from is as it was then: the tree's
  // arrangement, every node the walk met (its place, size and the button that may grey it) and
  // the look of every drawable, compared with the copies Collect() kept. Only the nodes and
  // drawables the look log names since then are compared, or all of them when the log has let
  // go of entries not yet read. A screen that stays as it is then costs a look at the log.
  bool Unchanged(const engine::Node* root);
  // The regions to redraw for the list just collected, against the last one drawn.
  std::vector<SDL_Rect> Compare();
  // A kept drawable of each kind, or a node the walk met (with its button).
  enum class Kind : uint8_t { Image, Label, Picture, Chart, Node };
  // Whether the kept drawable or node `i` of its kind is as it was kept; and all of them.
  bool SameLook(Kind kind, size_t i);
  bool SameLooks();
  bool SameNodes() const;
  // The kept drawables, the nodes met and their buttons by where their objects lie, for finding
  // the one a logged field is in.
  void SortRanges();
  template <class Look, class Seen, class C>
  static void Keep(std::vector<std::pair<const C*, Seen>>& kept, size_t& count, const C& component);
  // Whether an image whose look differs from the kept one only by its fill is drawn as it was:
  // an upright bar whose fill still ends on the same device pixel.
  bool SameBar(const engine::Image& img, const ImageSeen& seen) const;
  TextStyle LabelStyle(const engine::Label& label, const engine::Node& n, const Tone& tone) const;
  // The texture of a label as drawn: its prefix and suffix around its text, in `style`, which is
  // shrunk when the label must fit its node. Null when nothing shows.
  const TextCache::Entry* LabelEntry(const engine::Label& label, const engine::Node& n, const Tone& tone,
                                     TextStyle& style);
  static std::optional<float> LabelTop(const engine::Label& label, const engine::Node& n) {
    if (!label.alignTop) return std::nullopt;
    return -n.size.y / 2;
  }
  // Where a text's texture goes in its node's space: left, top, width, height. Centred on the
  // node's middle line, or hanging from `top` when one is given.
  void TextQuad(const TextCache::Entry& e, engine::Align align, float left, float right, std::optional<float> top,
                float out[4]) const;
  SDL_Rect Bounds(const Affine& m, float x0, float y0, float x1, float y1) const;
  // An upright copy at its own size, put on device pixels as it is; any other upright copy is
  // scaled, which the software renderer does without filtering.
  static bool AtUnitScale(const Affine& m) { return std::fabs(m.a - 1) < 1e-3f && std::fabs(m.d - 1) < 1e-3f; }
  bool ScaledCopy(const Affine& m) const { return geometryShift_ > 0 && m.Upright() && !AtUnitScale(m); }
  std::vector<SDL_Rect> Merge(std::vector<SDL_Rect> rects) const;
  // Merge(), grown until every item drawn whole that a region reaches lies inside that region.
  std::vector<SDL_Rect> MergeWhole(std::vector<SDL_Rect> rects, const SDL_Rect& screen) const;
  void DrawTree(engine::Node* root);
  // The device pixels of a logical region on the target, when they can be read and written
  // directly (a whole pixel scale, 32-bit pixels); false otherwise.
  bool TargetPixels(const SDL_Rect& region, SDL_Rect& device) const;
  // Before a region is redrawn: when what lies under its first changed drawing is what a kept
  // copy holds, the copy goes back on the target and the drawings under it are skipped; when
  // the region came up last frame too, the copy is taken on the way (see TakeBackdrop).
  void StartFromBackdrop(const SDL_Rect& region);
  void TakeBackdrop();
  // A panel that opened this frame over an unchanged place (see Prepare): the items
  // [overlayFrom_, overlayTo_) are drawn over the screen within overlayBox_ once the other
  // changes (underOverlay_) are drawn without them; what is drawn after them and over them
  // (overOverlay_) is then drawn again, whole.
  void PlanOverlay(const SDL_Rect& screen);
  void DrawOverlay(engine::Node* root);

  void DrawNode(engine::Node* n, const Affine& parent, bool dim);
  void DrawImage(const engine::Image& img, const engine::Node& n, const Affine& m, const Tone& tone);
  void DrawWheel(const engine::Image& img, const engine::Node& n, const Affine& m);
  // A round wheel's sectors, `radius` logical pixels out from its centre, as device-pixel rows.
  void FillWheelRows(const engine::Image& img, const Affine& m, float radius);
  void DrawLabel(const engine::Label& label, const engine::Node& n, const Affine& m, const Tone& tone);
  void DrawPicture(const engine::Picture& picture, const engine::Node& n, const Affine& m, const Tone& tone);
  void DrawChart(const engine::Chart& chart, const engine::Node& n, const Affine& m);
  // A rectangle given in the local space of `m`: filled directly when upright, else as a polygon.
  void FillLocalRect(const Affine& m, float x0, float y0, float x1, float y1, engine::Color c);
  // A chart's small text with its middle at (x, y) in the local space of `m`, aligned there.
  void ChartText(const std::string& text, const engine::Chart& chart, const Affine& m, float x, float y,
                 engine::Align align);
  void DrawText(const TextCache::Entry& e, const TextStyle& style, const Affine& m, float left, float right,
                std::optional<float> top = std::nullopt);
  // A texture whose quad (x, y, w, h in the local space of `m`) is turned or slanted. The
  // software renderer would sample it unfiltered, so it is resampled here from `pixels`.
  void DrawTurned(SDL_Texture* texture, const SDL_Surface* pixels, const Affine& m, float x, float y, float w, float h,
                  uint8_t opacity = 255);
  // A picture's alpha as drawn (faded inside a greyed button).
  uint8_t PictureAlpha(const engine::Picture& picture, const Tone& tone) const;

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
  bool Visible(float x0, float y0, float x1, float y1) const;
  bool BlendIntoTarget(int x0, int y0, int x1, int y1, engine::Color c);
  // A rounded corner (0 top right, 1 bottom right, 2 bottom left, 3 top left) about (`cx`,
  // `cy`), straight into the target as BlendIntoTarget does; false when it must be drawn as
  // triangles.
  bool CornerIntoTarget(int which, float cx, float cy, float rx, float ry, engine::Color c);
  // The device pixels [x0, x1) x [y0, y1) of the canvas as pixels of the target, cut to the
  // viewport and the clip, with the canvas's offset in `ox`, `oy`; false when the target cannot
  // be drawn into directly.
  bool TargetBox(int& x0, int& y0, int& x1, int& y1, int& ox, int& oy) const;
  // The target's device pixels per logical one and the viewport, when the target is drawn at a
  // whole scale (no rounding of the viewport or the clip to guess at); false otherwise.
  bool WholeScale(int& scale, SDL_Rect& viewport) const;
  void AddVertex(engine::Vec2 p, engine::Color c);
  // The triangles about to be added blend with what is under them (or, opaque, replace it):
  // a batch holds one kind, so a change of kind draws the batch so far first.
  void Batch(bool blended);
  void FlushSolid();
  void SetBlend(SDL_BlendMode mode);
  void ClearIfPending();

  SDL_Renderer* renderer_;
  SDL_Surface* target_ = nullptr;
  FontBook& fonts_;
  TextCache text_;
  PictureCache pictures_;
  std::string shown_;  // a label's text with its prefix and suffix, reused
  float screenW_, screenH_;
  float pixelScale_ = 1;
  // SDL's software rasteriser samples triangles at pixel corners, not centres; half a pixel of
  // shift puts its curves where a GPU would (measured against the ideal circle).
  float geometryShift_ = 0;
  uint64_t pressed_ = 0, hovered_ = 0;
  engine::Color clear_ = kLetterbox;
  SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
  bool batchBlended_ = true;
  bool clearPending_ = false;
  SDL_FRect cover_{};  // an opaque rectangle over all of this makes the clear unnecessary
  bool clipping_ = false;
  SDL_Rect clip_{};
  std::vector<Item> items_, drawn_;
  std::vector<uint8_t> changed_;  // by item of items_: new, or drawn otherwise than last time
  // A region's pixels as they were with everything under its first changed drawing drawn: a
  // spinning wheel's ground, rim and all, or the board under a veil that fades.
  struct Backdrop {
    SDL_Rect region{}, device{};
    uint64_t key = 0;  // the drawings it holds, with their looks and places
    bool used = false;
    std::vector<uint32_t> pixels;
  };
  std::vector<Backdrop> backdrops_;
  std::vector<SDL_Rect> lastRegions_;
  size_t skipBelow_ = 0;      // items before this one are in the backdrop put back
  size_t takeAt_ = SIZE_MAX;  // the backdrop is taken before this item is drawn
  Backdrop* taking_ = nullptr;
  uint64_t takingKey_ = 0;
  int64_t backdropsReused_ = 0;
  size_t overlayFrom_ = 0, overlayTo_ = 0;
  size_t skipFrom_ = 0, skipTo_ = 0;  // items left out of the regions being drawn
  SDL_Rect overlayBox_{};
  std::vector<SDL_Rect> underOverlay_, overOverlay_, plannedRegions_;
  int64_t overlaysDrawn_ = 0;
  std::unordered_map<uint64_t, size_t> drawnAt_;  // Prepare()'s, kept for its buckets
  // What the last collected list was made from (see Unchanged), and whether the screen shows
  // that list: it was drawn, or it changed nothing of the drawing before it.
  struct NodeSeen {
    const engine::Node* node;
    engine::Vec3 position, scale;
    float rotation;
    engine::Vec2 size;
    const engine::Button* button;  // the node's first, whose `available` greys what is under it
    bool available;
    bool hidden;  // scaled to nothing: only its scale matters
  };
  static bool SameNode(const NodeSeen& seen);
  std::vector<NodeSeen> nodesSeen_;
  std::vector<std::pair<const engine::Label*, engine::LabelLook>> labelsSeen_;
  std::vector<std::pair<const engine::Image*, ImageSeen>> imagesSeen_;
  std::vector<std::pair<const engine::Picture*, engine::PictureLook>> picturesSeen_;
  std::vector<std::pair<const engine::Chart*, engine::ChartLook>> chartsSeen_;
  size_t labelsKept_ = 0, imagesKept_ = 0, picturesKept_ = 0, chartsKept_ = 0;
  const engine::Node* rootSeen_ = nullptr;
  uint64_t sceneSeen_ = 0, arrangementSeen_ = 0;
  uint64_t pressedSeen_ = 0, hoveredSeen_ = 0;
  float scaleSeen_ = 0;
  bool picturesSeenAvailable_ = false;
  struct Range {
    const char *begin, *end;
    Kind kind;
    size_t index;
  };
  std::vector<Range> ranges_;
  bool rangesSorted_ = false;
  uint64_t logSeen_ = 0;    // the look log's entries before this one are in the copies
  bool collected_ = false;  // the copies are those of the last collected list
  bool watched_ = false;    // ... and the screen shows that list
  int64_t stillFrames_ = 0;
  float drawnScale_ = 0;
  size_t cursor_ = 0;  // the item the drawing walk is at
  Stats stats_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<engine::Vec2> poly_, inner_, clipped_, screen_, outer_;
  std::vector<std::vector<SDL_FRect>> spans_;  // the wheel's rows, by sector
};

// Clips a convex polygon to the half plane x <= maxX.
void ClipRight(const std::vector<engine::Vec2>& in, float maxX, std::vector<engine::Vec2>& out);

}  // namespace desktop
