// The selling view: the stall board with its five slots, the stock strip, the meal picker, and
// the floating tips every screen uses.
#include <string>

#include "economy/warehouse.h"
#include "engine/ui.h"
#include "research/progress.h"
#include "scene/festival_texts.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "ui/feedback.h"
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
using style::kViewH;
constexpr float kTop = -kViewH / 2;
constexpr float kTitleH = 48;
// The stock strip: four kinds of material to a row, five rows; more kinds draw smaller.
constexpr int kStockColumns = 4, kStockRows = 5;
constexpr float kStockRowH = 19, kStockCellW = 113;
constexpr float kStockH = kStockRows * kStockRowH + 12;
constexpr float kCardW = 520, kCardH = 107;
constexpr float kSlotPitch = kCardH + 6;
// The card's columns: the picture on its plate at the left, the texts from kTextLeft to the
// right edge of the remove button.
constexpr float kPlateX = -213, kTextLeft = -162, kTextRight = 248;

constexpr engine::Color kTipBack{255, 248, 230, 255};
constexpr engine::Color kLockCover{120, 104, 92, 255};  // opaque: the empty cover lies beneath
constexpr engine::Color kPlate{255, 240, 214, 255};
constexpr engine::Color kFestival{244, 176, 52, 255};
constexpr engine::Color kFlashColour{255, 214, 90, 0};  // the level-up flash, transparent at rest
constexpr engine::Color kMoney{214, 84, 52, 255};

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

ui::RisingFigures* Figures(Node* parent, const std::string& name, Vec3 pos, Node* figure, const std::string& prefix,
                           const std::string& suffix, float rise) {
  Node* holder = style::Box(parent, name, pos, {0, 0});
  auto* figures = holder->Add<ui::RisingFigures>();
  figures->FigureTemplate = figure;
  figures->prefix = prefix;
  figures->suffix = suffix;
  figures->rise = rise;
  return figures;
}

Warehouse* BuildStockStrip(MainScene& m, Node* board) {
  const float y = kTop + kTitleH + 4 + kStockH / 2;
  Node* strip = style::Panel(board, "StockStrip", {0, y, 0}, {kCardW, kStockH}, style::kPaper, 12);
  const float rowsTop = -kStockH / 2 + 6;
  // The caption on the first row of items, where the eye starts reading them.
  style::Text(strip, "Caption", "库存", {-236, rowsTop + kStockRowH / 2, 0}, {40, kStockRowH}, 18, style::kBrown);
  const float gridW = kStockColumns * kStockCellW;
  Node* list = style::Box(strip, "StockList", {kCardW / 2 - 6 - gridW / 2, 0, 0}, {gridW, kStockH - 12});
  list->tag = "Warehouse";
  Node* content = style::Box(list, "Content", {0, 0, 0}, {gridW, kStockRows * kStockRowH});
  style::Grid(content, kStockColumns, kStockCellW, kStockRowH)->shrinkToFit = true;

  // A line's label is its root (the stock list writes it); its picture sits in front of it.
  Node* line = m.scene->CreateTemplate("StockLine");
  line->size = {kStockCellW - 25, kStockRowH};
  auto* label = line->Add<engine::Label>();
  label->fontSize = 16;
  label->color = style::kText;
  label->align = Align::Left;
  label->shrinkToFit = true;
  style::PictureBox(line, "Picture", {-(kStockCellW - 25) / 2 - 11, 0, 0}, 18);

  auto* stock = list->Add<Warehouse>();
  stock->MaterialTemplate = line;
  stock->Content = content;
  stock->EmptyHint =
      style::Text(list, "EmptyHint", "空空如也，去市场进些食材吧", {0, 0, 0}, {gridW, kStockH - 12}, 22, style::kMuted);
  return stock;
}

void BuildSlot(MainScene& m, Node* container, int index, Node* saleFigure, Node* cookFigure) {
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

  style::Panel(card, "Plate", {kPlateX, 0, 0}, {80, 80}, kPlate, 14);
  meal->Picture = style::PictureBox(card, "Picture", {kPlateX, 0, 0}, 68);

  auto span = [](float left, float right) { return std::pair{(left + right) / 2, right - left}; };
  const auto [nameX, nameW] = span(kTextLeft, 60);
  meal->Name = style::Fit(
      style::Bold(style::Text(card, "Name", "", {nameX, -32, 0}, {nameW, 34}, 26, style::kBrown, Align::Left)));
  meal->Price = style::Bold(style::Text(card, "Price", "", {122, -32, 0}, {116, 34}, 26, kMoney, Align::Right));
  Button(card, "Remove", "撤下", {215, -32, 0}, {66, 34}, meal, "DeleteMeal", style::kMuted, 19);

  Node* quality = style::Panel(card, "Quality", {kTextLeft + 27, -3, 0}, {54, 24}, style::kAccent, 7);
  meal->QualityText = style::Text(quality, "Text", "", {0, 0, 0}, {54, 24}, 16, style::kBrown);
  meal->LevelProgressText =
      style::Text(card, "LevelProgress", "", {kTextLeft + 62 + 86, -3, 0}, {172, 24}, 17, style::kText, Align::Left);
  style::Around(meal->LevelProgressText, "销量 ");
  meal->CycleText = style::Text(card, "Cycle", "", {kTextRight - 70, -3, 0}, {140, 24}, 17, style::kText, Align::Right);
  style::Around(meal->CycleText, "出餐 ");

  const auto [rowX, rowW] = span(kTextLeft, kTextRight);
  meal->Material =
      style::Fit(style::Text(card, "Material", "", {rowX, 21, 0}, {rowW, 24}, 18, style::kGreen, Align::Left));
  Node* bar = style::Bar(card, "Bar", {rowX, 42, 0}, {rowW, 10});
  meal->Progress = bar->child(0);

  // The flash covers the card's face; the covers below hide it with the rest.
  Node* flash = style::Panel(card, "LevelFlash", {0, 0, 0}, {kCardW, kCardH}, kFlashColour, 14);
  flash->Add<ui::Flash>();
  meal->LevelFlash = flash;
  // A sale's money rises from the meal's picture; a level-up's cook points from its quality.
  meal->SaleFigures = Figures(card, "SaleFigures", {kPlateX, -14, 0}, saleFigure, "+", "元", 40)->node();
  meal->CookFigures = Figures(card, "CookFigures", {kTextLeft + 40, -14, 0}, cookFigure, "厨艺+", "", 34)->node();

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
  meal->UnlockButton =
      Button(meal->Lock, "Buy", "解锁", {175, 0, 0}, {120, 52}, meal, "ClickUnlock", style::kHeader, 24);
}

void BuildPicker(MainScene& m, Sell* sell) {
  Node* card = nullptr;
  Node* panel = style::Modal(m.popupLayer, "SelectMeal", {486, 690}, &card);
  panel->tag = "SelectMeal";
  stall::ShowPicker(panel, false);
  style::Bold(style::Text(card, "Title", "选择小吃", {0, -305, 0}, {420, 48}, 30, style::kBrown));

  // Two columns of three: as many as a page holds (Sell.countEachPage).
  const float entryW = 226, entryH = 162;
  Node* content = style::Box(card, "Content", {0, 5, 0}, {2 * entryW + 12, 3 * entryH + 2 * 10});
  style::Grid(content, 2, entryW, entryH, 12, 10);

  Node* entry = m.scene->CreateTemplate("MealInSelect");
  entry->size = {entryW, entryH};
  auto* back = entry->Add<engine::Image>();
  back->color = style::kCard;
  back->shape = engine::Shape::RoundedRect;
  back->cornerRadius = 16;
  back->outline = style::kAccent;
  back->outlineWidth = 2;
  auto* pick = entry->Add<MealInSelect>();
  pick->Picture = style::PictureBox(entry, "Picture", {-78, -44, 0}, 54);
  pick->Name =
      style::Fit(style::Bold(style::Text(entry, "Name", "", {30, -56, 0}, {146, 30}, 22, style::kBrown, Align::Left)));
  // The quality under the name, both starting where the picture ends.
  Node* quality = style::Panel(entry, "Quality", {-18, -27, 0}, {50, 22}, style::kAccent, 11);
  pick->Level = style::Text(quality, "Text", "", {0, 0, 0}, {50, 22}, 15, style::kBrown);
  pick->Price = style::Bold(style::Text(entry, "Price", "", {-45, 6, 0}, {116, 28}, 22, kMoney, Align::Left));
  pick->Cycle = style::Text(entry, "Cycle", "", {52, 6, 0}, {104, 28}, 17, style::kText, Align::Right);
  style::Around(pick->Cycle, "出餐 ");
  pick->Materials = style::Text(entry, "Materials", "", {0, 50, 0}, {entryW - 20, 56}, 15, style::kText, Align::Left);
  pick->Materials->Get<engine::Label>()->wrap = true;
  entry->Add<engine::Button>()->Bind(pick, "Select");
  ui::AddClickSound(entry);

  sell->SelectMeal = panel;
  sell->SelectMealContent = content;
  sell->MealInSelectTemplate = entry;
  sell->PreviousPageArrow = Button(card, "Previous", "上一页", {-160, 300, 0}, {120, 52}, sell, "PreviousPage");
  sell->NextPageArrow = Button(card, "Next", "下一页", {160, 300, 0}, {120, 52}, sell, "NextPage");
  sell->PreviousPageArrow->SetActive(false);
  sell->NextPageArrow->SetActive(false);
  sell->PageText = style::Text(card, "Page", "1/1", {196, -305, 0}, {70, 40}, 22, style::kMuted);
  Button(card, "Close", "关闭", {0, 300, 0}, {110, 52}, sell, "ExitSelectMeal", style::kMuted);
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

// The banner of notices, under the top bar over whatever view is shown.
void BuildNotices(MainScene& m) {
  Node* holder = style::Box(m.tipsLayer, "Notices", {0, -style::kScreenH / 2 + 170, 0}, {0, 0});
  holder->tag = "Notices";
  auto* notices = holder->Add<ui::Notices>();
  Node* banner = style::Panel(holder, "Banner", {0, 0, 0}, {500, 64}, style::kBrown, 18);
  banner->Get<engine::Image>()->outline = style::kAccent;
  banner->Get<engine::Image>()->outlineWidth = 2;
  Node* text = style::Text(banner, "Text", "", {0, 0, 0}, {470, 58}, 21, style::kWhite);
  text->Get<engine::Label>()->wrap = true;
  notices->Banner = banner;
  notices->Text = text;
  banner->SetActive(false);
}

// While the player takes part in the festival, its set's banner covers the board's title.
void BuildFestivalBanners(Node* title, Sell* sell) {
  for (int i = 0; i < 2; ++i) {
    const FestivalSetText& set = kFestivalSets[i];
    Node* banner =
        style::Panel(title, "Festival" + std::to_string(i + 1), {-48, 0, 0}, {440, kTitleH - 6}, kFestival, 12);
    style::Fit(style::Bold(style::Text(banner, "Title", std::string("美食节进行中：") + set.title, {0, -10, 0},
                                       {420, 20}, 17, style::kBrown)));
    style::Fit(style::Text(banner, "Effect", set.brief, {0, 10, 0}, {420, 19}, 15, style::kBrown));
    banner->SetActive(false);
    (i == 0 ? sell->FestivalBuff1 : sell->FestivalBuff2) = banner;
  }
}

}  // namespace

void BuildStall(MainScene& m) {
  // The tips and notices come first: the slots look them up by tag when they are created.
  BuildTips(m);
  BuildNotices(m);

  Node* board = style::Box(m.sellView, "Board", {0, 0, 0}, {kViewW, kViewH});
  board->tag = "Sell";
  auto* sell = board->Add<Sell>();
  sell->countEachPage = m.settings->IntAtLeast("Sell.countEachPage", 1);

  Node* title = style::Panel(board, "Title", {0, kTop + kTitleH / 2, 0}, {kViewW, kTitleH}, style::kPaper, 0);
  style::Bold(style::Text(title, "Text", "我的小吃摊", {0, 0, 0}, {kViewW, kTitleH}, 30, style::kBrown));
  // The markers tell whether the board has stall positions left to buy. They are badges,
  // outlined on paper, so nobody takes them for buttons.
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
  BuildFestivalBanners(title, sell);

  m.stockList = BuildStockStrip(m, board);

  const float slotsTop = kTop + kTitleH + 4 + kStockH + 6;
  const float slotsH = kViewH / 2 - slotsTop;
  Node* container = style::Box(board, "SellContent", {0, slotsTop + slotsH / 2, 0}, {kViewW, slotsH});
  container->tag = "SellContent";
  sell->Meals = container;
  Node* saleFigure = style::FigureTemplate(*m.scene, "SaleFigure", 24, kMoney, 104);
  Node* cookFigure = style::FigureTemplate(*m.scene, "CookFigure", 19, style::kGreen, 96);
  for (int32_t i = 0; i < stall::kSlotCount; ++i) BuildSlot(m, container, i, saleFigure, cookFigure);
  // The board is as wide as the slots built; a tuning file that says otherwise is refused.
  int32_t built = 0;
  for (size_t i = 0; i < container->childCount(); ++i) built += container->child(i)->Get<Meal>() ? 1 : 0;
  sell->maxSell = m.settings->IntEqualTo("Sell.maxSell", built, "the slots on the board");

  BuildPicker(m, sell);
  // Show the marker that fits the board as built.
  sell->Refresh();

  m.sell = sell;
  m.sellContent = container;
}

void AddStallConsoleCommands(engine::Console& console, engine::Engine& engine) {
  console.AddCommand("tips", engine::Console::Arguments::Refused,
                     [&engine](const std::string&, engine::Json& value, std::string&) {
                       value = engine::Json::array();
                       for (Tips* t : engine.scene().FindAll<Tips>())
                         for (const std::string& text : t->LiveTexts()) value.push_back(text);
                       return true;
                     });
}

}  // namespace scene
