// The stall's panels that only show the player's state (the slots that wait, the research and
// expansion panels while idle, the top bar's chips, the capacity line, the square's entries)
// sleep while nothing moves, and show every change from the frame after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/ad_button.h"
#include "economy/market.h"
#include "economy/material_in_warehouse.h"
#include "economy/warehouse_major.h"
#include "engine/ui.h"
#include "research/create.h"
#include "square/square.h"
#include "stall/stall_helpers.h"
#include "ui/achievement.h"
#include "ui/status_bar.h"

using stall_test::Frames;
using stall_test::Slot;
using testing_support::Game;
using testing_support::Nth;

namespace {

// A component of the test's own that sleeps until the player's state changes, and counts the
// frames it ran in: it runs again exactly when the game's watch saw a change.
class StateWatcher : public engine::Component {
  ENGINE_COMPONENT(StateWatcher)
 public:
  int32_t runs = 0;
  void Update(float) override {
    ++runs;
    Sleep(Until::StateChange);
  }
  static void Reflect(engine::TypeBuilder<StateWatcher>&) {}
};

StateWatcher* Watch(Game& g) {
  return g.engine().scene().root()->AddChild("StateWatcher")->Add<StateWatcher>();
}

bool Available(engine::Node* node) {
  engine::Button* b = node ? node->Get<engine::Button>() : nullptr;
  for (size_t i = 0; node && !b && i < node->childCount(); ++i) b = node->child(i)->Get<engine::Button>();
  return b && b->available;
}

// Four seconds of play at 64 frames a second with nothing bought, placed or researched, short of
// a market redraw or a day's end: nothing the panels show moves, so the watch sees no change (a
// look at the stock that could write it, say, would count as one), and the panels sleep through
// it.
TEST(StallAtRest, NothingMovingNothingWakes) {
  Game g;
  PlayerAttribute::getInstance()->AddMaterial(1, 1);  // some of the first slot's materials, not all
  Frames(g, 4);
  StateWatcher* watcher = Watch(g);
  Frames(g, 2);
  const int32_t settled = watcher->runs;
  ASSERT_GE(settled, 1);
  Frames(g, 256, 1.0f / 64);
  EXPECT_EQ(watcher->runs, settled) << "the watch saw a change with nothing moving";
  std::vector<engine::Component*> panels = {Nth<Create>(g),   Nth<WarehouseMajor>(g),    Nth<Square>(g),
                                            Nth<Capacity>(g), Nth<PlayerInformation>(g), Nth<CookPoint>(g),
                                            Nth<Sell>(g),     Nth<Achievement>(g)};
  for (size_t i = 0; i < stall::kSlotCount; ++i) panels.push_back(Slot(g, i));
  for (Goods* offer : g.engine().scene().FindAll<Goods>()) panels.push_back(offer);
  for (AdButton* offer : g.engine().scene().FindAll<AdButton>()) panels.push_back(offer);
  for (engine::Component* c : panels) {
    ASSERT_NE(c, nullptr);
    // On a screen not running (the wheel's own ad control), nothing runs that could sleep.
    if (!c->node()->activeInHierarchy()) continue;
    EXPECT_TRUE(c->sleeping()) << c->Type().name << " on " << c->node()->name;
  }
}

// Each screen left open at rest, with stock in the warehouse: nothing on it looks at the player's
// state in a way that could write it, so the watch sees no change on any of them.
TEST(StallAtRest, NoScreenLeftOpenMovesTheWatchedState) {
  const char* const screens[] = {"EnterSell",   "EnterWarehouse", "EnterMarket",
                                 "EnterCreate", "EnterSquare",    "EnterCollection"};
  for (const char* screen : screens) {
    SCOPED_TRACE(screen);
    Game g;
    for (int32_t material : {1, 2, 5, 7}) PlayerAttribute::getInstance()->AddMaterial(material, 30);
    g.Ok(std::string("call ModuleViewManager ") + screen);
    Frames(g, 8);
    StateWatcher* watcher = Watch(g);
    Frames(g, 2);
    const int32_t settled = watcher->runs;
    Frames(g, 128, 1.0f / 64);
    EXPECT_EQ(watcher->runs, settled);
  }
}

// The money chip, and whether what the money buys on the board is offered: a locked slot, a
// research and the warehouse's expansion.
void ExpectMoneyShown(Game& g, const std::string& chip, bool affordable) {
  EXPECT_EQ(g.Text("PlayerInformation.Money"), chip);
  EXPECT_EQ(Available(Slot(g, 2)->UnlockButton), affordable);
  EXPECT_EQ(Available(Nth<Create>(g)->CreateButton), affordable);
  EXPECT_EQ(Available(Nth<WarehouseMajor>(g)->UpgradeButton), affordable);
}

struct Change {
  const char* what;
  std::function<void(Game&, PlayerAttribute&)> make;
  std::function<void(Game&)> check;
};

// One thing changes between two frames of rest; the frame after shows it everywhere it is shown.
TEST(StallAtRest, EveryChangeToThePlayersStateShowsFromTheNextFrame) {
  const Change changes[] = {
      {"money enough for everything, from the console",
       [](Game& g, PlayerAttribute&) { g.Ok("set PlayerAttribute.money 900000"); },
       [](Game& g) { ExpectMoneyShown(g, "900000元", true); }},
      {"no money at all, written by the game", [](Game&, PlayerAttribute& p) { p.money = 0; },
       [](Game& g) { ExpectMoneyShown(g, "0元", false); }},
      {"cook points earned", [](Game&, PlayerAttribute& p) { p.cookPoint = 37; },
       [](Game& g) {
         EXPECT_EQ(g.Text("CookPoint.CookPointText"), "37");
         EXPECT_EQ(g.Text("Create.CookPoints"), "37");
       }},
      {"stock bought", [](Game&, PlayerAttribute& p) { p.AddMaterial(1, 12); },
       [](Game& g) {
         const int32_t max = PlayerAttribute::getInstance()->capacityMax;
         EXPECT_EQ(g.Text("Capacity.CapacityShow"), "12/" + std::to_string(max));
       }},
      {"a bigger warehouse", [](Game&, PlayerAttribute& p) { p.capacityMax = 777; },
       [](Game& g) { EXPECT_EQ(g.Text("Capacity.CapacityShow"), "0/777"); }},
      {"the day moved to a Thursday and on to a Saturday", [](Game&, PlayerAttribute& p) { p.day = 4; },
       [](Game& g) {
         EXPECT_TRUE(Available(Nth<Square>(g)->CrazyThursdayEnter));
         EXPECT_FALSE(Available(Nth<Square>(g)->TurnTableEnter));
         PlayerAttribute::getInstance()->day = 6;
         g.Frame(0.25f);
         EXPECT_FALSE(Available(Nth<Square>(g)->CrazyThursdayEnter));
         EXPECT_TRUE(Available(Nth<Square>(g)->TurnTableEnter));
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Game g;
    PlayerAttribute& p = *PlayerAttribute::getInstance();
    p.money = 50;
    p.day = 2;
    Frames(g, 4);
    StateWatcher* watcher = Watch(g);
    Frames(g, 3);
    const int32_t settled = watcher->runs;
    c.make(g, p);
    g.Frame(0.25f);
    EXPECT_EQ(watcher->runs, settled + 1);
    c.check(g);
  }
}

// The slots wait asleep and start as soon as what they wait for comes: materials for a slot that
// is short, a meal placed in an empty one; and the board hears when the last refit ends.
TEST(StallAtRest, WaitingSlotsStartWhenTheirMaterialsOrMealCome) {
  Game g;
  Frames(g, 4);
  Meal* first = Slot(g, 0);
  ASSERT_TRUE(first->stop);
  ASSERT_TRUE(first->sleeping());
  stall_test::StockEggPancake(3);
  g.Frame(0.25f);
  EXPECT_FALSE(first->stop) << "the materials arrived: the slot cooks";
  EXPECT_FALSE(first->sleeping());

  // Every locked slot bought; each ends its refit while nothing else moves.
  PlayerAttribute::getInstance()->money = 1 << 30;
  Frames(g, 2);
  for (size_t i = 0; i < stall::kSlotCount; ++i)
    if (Slot(g, i)->isLock) g.Ok("call Meal[" + std::to_string(i) + "] ClickUnlock");
  EXPECT_FALSE(g.Shown("Sell.Full"));
  g.Advance(600, 0.25f);
  for (size_t i = 0; i < stall::kSlotCount; ++i) ASSERT_FALSE(Slot(g, i)->isUnlocking) << i;
  EXPECT_TRUE(g.Shown("Sell.Full"));
  EXPECT_FALSE(g.Shown("Sell.Add"));

  // A meal placed in an empty, refitted slot, its materials in stock: it starts at once.
  Meal* empty = Slot(g, 1);
  ASSERT_TRUE(empty->isEmpty);
  Frames(g, 2);
  ASSERT_TRUE(empty->sleeping());
  stall_test::StockEggPancake(3);
  Frames(g, 1);
  empty->id = 5;
  empty->isEmpty = false;
  empty->stop = true;
  empty->RefreshData();
  empty->RefreshView();
  g.Frame(0.25f);
  EXPECT_FALSE(empty->stop);
}

}  // namespace
