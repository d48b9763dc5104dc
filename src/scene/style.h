#pragma once
// The look of the game in one place: the palette and the small builders every view uses, so
// all screens share one warm street-food style. Logical screen: 540 x 960, origin at the
// centre of each parent, x to the right, y downwards.
#include <optional>
#include <string>

#include "engine/scene.h"
#include "engine/ui.h"
#include "ui/grid_layout.h"

namespace style {

using engine::Color;
using engine::Node;
using engine::Vec3;

constexpr float kScreenW = 540, kScreenH = 960;
// The bars above and below the views, and the height every view and full-view panel is laid
// out in: what the screen leaves between the bars.
constexpr float kTopBarH = 130, kNavBarH = 100;
constexpr float kViewH = kScreenH - kTopBarH - kNavBarH;

// Palette: warm paper, tomato red, mustard, soy brown, leaf green.
constexpr Color kBackground{255, 244, 224, 255};
constexpr Color kPaper{255, 251, 242, 255};
constexpr Color kCard{255, 255, 255, 255};
constexpr Color kHeader{214, 84, 52, 255};  // tomato
constexpr Color kHeaderDark{168, 58, 34, 255};
constexpr Color kAccent{244, 176, 52, 255};  // mustard
constexpr Color kAccentDark{201, 132, 20, 255};
constexpr Color kBrown{96, 60, 36, 255};  // soy
constexpr Color kText{64, 42, 28, 255};
constexpr Color kMuted{150, 128, 110, 255};
constexpr Color kGreen{54, 133, 10, 255};  // "enough", below standard price
constexpr Color kRed{255, 0, 0, 255};      // shortage, above standard price
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kShade{40, 24, 12, 150};  // behind modal panels
constexpr Color kBarBack{236, 220, 196, 255};
constexpr Color kBarFill{244, 150, 52, 255};
constexpr Color kLocked{120, 104, 92, 235};

// A plain node at `pos` with `size`.
Node* Box(Node* parent, const std::string& name, Vec3 pos, engine::Vec2 size);
// A filled (optionally rounded) rectangle.
Node* Panel(Node* parent, const std::string& name, Vec3 pos, engine::Vec2 size, Color color, float radius = 12);
// A text label; returns the node carrying the Label.
Node* Text(Node* parent, const std::string& name, const std::string& text, Vec3 pos, engine::Vec2 size,
           int fontSize = 24, Color color = kText, engine::Align align = engine::Align::Center);
// A picture (a meal's or a material's emoji) fitted into `side` x `side`.
Node* PictureBox(Node* parent, const std::string& name, Vec3 pos, float side);
// The label on `n` (a node made by Text): its caption before the text and its unit after.
engine::Label* Around(Node* n, const std::string& prefix, const std::string& suffix = "", Color prefixColor = kMuted);
// Makes the label on `n` bold; returns `n`.
Node* Bold(Node* n);
// Lets the label on `n` shrink to fit its width; returns `n`.
Node* Fit(Node* n);

// The template of a rising figure ("+16元"): a bold label on a light pill that keeps it readable
// over pictures and texts.
Node* FigureTemplate(engine::Scene& scene, const std::string& name, int fontSize, Color color, float width);

// The caption colour for a button of colour `fill`: white, or soy brown where white would be
// hard to read (on mustard, say).
Color CaptionOn(Color fill);
// A rounded button with a caption (a child "Text" carries the Label) and the click sound;
// returns the button node. The caption takes CaptionOn(color) unless a colour is given.
Node* ButtonBox(Node* parent, const std::string& name, const std::string& caption, Vec3 pos, engine::Vec2 size,
                Color color = kAccent, int fontSize = 24, std::optional<Color> textColor = std::nullopt);
// The same button drawn the same, with its caption's Label on the button's own node: for rows
// made by the hundred, where every node counts.
Node* CaptionedButton(Node* parent, const std::string& name, const std::string& caption, Vec3 pos, engine::Vec2 size,
                      Color color, int fontSize);
// A ButtonBox whose click runs operation `op` of `target` (with `args`).
template <class T>
Node* BoundButton(Node* parent, const std::string& name, const std::string& caption, Vec3 pos, engine::Vec2 size,
                  T* target, const char* op, Color color = kAccent, int fontSize = 24,
                  engine::Json args = engine::Json::array()) {
  Node* b = ButtonBox(parent, name, caption, pos, size, color, fontSize);
  b->Get<engine::Button>()->Bind(target, op, std::move(args));
  return b;
}

// A horizontal progress bar: a background and a child "Fill" image whose fill fraction shows
// the progress. Returns the bar node; the fill node is its child 0.
Node* Bar(Node* parent, const std::string& name, Vec3 pos, engine::Vec2 size, Color fill = kBarFill,
          Color back = kBarBack);
// Lays the children of `n` out in `columns` columns of cells `cellW` x `cellH`, `gapX` and
// `gapY` apart.
ui::GridLayout* Grid(Node* n, int32_t columns, float cellW, float cellH, float gapX = 0, float gapY = 0);
// A modal panel: a full-screen shade with a centred card; returns the root (scale it to open).
Node* Modal(Node* parent, const std::string& name, engine::Vec2 cardSize, Node** card);

}  // namespace style
