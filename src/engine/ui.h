#pragma once
// The drawable and clickable parts of a node: text labels, images and buttons, plus the audio
// source. Renderers read these; game components write them.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/tracked.h"

namespace engine {

enum class Align { Left, Center, Right };

// Each drawable keeps what decides its pixels (apart from its node's place and size) in a plain
// struct of its own, its "look", whose fields write every change into the look log
// (engine/tracked.h). A renderer keeps a copy of the look it drew and compares it with the
// component's, field by field and exactly, for the drawables the log names since it looked.

// A line (or a few) of text. Colour mark-up "<color=#RRGGBB>...</color>" stays in `text`;
// renderers interpret it, everything else treats it as characters.
struct LabelLook {
  TrackedString text;
  TrackedColor color{Color{0, 0, 0, 255}};
  Tracked<int32_t> fontSize{24};
  Tracked<Align> align{Align::Center};
  Tracked<bool> bold{false};
  Tracked<bool> wrap{false};      // wrap within the node's width instead of one line
  Tracked<bool> alignTop{false};  // the first line starts at the node's top edge (else the text is centred)
  // Drawn before and after `text` on the same line, as if part of it: a caption and a unit that
  // belong to the layout, not to what the game writes ("售价 " + "12" + "元").
  TrackedString prefix;
  TrackedColor prefixColor{Color{150, 128, 110, 255}};
  TrackedString suffix;
  // A line wider than the node is drawn at a smaller size until it fits (one line only).
  Tracked<bool> shrinkToFit{false};

  friend bool operator==(const LabelLook&, const LabelLook&) = default;
};

class Label : public Component, public LabelLook {
  ENGINE_COMPONENT(Label)
 public:
  static void Reflect(TypeBuilder<Label>& t) {
    t.field("text", &Label::text).field("color", &Label::color).field("fontSize", &Label::fontSize);
  }
};

enum class Shape { Rect, RoundedRect, Circle, Wheel };

// A picture from a colour emoji glyph (a meal, a material), fitted into the node's rectangle and
// centred. Only a desktop with a colour emoji font draws it; the name next to it carries the
// meaning everywhere else.
struct PictureLook {
  TrackedString glyph;
  Tracked<uint8_t> alpha{255};

  friend bool operator==(const PictureLook&, const PictureLook&) = default;
};

class Picture : public Component, public PictureLook {
  ENGINE_COMPONENT(Picture)
 public:
  static void Reflect(TypeBuilder<Picture>& t) { t.field("glyph", &Picture::glyph); }
};

// A filled shape with a colour and a fill fraction; a filled bar (`fillHorizontal`) shows only
// its left `fillAmount` part. A Wheel draws `sectors`, each from the previous sector's end angle
// (starting at `wheelStart` degrees, counter-clockwise) to its own `sectorEnd`.
struct ImageLook {
  TrackedColor color{Color{255, 255, 255, 255}};
  Tracked<float> fillAmount{1};
  Tracked<bool> fillHorizontal{false};
  Tracked<Shape> shape{Shape::Rect};
  Tracked<float> cornerRadius{0};
  TrackedColor outline{Color{0, 0, 0, 0}};
  Tracked<float> outlineWidth{0};
  // Wheel sectors: end angle in degrees, colour, caption.
  struct Sector {
    float endDegrees = 0;
    Color color{};
    std::string caption;

    friend bool operator==(const Sector&, const Sector&) = default;
  };
  TrackedVector<Sector> sectors;
  Tracked<float> wheelStart{0};

  friend bool operator==(const ImageLook&, const ImageLook&) = default;
};

class Image : public Component, public ImageLook {
  ENGINE_COMPONENT(Image)
 public:
  static void Reflect(TypeBuilder<Image>& t) {
    t.field("color", &Image::color).field("fillAmount", &Image::fillAmount);
  }
};

// A chart drawn from numbers, filling its node: a line through the values of each series, or
// a bar per entry with the series stacked from the bottom in order. The value axis runs from
// `axisMin` at the bottom to `axisMax` at the top; `tickLabels` are written down the left,
// evenly spaced from the bottom (the first at axisMin, the last at axisMax), each with a faint
// line across. `labels` are written under their entries (an empty one is left out). With no
// entries `emptyText` stands in the middle. The numbers and words come from the game; where they
// go is the renderer's business.
enum class ChartKind { Line, StackedBars };

struct ChartLook {
  struct Series {
    Color color{0, 0, 0, 255};
    std::vector<float> values;

    friend bool operator==(const Series&, const Series&) = default;
  };
  Tracked<ChartKind> kind{ChartKind::Line};
  TrackedVector<Series> series;
  TrackedVector<std::string> labels;
  Tracked<float> axisMin{0}, axisMax{1};
  TrackedVector<std::string> tickLabels;
  TrackedString emptyText;
  TrackedColor textColor{Color{150, 128, 110, 255}};
  TrackedColor gridColor{Color{96, 60, 36, 40}};
  Tracked<int32_t> fontSize{14};
  Tracked<float> gutterLeft{56};  // room for the tick labels, logical pixels
  Tracked<float> lineWidth{3};
  Tracked<bool> fillUnderLine{true};  // a line chart's first series shades the area under it
  Tracked<float> barShare{0.7f};      // a bar's width in its entry's room
  Tracked<float> maxBarWidth{30};

  friend bool operator==(const ChartLook&, const ChartLook&) = default;
};

class Chart : public Component, public ChartLook {
  ENGINE_COMPONENT(Chart)
 public:
  // The number of entries: the longest series.
  size_t entries() const {
    size_t n = 0;
    for (const auto& s : series) n = std::max(n, s.values.size());
    return n;
  }

  static void Reflect(TypeBuilder<Chart>& t) {
    t.field("labels", &Chart::labels)
        .field("axisMin", &Chart::axisMin)
        .field("axisMax", &Chart::axisMax)
        .field("tickLabels", &Chart::tickLabels)
        .field("emptyText", &Chart::emptyText);
  }
};

// A clickable area the size of its node. A click runs OnClick on every component of the node
// (the click sound) and then the bound operation of `target` with `args`.
class Button : public Component {
  ENGINE_COMPONENT(Button)
 public:
  Component* target = nullptr;
  std::string op;
  Json args = Json::array();
  // Whether the action can succeed now. Only the look follows it (greyed): a click still runs,
  // so the refusal can say why ("资金不足"). Changes to it are in the look log.
  Tracked<bool> available{true};
  // Seconds of real time after the button appears during which clicks are ignored: a list that
  // rebuilds itself under the pointer does not take a click aimed at what was there before.
  float holdOff = 0;

  // The button appears with its first frame; it needs no update of its own, so the many buttons
  // of a screen cost the frame walk nothing.
  void OnStart() override;
  // Real seconds since the button appeared, its first frame counted whole (0 before it).
  double age() const;
  // Whether a click now would be taken (past the hold-off).
  bool Armed() const { return holdOff <= 0 || age() >= holdOff; }

  // Binds the click to operation `opName` of `component` (names from its registry entry).
  template <class T>
  Button* Bind(T* component, const char* opName, Json arguments = Json::array()) {
    target = component;
    op = opName;
    args = std::move(arguments);
    return this;
  }
  // Performs the click; false with the reason when the binding does not resolve.
  bool Click(std::string* err = nullptr);

  static void Reflect(TypeBuilder<Button>& t) {
    t.field("target", &Button::target)
        .field("op", &Button::op)
        .field("available", &Button::available)
        .field("holdOff", &Button::holdOff)
        .op("Click", &Button::ClickOp);
  }

 private:
  void ClickOp() { Click(); }
  double appearedAt_ = 0;  // the real time before its first frame
};

// A sound source: a clip name the audio backend knows, a volume, and a play request.
class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnStart = false;
  int32_t playCount = 0;  // how many times Play() has run; lets headless tests hear the click

  void OnStart() override {
    if (playOnStart) Play();
  }
  void Play();

  static void Reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("playCount", &AudioSource::playCount)
        .op("Play", &AudioSource::Play);
  }
};

// The topmost button under a point of the root's space (the one drawn last among those whose
// node is drawn and holds the point); null when none. The desktop's click test in one call.
Button* ButtonAt(Node* root, Vec3 point);
// Clicks `node`'s button as the pointer would, when that button is what a click on its middle
// would reach now (not covered by a panel, a mask or the menu); false when it is not.
bool ClickIfReachable(Node* node);

// The label that shows a scene object's text: on the object itself, else the first one found
// depth first below it (a button's caption sits on its child). Null when there is none.
Label* LabelOf(Node* node);
// Writes `text` into that label; a missing object or label changes nothing.
void SetText(Node* node, const std::string& text);
// Makes a scene object active or inactive; a missing object changes nothing.
void Show(Node* node, bool shown);

// Where sound goes. The silent backend plays nothing; the desktop sets a real one.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(const AudioSource& source) { (void)source; }
  // Called once per frame with every audio source in the running tree, so volumes follow.
  virtual void Sync(const std::vector<AudioSource*>& sources) { (void)sources; }
};

}  // namespace engine
