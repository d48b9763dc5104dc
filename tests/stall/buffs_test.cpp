// The buff evaluation: which slots a target code selects, what every effect code does to a
// slot, the order of the three passes, and the board's driver over event, festival and meals.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "calendar/event.h"
#include "data/lists.h"
#include "data/tables.h"
#include "square/crazy_thursday.h"
#include "stall/buff_math.h"
#include "stall/stall_helpers.h"

using namespace stall_test;
using testing_support::Game;

namespace {

struct Layout {
  std::array<int32_t, 5> ids;
  std::array<bool, 5> empty;
  std::map<int32_t, int32_t> levels;  // owned levels other than 0
};

// Puts the meals of `layout` into the five slots, owning each at its level, with empty buff
// lists and the table values of price and cycle.
void Place(Game& g, const Layout& layout) {
  auto* pa = PlayerAttribute::getInstance();
  for (int32_t id : layout.ids) pa->meals[id] = 0;
  for (auto [id, level] : layout.levels) pa->meals[id] = level;
  for (size_t i = 0; i < 5; ++i) {
    Meal* m = Slot(g, i);
    m->id = layout.ids[i];
    m->isEmpty = layout.empty[i];
    m->buffs.clear();
    m->RefreshData();
  }
}

const Layout kOnlyFirst{{5, 15, 20, 5, 15}, {false, true, true, true, true}, {}};

struct Effect {
  int32_t type;
  float value;
};

struct ArithmeticCase {
  const char* what;
  int32_t meal, ownedLevel;
  int32_t price;                // -1: the table's
  float cycle;                  // -1: the table's
  std::vector<Effect> effects;  // applied one by one, in order
  std::vector<int32_t> buffs;   // or: a buff list applied in its three passes
  int32_t wantPrice;
  float wantCycle;
  int32_t wantLevel;
};

TEST(BuffEffects, ArithmeticIsSinglePrecisionAndCutsTowardZero) {
  // Meal 5 sells for 16|19|23|28 in 8|7|6.5|5.5 s; meal 10 for 17|20|25|30 in 5|4.5|4|3.5 s.
  // Buffs: 5 = +50% price, 12 = +2 money, 22 and 23 = price and cycle change scaled by 1.5
  // (types 7 and 8), 29 = one level up.
  const ArithmeticCase cases[] = {
      {"15 x 1.1 is 16.5 in single precision", 5, 0, 15, -1, {{1, 0.1f}}, {}, 16, 8, 0},
      {"cycle 3 less 2.5 stops at 1", 5, 0, -1, 3, {{4, 2.5f}}, {}, 16, 1, 0},
      {"a cut past zero leaves a negative price", 5, 0, 2, -1, {{-3, 3}}, {}, -1, 8, 0},
      {"negative results are cut toward zero", 5, 0, -5, -1, {{-1, 0.1f}}, {}, -4, 8, 0},
      {"+1.5 money is cut back to +1", 5, 0, 10, -1, {{3, 1.5f}}, {}, 11, 8, 0},
      {"-10% price", 5, 0, 30, -1, {{-1, 0.1f}}, {}, 27, 8, 0},
      {"cycle longer by half", 5, 0, -1, 10, {{-2, 0.5f}}, {}, 16, 15, 0},
      {"cycle plus 2 s", 5, 0, -1, -1, {{-4, 2}}, {}, 16, 10, 0},
      {"cycle halved", 5, 0, -1, -1, {{2, 0.5f}}, {}, 16, 4, 0},
      {"effect 7 doubles the others' change: 20 -> 40 -> 60", 10, 1, -1, -1, {{1, 1}, {7, 2}}, {}, 60, 4.5f, 1},
      {"effect 8 scales the change of the cycle: 8 -> 4 -> 2", 5, 0, -1, -1, {{2, 0.5f}, {8, 1.5f}}, {}, 16, 2, 0},
      {"effect 9 acts on position 2 only", 5, 0, -1, -1, {{9, 5}}, {}, 16, 8, 0},
      {"effect 12 acts on position 0", 5, 0, -1, -1, {{12, 0.5f}}, {}, 16, 4, 0},
      {"effect 14 +1 at level 1 sells as level 2", 5, 1, -1, -1, {{14, 1}}, {}, 23, 6.5f, 2},
      {"effect 14 +1 at level 3 stays at 3", 5, 3, 99, 99, {{14, 1}}, {}, 28, 5.5f, 3},
      {"effect 14 -1 at level 0 stays at 0", 5, 0, 99, 99, {{14, -1}}, {}, 16, 8, 0},
      {"effects 0, 15 and unknown codes change nothing", 5, 0, -1, -1, {{0, 5}, {15, 5}, {99, 5}}, {}, 16, 8, 0},
      {"20: +50% then +2 is 32", 10, 1, -1, -1, {}, {5, 12}, 32, 4.5f, 1},
      {"20: +2 then +50% is 33", 10, 1, -1, -1, {}, {12, 5}, 33, 4.5f, 1},
      {"type 7 listed first still scales the rest: 20 -> 30 -> 35", 10, 1, -1, -1, {}, {22, 5}, 35, 4.5f, 1},
      {"type 14 listed last still applies first: 16 -> 19 -> 21", 5, 0, -1, -1, {}, {12, 29}, 21, 7, 1},
      // The scaling effects measure against the owned level, so a level shift counts as a change.
      {"type 7 after a level up: (19 - 16) x 1.5 + 16 is cut to 20", 5, 0, -1, -1, {}, {22, 29}, 20, 7, 1},
      {"type 8 after a level up: 8 + (7 - 8) x 1.5 is 6.5", 5, 0, -1, -1, {}, {23, 29}, 19, 6.5f, 1},
  };
  Game g;
  Meal* m = Slot(g, 0);
  for (const ArithmeticCase& c : cases) {
    SCOPED_TRACE(c.what);
    Place(g, {{c.meal, 15, 20, 5, 15}, {false, true, true, true, true}, {{c.meal, c.ownedLevel}}});
    if (c.price != -1) m->price = c.price;
    if (c.cycle != -1) m->cycle = c.cycle;
    for (const Effect& e : c.effects) m->RefreshAtrributeOfBuff(e.type, e.value);
    if (!c.buffs.empty()) {
      m->buffs = c.buffs;
      m->GetValueChangeOfAllBuff();
    }
    EXPECT_EQ(m->price, c.wantPrice);
    EXPECT_EQ(m->cycle, c.wantCycle);
    EXPECT_EQ(m->level, c.wantLevel);
  }
}

struct BoardCase {
  const char* what;
  Layout layout;
  size_t slot;  // the receiving slot
  int32_t price;
  float cycle;
  Effect effect;
  int32_t wantPrice;
  float wantCycle;
};

TEST(BuffEffects, CountsOverTheOtherSlots) {
  // Grilled: 1, 7, 12. Chicken: 6, 11. Neither: 5, 15, 20.
  const BoardCase cases[] = {
      {"three other grilled meals: S is 0.3 and 10 s become 7",
       {{5, 1, 7, 12, 15}, {0, 0, 0, 0, 1}, {}},
       0,
       20,
       10,
       {5, 0.1f},
       20,
       7},
      {"a grilled meal in two slots counts once", {{5, 1, 1, 7, 15}, {0, 0, 0, 0, 1}, {}}, 0, 20, 10, {5, 0.1f}, 20, 8},
      {"an empty slot does not count", {{5, 1, 7, 12, 15}, {0, 0, 0, 1, 1}, {}}, 0, 20, 10, {5, 0.1f}, 20, 8},
      {"a slot selling the same meal is not another slot",
       {{1, 1, 7, 12, 15}, {0, 0, 0, 0, 1}, {}},
       0,
       20,
       10,
       {5, 0.1f},
       20,
       8},
      {"effect 16 counts every other busy slot, repeats included",
       {{5, 1, 1, 7, 15}, {0, 0, 0, 0, 1}, {}},
       0,
       20,
       10,
       {16, 0.1f},
       20,
       7},
      {"two chicken meals add twice", {{5, 6, 11, 6, 15}, {0, 0, 0, 0, 1}, {}}, 0, 20, 8, {6, 2}, 24, 8},
      {"meals at level 2 or more add once each",
       {{5, 15, 20, 15, 1}, {0, 0, 0, 0, 1}, {{15, 2}, {20, 3}}},
       0,
       20,
       8,
       {13, 2},
       24,
       8},
      {"effect 10 once per busy slot of meal 7, this one included",
       {{7, 5, 7, 7, 15}, {0, 0, 0, 1, 1}, {}},
       0,
       20,
       8,
       {10, 0.5f},
       20,
       2},
      {"effect 11 once per busy slot of meal 6", {{5, 6, 6, 5, 6}, {0, 0, 0, 0, 1}, {}}, 0, 20, 8, {11, 0.5f}, 20, 2},
      {"effect 9 on the slot at position 2", kOnlyFirst, 2, 22, 9, {9, 5}, 27, 9},
  };
  Game g;
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.what);
    Place(g, c.layout);
    Meal* m = Slot(g, c.slot);
    m->price = c.price;
    m->cycle = c.cycle;
    m->RefreshAtrributeOfBuff(c.effect.type, c.effect.value);
    EXPECT_EQ(m->price, c.wantPrice);
    EXPECT_EQ(m->cycle, c.wantCycle);
  }
}

TEST(BuffEffects, SeventeenSellsAsABeginnerWhileItLastsAndKeepsWhatThePlayerEarned) {
  Game g;
  auto* pa = PlayerAttribute::getInstance();
  Meal* m = Slot(g, 0);
  Place(g, {{5, 15, 20, 5, 15}, {false, true, true, true, true}, {{5, 2}}});
  pa->mealsCount[5] = 150;
  const auto* meal = LoadMealData::getInstance()->Find(5);
  ASSERT_NE(meal, nullptr);

  m->RefreshAtrributeOfBuff(17, 0);
  EXPECT_EQ(m->level, 0);
  EXPECT_EQ(m->price, data::IntAt(meal->priceLevel, 0));
  EXPECT_EQ(m->cycle, data::FloatAt(meal->cycleLevel, 0));
  EXPECT_EQ(SalesOf(5), 150) << "the sales the player made stay";
  EXPECT_EQ(LevelOf(5), 2) << "the level the player reached stays";

  // Once the buff is gone the next evaluation sells the meal at its own level again.
  m->RefreshData();
  EXPECT_EQ(m->level, 2);
  EXPECT_EQ(m->price, data::IntAt(meal->priceLevel, 2));

  m->RefreshAtrributeOfBuff(17, 1500);
  EXPECT_EQ(m->level, 2) << "1000 or more resets nothing";
  EXPECT_EQ(SalesOf(5), 150);
}

// Which slots receive a buff: counts of the handed-out id in each slot's list.
TEST(BuffTargets, CodesSelectSlotsWhateverTheirState) {
  // Meals 5, 15 and 20 are vegetable; 1 is meat and grilled. 15 is owned at level 2, 20 at 3.
  const Layout layout{{5, 15, 20, 5, 1}, {false, false, true, false, false}, {{15, 2}, {20, 3}}};
  struct Case {
    const char* what;
    int32_t target;
    size_t from;
    std::array<size_t, 5> want;
  };
  const Case cases[] = {
      {"0: the analysing slot", 0, 2, {0, 0, 1, 0, 0}},
      {"a meal id: its slots, empty ones too", 5, 0, {1, 0, 0, 1, 0}},
      {"a meal id selling nowhere", 33, 0, {0, 0, 0, 0, 0}},
      {"1000: every slot", 1000, 3, {1, 1, 1, 1, 1}},
      {"1002: vegetable", 1002, 0, {1, 1, 1, 1, 0}},
      {"1003: grilled", 1003, 0, {0, 0, 0, 0, 1}},
      {"1006: owned level 2", 1006, 0, {0, 1, 0, 0, 0}},
      {"1007: owned level 3", 1007, 0, {0, 0, 1, 0, 0}},
      {"2000: the other meals", 2000, 0, {0, 1, 1, 0, 1}},
      {"2002: the other vegetable meals", 2002, 3, {0, 1, 1, 0, 0}},
      {"2001: the other meat meals", 2001, 4, {0, 0, 0, 0, 0}},
      {"3004: position 3", 3004, 0, {0, 0, 0, 1, 0}},
      {"4001 from position 0: none", 4001, 0, {0, 0, 0, 0, 0}},
      {"4001 from position 2: position 1", 4001, 2, {0, 1, 0, 0, 0}},
      {"4002 from position 4: none", 4002, 4, {0, 0, 0, 0, 0}},
      {"4002 from position 1: position 2", 4002, 1, {0, 0, 1, 0, 0}},
      {"an unknown code: none", 5000, 0, {0, 0, 0, 0, 0}},
  };
  Game g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(g, layout);
    Slot(g, c.from)->AnalysisBuff(c.target, 7);
    for (size_t i = 0; i < 5; ++i) {
      const auto& list = Slot(g, i)->buffs;
      EXPECT_EQ(list.size(), c.want[i]) << "slot " << i;
      EXPECT_EQ(std::count(list.begin(), list.end(), 7), static_cast<std::ptrdiff_t>(list.size()));
    }
  }
}

TEST(BuffTargets, TwoRandomOwnedMealsDrawnAnewEachTime) {
  Game g;
  Place(g, {{5, 15, 20, 5, 15}, {false, false, false, false, false}, {}});
  ASSERT_EQ(PlayerAttribute::getInstance()->meals.size(), 3u);
  std::set<std::set<int32_t>> pairs;
  for (int run = 0; run < 40; ++run) {
    for (size_t i = 0; i < 5; ++i) Slot(g, i)->buffs.clear();
    Slot(g, 0)->AnalysisBuff(9002, 7);
    std::set<int32_t> chosen;
    for (size_t i = 0; i < 5; ++i)
      if (!Slot(g, i)->buffs.empty()) chosen.insert(Slot(g, i)->id);
    ASSERT_EQ(chosen.size(), 2u) << "run " << run;
    for (size_t i = 0; i < 5; ++i)  // every slot of a drawn meal is selected, once
      EXPECT_EQ(Slot(g, i)->buffs.size(), chosen.count(Slot(g, i)->id));
    pairs.insert(chosen);
  }
  EXPECT_GE(pairs.size(), 2u);

  // With only two meals owned both are always drawn.
  auto& owned = PlayerAttribute::getInstance()->meals;
  owned.clear();
  owned[5] = 0;
  owned[15] = 0;
  for (size_t i = 0; i < 5; ++i) Slot(g, i)->buffs.clear();
  Slot(g, 0)->AnalysisBuff(9002, 7);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Slot(g, i)->buffs.size(), Slot(g, i)->id == 20 ? 0u : 1u);
}

// The board's driver with an event and the festival, on a holder of its own so the test does
// not depend on how the calendar wires its objects.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Node* holder = g.engine().scene().root()->AddChild("BuffSources");
    holder->SetActive(false);  // read only, never run
    event = holder->Add<Event>();
    festival = holder->Add<CrazyThursday>();
    Sell* sell = Nth<Sell>(g);
    sell->Event = holder;
    sell->CrazyThursday = holder;
  }
  std::vector<std::pair<int32_t, float>> Results() {
    std::vector<std::pair<int32_t, float>> out;
    for (size_t i = 0; i < 5; ++i) out.emplace_back(Slot(g, i)->price, Slot(g, i)->cycle);
    return out;
  }
  Game g;
  Event* event = nullptr;
  CrazyThursday* festival = nullptr;
};

TEST_F(Driver, EventFestivalAndOwnBuffsInThatOrderFromTheTableValuesEveryTime) {
  // Event 8: +5 money on position 3. Festival set 1: +20% price everywhere, +5 on chicken
  // meals, cycle -20% on position 0. Meal 9 gives position 4 +3; meal 20 speeds up position 0
  // only (it stands on 2); meal 5 has a buff without effect.
  Place(g, {{5, 9, 20, 5, 15}, {false, false, false, true, true}, {}});
  event->eventId = 8;
  festival->buffID = 1;
  festival->isPlaying = true;
  g.Ok("call Sell RefreshAllMealAttribute");
  EXPECT_EQ(g.Get("Meal[0].buffs"), nlohmann::json({3, 8, 1}));
  EXPECT_EQ(g.Get("Meal[1].buffs"), nlohmann::json({3}));
  EXPECT_EQ(g.Get("Meal[2].buffs"), nlohmann::json({3, 27}));
  EXPECT_EQ(g.Get("Meal[3].buffs"), nlohmann::json({14, 3}));
  EXPECT_EQ(g.Get("Meal[4].buffs"), nlohmann::json({3, 13}));
  const std::vector<std::pair<int32_t, float>> want = {{19, 6.4f}, {50, 8}, {26, 9}, {25, 8}, {21, 7}};
  EXPECT_EQ(Results(), want);
  EXPECT_EQ(g.Text("Meal[0].Price"), "19元");

  g.Ok("call Sell RefreshAllMealAttribute");
  EXPECT_EQ(Results(), want);  // buffs never pile up

  // A removed meal stops giving its own buffs but is still selected by the others.
  g.Ok("call Meal[1] DeleteMeal");
  EXPECT_EQ(g.Get("Meal[4].buffs"), nlohmann::json({3}));
  EXPECT_EQ(Slot(g, 4)->price, 18);
  EXPECT_EQ(g.Get("Meal[1].buffs"), nlohmann::json({3}));

  // The festival counts only once joined; the event only while it runs.
  festival->isPlaying = false;
  event->eventId = 0;
  g.Ok("call Sell RefreshAllMealAttribute");
  const std::vector<std::pair<int32_t, float>> plain = {{16, 8}, {42, 8}, {22, 9}, {16, 8}, {15, 7}};
  EXPECT_EQ(Results(), plain);
}

TEST_F(Driver, TheInspectionEventActsOnTheFirstSlotAndLeavesNoLastingHarm) {
  // The event whose buff is effect 17 (食品安全检查) targets the analysing slot: the first.
  int32_t inspection = 0;
  for (auto [id, rec] : LoadEventlData::getInstance()->dbDictionary)
    if (const auto* buff = LoadBuffData::getInstance()->Find(rec.buffId); buff && buff->type == 17) inspection = id;
  ASSERT_NE(inspection, 0) << "effect 17 appears in the events";
  ASSERT_EQ(LoadEventlData::getInstance()->Find(inspection)->buffTarget, 0);

  Place(g, {{20, 5, 15, 20, 5}, {false, false, true, true, true}, {{20, 3}, {5, 2}}});
  auto* pa = PlayerAttribute::getInstance();
  pa->mealsCount[20] = 500;
  pa->mealsCount[5] = 300;
  const auto* meal20 = LoadMealData::getInstance()->Find(20);
  event->eventId = inspection;
  g.Ok("call Sell RefreshAllMealAttribute");
  EXPECT_EQ(Slot(g, 0)->price, data::IntAt(meal20->priceLevel, 0)) << "sells as a beginner's meal meanwhile";
  EXPECT_EQ(Slot(g, 1)->level, 2) << "only the first slot is inspected";
  g.Ok("call Sell RefreshAllMealAttribute");  // every evaluation while it lasts does the same, no more
  EXPECT_EQ(SalesOf(20), 500);
  EXPECT_EQ(LevelOf(20), 3);

  event->eventId = 0;
  g.Ok("call Sell RefreshAllMealAttribute");
  EXPECT_EQ(Slot(g, 0)->level, 3);
  EXPECT_EQ(Slot(g, 0)->price, data::IntAt(meal20->priceLevel, 3)) << "back to its own level once it is over";
  EXPECT_EQ(SalesOf(5), 300);
  EXPECT_EQ(LevelOf(5), 2);
}

TEST(BuffMath, TruncCutsTowardZeroAndStopsAtTheEdges) {
  const std::pair<float, int32_t> cases[] = {
      {16.5f, 16},       {-4.5f, -4},        {0.99f, 0}, {-0.99f, 0},
      {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {NAN, 0},   {2147483520.0f, 2147483520}};
  for (auto [f, want] : cases) EXPECT_EQ(stall::Trunc(f), want) << f;
}

TEST(BuffMath, TypeListElementsAreWholeNumbers) {
  EXPECT_TRUE(stall::TypeListHas("1|3|5", 3));
  EXPECT_TRUE(stall::TypeListHas("2", 2));
  EXPECT_FALSE(stall::TypeListHas("1|3|5", 2));
  EXPECT_FALSE(stall::TypeListHas("13", 3));
  EXPECT_FALSE(stall::TypeListHas("", 1));
}

}  // namespace

namespace {

// A meal row pairs each buff target with a buff: the targets set how many pairs there are, so a
// longer buff list is fine and a shorter one is a table fault.
TEST(OwnBuffs, TheTargetListSetsTheNumberOfPairs) {
  // Meal 9 (章鱼小丸子) gives the fifth stall +3 through target 3005 and buff 13.
  const struct {
    const char *buffTarget, *buffId;
    int32_t wantFifthPrice;
    bool fault;
  } cases[] = {{"3005", "13", 18, false}, {"3005", "13|14|8", 18, false}, {"3005|3004", "13", 18, true}};
  struct Restore {
    LoadMealData::MealData* row = nullptr;
    std::string target, id;
    ~Restore() {
      if (row) row->buffTarget = target, row->buffId = id;
    }
  } restore;
  for (const auto& c : cases) {
    Game g;
    auto* row = const_cast<LoadMealData::MealData*>(LoadMealData::getInstance()->Find(9));
    ASSERT_NE(row, nullptr);
    if (!restore.row) restore = {row, row->buffTarget, row->buffId};
    row->buffTarget = c.buffTarget;
    row->buffId = c.buffId;
    Place(g, {{5, 9, 20, 5, 15}, {false, false, true, true, false}, {}});
    g.Ok("call Sell RefreshAllMealAttribute");
    EXPECT_EQ(Slot(g, 4)->price, c.wantFifthPrice) << c.buffId;
    EXPECT_EQ(Slot(g, 3)->price, 16) << c.buffId;  // empty, and 3004 is never paired
    bool logged = false;
    for (const auto& line : g.Ok("log")) logged = logged || line.get<std::string>().starts_with("error: Meal: meal 9");
    EXPECT_EQ(logged, c.fault) << c.buffTarget << " / " << c.buffId;
  }
}

}  // namespace
