// The day clock and the event display in the top bar, the idle catch-up with its banner and
// summary, and the square with the lucky wheel and the food festival.
#include "calendar/date.h"
#include "calendar/event.h"
#include "calendar/sleep_controller.h"
#include "research/progress.h"
#include "scene/festival_texts.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "square/crazy_thursday.h"
#include "square/square.h"
#include "square/turntable.h"
#include "stall/sell.h"
#include "ui/grid_layout.h"

namespace scene {

namespace {

using engine::Align;
using engine::Color;
using engine::Node;

constexpr float kViewW = style::kScreenW;
using style::kViewH;
constexpr float kTop = -kViewH / 2;

void SetBold(Node* n) {
  n->Get<engine::Label>()->bold = true;
}

// A card over a shade the size of its parent view; returns the root (scaled to open).
Node* ViewPopup(Node* parent, const std::string& name, engine::Vec2 viewSize, engine::Vec2 cardSize, Node** card) {
  Node* root = style::Panel(parent, name, {0, 0, 0}, viewSize, style::kShade, 0);
  root->Add<engine::Button>();  // swallows clicks behind the card
  *card = style::Panel(root, "Card", {0, 0, 0}, cardSize, style::kPaper, 18);
  return root;
}

Node* WrapText(Node* parent, const std::string& name, const std::string& text, engine::Vec3 pos, engine::Vec2 size,
               int fontSize, Color color = style::kText) {
  Node* n = style::Text(parent, name, text, pos, size, fontSize, color);
  n->Get<engine::Label>()->wrap = true;
  return n;
}

// ---- top bar: day, weekday, day bar, event icon and its duration bar --------------------------

struct TopBarParts {
  Date* date = nullptr;
  Event* event = nullptr;
};

TopBarParts BuildTopBar(MainScene& m) {
  // The right half of the bar; the money and cook points sit on the left.
  Node* area = style::Box(m.topBar, "Calendar", {135, 0, 0}, {250, 130});
  auto* date = area->Add<Date>();
  // A day of no length would turn the calendar over in every frame.
  date->refreshTime = m.settings->FloatAbove("Date.refreshTime", 0);
  date->time = m.settings->FloatAtLeast("Date.time", 0);
  date->Day = style::Text(area, "Day", "第1天", {-60, -38, 0}, {120, 40}, 28, style::kWhite);
  SetBold(date->Day);
  date->Week = style::Text(area, "Week", "星期一", {60, -38, 0}, {120, 40}, 26, style::kWhite);
  Node* dayBar = style::Bar(area, "DayBar", {0, -6, 0}, {230, 14}, style::kAccent, style::kHeaderDark);
  date->Full = dayBar->child(0);

  // The event: an icon (hidden at scale 0 until an event runs) that opens the detail panel,
  // and its duration bar beside it (inactive until an event runs).
  Node* eventNode = style::Box(area, "Event", {0, 36, 0}, {250, 48});
  auto* event = eventNode->Add<Event>();
  event->eventPro = m.settings->IntInRange("Event.eventPro", 0, 100);
  event->panelShowDuration = m.settings->IntAtLeast("Event.panelShowDuration", 0);
  event->time = 0;

  Node* icon = style::Panel(eventNode, "EventIcon", {-92, 0, 0}, {66, 40}, style::kAccent, 12);
  icon->Add<engine::Button>()->Bind(event, "ShowEventDisplayPanel");
  style::Text(icon, "Caption", "事件", {-10, 0, 0}, {40, 36}, 20, style::kBrown);
  event->EventIconText = style::Text(icon, "Arrow", "↑", {19, 0, 0}, {24, 36}, 26, style::kHeaderDark);
  SetBold(event->EventIconText);
  icon->scale = {0, 0, 0};
  event->EventIcon = icon;

  Node* bar = style::Bar(eventNode, "EventProgress", {34, 0, 0}, {170, 14}, style::kWhite, style::kHeaderDark);
  auto* progress = bar->Add<Progress>();
  progress->full = bar->child(0);
  // Above zero, so the hidden bar never reads as a finished event.
  progress->createTime = m.settings->FloatAbove("Event.barFullTime", 0);
  bar->SetActive(false);
  event->Progress = bar;
  return {date, event};
}

// ---- popups: the announcement and the detail panel --------------------------------------------

void BuildEventPanels(MainScene& m, Event* event) {
  Node* card = nullptr;
  Node* panel = style::Modal(m.popupLayer, "EventPanel", {440, 320}, &card);
  style::Text(card, "Title", "突发事件", {0, -120, 0}, {400, 44}, 30, style::kHeader);
  SetBold(card->child(0));
  event->EventPanelDesc = WrapText(card, "Desc", "", {0, -30, 0}, {390, 120}, 24);
  event->EventPanelTips = style::Text(card, "Countdown", "", {0, 60, 0}, {300, 32}, 20, style::kMuted);
  Node* ok = style::ButtonBox(card, "Close", "知道了", {0, 115, 0}, {170, 52}, style::kHeader, 24);
  ok->Get<engine::Button>()->Bind(event, "HideEventPanel");
  panel->scale = {0, 0, 0};
  event->EventPanel = panel;

  Node* dcard = nullptr;
  Node* detail = style::Modal(m.popupLayer, "EventDisplayPanel", {440, 300}, &dcard);
  style::Text(dcard, "Title", "当前事件", {0, -110, 0}, {400, 44}, 30, style::kHeader);
  SetBold(dcard->child(0));
  event->EventDisplayDesc = WrapText(dcard, "Desc", "", {0, -20, 0}, {390, 120}, 24);
  Node* close = style::ButtonBox(dcard, "Close", "关闭", {0, 105, 0}, {170, 52}, style::kHeader, 24);
  close->Get<engine::Button>()->Bind(event, "HideEventDisplayPanel");
  detail->scale = {0, 0, 0};
  event->EventDisplayPanel = detail;
}

// ---- idle catch-up: banner and the summary ----------------------------------------------------

void BuildIdle(MainScene& m) {
  Node* holder = style::Box(m.canvas, "Idle", {0, 0, 0}, {0, 0});
  auto* sleep = holder->Add<SleepController>();

  Node* banner = style::Panel(m.popupLayer, "Guaji", {0, -330, 0}, {300, 50}, style::kBrown, 25);
  style::Text(banner, "Text", "挂机加速中…", {0, 0, 0}, {280, 44}, 26, style::kAccent);
  banner->SetActive(false);
  sleep->Guaji = banner;

  Node* card = nullptr;
  // Wide enough that a usual summary stays on one line instead of leaving "0天" alone on
  // the next.
  Node* summary = style::Modal(m.popupLayer, "AwaySummary", {490, 280}, &card);
  style::Text(card, "Title", "欢迎回来", {0, -95, 0}, {400, 44}, 30, style::kHeader);
  SetBold(card->child(0));
  sleep->AwaySummaryText = WrapText(card, "Text", "", {0, -10, 0}, {450, 100}, 22);
  Node* ok = style::ButtonBox(card, "Close", "好的", {0, 90, 0}, {170, 52}, style::kHeader, 24);
  ok->Get<engine::Button>()->Bind(sleep, "HideAwaySummary");
  summary->scale = {0, 0, 0};
  sleep->AwaySummary = summary;
}

// ---- the wheel --------------------------------------------------------------------------------

// The disc's sectors for a pointer at the top of the disc.
//
// Angles on the disc are measured from its local +x axis, counter-clockwise on screen, and a
// node's rotation turns the same way. The pointer sits at screen angle 90 (straight up). After a
// spin the disc has turned by a degrees, so the disc angle under the pointer is 90 - a. A sector
// of whole final angles first..last therefore covers disc angles (90 - last - 0.5, 90 - first +
// 0.5]: half a degree of margin each side, so a whole-degree stop never sits on a spoke. Going
// counter-clockwise from disc angle 90.5 (final angle 359.5), final angles fall, so the sectors
// are listed from the last (the recipe prize) down to the first (nothing), each as wide as its
// count of whole degrees.
void WheelSectors(engine::Image& disc) {
  const Color colours[6] = {{236, 220, 196, 255}, {244, 176, 52, 255}, {232, 120, 64, 255},
                            {214, 84, 52, 255},   {168, 58, 34, 255},  {96, 60, 36, 255}};
  const char* captions[6] = {"谢谢参与", "5000元", "10000元", "20000元", "50000元", "大奖"};
  disc.shape = engine::Shape::Wheel;
  disc.wheelStart = 90.5f;
  disc.sectors.clear();
  float end = disc.wheelStart;
  for (int s = 5; s >= 0; --s) {
    end += static_cast<float>(square::kSectors[s].last - square::kSectors[s].first + 1);
    disc.sectors.push_back({end, colours[s], captions[s]});
  }
}

Node* ResultPanel(Node* wheel, Turntable* turntable, const std::string& name, const std::string& title,
                  const std::string& text, int32_t order, Node** desc) {
  Node* card = nullptr;
  Node* panel = ViewPopup(wheel, name, {kViewW, kViewH}, {420, 280}, &card);
  style::Text(card, "Title", title, {0, -90, 0}, {380, 44}, 30, style::kHeader);
  SetBold(card->child(0));
  Node* body = WrapText(card, "Desc", text, {0, -10, 0}, {380, 90}, 24);
  if (desc) *desc = body;
  Node* ok = style::ButtonBox(card, "Close", "确定", {0, 90, 0}, {170, 52}, style::kHeader, 24);
  ok->Get<engine::Button>()->Bind(turntable, "Reset", engine::Json::array({order}));
  panel->scale = {0, 0, 0};
  return panel;
}

Turntable* BuildWheel(MainScene& m, Node* view) {
  Node* wheel = style::Panel(view, "Turntable", {0, 0, 0}, {kViewW, kViewH}, style::kBackground, 0);
  wheel->tag = "Turntableview";
  auto* turntable = wheel->Add<Turntable>();
  turntable->spend = m.settings->IntAtLeast("Turntable.spend", 0);

  Node* band = style::Panel(wheel, "Title", {0, kTop + 24, 0}, {kViewW, 48}, style::kPaper, 0);
  style::Text(band, "Text", "幸运转盘", {0, 0, 0}, {kViewW, 48}, 30, style::kBrown);
  Node* exit = style::ButtonBox(wheel, "Exit", "返回", {-205, kTop + 24, 0}, {100, 40}, style::kBrown, 22);
  exit->Get<engine::Button>()->Bind(turntable, "Exit");

  const float discY = kTop + 290;
  Node* rim = style::Panel(wheel, "Rim", {0, discY, 0}, {420, 420}, style::kBrown, 0);
  rim->Get<engine::Image>()->shape = engine::Shape::Circle;
  Node* table = style::Box(wheel, "Table", {0, discY, 0}, {400, 400});
  WheelSectors(*table->Add<engine::Image>());
  turntable->Table = table;
  Node* hub = style::Panel(wheel, "Hub", {0, discY, 0}, {56, 56}, style::kPaper, 0);
  hub->Get<engine::Image>()->shape = engine::Shape::Circle;
  // The pointer at the top of the disc (see WheelSectors): a diamond whose lower tip touches
  // the rim straight above the hub.
  Node* pointer = style::Panel(wheel, "Pointer", {0, discY - 214, 0}, {30, 30}, style::kHeaderDark, 0);
  pointer->rotationZ = 45;

  // Caption and value as one centred line each.
  turntable->Gift5Intro =
      style::Text(wheel, "Gift5Intro", "黑暗料理配方", {0, kTop + 538, 0}, {360, 34}, 24, style::kHeader);
  style::Around(turntable->Gift5Intro, "大奖：", "", style::kText);
  turntable->Time = style::Text(wheel, "Time", "0/5", {0, kTop + 576, 0}, {300, 34}, 22, style::kText);
  style::Around(turntable->Time, "今日次数：");

  // The spin button and the extra-spin offer, centred together whichever of them shows.
  Node* row = style::Box(wheel, "SpinRow", {0, kTop + 648, 0}, {kViewW, 64});
  row->Add<ui::RowLayout>()->spacing = 16;
  Node* spin = style::ButtonBox(row, "Play", "抽奖 " + std::to_string(turntable->spend) + "元", {0, 0, 0}, {200, 64},
                                style::kHeader, 26);
  spin->Get<engine::Button>()->Bind(turntable, "Play");
  turntable->PlayButton = spin;
  // Shown only when the day's spins are used up; the advertising side binds its click.
  Node* ad = style::ButtonBox(row, "ADTime", "看视频再转一次", {0, 0, 0}, {200, 64}, style::kGreen, 22);
  ad->SetActive(false);
  turntable->ADTime = ad;

  // Covers the controls from the start of a spin until its result is closed.
  Node* mask = style::Panel(wheel, "Mask", {0, 0, 0}, {kViewW, kViewH}, Color{40, 24, 12, 40}, 0);
  mask->Add<engine::Button>();
  mask->SetActive(false);
  turntable->Mask = mask;

  turntable->NoGiftPanle =
      ResultPanel(wheel, turntable, "NoGiftPanle", "很遗憾", "这次什么也没抽到，明天再来吧", 0, nullptr);
  turntable->Gift1Panel =
      ResultPanel(wheel, turntable, "Gift1Panel", "恭喜", "获得了奖金<color=#666600>5000元</color>", 1, nullptr);
  turntable->Gift2Panel =
      ResultPanel(wheel, turntable, "Gift2Panel", "恭喜", "获得了奖金<color=#666600>10000元</color>", 2, nullptr);
  turntable->Gift3Panel =
      ResultPanel(wheel, turntable, "Gift3Panel", "恭喜", "获得了奖金<color=#666600>20000元</color>", 3, nullptr);
  turntable->Gift4Panel =
      ResultPanel(wheel, turntable, "Gift4Panel", "恭喜", "获得了奖金<color=#666600>50000元</color>", 4, nullptr);
  turntable->Gift5Panel = ResultPanel(wheel, turntable, "Gift5Panel", "大奖", "", 5, &turntable->Gift5PanelDesc);
  // The recipe won, pictured over the title (empty for the money prize).
  Node* prizeCard = turntable->Gift5Panel->child(0);
  turntable->Gift5Picture = style::PictureBox(prizeCard, "Picture", {0, -142, 0}, 76);

  wheel->SetActive(false);
  return turntable;
}

// ---- the festival -----------------------------------------------------------------------------

Node* FestivalBuff(Node* parent, const std::string& name, const std::string& title, const std::string& text) {
  Node* card = style::Panel(parent, name, {0, kTop + 230, 0}, {470, 250}, style::kCard, 16);
  style::Text(card, "Title", title, {0, -85, 0}, {440, 44}, 30, style::kHeader);
  SetBold(card->child(0));
  WrapText(card, "Desc", text, {0, 20, 0}, {420, 150}, 24);
  card->SetActive(false);
  return card;
}

CrazyThursday* BuildFestival(MainScene& m, Node* view) {
  Node* panel = style::Panel(view, "CrazyThursday", {0, 0, 0}, {kViewW, kViewH}, style::kBackground, 0);
  auto* festival = panel->Add<CrazyThursday>();
  festival->spend = m.settings->IntAtLeast("CrazyThursday.spend", 0);

  Node* band = style::Panel(panel, "Title", {0, kTop + 24, 0}, {kViewW, 48}, style::kPaper, 0);
  style::Text(band, "Text", "疯狂星期四美食节", {0, 0, 0}, {kViewW, 48}, 30, style::kBrown);
  Node* exit = style::ButtonBox(panel, "Exit", "返回", {-205, kTop + 24, 0}, {100, 40}, style::kBrown, 22);
  exit->Get<engine::Button>()->Bind(festival, "Exit");

  // Seen only while no buff set is drawn; a drawn set's card covers it.
  style::Text(panel, "Waiting", "本周美食节主题尚未揭晓", {0, kTop + 230, 0}, {440, 40}, 24, style::kMuted);
  festival->Buff1 = FestivalBuff(panel, "Buff1", kFestivalSets[0].title, kFestivalSets[0].effect);
  festival->Buff2 = FestivalBuff(panel, "Buff2", kFestivalSets[1].title, kFestivalSets[1].effect);

  style::Text(panel, "Rule", "参与后，本周美食节的加成作用于你的摊位，到周五开始时结束", {0, kTop + 400, 0}, {460, 70},
              22, style::kText)
      ->Get<engine::Label>()
      ->wrap = true;
  style::Text(panel, "Price", "参与费用：" + std::to_string(festival->spend) + "元", {0, kTop + 460, 0}, {300, 36}, 24,
              style::kText);
  Node* play = style::ButtonBox(panel, "PlayButton", "参与", {0, kTop + 540, 0}, {220, 68}, style::kHeader, 28);
  play->Get<engine::Button>()->Bind(festival, "Play");
  festival->PlayButton = play;

  panel->SetActive(false);
  return festival;
}

// ---- the square -------------------------------------------------------------------------------

// An entry of the square: its caption, a line on what it offers and its 进入 button.
Node* EntryCard(Node* view, const std::string& name, const std::string& caption, const std::string& hint, float y,
                Square* square, const char* op) {
  Node* card = style::Panel(view, name, {0, y, 0}, {480, 150}, style::kCard, 16);
  Node* title = style::Text(card, "Caption", caption, {-55, -22, 0}, {340, 40}, 22, style::kBrown, Align::Left);
  SetBold(title);
  WrapText(card, "Hint", hint, {-55, 28, 0}, {340, 56}, 20, style::kMuted)->Get<engine::Label>()->align = Align::Left;
  Node* enter = style::ButtonBox(card, "Enter", "进入", {175, 0, 0}, {100, 56}, style::kHeader, 24);
  enter->Get<engine::Button>()->Bind(square, op);
  return enter;
}

void BuildSquare(MainScene& m) {
  Node* view = m.squareView;
  auto* square = view->Add<Square>();
  Node* band = style::Panel(view, "Title", {0, kTop + 24, 0}, {kViewW, 48}, style::kPaper, 0);
  style::Text(band, "Text", "广场", {0, 0, 0}, {kViewW, 48}, 30, style::kBrown);
  square->TurnTableEnter =
      EntryCard(view, "TurnTableEntry", "幸运转盘（周六、周日开放）", "每天五次机会，赢取奖金或稀有的黑暗料理配方",
                kTop + 160, square, "EnterTurnTable");
  square->CrazyThursdayEnter =
      EntryCard(view, "CrazyThursdayEntry", "疯狂星期四美食节（周四开放）",
                "交一次参与费，本周美食节的加成全天作用于摊位", kTop + 340, square, "EnterCrazyThursday");

  Turntable* turntable = BuildWheel(m, view);
  CrazyThursday* festival = BuildFestival(m, view);
  square->TurnTable = turntable->node();
  square->CrazyThursday = festival->node();
  m.turntable = turntable;
  m.crazyThursday = festival;
}

}  // namespace

void BuildCalendar(MainScene& m) {
  TopBarParts top = BuildTopBar(m);
  BuildEventPanels(m, top.event);
  BuildIdle(m);
  BuildSquare(m);

  top.date->Event = top.event->node();
  top.date->CrazyThursday = m.crazyThursday->node();
  m.date = top.date;
  m.event = top.event;

  engine::Node* sellNode = nullptr;
  if (m.sell) {
    sellNode = m.sell->node();
    m.sell->Event = top.event->node();
    m.sell->CrazyThursday = m.crazyThursday->node();
  }
  top.event->Sell = sellNode;
  top.event->Meals = m.sellContent;
  m.crazyThursday->Sell = sellNode;
}

}  // namespace scene
