// The selling view: the stall board with its five slots, the stock strip, the meal picker, and
// the floating tips every screen uses.
#include <string>

#include "economy/warehouse.h"
#include "engine/ui.h"
#include "research/progress.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "ui/grid_layout.h"
#include "ui/sound_effect.h"
#include "ui/tips.h"

namespace scene {

namespace {

using engine::Align;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr float kViewW = style::kScreenW;
constexpr float kViewH = 730;
constexpr float kTop = -kViewH / 2;
constexpr float kTitleH = 48;
constexpr float kStockH = 84;
constexpr float kSlotPitch = 117;
constexpr float kCardW = 520, kCardH = 108;
constexpr int kSlots = 5;

constexpr engine::Color kTipBack{255, 248, 230, 255};
constexpr engine::Color kLockCover{120, 104, 92, 255};  // opaque: the empty cover lies beneath

template <class T>
Node* Button(Node* parent, const std::string& name, const std::string& caption, Vec3 pos, Vec2 size, T* target,
             const char* op, engine::Color color = style::kAccent, int fontSize = 22) {
  return style::BoundButton(parent, name, caption, pos, size, target, op, color, fontSize);
}

// A full-card cover; its own (unbound) button keeps clicks from reaching the card beneath.
Node* Overlay(Node* card, const std::string& name, engine::Color color, bool shown) {
  Node* o = style::Panel(card, name, {0, 0, 0}, {kCardW, kCardH}, color, 14);
  o->Add<engine::Button>();
  o->SetActive(shown);
  return o;
}

ui::GridLayout* Grid(Node* n, int32_t columns, float cellW, float cellH, float gapX = 0, float gapY = 0) {
  auto* grid = n->Add<ui::GridLayout>();
  grid->columns = columns;
  grid->cellWidth = cellW;
  grid->cellHeight = cellH;
  grid->spacingX = gapX;
  grid->spacingY = gapY;
  return grid;
}

Warehouse* BuildStockStrip(MainScene& m, Node* board) {
  const float y = kTop + kTitleH + 4 + kStockH / 2;
  Node* strip = style::Panel(board, "StockStrip", {0, y, 0}, {kCardW, kStockH}, style::kPaper, 12);
  style::Text(strip, "Caption", "库存", {-225, 0, 0}, {60, kStockH}, 24, style::kBrown);
  Node* list = style::Box(strip, "StockList", {30, 0, 0}, {450, kStockH - 8});
  list->tag = "Warehouse";
  Node* content = style::Box(list, "Content", {0, 0, 0}, {450, kStockH - 8});
  Grid(content, 3, 148, 25);

  Node* line = m.scene->CreateTemplate("StockLine");
  line->size = {148, 25};
  auto* label = line->Add<engine::Label>();
  label->fontSize = 20;
  label->color = style::kText;
  label->align = Align::Left;

  auto* stock = list->Add<Warehouse>();
  stock->MaterialTemplate = line;
  stock->Content = content;
  stock->EmptyHint =
      style::Text(list, "EmptyHint", "空空如也，去市场进些食材吧", {0, 0, 0}, {450, kStockH - 8}, 22, style::kMuted);
  return stock;
}

void BuildSlot(MainScene& m, Node* container, int index) {
  const std::string key = "Meal.slot" + std::to_string(index) + ".";
  const float y = -container->size.y / 2 + kSlotPitch / 2 + kSlotPitch * static_cast<float>(index);
  Node* card = style::Panel(container, "Slot" + std::to_string(index), {0, y, 0}, {kCardW, kCardH}, style::kCard, 14);
  auto* meal = card->Add<Meal>();
  meal->order = index;
  meal->id = m.settings->IntOneOf(key + "id", {5, 15, 20});
  meal->isLock = m.settings->Bool(key + "isLock");
  meal->isEmpty = m.settings->Bool(key + "isEmpty");
  meal->isUnlocking = m.settings->Bool(key + "isUnlocking");
  meal->unLockMoney = m.settings->IntAtLeast(key + "unLockMoney", 0);
  meal->levelCount = m.settings->IntArrayRising("Meal.levelCount", 3, 1);

  meal->Name = style::Text(card, "Name", "", {-140, -30, 0}, {220, 36}, 28, style::kBrown, Align::Left);
  meal->Price = style::Text(card, "Price", "", {110, -30, 0}, {130, 36}, 28, style::kHeader, Align::Right);
  meal->Material = style::Text(card, "Material", "", {-10, 6, 0}, {480, 28}, 20, style::kGreen, Align::Left);
  Node* bar = style::Bar(card, "Bar", {-30, 38, 0}, {420, 16});
  meal->Progress = bar->child(0);
  Button(card, "Remove", "撤下", {215, -30, 0}, {74, 38}, meal, "DeleteMeal", style::kMuted, 20);

  // Drawn in this order, so an unlocking slot's bar covers the empty slot's add button.
  meal->Empty = Overlay(card, "Empty", style::kPaper, meal->isEmpty);
  style::Text(meal->Empty, "Text", "空摊位", {-150, 0, 0}, {180, 40}, 26, style::kMuted, Align::Left);
  Button(meal->Empty, "Add", "放上小吃", {160, 0, 0}, {150, 52}, meal, "ClickAddMeal", style::kAccent, 24);

  meal->UnLocking = Overlay(card, "UnLocking", style::kBarBack, meal->isUnlocking);
  style::Text(meal->UnLocking, "Text", "摊位装修中……", {0, -22, 0}, {400, 34}, 24, style::kBrown);
  Node* unlockBar = style::Bar(meal->UnLocking, "UnlockBar", {0, 22, 0}, {420, 18}, style::kGreen, style::kPaper);
  auto* timer = unlockBar->Add<Progress>();
  timer->full = unlockBar->child(0);
  timer->createTime = m.settings->FloatAbove(key + "unlockDuration", 0);
  meal->UnlockProgress = unlockBar;

  meal->Lock = Overlay(card, "Lock", kLockCover, meal->isLock);
  meal->LockText = style::Text(meal->Lock, "LockText", "", {-70, 0, 0}, {300, 40}, 26, style::kWhite, Align::Left);
  Button(meal->Lock, "Buy", "解锁", {175, 0, 0}, {120, 52}, meal, "ClickUnlock", style::kHeader, 24);
}

void BuildPicker(MainScene& m, Sell* sell) {
  Node* card = nullptr;
  Node* panel = style::Modal(m.popupLayer, "SelectMeal", {470, 620}, &card);
  panel->tag = "SelectMeal";
  stall::ShowPicker(panel, false);
  style::Text(card, "Title", "选择小吃", {0, -270, 0}, {420, 48}, 30, style::kBrown);

  Node* content = style::Box(card, "Content", {0, -10, 0}, {430, 400});
  Grid(content, 2, 205, 118, 12, 12);

  Node* entry = m.scene->CreateTemplate("MealInSelect");
  entry->size = {205, 118};
  auto* back = entry->Add<engine::Image>();
  back->color = style::kCard;
  back->shape = engine::Shape::RoundedRect;
  back->cornerRadius = 16;
  back->outline = style::kAccent;
  back->outlineWidth = 2;
  auto* pick = entry->Add<MealInSelect>();
  pick->Name = style::Text(entry, "Name", "", {0, 0, 0}, {190, 60}, 26, style::kBrown);
  entry->Add<engine::Button>()->Bind(pick, "Select");
  ui::AddClickSound(entry);

  sell->SelectMeal = panel;
  sell->SelectMealContent = content;
  sell->MealInSelectTemplate = entry;
  sell->PreviousPageArrow = Button(card, "Previous", "上一页", {-150, 250, 0}, {120, 52}, sell, "PreviousPage");
  sell->NextPageArrow = Button(card, "Next", "下一页", {150, 250, 0}, {120, 52}, sell, "NextPage");
  sell->PreviousPageArrow->SetActive(false);
  sell->NextPageArrow->SetActive(false);
  Button(card, "Close", "关闭", {0, 250, 0}, {110, 52}, sell, "ExitSelectMeal", style::kMuted);
}

void BuildTips(MainScene& m) {
  Node* holder = style::Box(m.tipsLayer, "Tips", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  holder->tag = "Tips";
  auto* tips = holder->Add<Tips>();
  // Tips rise from the lower middle of the screen to just above its centre.
  tips->StartPos = style::Box(holder, "StartPos", {0, 150, 0}, {0, 0});
  tips->TargetPos = style::Box(holder, "TargetPos", {0, -40, 0}, {0, 0});

  Node* tip = m.scene->CreateTemplate("Tip");
  tip->size = {380, 52};  // wide enough for a level-up message
  auto* base = tip->Add<engine::Image>();
  base->color = kTipBack;
  base->shape = engine::Shape::RoundedRect;
  base->cornerRadius = 14;
  base->outline = style::kAccentDark;
  base->outlineWidth = 2;
  // The two backing shapes get a width of 60 per UTF-16 unit of the message, colour mark-up
  // included, so they outgrow any card once a message is coloured. The first stays clear; the
  // second is a short accent line under the text, shrunk in x so a level-up message's line
  // still fits the card.
  Node* band = style::Panel(tip, "Back", {0, 0, 0}, {0, 5}, {0, 0, 0, 0}, 0);
  band->scale = {0.18f, 10.4f, 1};
  Node* line = style::Panel(tip, "Line", {0, 20, 0}, {0, 5}, style::kAccent, 0);
  line->scale = {0.18f, 0.6f, 1};
  style::Text(tip, "Text", "", {0, -2, 0}, {520, 52}, 26, style::kText);
  tips->TipsTemplate = tip;
  m.tips = tips;
}

}  // namespace

void BuildStall(MainScene& m) {
  // The tips come first: the slots look them up by tag when they are created.
  BuildTips(m);

  Node* board = style::Box(m.sellView, "Board", {0, 0, 0}, {kViewW, kViewH});
  board->tag = "Sell";
  auto* sell = board->Add<Sell>();
  sell->maxSell = m.settings->IntAtLeast("Sell.maxSell", 1);
  sell->countEachPage = m.settings->IntAtLeast("Sell.countEachPage", 1);

  Node* title = style::Panel(board, "Title", {0, kTop + kTitleH / 2, 0}, {kViewW, kTitleH}, style::kPaper, 0);
  style::Text(title, "Text", "我的小吃摊", {0, 0, 0}, {kViewW, kTitleH}, 30, style::kBrown);
  // The markers tell whether the board has all its stall positions, not whether they sell.
  // They are badges, outlined on paper, so nobody takes them for buttons.
  auto marker = [&](const char* name, const char* text, engine::Color color) {
    Node* badge = style::Panel(title, name, {215, 0, 0}, {84, 34}, style::kPaper, 17);
    auto* img = badge->Get<engine::Image>();
    img->outline = color;
    img->outlineWidth = 2;
    style::Text(badge, "Text", text, {0, 0, 0}, {84, 34}, 20, color);
    return badge;
  };
  sell->Add = marker("Add", "可扩摊", style::kGreen);
  sell->Full = marker("Full", "五连摊", style::kHeader);

  m.stockList = BuildStockStrip(m, board);

  const float slotsTop = kTop + kTitleH + kStockH + 12;
  const float slotsH = kViewH / 2 - slotsTop;
  Node* container = style::Box(board, "SellContent", {0, slotsTop + slotsH / 2, 0}, {kViewW, slotsH});
  container->tag = "SellContent";
  sell->Meals = container;
  for (int i = 0; i < kSlots; ++i) BuildSlot(m, container, i);

  BuildPicker(m, sell);
  // Show the marker that fits the board as built.
  sell->Refresh();

  m.sell = sell;
  m.sellContent = container;
}

void AddStallConsoleCommands(engine::Console& console, engine::Engine& engine) {
  console.AddCommand("tips", [&engine](const std::string&, engine::Json& value, std::string&) {
    value = engine::Json::array();
    for (Tips* t : engine.scene().FindAll<Tips>())
      for (const std::string& text : t->LiveTexts()) value.push_back(text);
    return true;
  });
}

}  // namespace scene
