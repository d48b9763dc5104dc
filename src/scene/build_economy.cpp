// The market, the warehouse screen with its expansion, and the research screen.
#include "economy/market.h"
#include "economy/material_in_warehouse.h"
#include "economy/warehouse_major.h"
#include "research/create.h"
#include "research/progress.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "ui/grid_layout.h"

namespace scene {

namespace {

using engine::Align;
using engine::Node;

constexpr float kViewW = style::kScreenW;
constexpr float kViewH = 730;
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

void BuildMarket(MainScene& m) {
  Node* view = m.marketView;
  Title(view, "集市");

  auto* market = view->Add<Market>();
  // The saved game keeps ten offers: with fewer on the market nothing could be saved at all.
  market->showMaterialCount = m.settings->IntAtLeast("Market.showMaterialCount", 10);
  // A period of no time would redraw the offers under the player's hand every frame.
  market->refreshTime = m.settings->FloatAbove("Market.refreshTime", 0);
  market->time = 0;

  const float barY = kTop + 82;
  style::Text(view, "BarCaption", "进货倒计时", {-190, barY, 0}, {130, 40}, 22, style::kText);
  Node* bar = style::Bar(view, "RefreshBar", {5, barY, 0}, {240, 22});
  market->Full = bar->child(0);
  m.marketAdSlot = style::Box(view, "AdSlot", {200, barY, 0}, {120, 48});

  // Ten offers in two columns of five cards.
  const float cellW = 262, cellH = 120;
  const float listTop = kTop + 112;
  const float listH = kViewH - 112 - 6;
  Node* content = Grid(view, "Content", {0, listTop + listH / 2, 0}, {2 * cellW, listH}, 2, cellW, cellH);
  market->Content = content;
  m.market = market;
  m.marketContent = content;

  Node* card = m.scene->CreateTemplate("Goods");
  card->size = {cellW - 8, cellH - 8};
  auto* back = card->Add<engine::Image>();
  back->color = style::kCard;
  back->shape = engine::Shape::RoundedRect;
  back->cornerRadius = 12;
  auto* goods = card->Add<Goods>();
  goods->Name = style::Text(card, "Name", "", {0, -36, 0}, {230, 34}, 26, style::kBrown);
  goods->Name->Get<engine::Label>()->bold = true;
  style::Text(card, "PriceCaption", "单价", {-88, -2, 0}, {50, 30}, 20, style::kMuted);
  goods->Price = style::Text(card, "Price", "", {-40, -2, 0}, {50, 30}, 24, style::kBlack, Align::Left);
  style::Text(card, "HaveCaption", "库存", {30, -2, 0}, {50, 30}, 20, style::kMuted);
  goods->Have = style::Text(card, "Have", "0", {80, -2, 0}, {60, 30}, 24, style::kText, Align::Left);
  const char* captions[3] = {"买1", "买10", "买100"};
  const char* ops[3] = {"BuyOne", "BuyTen", "BuyOneHundred"};
  for (int i = 0; i < 3; ++i) {
    Node* b = style::ButtonBox(card, std::string("Buy") + std::to_string(i), captions[i],
                               {static_cast<float>(-80 + 80 * i), 34, 0}, {74, 36}, style::kHeader, 22);
    b->Get<engine::Button>()->Bind(goods, ops[i]);
  }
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

  const float capY = kTop + 70;
  style::Text(view, "CapacityCaption", "仓库容量：", {-150, capY, 0}, {140, 36}, 24, style::kText, Align::Right);
  Node* capacityNode = style::Box(view, "Capacity", {0, capY, 0}, {160, 36});
  auto* capacity = capacityNode->Add<Capacity>();
  capacity->CapacityShow =
      style::Text(capacityNode, "Text", "0/0", {0, 0, 0}, {160, 36}, 26, style::kBrown, Align::Left);

  // The offer text and the expansion bar share one line: only one of them shows at a time.
  const float introY = kTop + 115;
  major->IntroText = style::Text(view, "IntroText", "", {0, introY, 0}, {500, 36}, 22, style::kText);
  // An expansion of no time would complete every frame, adding capacity for nothing.
  Node* bar =
      ProgressBar(view, "UpgradeBar", {0, introY, 0}, {440, 24}, m.settings->FloatAbove("WarehouseMajor.duration", 0));
  bar->SetActive(false);
  major->Progress = bar;

  const float buttonY = kTop + 165;
  Node* button = style::ButtonBox(view, "UpgradeButton", "扩容", {-70, buttonY, 0}, {150, 50}, style::kHeader, 26);
  button->Get<engine::Button>()->Bind(major, "Upgrade");
  major->UpgradeButton = button;
  major->UpgradeButtonText = button->child(0);
  m.warehouseAdSlot = style::Box(view, "AdSlot", {100, buttonY, 0}, {150, 50});

  style::Text(view, "ListCaption", "库存食材（按最近的集市价格卖出）", {0, kTop + 212, 0}, {500, 30}, 20,
              style::kMuted);

  // Up to seventeen materials: two columns of nine rows, all of which must fit above the
  // navigation bar.
  const float cellW = 262, cellH = 54;
  const float listTop = kTop + 232;
  const float listH = kViewH - 232;
  Node* content = Grid(view, "Content", {0, listTop + listH / 2, 0}, {2 * cellW, listH}, 2, cellW, cellH);
  major->Content = content;

  Node* row = m.scene->CreateTemplate("MaterialInWarehouse");
  row->size = {cellW - 6, cellH - 4};
  auto* back = row->Add<engine::Image>();
  back->color = style::kCard;
  back->shape = engine::Shape::RoundedRect;
  back->cornerRadius = 10;
  auto* material = row->Add<MaterialInWarehouse>();
  material->Name = style::Text(row, "Name", "", {-66, -12, 0}, {110, 24}, 20, style::kBrown, Align::Left);
  material->Price = style::Text(row, "Price", "", {18, -12, 0}, {50, 24}, 20, style::kBlack);
  style::Text(row, "HaveCaption", "存", {60, -12, 0}, {24, 24}, 20, style::kMuted);
  material->Have = style::Text(row, "Have", "", {100, -12, 0}, {56, 24}, 20, style::kText, Align::Left);
  const char* captions[3] = {"卖1", "卖10", "卖100"};
  const char* ops[3] = {"SellOne", "SellTen", "SellOneHundred"};
  for (int i = 0; i < 3; ++i) {
    Node* b = style::ButtonBox(row, std::string("Sell") + std::to_string(i), captions[i],
                               {static_cast<float>(-82 + 82 * i), 12, 0}, {76, 24}, style::kAccentDark, 20);
    b->Get<engine::Button>()->Bind(material, ops[i]);
  }
  major->MaterialTemplate = row;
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
  Node* about = style::Text(kitchen, "About", "投入资金研发新小吃，成功后即可在摊位上架出售。研发失败也能提升厨艺。",
                            {0, -10, 0}, {400, 90}, 22, style::kText);
  about->Get<engine::Label>()->wrap = true;
  style::Text(kitchen, "Cost", "每次研发花费" + std::to_string(create->CreateSpend) + "元", {0, 85, 0}, {400, 36}, 24,
              style::kBrown);

  // The chance and the research bar share one line: the chance while idle, the bar otherwise.
  const float lineY = kTop + 400;
  create->Probability = style::Text(view, "Probability", "", {0, lineY, 0}, {460, 40}, 28, style::kBrown);
  Node* bar = ProgressBar(view, "ResearchBar", {0, lineY, 0}, {420, 28}, m.settings->FloatAbove("Create.duration", 0));
  bar->SetActive(false);
  create->Progress = bar;

  Node* button = style::ButtonBox(view, "CreateButton", "研发", {0, kTop + 480, 0}, {240, 72}, style::kHeader, 30);
  button->Get<engine::Button>()->Bind(create, "CreateMeal");
  create->CreateButtonText = button->child(0);
  m.createAdSlot = style::Box(view, "AdSlot", {0, kTop + 570, 0}, {240, 64});

  // The result panel sits over everything but the menu and the tips; it opens by scale.
  Node* card = nullptr;
  Node* panel = style::Modal(m.popupLayer, "NewMeal", {460, 440}, &card);
  panel->scale = {0, 0, 0};
  style::Text(card, "Heading", "研发结果", {0, -180, 0}, {400, 44}, 30, style::kHeader);
  create->NewMealDesc = style::Text(card, "NewMealDesc", "", {0, -95, 0}, {420, 100}, 24, style::kText);
  create->NewMealDesc->Get<engine::Label>()->wrap = true;
  create->NewMealBuff = style::Text(card, "NewMealBuff", "", {0, 15, 0}, {420, 100}, 22, style::kBrown);
  create->NewMealBuff->Get<engine::Label>()->wrap = true;
  create->NewMealTips =
      style::Text(card, "NewMealTips", "新小吃已加入菜单，快去摊位上架吧！", {0, 100, 0}, {420, 36}, 22, style::kGreen);
  Node* confirm = style::ButtonBox(card, "Confirm", "确定", {0, 170, 0}, {180, 56}, style::kHeader, 26);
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
