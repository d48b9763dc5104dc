// The market, the warehouse screen with its expansion, and the research screen.
#include "economy/market.h"
#include "economy/material_in_warehouse.h"
#include "economy/warehouse_major.h"
#include "research/create.h"
#include "research/progress.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "ui/feedback.h"
#include "ui/grid_layout.h"

namespace scene {

namespace {

using engine::Align;
using engine::Node;

constexpr float kViewW = style::kScreenW;
using style::kViewH;
constexpr float kTop = -kViewH / 2;

engine::Node* Title(Node* view, const std::string& text) {
  Node* band = style::Panel(view, "Title", {0, kTop + 24, 0}, {kViewW, 48}, style::kPaper, 0);
  style::Text(band, "Text", text, {0, 0, 0}, {kViewW, 48}, 30, style::kBrown);
  return band;
}

Node* Grid(Node* parent, const std::string& name, engine::Vec3 pos, engine::Vec2 size, int32_t columns, float cellW,
           float cellH) {
  Node* content = style::Box(parent, name, pos, size);
  auto* grid = content->Add<ui::GridLayout>();
  grid->columns = columns;
  grid->cellWidth = cellW;
  grid->cellHeight = cellH;
  return content;
}

// A bar carrying a Progress component whose fill image is the bar's "Fill" child.
Node* ProgressBar(Node* parent, const std::string& name, engine::Vec3 pos, engine::Vec2 size, float seconds) {
  Node* bar = style::Bar(parent, name, pos, size);
  auto* progress = bar->Add<Progress>();
  progress->full = bar->child(0);
  progress->createTime = seconds;
  return bar;
}

constexpr engine::Color kRedrawFlash{255, 250, 236, 0};  // transparent at rest
constexpr engine::Color kCapacityFill{96, 160, 70, 255};
// Seconds after a redraw during which the new offers take no click: time to see that the
// offer under the pointer is another one now.
constexpr float kOfferHoldOff = 0.6f;

void BuildMarket(MainScene& m) {
  Node* view = m.marketView;
  Title(view, "市场");

  auto* market = view->Add<Market>();
  // The saved game keeps ten offers: with fewer on the market nothing could be saved at all.
  market->showMaterialCount = m.settings->IntAtLeast("Market.showMaterialCount", 10);
  // A period of no time would redraw the offers under the player's hand every frame.
  market->refreshTime = m.settings->FloatAbove("Market.refreshTime", 0);
  market->time = 0;

  const float barY = kTop + 76;
  style::Text(view, "BarCaption", "进货倒计时", {-197, barY, 0}, {116, 36}, 20, style::kText);
  Node* bar = style::Bar(view, "RefreshBar", {-70, barY, 0}, {130, 18});
  market->Full = bar->child(0);
  market->Countdown = style::Text(view, "Countdown", "", {30, barY, 0}, {60, 36}, 20, style::kBrown, Align::Left);
  m.marketAdSlot = style::Box(view, "AdSlot", {183, barY, 0}, {150, 44});
  // What the price colours mean, once for all offers.
  style::Text(view, "Legend",
              "价格对比标准价：<color=#FF0000>偏贵</color>  <color=#000000>持平</color>  "
              "<color=#36850A>便宜</color>",
              {0, kTop + 112, 0}, {500, 26}, 17, style::kMuted);

  // Ten offers in two columns of five cards.
  const float cellW = 262, cellH = 118;
  const float listTop = kTop + 130;
  const float listH = kViewH - 130 - 4;
  Node* content = Grid(view, "Content", {0, listTop + listH / 2, 0}, {2 * cellW, listH}, 2, cellW, cellH);
  market->Content = content;
  // Over the offers, after them: lights up and fades at each redraw.
  Node* flash =
      style::Panel(view, "RedrawFlash", {0, listTop + 5 * cellH / 2, 0}, {2 * cellW, 5 * cellH}, kRedrawFlash, 14);
  flash->Add<ui::Flash>()->duration = 0.45f;
  flash->Get<ui::Flash>()->peak = 200;
  market->RedrawFlash = flash;
  m.market = market;
  m.marketContent = content;

  Node* card = m.scene->CreateTemplate("Goods");
  card->size = {cellW - 8, cellH - 8};
  auto* back = card->Add<engine::Image>();
  back->color = style::kCard;
  back->shape = engine::Shape::RoundedRect;
  back->cornerRadius = 12;
  auto* goods = card->Add<Goods>();
  goods->Picture = style::PictureBox(card, "Picture", {-100, -32, 0}, 40);
  goods->Name =
      style::Fit(style::Bold(style::Text(card, "Name", "", {-28, -32, 0}, {100, 34}, 24, style::kBrown, Align::Left)));
  goods->Have = style::Text(card, "Have", "0", {82, -32, 0}, {80, 30}, 19, style::kText, Align::Right);
  style::Around(goods->Have, "库存 ");
  goods->Price = style::Text(card, "Price", "", {-60, 0, 0}, {124, 30}, 22, style::kBlack, Align::Left);
  style::Around(goods->Price, "单价 ", "元");
  goods->StandardPrice = style::Text(card, "StandardPrice", "", {62, 0, 0}, {116, 30}, 17, style::kMuted, Align::Right);
  style::Around(goods->StandardPrice, "标准价 ", "元");
  const char* captions[3] = {"买1", "买10", "买100"};
  const char* ops[3] = {"BuyOne", "BuyTen", "BuyOneHundred"};
  Node** buttons[3] = {&goods->BuyOneButton, &goods->BuyTenButton, &goods->BuyOneHundredButton};
  for (int i = 0; i < 3; ++i) {
    Node* b = style::ButtonBox(card, std::string("Buy") + std::to_string(i), captions[i],
                               {static_cast<float>(-82 + 82 * i), 34, 0}, {76, 32}, style::kHeader, 20);
    auto* button = b->Get<engine::Button>();
    button->Bind(goods, ops[i]);
    button->holdOff = kOfferHoldOff;
    *buttons[i] = b;
  }
  Node* holder = style::Box(card, "BoughtFigures", {0, -8, 0}, {0, 0});
  auto* figures = holder->Add<ui::RisingFigures>();
  figures->FigureTemplate = style::FigureTemplate(*m.scene, "BoughtFigure", 24, style::kGreen, 80);
  figures->rise = 34;
  goods->BoughtFigures = holder;
  market->GoodsTemplate = card;
}

void BuildWarehouse(MainScene& m) {
  Node* view = m.warehouseView;
  Title(view, "仓库");

  auto* major = view->Add<WarehouseMajor>();
  major->upgradeSpend = m.settings->IntAtLeast("WarehouseMajor.upgradeSpend", 0);
  major->upgradeCapacity = m.settings->IntAtLeast("WarehouseMajor.upgradeCapacity", 1);
  major->maxCapacity = m.settings->IntAtLeast("WarehouseMajor.maxCapacity", 1);
  major->ifUpgrading = false;

  // The capacity in words and as a bar, both centred.
  Node* capacityNode = style::Box(view, "Capacity", {0, kTop + 66, 0}, {300, 32});
  auto* capacity = capacityNode->Add<Capacity>();
  capacity->CapacityShow = style::Text(capacityNode, "Text", "0/0", {0, 0, 0}, {300, 32}, 24, style::kBrown);
  style::Around(capacity->CapacityShow, "仓库容量 ", "", style::kText);
  Node* fill = style::Bar(view, "CapacityBar", {0, kTop + 88, 0}, {300, 10}, kCapacityFill);
  capacity->CapacityBar = fill->child(0);

  // The offer text and the expansion bar share one line: only one of them shows at a time.
  const float introY = kTop + 114;
  major->IntroText = style::Text(view, "IntroText", "", {0, introY, 0}, {500, 30}, 20, style::kText);
  // An expansion of no time would complete every frame, adding capacity for nothing.
  Node* bar =
      ProgressBar(view, "UpgradeBar", {0, introY, 0}, {420, 20}, m.settings->FloatAbove("WarehouseMajor.duration", 0));
  bar->SetActive(false);
  major->Progress = bar;

  // The expand button and its ad offer, centred together whichever of them shows.
  Node* row = style::Box(view, "UpgradeRow", {0, kTop + 150, 0}, {500, 46});
  row->Add<ui::RowLayout>()->spacing = 16;
  Node* button = style::ButtonBox(row, "UpgradeButton", "扩容", {0, 0, 0}, {140, 46}, style::kHeader, 24);
  button->Get<engine::Button>()->Bind(major, "Upgrade");
  major->UpgradeButton = button;
  major->UpgradeButtonText = button->child(0);
  m.warehouseAdSlot = style::Box(row, "AdSlot", {0, 0, 0}, {150, 46});

  style::Text(view, "ListCaption", "库存食材（按最近的市场价格卖出）", {0, kTop + 190, 0}, {500, 24}, 17,
              style::kMuted);

  // All materials: two columns of nine rows above the navigation bar (more draw smaller).
  const float cellW = 262, cellH = 58;
  const float listTop = kTop + 204;
  const float listH = kViewH - 204;
  Node* content = Grid(view, "Content", {0, listTop + listH / 2, 0}, {2 * cellW, listH}, 2, cellW, cellH);
  content->Get<ui::GridLayout>()->shrinkToFit = true;
  major->Content = content;

  Node* row2 = m.scene->CreateTemplate("MaterialInWarehouse");
  row2->size = {cellW - 6, cellH - 4};
  auto* back = row2->Add<engine::Image>();
  back->color = style::kCard;
  back->shape = engine::Shape::RoundedRect;
  back->cornerRadius = 10;
  auto* material = row2->Add<MaterialInWarehouse>();
  material->Picture = style::PictureBox(row2, "Picture", {-108, -13, 0}, 26);
  material->Name =
      style::Fit(style::Bold(style::Text(row2, "Name", "", {-57, -13, 0}, {72, 24}, 19, style::kBrown, Align::Left)));
  material->Price = style::Text(row2, "Price", "", {26, -13, 0}, {90, 24}, 18, style::kBlack, Align::Left);
  style::Around(material->Price, "售价 ", "元");
  material->Have = style::Text(row2, "Have", "", {95, -13, 0}, {56, 24}, 17, style::kText, Align::Right);
  style::Around(material->Have, "存 ");
  const char* captions[3] = {"卖1", "卖10", "卖100"};
  const char* ops[3] = {"SellOne", "SellTen", "SellOneHundred"};
  Node** buttons[3] = {&material->SellOneButton, &material->SellTenButton, &material->SellOneHundredButton};
  for (int i = 0; i < 3; ++i) {
    Node* b = style::CaptionedButton(row2, std::string("Sell") + std::to_string(i), captions[i],
                                     {static_cast<float>(-82 + 82 * i), 13, 0}, {78, 26}, style::kAccentDark, 17);
    b->Get<engine::Button>()->Bind(material, ops[i]);
    *buttons[i] = b;
  }
  major->MaterialTemplate = row2;
  m.warehouseMajor = major;
}

void BuildResearch(MainScene& m) {
  Node* view = m.createView;
  Title(view, "研发");

  auto* create = view->Add<Create>();
  create->CreateSpend = m.settings->IntAtLeast("Create.CreateSpend", 0);
  create->failCompensate = m.settings->IntAtLeast("Create.failCompensate", 0);
  create->successCompensate = m.settings->IntAtLeast("Create.successCompensate", 0);
  create->emptyWeight = m.settings->IntAtLeast("Create.emptyWeight", 0);
  create->state = 1;
  create->mealId = 0;

  Node* kitchen = style::Panel(view, "Kitchen", {0, kTop + 200, 0}, {460, 280}, style::kCard, 18);
  style::Text(kitchen, "Heading", "小吃研究所", {0, -95, 0}, {400, 44}, 32, style::kHeader);
  Node* about = style::Text(kitchen, "About",
                            "投入资金研发新小吃，成功后即可上架出售。\n研发失败会提升厨艺。厨艺越高，成功率越高。",
                            {0, -5, 0}, {410, 110}, 20, style::kText);
  about->Get<engine::Label>()->wrap = true;
  style::Text(kitchen, "Cost", "每次研发花费" + std::to_string(create->CreateSpend) + "元", {0, 90, 0}, {400, 36}, 24,
              style::kBrown);

  // The chance and the research bar share one line: the chance while idle, the bar otherwise.
  const float lineY = kTop + 380;
  create->Probability = style::Text(view, "Probability", "", {0, lineY, 0}, {460, 40}, 28, style::kBrown);
  Node* bar = ProgressBar(view, "ResearchBar", {0, lineY, 0}, {420, 28}, m.settings->FloatAbove("Create.duration", 0));
  bar->SetActive(false);
  create->Progress = bar;
  // Cook points are what raises the chance: they stand right under it.
  create->CookPoints = style::Text(view, "CookPoints", "", {0, lineY + 38, 0}, {460, 30}, 20, style::kText);
  style::Around(create->CookPoints, "当前厨艺 ", "点（小吃升级、研发失败时增加）");

  Node* button = style::ButtonBox(view, "CreateButton", "研发", {0, kTop + 490, 0}, {240, 72}, style::kHeader, 30);
  button->Get<engine::Button>()->Bind(create, "CreateMeal");
  create->CreateButton = button;
  create->CreateButtonText = button->child(0);
  m.createAdSlot = style::Box(view, "AdSlot", {0, kTop + 580, 0}, {240, 64});

  // The result panel sits over everything but the menu and the tips; it opens by scale.
  Node* card = nullptr;
  Node* panel = style::Modal(m.popupLayer, "NewMeal", {460, 500}, &card);
  panel->scale = {0, 0, 0};
  style::Text(card, "Heading", "研发结果", {0, -205, 0}, {400, 44}, 30, style::kHeader);
  create->NewMealPicture = style::PictureBox(card, "Picture", {0, -135, 0}, 88);
  create->NewMealDesc = style::Text(card, "NewMealDesc", "", {0, -45, 0}, {420, 80}, 24, style::kText);
  create->NewMealDesc->Get<engine::Label>()->wrap = true;
  create->NewMealBuff = style::Text(card, "NewMealBuff", "", {0, 45, 0}, {420, 90}, 22, style::kBrown);
  create->NewMealBuff->Get<engine::Label>()->wrap = true;
  create->NewMealTips =
      style::Text(card, "NewMealTips", "新小吃已加入菜单，快去摊位上架吧！", {0, 120, 0}, {420, 36}, 22, style::kGreen);
  Node* confirm = style::ButtonBox(card, "Confirm", "确定", {0, 196, 0}, {180, 56}, style::kHeader, 26);
  confirm->Get<engine::Button>()->Bind(create, "ConfirmNewMeal");
  create->NewMeal = panel;
  m.create = create;
}

}  // namespace

void BuildEconomy(MainScene& m) {
  BuildMarket(m);
  BuildWarehouse(m);
  BuildResearch(m);
}

}  // namespace scene
