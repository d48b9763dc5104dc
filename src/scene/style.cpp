/*
 * Composes the game's interface from a few nested helpers. Box makes and places a node, Panel and
 * Text put an image or a label on it, and the buttons, bars and modals are built from those. Most
 * helpers hand back the node so that calls can be nested, as FigureTemplate does with Bold, Fit
 * and Text; Around and Grid return the component they set up.
 */
#include "scene/style.h"

#include "ui/sound_effect.h"

namespace style {

Node* Box(Node* parent, const std::string& name, Vec3 pos, engine::Vec2 size) {
  Node* n = parent->AddChild(name);
  n->position = pos;
  n->size = size;
  return n;
}

Node* Panel(Node* parent, const std::string& name, Vec3 pos, engine::Vec2 size, Color color, float radius) {
  Node* n = Box(parent, name, pos, size);
  auto* img = n->Add<engine::Image>();
  img->color = color;
  // A radius of zero gives the plain rectangle used for the bars and the modal shade.
  img->shape = radius > 0 ? engine::Shape::RoundedRect : engine::Shape::Rect;
  img->cornerRadius = radius;
  return n;
}

Node* Text(Node* parent, const std::string& name, const std::string& text, Vec3 pos, engine::Vec2 size, int fontSize,
           Color color, engine::Align align) {
  Node* n = Box(parent, name, pos, size);
  auto* l = n->Add<engine::Label>();
  l->text = text;
  l->fontSize = fontSize;
  l->color = color;
  l->align = align;
  return n;
}

Node* PictureBox(Node* parent, const std::string& name, Vec3 pos, float side) {
  Node* n = Box(parent, name, pos, {side, side});
  n->Add<engine::Picture>();
  return n;
}

// The node must carry the Label itself; a ButtonBox keeps its label on a child, so it cannot be
// passed here, nor to Bold or Fit.
engine::Label* Around(Node* n, const std::string& prefix, const std::string& suffix, Color prefixColor) {
  auto* l = n->Get<engine::Label>();
  l->prefix = prefix;
  l->suffix = suffix;
  l->prefixColor = prefixColor;
  return l;
}

Node* Bold(Node* n) {
  n->Get<engine::Label>()->bold = true;
  return n;
}

Node* Fit(Node* n) {
  n->Get<engine::Label>()->shrinkToFit = true;
  return n;
}

Node* FigureTemplate(engine::Scene& scene, const std::string& name, int fontSize, Color color, float width) {
  Node* t = scene.CreateTemplate(name);
  // Font size 24 gives a pill 34 high. The text box is 10 narrower than the pill, and Fit shrinks
  // a figure too long for it.
  const float h = static_cast<float>(fontSize) + 10;
  t->size = {width, h};
  auto* pill = t->Add<engine::Image>();
  pill->color = {255, 252, 240, 255};
  pill->shape = engine::Shape::RoundedRect;
  pill->cornerRadius = 8;
  Bold(Fit(Text(t, "Text", "", {0, 0, 0}, {width - 10, h}, fontSize, color)));
  return t;
}

Color CaptionOn(Color fill) {
  // Perceived lightness of the fill; above this, white text reads at less than 3 : 1.
  const int light = 2126 * fill.r + 7152 * fill.g + 722 * fill.b;
  // Mustard (244, 176, 52) weighs 1,815,040, above 1,600,000, and gets brown; tomato (214, 84, 52)
  // weighs 1,093,276 and gets white.
  return light > 10000 * 160 ? kBrown : kWhite;
}

Node* ButtonBox(Node* parent, const std::string& name, const std::string& caption, Vec3 pos, engine::Vec2 size,
                Color color, int fontSize, std::optional<Color> textColor) {
  Node* n = Panel(parent, name, pos, size, color, size.y * 0.3f);
  n->Add<engine::Button>();
  ui::AddClickSound(n);  // every button of the game clicks
  Text(n, "Text", caption, {0, 0, 0}, size, fontSize, textColor.value_or(CaptionOn(color)));
  return n;
}

// There is no "Text" child here, so code that changes a caption must look on the button's own node
// as well.
Node* CaptionedButton(Node* parent, const std::string& name, const std::string& caption, Vec3 pos, engine::Vec2 size,
                      Color color, int fontSize) {
  Node* n = Panel(parent, name, pos, size, color, size.y * 0.3f);
  n->Add<engine::Button>();
  ui::AddClickSound(n);
  // Drawn after the button's picture, in the button's place and size, as the child of a
  // ButtonBox is.
  auto* l = n->Add<engine::Label>();
  l->text = caption;
  l->fontSize = fontSize;
  l->color = CaptionOn(color);
  l->align = engine::Align::Center;
  return n;
}

Node* Bar(Node* parent, const std::string& name, Vec3 pos, engine::Vec2 size, Color fill, Color back) {
  Node* n = Panel(parent, name, pos, size, back, size.y * 0.5f);
  // The fill has the bar's full size and is cut by fillAmount, so progress is set as a fraction
  // and not by resizing. It starts empty.
  Node* f = Panel(n, "Fill", {0, 0, 0}, size, fill, size.y * 0.5f);
  auto* img = f->Get<engine::Image>();
  img->fillHorizontal = true;
  img->fillAmount = 0;
  return n;
}

ui::GridLayout* Grid(Node* n, int32_t columns, float cellW, float cellH, float gapX, float gapY) {
  auto* grid = n->Add<ui::GridLayout>();
  grid->columns = columns;
  grid->cellWidth = cellW;
  grid->cellHeight = cellH;
  grid->spacingX = gapX;
  grid->spacingY = gapY;
  return grid;
}

// The panel is not hidden here, so a caller that wants it closed at first must scale the root to
// zero. Pass null for card when it is not needed.
Node* Modal(Node* parent, const std::string& name, engine::Vec2 cardSize, Node** card) {
  Node* root = Panel(parent, name, {0, 0, 0}, {kScreenW, kScreenH}, kShade, 0);
  root->Add<engine::Button>();  // swallows clicks behind the card
  Node* c = Panel(root, "Card", {0, 0, 0}, cardSize, kPaper, 18);
  if (card) *card = c;
  return root;
}

}  // namespace style
