// The numbers a player decides by, as each screen writes them: the stall card's quality, sales
// toward the next level, cycle and short material; the picker's price, cycle, level and stock
// per material; the market's standard price and seconds to the next redraw; the festival on
// the stall board; and the buttons that cannot act now drawn greyed.
#include <gtest/gtest.h>

#include <functional>

#include "data/lists.h"
#include "data/tables.h"

#include "economy/market.h"
#include "economy/material_in_warehouse.h"
#include "economy/warehouse_major.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "research/create.h"
#include "square/crazy_thursday.h"
#include "square/turntable.h"
#include "stall/meal.h"
#include "stall/sell.h"
#include "state/player_attribute.h"
#include "support/game_fixture.h"
#include "support/scene_lookup.h"
#include "ui/collection.h"
#include "ui/pictures.h"

namespace {

using testing_support::Game;

using testing_support::Nth;

std::string TextOf(engine::Node* n) {
  auto* label = engine::LabelOf(n);
  return label ? label->text : "<no label>";
}

bool Available(engine::Node* n) {
  auto* b = n ? n->Get<engine::Button>() : nullptr;
  EXPECT_NE(b, nullptr);
  return b && b->available;
}

TEST(StallCard, ShowsQualitySalesTowardTheNextLevelAndTheCycle) {
  Game g;
  Meal* slot = Nth<Meal>(g);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->levelCount.size(), 3u);
  auto* p = PlayerAttribute::getInstance();
  EXPECT_EQ(TextOf(slot->QualityText), "初级");
  EXPECT_EQ(TextOf(slot->LevelProgressText), "0/" + std::to_string(slot->levelCount[0]));
  EXPECT_EQ(TextOf(slot->CycleText), "8秒");
  EXPECT_EQ(slot->Picture->Get<engine::Picture>()->glyph, PictureTable::getInstance()->Meal(5));
  EXPECT_FALSE(slot->Picture->Get<engine::Picture>()->glyph.empty());

  // One sale moves the count on the card.
  for (int32_t id : {1, 5, 7}) p->AddMaterial(id, 2);
  g.Advance(8.1f, 0.1f);
  EXPECT_EQ(TextOf(slot->LevelProgressText), "1/" + std::to_string(slot->levelCount[0]));

  // Each level shows its own threshold; the top level only the count. A cycle with a fraction
  // of a second shows its tenth.
  const std::pair<int32_t, std::string> levels[] = {{1, "熟练"}, {2, "佳品"}, {3, "极品"}};
  for (const auto& [level, word] : levels) {
    p->meals[5] = level;
    p->mealsCount[5] = 123;
    g.Ok("call Sell RefreshAllMealAttribute");
    EXPECT_EQ(TextOf(slot->QualityText), word);
    const std::string expected =
        level < 3 ? "123/" + std::to_string(slot->levelCount[static_cast<size_t>(level)]) : "123";
    EXPECT_EQ(TextOf(slot->LevelProgressText), expected) << "level " << level;
  }
  slot->cycle = 6.5f;
  slot->RefreshView();
  EXPECT_EQ(TextOf(slot->CycleText), "6.5秒");
}

TEST(StallCard, TheShortageLineMarksWhichMaterialIsShort) {
  Game g;
  Meal* slot = Nth<Meal>(g);
  auto* p = PlayerAttribute::getInstance();
  ASSERT_EQ(slot->spend, "1~1|5~1|7~1") << "the expected lines below are written for this recipe";
  // 面粉 and 葱花 in stock, no 鸡蛋: the line stays red, the two in stock are set apart in grey.
  p->AddMaterial(1, 5);
  p->AddMaterial(7, 5);
  g.Frame();
  ASSERT_TRUE(slot->stop);
  const std::string text = TextOf(slot->Material);
  EXPECT_EQ(text, "[食材不足] <color=#A89484>面粉*1 </color>鸡蛋*1 <color=#A89484>葱花*1 </color>");
  // Stock bought while it waits changes the marks at once; all there, it sells.
  p->SpendMaterial(7, 5);
  g.Frame();
  EXPECT_EQ(TextOf(slot->Material), "[食材不足] <color=#A89484>面粉*1 </color>鸡蛋*1 葱花*1 ");
  p->AddMaterial(5, 5);
  p->AddMaterial(7, 5);
  g.Frame();
  EXPECT_FALSE(slot->stop);
  EXPECT_EQ(TextOf(slot->Material), "面粉*1 鸡蛋*1 葱花*1 ");
}

TEST(Picker, EntriesShowPriceCycleLevelAndTheStockOfEachMaterial) {
  Game g;
  auto* p = PlayerAttribute::getInstance();
  p->meals[20] = 2;  // 煎饼果子 at 佳品: one 面粉, two 鸡蛋, one 葱花
  p->AddMaterial(1, 30);
  p->AddMaterial(5, 1);
  g.Ok("call Meal[1] ClickAddMeal");
  g.Frame();
  MealInSelect* entry = nullptr;
  for (auto* e : g.engine().scene().FindAll<MealInSelect>())
    if (e->id == 20) entry = e;
  ASSERT_NE(entry, nullptr);
  const auto* meal = LoadMealData::getInstance()->Find(20);
  ASSERT_NE(meal, nullptr);
  ASSERT_EQ(meal->spend, "1~1|5~2|7~1") << "the expected line below is written for this recipe";
  EXPECT_EQ(TextOf(entry->Level), "佳品");
  EXPECT_EQ(TextOf(entry->Price), std::to_string(data::IntAt(meal->priceLevel, 2)) + "元");
  EXPECT_EQ(TextOf(entry->Cycle), ui::SecondsText(data::FloatAt(meal->cycleLevel, 2)));
  EXPECT_EQ(entry->Picture->Get<engine::Picture>()->glyph, PictureTable::getInstance()->Meal(20));
  EXPECT_EQ(TextOf(entry->Materials),
            "<color=#36850A>面粉*1(存30)</color>  <color=#FF0000>鸡蛋*2(存1)</color>  "
            "<color=#FF0000>葱花*1(存0)</color>");
  // The stock follows while the picker is open.
  p->AddMaterial(5, 1);
  g.Frame();
  EXPECT_NE(TextOf(entry->Materials).find("<color=#36850A>鸡蛋*2(存2)</color>"), std::string::npos);
}

TEST(Market, OffersShowTheirStandardPriceAndTheRedrawCountsDownInSeconds) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Frame();
  auto* market = Nth<Market>(g);
  ASSERT_NE(market, nullptr);
  for (auto* offer : g.engine().scene().FindAll<Goods>()) {
    const auto* material = LoadMaterialData::getInstance()->Find(offer->id);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(TextOf(offer->StandardPrice), std::to_string(material->price));
    EXPECT_EQ(offer->Picture->Get<engine::Picture>()->glyph, PictureTable::getInstance()->Material(offer->id));
  }
  market->time = 0;
  market->RefreshProgress();
  const auto whole = static_cast<int64_t>(market->refreshTime);
  EXPECT_EQ(TextOf(market->Countdown), std::to_string(whole) + "秒");
  market->time = 0.4f;
  market->RefreshProgress();
  EXPECT_EQ(TextOf(market->Countdown), std::to_string(whole) + "秒") << "a second just begun still counts";
  market->time = market->refreshTime - 0.5f;
  market->RefreshProgress();
  EXPECT_EQ(TextOf(market->Countdown), "1秒");
}

TEST(Board, TheFestivalJoinedShowsWithItsEffectUntilItEnds) {
  Game g;
  auto* sell = Nth<Sell>(g);
  auto* festival = Nth<CrazyThursday>(g);
  ASSERT_NE(sell, nullptr);
  ASSERT_NE(festival, nullptr);
  g.Ok("set PlayerAttribute.money 100000");
  // Joined before a set is drawn: nothing applies, nothing shows.
  g.Ok("call CrazyThursday Play");
  EXPECT_FALSE(sell->FestivalBuff1->activeSelf());
  EXPECT_FALSE(sell->FestivalBuff2->activeSelf());
  g.Ok("set CrazyThursday.buffID 2");
  g.Ok("call Sell RefreshAllMealAttribute");
  EXPECT_FALSE(sell->FestivalBuff1->activeSelf());
  EXPECT_TRUE(sell->FestivalBuff2->activeSelf());
  g.Ok("call CrazyThursday OverGame");
  EXPECT_FALSE(sell->FestivalBuff2->activeSelf());
}

// Every button that cannot act now is greyed, and ungreyed once it can.
TEST(Buttons, ThoseThatCannotActNowAreGreyed) {
  Game g;
  g.Ok("call Menu NewGame");
  g.Frame();
  auto* p = PlayerAttribute::getInstance();
  Goods* offer = Nth<Goods>(g);
  Meal* locked = Nth<Meal>(g, 2);
  auto* major = Nth<WarehouseMajor>(g);
  auto* create = Nth<Create>(g);
  auto* wheel = Nth<Turntable>(g);
  auto* festival = Nth<CrazyThursday>(g);
  ASSERT_TRUE(offer && locked && major && create && wheel && festival);
  ASSERT_TRUE(locked->isLock);

  struct Case {
    const char* what;
    std::function<void()> set;
    engine::Node* button;
    bool available;
  };
  const int32_t price = offer->price;
  const std::vector<Case> cases = {
      {"buy 10 with money for 9", [&] { p->money = price * 9; }, offer->BuyTenButton, false},
      {"buy 1 with money for 9", [&] { p->money = price * 9; }, offer->BuyOneButton, true},
      {"buy 100 with room for 99",
       [&] {
         p->money = price * 100;
         p->capacityMax = static_cast<int32_t>(p->StoredUnits()) + 99;
       },
       offer->BuyOneHundredButton, false},
      {"unlock without the money", [&] { p->money = locked->unLockMoney - 1; }, locked->UnlockButton, false},
      {"unlock with the money", [&] { p->money = locked->unLockMoney; }, locked->UnlockButton, true},
      {"expand without the money", [&] { p->money = major->upgradeSpend - 1; }, major->UpgradeButton, false},
      {"expand while expanding",
       [&] {
         p->money = major->upgradeSpend * 2;
         major->ifUpgrading = true;
       },
       major->UpgradeButton, false},
      {"expand", [&] { major->ifUpgrading = false; }, major->UpgradeButton, true},
      {"research without the money", [&] { p->money = create->CreateSpend - 1; }, create->CreateButton, false},
      {"research while researching",
       [&] {
         p->money = create->CreateSpend;
         create->state = 2;
       },
       create->CreateButton, false},
      {"harvest", [&] { create->state = 3; }, create->CreateButton, true},
      {"spin with the spins used up",
       [&] {
         p->money = wheel->spend;
         p->currntTurnTableTime = p->turnTableMaxTime;
       },
       wheel->PlayButton, false},
      {"spin without the money",
       [&] {
         p->currntTurnTableTime = 0;
         p->money = wheel->spend - 1;
       },
       wheel->PlayButton, false},
      {"spin", [&] { p->money = wheel->spend; }, wheel->PlayButton, true},
      {"join when joined",
       [&] {
         p->money = festival->spend;
         festival->isPlaying = true;
       },
       festival->PlayButton, false},
      {"join", [&] { festival->isPlaying = false; }, festival->PlayButton, true},
  };
  for (const Case& c : cases) {
    c.set();
    // The wheel and the festival are panels that run only while open.
    wheel->RefreshTime();
    festival->Refresh();
    g.Frame();
    EXPECT_EQ(Available(c.button), c.available) << c.what;
  }

  // A stored material's sell buttons by the units in stock.
  p->money = 0;
  p->capacityMax = 100000;
  p->RecordCurrentPrice(1, 3);
  p->AddMaterial(1, 12);
  g.Ok("call ModuleViewManager EnterWarehouse");
  g.Frame();
  auto* row = Nth<MaterialInWarehouse>(g);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(Available(row->SellOneButton));
  EXPECT_TRUE(Available(row->SellTenButton));
  EXPECT_FALSE(Available(row->SellOneHundredButton));
}

}  // namespace
