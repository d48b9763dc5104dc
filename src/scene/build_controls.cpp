// The controls a desktop player expects on every view: the pause and settings buttons of the
// status bar, the statistics page (its way in is on the catalogue's title band), and the keys:
// which panels Escape closes and which buttons the other keys press.
#include <algorithm>
#include <map>

#include "engine/ui.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "stall/sell.h"
#include "ui/collection.h"
#include "ui/grid_layout.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/pause.h"
#include "ui/setting.h"
#include "ui/statistics.h"

namespace scene {

namespace {

using engine::Align;
using engine::Color;
using engine::Node;

// The income sources in the order the statistics keep them, with their colours.
struct Source {
  const char* word;
  Color color;
};
// The order is shared by two loops in BuildStatistics: entry i gives the income chart its series i
// and the legend its dot i. Adding a source here adds both, but the legend has room for few more
// beside its caption.
constexpr Source kSources[] = {
    {"售卖", style::kHeader}, {"卖回", style::kGreen}, {"转盘", style::kAccent}, {"其他", style::kMuted}};

// Needs m.topBar, m.viewArea and m.canvas to exist. The settings button is made only when
// m.setting is already filled, which BuildShell does at its end.
void BuildStatusButtons(MainScene& m) {
  // Between the money and the calendar: the pause above, the settings below.
  Node* pauseButton = style::ButtonBox(m.topBar, "Pause", "暂停", {-38, -28, 0}, {64, 48}, style::kAccent, 20);
  auto* pause = pauseButton->Add<ui::Pause>();
  pause->Canvas = m.canvas;
  pause->Caption = pauseButton;
  pauseButton->Get<engine::Button>()->Bind(pause, "Toggle");
  // Across the foot of the views while paused, under the popups: the game is still there to see.
  Node* banner = style::Panel(m.viewArea, "PausedBanner", {0, m.viewArea->size.y / 2 - 30, 0}, {220, 40},
                              Color{64, 42, 28, 210}, 20);
  style::Text(banner, "Text", "已暂停　空格继续", {0, 0, 0}, {220, 40}, 20, style::kWhite);
  // Hidden until the pause component, which holds this node as its Banner, has a reason to show
  // it.
  banner->SetActive(false);
  pause->Banner = banner;
  if (m.setting)
    style::BoundButton(m.topBar, "Settings", "设置", {-38, 28, 0}, {64, 48}, m.setting, "EnterSettingPanel",
                       style::kPaper, 20);
}

// The x is the centre of a box 240 wide, so -245 + 120 puts its left edge at -245, the left edge
// of the 490 wide chart boxes below the captions.
Node* Caption(Node* card, const std::string& name, const std::string& text, float y) {
  return style::Bold(style::Text(card, name, text, {-245 + 120, y, 0}, {240, 28}, 19, style::kBrown, Align::Left));
}

// Returns the chart component with no series yet; the caller adds them, and takes node() from it
// where the page wants the node.
engine::Chart* ChartBox(Node* card, const std::string& name, float y, engine::ChartKind kind) {
  Node* box = style::Panel(card, name, {0, y, 0}, {490, 124}, style::kCard, 10);
  Node* plot = style::Box(box, "Plot", {0, 0, 0}, {480, 118});
  auto* chart = plot->Add<engine::Chart>();
  chart->kind = kind;
  chart->fontSize = 13;
  chart->gutterLeft = 50;
  chart->emptyText = "还没有记录";
  return chart;
}

// Builds the page closed, by a scale of zero, and hands every node the page has to fill to the
// ui::Statistics component on the panel.
void BuildStatistics(MainScene& m) {
  Node* card = nullptr;
  Node* panel = style::Modal(m.popupLayer, "StatisticsPanel", {520, 940}, &card);
  panel->scale = {0, 0, 0};
  auto* page = panel->Add<ui::Statistics>();
  page->Panel = panel;
  style::Bold(style::Text(card, "Title", "统计", {0, -430, 0}, {300, 44}, 30, style::kBrown));

  // The totals: a caption and its figure, one a line.
  struct Row {
    const char* caption;
    // The address of the page's own field, so the loop below can store the text node it creates
    // straight into the component.
    Node** value;
  };
  const Row rows[] = {
      {"累计收入", &page->EarnedText},   {"收入来源", &page->IncomeText}, {"累计支出", &page->SpentText},
      {"支出去向", &page->SpendingText}, {"卖出小吃", &page->SalesText},  {"经营天数", &page->DaysText},
      {"研发", &page->ResearchText},     {"幸运转盘", &page->WheelText},  {"美食节", &page->FestivalText},
      {"游戏时间", &page->PlayTimeText},
  };
  // Ten rows, 25 apart, run from -388 to -163, which leaves the money caption at -132 just clear
  // of them. One more row would land at -138, on top of that caption.
  float y = -388;
  for (const Row& r : rows) {
    style::Text(card, std::string("Caption") + r.caption, r.caption, {-185, y, 0}, {110, 26}, 18, style::kMuted,
                Align::Left);
    *r.value = style::Fit(
        style::Text(card, std::string("Value") + r.caption, "", {55, y, 0}, {370, 26}, 18, style::kText, Align::Left));
    y += 25;
  }

  Caption(card, "MoneyCaption", "每日资金（近60天）", -132);
  page->MoneyChart = ChartBox(card, "MoneyChart", -60, engine::ChartKind::Line)->node();
  // One line, so one series; its points start empty, and until there are some the chart has its
  // emptyText to show.
  page->MoneyChart->Get<engine::Chart>()->series = {{style::kHeader, {}}};

  Caption(card, "IncomeCaption", "每日收入（近30天）", 20);
  auto* income = ChartBox(card, "IncomeChart", 92, engine::ChartKind::StackedBars);
  for (const Source& s : kSources) income->series.push_back({s.color, {}});
  page->IncomeChart = income->node();
  // The legend beside the caption, a coloured dot and the source's word each.
  for (size_t i = 0; i < std::size(kSources); ++i) {
    // The dots stand at 30, 84, 138 and 192. Each word spans 6 to 42 to the right of its dot's
    // centre, and the next dot begins at 48, so a longer word needs a wider step.
    const float x = 30 + 54 * static_cast<float>(i);
    Node* dot =
        style::Panel(card, std::string("Legend") + kSources[i].word, {x, 20, 0}, {12, 12}, kSources[i].color, 6);
    style::Text(dot, "Text", kSources[i].word, {24, 0, 0}, {36, 24}, 15, style::kText, Align::Left);
  }

  Caption(card, "TopCaption", "销量前十", 172);
  // Sized for ten rows in two columns: 2 * 240 + 10 = 490 across and 5 * 30 + 4 * 6 = 174 down.
  Node* top = style::Box(card, "TopMeals", {0, 272, 0}, {490, 174});
  style::Grid(top, 2, 240, 30, 10, 6);
  page->TopMeals = top;
  // Shares its centre with the TopMeals box, so the two are meant to take turns.
  page->NoSales = style::Text(card, "NoSales", "还没有卖出小吃", {0, 272, 0}, {300, 30}, 18, style::kMuted);

  // The row's size must stay equal to the 240 by 30 cell given to the grid above.
  Node* row = m.scene->CreateTemplate("TopMeal");
  row->size = {240, 30};
  auto* entry = row->Add<ui::TopMeal>();
  entry->Picture = style::PictureBox(row, "Picture", {-106, 0, 0}, 26);
  entry->Name = style::Fit(style::Text(row, "Name", "", {-44, 0, 0}, {92, 28}, 16, style::kText, Align::Left));
  Node* bar = style::Bar(row, "Bar", {38, 0, 0}, {64, 12});
  // Child 0 of a bar is its fill, the part whose length shows the share; the bar node itself is
  // the background.
  entry->Bar = bar->child(0);
  entry->Count = style::Fit(style::Text(row, "Count", "", {96, 0, 0}, {44, 28}, 14, style::kBrown, Align::Right));
  page->TopMealTemplate = row;

  style::BoundButton(card, "Close", "关闭", {0, 420, 0}, {200, 52}, page, "ExitStatistics", style::kHeader);
  // The way in lives on the catalogue's title band, which BuildShell makes; without that band the
  // page exists but gets no button here.
  if (m.catalogueHeader)
    style::BoundButton(m.catalogueHeader, "Statistics", "统计", {-205, 0, 0}, {100, 48}, page, "EnterStatistics",
                       style::kBrown, 22);
}

// Escape closes these panels by their buttons, the topmost first: the panel's name, and the
// name of the button below it that closes it.
constexpr std::pair<const char*, const char*> kClosable[] = {
    {"SelectMeal", "Close"},        {"NewMeal", "Confirm"},         {"Turntable", "Exit"},
    {"CrazyThursday", "Exit"},      {"NoGiftPanle", "Close"},       {"Gift1Panel", "Close"},
    {"Gift2Panel", "Close"},        {"Gift3Panel", "Close"},        {"Gift4Panel", "Close"},
    {"Gift5Panel", "Close"},        {"EventPanel", "Close"},        {"EventDisplayPanel", "Close"},
    {"AwaySummary", "Close"},       {"AchievementPanel", "Close"},  {"StatisticsPanel", "Close"},
    {"NewGamePanel", "Cancel"},     {"ContinueGamePanel", "Close"}, {"AboutPanel", "Close"},
    {"SaveNoticePanel", "Close"},   {"LeavePanel", "Cancel"},       {"SettingPanel", "Close"},
    {"SaveIncidentPanel", "Close"}, {"SavesPanel", "Close"},        {"SavesConfirmPanel", "Cancel"},
};

// Searches depth first in child order and returns the first match. A node with the right name but
// no Button is passed over, though its own children are still searched. The starting node is not
// tested itself, and it must not be null.
Node* Below(Node* n, const std::string& name) {
  for (size_t i = 0; i < n->childCount(); ++i) {
    Node* c = n->child(i);
    if (c->name == name && c->Get<engine::Button>()) return c;
    if (Node* found = Below(c, name)) return found;
  }
  return nullptr;
}

// A panel that was not built, or whose button was not found, is left unmarked without any message,
// so a renamed button shows up only as a panel Escape does not close.
void MarkClosable(Node* panel, Node* close) {
  if (!panel || !close) return;
  panel->Add<ui::Closable>()->CloseButton = close;
}

void BuildShortcuts(MainScene& m) {
  // Keyed by std::string so that node names are compared by their text, not by pointer.
  const std::map<std::string, std::string> closable(std::begin(kClosable), std::end(kClosable));
  // The walk only gathers pairs; the components are added after it, so no node changes while the
  // scene is being visited.
  std::vector<std::pair<Node*, Node*>> found;
  m.scene->ForEachNode([&](Node* n) {
    auto it = closable.find(n->name);
    if (it != closable.end()) found.push_back({n, Below(n, it->second)});
  });
  for (auto [panel, close] : found) MarkClosable(panel, close);
  // The catalogue's detail panel is called just "Detail" and is not in the table, so it is marked
  // through the collection's own pointer.
  if (m.collection) MarkClosable(m.collection->Detail, Below(m.collection->Detail, "Close"));

  Node* holder = style::Box(m.canvas, "Shortcuts", {0, 0, 0}, {0, 0});
  auto* keys = holder->Add<ui::Shortcuts>();
  keys->Menu = m.menu ? m.menu->node() : nullptr;
  // Finds the button BuildStatusButtons put in the top bar, so that has to run first.
  keys->Pause = Below(m.topBar, "Pause");
  Node** views[] = {&keys->SellButton,   &keys->WarehouseButton, &keys->MarketButton,
                    &keys->CreateButton, &keys->SquareButton,    &keys->CollectionButton};
  // Paired by index with the fields above, and equal to the button names BuildNavigation gives. A
  // name changed in one place only leaves that key's button null.
  const char* names[] = {"Sell", "Warehouse", "Market", "Create", "Square", "Collection"};
  for (size_t i = 0; i < std::size(views); ++i) *views[i] = Below(m.navBar, names[i]);
  if (m.sell) {
    keys->PickerPrevious = m.sell->PreviousPageArrow;
    keys->PickerNext = m.sell->NextPageArrow;
  }
  if (m.collection) {
    keys->CataloguePrevious = m.collection->PreviousPageArrow;
    keys->CatalogueNext = m.collection->NextPageArrow;
  }
}

}  // namespace

// The shortcuts come last because they look up finished nodes: the pause button and the statistics
// panel from the two calls before, and the menu, navigation bar and catalogue from BuildShell.
void BuildControls(MainScene& m) {
  BuildStatusButtons(m);
  BuildStatistics(m);
  BuildShortcuts(m);
}

}  // namespace scene
