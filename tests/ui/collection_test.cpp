// The catalogue: owned meals first, placeholders after, page by page; the detail panel.
#include <gtest/gtest.h>

#include "data/tables.h"
#include "shell_helpers.h"
#include "state/player_attribute.h"
#include "ui/collection.h"

namespace {

using shell_test::One;
using testing_support::Game;

// Each test gets its own game, but the meal table outlives them all. SetUp therefore keeps a copy
// of the table and TearDown writes it back, even when an assertion ended the test early.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    catalogue = One<Collection>(g);
    savedTable = LoadMealData::getInstance()->dbDictionary;
  }
  // The meal table is shared by the whole run; tests that shorten it put it back.
  void TearDown() override { LoadMealData::getInstance()->dbDictionary = savedTable; }

  // Leaves exactly `lastId` meals only if the ids run from 1 without gaps, so the caller asserts
  // the resulting size.
  void KeepMealsUpTo(int32_t lastId) {
    auto& table = LoadMealData::getInstance()->dbDictionary;
    for (int32_t id : table.keys())
      if (id > lastId) table.erase(id);
  }

  // The entries of the page shown: the meal id of an owned entry, 0 for a placeholder.
  std::vector<int32_t> Page() {
    std::vector<int32_t> out;
    // Children are read in display order. A placeholder is a node without a MealInCollection,
    // which is how it becomes 0 here.
    for (size_t i = 0; i < catalogue->Content->childCount(); ++i) {
      auto* entry = catalogue->Content->child(i)->Get<MealInCollection>();
      out.push_back(entry ? entry->id : 0);
    }
    return out;
  }

  Game g;
  // Points into the scene of `g`, which owns the component, so it is good only as long as that
  // game lives.
  Collection* catalogue = nullptr;
  data::RecordTable<LoadMealData::MealData> savedTable;
};

TEST_F(CatalogueTest, NewGameListsTheThreeStartingMealsThenPlaceholders) {
  const auto total = static_cast<int32_t>(LoadMealData::getInstance()->dbDictionary.size());
  // With more than ten meals in the table the first page is full: three owned entries and seven
  // placeholders.
  ASSERT_GT(total, 10);
  g.Ok("call ModuleViewManager EnterCollection");
  g.Frame();  // entries fill their labels when they start
  EXPECT_EQ(catalogue->countEachPage, 10);
  EXPECT_EQ(Page(), (std::vector<int32_t>{5, 15, 20, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(catalogue->pageCount, total / 10 + 1);
  const char* const names[] = {"鸡蛋灌饼", "葱油饼", "煎饼果子"};
  for (int i = 0; i < 3; ++i) {
    const std::string entry = "MealInCollection[" + std::to_string(i) + "]";
    EXPECT_EQ(g.Text(entry + ".Name"), names[i]);
    EXPECT_EQ(g.Text(entry + ".Count"), "0");
    EXPECT_EQ(g.Text(entry + ".Level"), "初级");
  }
  EXPECT_NE(shell_test::FindNode(g, "CollectionView/Content/UnlockInCollection"), nullptr);
  // Page() relies on this: the placeholder node exists but carries no meal component.
  EXPECT_EQ(shell_test::FindNode(g, "CollectionView/Content/UnlockInCollection")->Get<MealInCollection>(), nullptr);
}

// The page count is meals / 10 + 1 in whole numbers. 31 meals give 4 pages with one entry on the
// last and 29 give 3 with nine, while 30 also give 4, the last one empty.
TEST_F(CatalogueTest, PagesCountOneMoreThanTheFullPages) {
  struct Case {
    int32_t meals;
    int32_t pages;
    size_t lastPageSlots;
  };
  for (const Case c : {Case{30, 4, 0}, Case{31, 4, 1}, Case{29, 3, 9}}) {
    // The full table goes back before each cut, because the cut only removes: after the 30-meal
    // case, meal 31 would be gone.
    LoadMealData::getInstance()->dbDictionary = savedTable;
    KeepMealsUpTo(c.meals);
    ASSERT_EQ(LoadMealData::getInstance()->dbDictionary.size(), static_cast<size_t>(c.meals));
    // Entering works out the page count from the shortened table and starts again at page 1,
    // wherever the previous case stopped.
    g.Ok("call ModuleViewManager EnterCollection");
    EXPECT_EQ(catalogue->pageCount, c.pages) << c.meals;
    EXPECT_FALSE(g.Shown("Collection.PreviousPageArrow")) << c.meals << ": page 1";
    EXPECT_TRUE(g.Shown("Collection.NextPageArrow")) << c.meals << ": page 1";
    for (int32_t p = 2; p <= c.pages; ++p) {
      g.Ok("call Collection NextPage");
      EXPECT_EQ(Page().size(), p < c.pages ? 10u : c.lastPageSlots) << c.meals << " meals, page " << p;
      EXPECT_TRUE(g.Shown("Collection.PreviousPageArrow")) << c.meals << ", page " << p;
      // The forward arrow goes by the page count, so with 30 meals page 3 still offers the empty
      // page 4.
      EXPECT_EQ(g.Shown("Collection.NextPageArrow"), p < c.pages) << c.meals << ", page " << p;
    }
    g.Ok("call Collection PreviousPage");
    EXPECT_EQ(catalogue->currentPage, c.pages - 1);
    EXPECT_EQ(Page().size(), 10u);
  }
}

TEST_F(CatalogueTest, OwnedMealsComeFirstInTheOrderTheyWereObtained) {
  // The ids are deliberately unsorted, to tell the order of obtaining from the order of ids. With
  // the three starting meals they make eleven, so meal 8 spills onto the second page.
  for (int32_t id : {27, 2, 12, 9, 30, 1, 33, 8}) {
    auto* pa = PlayerAttribute::getInstance();
    pa->meals[id] = 0;
    pa->mealsCount[id] = 0;
  }
  g.Ok("call Collection Refresh");
  EXPECT_EQ(Page(), (std::vector<int32_t>{5, 15, 20, 27, 2, 12, 9, 30, 1, 33}));
  g.Ok("call Collection NextPage");
  EXPECT_EQ(Page(), (std::vector<int32_t>{8, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CatalogueTest, EntriesKeepTheirCountsUntilThePageIsRebuilt) {
  g.Ok("call Collection Refresh");
  g.Frame();
  // Entry 1 shows meal 15. Its labels were filled at the frame above and do not follow later
  // changes; paging away and back makes new entries, which read 42 and level 3.
  PlayerAttribute::getInstance()->mealsCount[15] = 42;
  PlayerAttribute::getInstance()->meals[15] = 3;
  g.Advance(0.5f);
  EXPECT_EQ(g.Text("MealInCollection[1].Count"), "0");
  EXPECT_EQ(g.Text("MealInCollection[1].Level"), "初级");
  g.Ok("call Collection NextPage");
  g.Ok("call Collection PreviousPage");
  // The rebuilt entries need this frame to fill their labels.
  g.Frame();
  EXPECT_EQ(g.Text("MealInCollection[1].Count"), "42");
  EXPECT_EQ(g.Text("MealInCollection[1].Level"), "极品");
}

TEST_F(CatalogueTest, DetailShowsPriceSpendSpeedTagsAndHistory) {
  g.Ok("call ModuleViewManager EnterCollection");
  g.Frame();
  EXPECT_FALSE(g.Shown("Collection.Detail"));
  g.Ok("call MealInCollection[0] ViewDetail");  // meal 5, as a click on the entry does
  const auto* meal = LoadMealData::getInstance()->Find(5);
  EXPECT_TRUE(g.Shown("Collection.Detail"));
  EXPECT_EQ(g.Text("Collection.DetailName"), "鸡蛋灌饼");
  EXPECT_EQ(g.Text("Collection.DetailBuff"), meal->buffDesc);
  EXPECT_EQ(g.Text("Collection.DetailPrice"), "16元");
  EXPECT_EQ(g.Text("Collection.DetailSpend"), "面粉*1鸡蛋*1葱花*1");
  EXPECT_EQ(g.Text("Collection.DetailCycle"), "中");  // 8 seconds
  EXPECT_EQ(g.Text("Collection.DetailHistory"), meal->desc);
  // An assertion, because the lines below reach into child 0. A tag keeps its colour on its own
  // Image and its word on the Label of its first child.
  ASSERT_EQ(catalogue->TypeContent->childCount(), 1u);
  engine::Node* tag = catalogue->TypeContent->child(0);
  EXPECT_EQ(tag->Get<engine::Image>()->color, (engine::Color{70, 169, 95, 255}));
  EXPECT_EQ(tag->child(0)->Get<engine::Label>()->text, "素");

  // A second detail without closing the first adds its tags after the first one's.
  PlayerAttribute::getInstance()->meals[6] = 0;
  // Meal 6 must be owned first, since a meal that is not owned opens no detail.
  PlayerAttribute::getInstance()->mealsCount[6] = 0;
  g.Ok("call Collection ViewDetail 6");
  EXPECT_EQ(g.Text("Collection.DetailSpend"), "鸡肉*1面粉*1秘制酱料*1");
  std::vector<std::string> words;
  for (size_t i = 0; i < catalogue->TypeContent->childCount(); ++i)
    words.push_back(catalogue->TypeContent->child(i)->child(0)->Get<engine::Label>()->text);
  // 素 is left from meal 5; the other three tags belong to meal 6.
  EXPECT_EQ(words, (std::vector<std::string>{"素", "荤", "炸", "鸡"}));
  EXPECT_EQ(catalogue->TypeContent->child(1)->Get<engine::Image>()->color, (engine::Color{186, 85, 85, 255}));
  EXPECT_EQ(catalogue->TypeContent->child(2)->Get<engine::Image>()->color, (engine::Color{214, 165, 71, 255}));
  EXPECT_EQ(catalogue->TypeContent->child(3)->Get<engine::Image>()->color, (engine::Color{190, 214, 71, 255}));

  g.Ok("call Collection HideDetail");
  EXPECT_FALSE(g.Shown("Collection.Detail"));
  EXPECT_TRUE(catalogue->Detail->scale.x == 1.0f && !catalogue->Detail->activeSelf()) << "hidden by its active flag";
  // Hiding also removes the tags, so the next detail starts with an empty list.
  EXPECT_EQ(catalogue->TypeContent->childCount(), 0u);
}

TEST_F(CatalogueTest, DetailReadsTheOwnedLevel) {
  struct Case {
    int32_t meal, level;
    const char* price;
    const char* speed;
  };
  // A higher level raises the price and shortens the cycle: meal 27 goes from 89元 and 12 s to 129元
  // and 9.5 s, which moves it from 慢 to 中. Both 7 s and 10 s still count as 中.
  const Case cases[] = {
      {20, 3, "39元", "快"},   // 6.5 s at 极品
      {15, 0, "15元", "中"},   // exactly 7 s
      {22, 0, "42元", "中"},   // exactly 10 s
      {27, 0, "89元", "慢"},   // 12 s
      {27, 2, "129元", "中"},  // 9.5 s
      {2, 0, "16元", "快"},    // 6 s
  };
  for (const Case& c : cases) {
    PlayerAttribute::getInstance()->meals[c.meal] = c.level;
    PlayerAttribute::getInstance()->mealsCount[c.meal] = 0;
    g.Ok("call Collection ViewDetail " + std::to_string(c.meal));
    EXPECT_EQ(g.Text("Collection.DetailPrice"), c.price) << c.meal << " at level " << c.level;
    EXPECT_EQ(g.Text("Collection.DetailCycle"), c.speed) << c.meal << " at level " << c.level;
    // Without closing, tags would pile up from one case to the next.
    g.Ok("call Collection HideDetail");
  }
}

TEST_F(CatalogueTest, AMealThatIsNotOwnedOpensNoDetail) {
  // Meal 27 is in the table but not among a new game's meals, so being a known meal is not enough
  // to open a detail.
  for (int32_t id : {999, 27}) {
    g.Ok("call Collection ViewDetail " + std::to_string(id));
    EXPECT_FALSE(g.Shown("Collection.Detail")) << id;
    EXPECT_EQ(catalogue->TypeContent->childCount(), 0u) << id;
  }
  // The commands themselves succeed; the refusal shows in the log.
  const auto log = g.Ok("log");
  EXPECT_NE(log.dump().find("catalogue"), std::string::npos);
}

TEST_F(CatalogueTest, AnEntryOpensItsDetailInTheFrameItWasMade) {
  // No frame between entering the catalogue and the click.
  g.Ok("call ModuleViewManager EnterCollection");
  // The entry must know its meal as soon as it is made, although its own labels are filled only at
  // the next frame.
  g.Ok("call MealInCollection[1] ViewDetail");
  EXPECT_TRUE(g.Shown("Collection.Detail"));
  EXPECT_EQ(g.Text("Collection.DetailName"), "葱油饼");
  g.Frame();
  EXPECT_EQ(g.Text("MealInCollection[1].Name"), "葱油饼");
}

TEST_F(CatalogueTest, NoSlotsPerPageStillListsEveryMealOnePerPage) {
  const auto total = static_cast<int32_t>(LoadMealData::getInstance()->dbDictionary.size());
  // A page size of 0 or below acts as 1. Dividing the total by the raw value would fail on 0 and
  // give a negative count on -4; with 1 the usual formula gives total + 1 pages.
  for (int32_t perPage : {0, -4}) {
    g.Ok("set Collection.countEachPage " + std::to_string(perPage));
    // Takes the new page size into account and returns to page 1, as the round before ended on
    // page 4.
    g.Ok("call ModuleViewManager EnterCollection");
    EXPECT_EQ(catalogue->pageCount, total + 1) << perPage;
    EXPECT_EQ(Page(), (std::vector<int32_t>{5})) << perPage;
    EXPECT_TRUE(g.Shown("Collection.NextPageArrow")) << perPage;
    g.Ok("call Collection NextPage");
    EXPECT_EQ(Page(), (std::vector<int32_t>{15})) << perPage;
    g.Ok("call Collection NextPage");
    g.Ok("call Collection NextPage");
    // Three owned meals fill pages 1 to 3, one each, so the third step forward reaches the first
    // placeholder.
    EXPECT_EQ(Page(), (std::vector<int32_t>{0})) << perPage << ": page 4 is a placeholder";
  }
  EXPECT_NE(g.Ok("log").dump().find("countEachPage is 0"), std::string::npos);
}

TEST(SpeedWords, SevenAndTenAreMiddling) {
  // Values on both sides of each limit: 6.99 is still 快 and 10.01 already 慢, with 7 and 10
  // themselves in the middle band.
  const std::pair<float, const char*> cases[] = {{0.5f, "快"},  {6.99f, "快"},  {7.0f, "中"}, {8.5f, "中"},
                                                 {10.0f, "中"}, {10.01f, "慢"}, {30.0f, "慢"}};
  for (auto [seconds, word] : cases) EXPECT_EQ(ui::SpeedWord(seconds), word) << seconds;
  EXPECT_EQ(ui::QualityWord(0), "初级");
  EXPECT_EQ(ui::QualityWord(3), "极品");
  // Level 3 is the highest with a word; the one above gives an empty text.
  EXPECT_EQ(ui::QualityWord(4), "");
}

}  // namespace
