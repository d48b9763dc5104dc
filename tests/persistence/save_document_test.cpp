// The saved-game document on its own: member order and names, float exactness, and refusal of
// every kind of damaged document before anything is read out of it.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "persistence/save_and_reload.h"
#include "support/game_fixture.h"

namespace {

using Data = SaveAndReload::Data;

// Shares one Game across the suite and gives each test a fresh, valid document to bend. Sample()
// fills a Data, ToJson turns it into text, and Parse reads that text back against the game's
// tables, so Parse needs the game to have been made even though no test touches game_ directly.
// Tests change either the struct before writing or the JSON after it, then compare text, float
// bits or the reason for a refusal. No document is shared between tests, so their order does not
// matter.
class SaveDocument : public ::testing::Test {
 protected:
  // The tables the document's ids are checked against are filled by the first game.
  static void SetUpTestSuite() { game_ = std::make_unique<testing_support::Game>(); }
  // Ends the game while the test program is still running; left to static destruction, its end
  // would come in an order that is not fixed across source files.
  static void TearDownTestSuite() { game_.reset(); }

  // A document the game could have written: every member different from its neighbours.
  static Data Sample() {
    Data d;
    d.day = 12;
    d.money = 123456;
    d.cookPoint = 77;
    d.capacityMax = 750;
    d.currntTurnTableTime = 2;
    d.turnTableMaxTime = 6;
    // Ids and counts pair up by position: 30 of material 7, 12 of material 1, 4 of material 5.
    d.warehouseId = {7, 1, 5};
    d.warehouseCount = {30, 12, 4};
    // Three lists share one index: meal 20 sits at index 2 with level 3 and count 401. The levels
    // touch both ends of the accepted range, 0 and 3.
    d.mealsId = {5, 15, 20, 3};
    d.mealsLevel = {1, 0, 3, 2};
    d.mealCount = {25, 0, 401, 120};
    d.currentPrice = {3, 4, 5};
    d.currentId = {7, 1, 5};
    // From here to stops each array has exactly five entries, one per slot.
    d.isLocks = {false, false, true, false, true};
    d.isEmptys = {false, true, true, false, true};
    d.isUnlockings = {false, false, false, true, false};
    d.unlockProgresses = {1.0f, 1.5f, 0, 12.25f, 0};
    // Drawn from mealsId, the empty slots 1, 2 and 4 included. One meal may stand in two slots, as
    // 5 does at both ends.
    d.ids = {5, 15, 20, 3, 5};
    d.times = {0.1f, 2.7f, 0, 5.5f, 0};
    d.stops = {false, true, true, false, true};
    d.progressInWarehouse = 17.3f;
    d.ifUpgrading = true;
    d.stateInCreate = 2;
    d.progressInCreate = 9.9f;
    d.mealId = 3;
    d.emptyWeight = 35;
    d.mealIdsInMarket = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    d.mealPricesInMarket = {4, 12, 10, 4, 5, 3, 3, 20, 30, 40};
    d.progressInMarket = 33.3f;
    d.progressInDate = 101.01f;
    d.eventId = 1;
    d.progressInEvent = 4.5f;
    d.duration = 60;
    d.crazyBuffId = 2;
    d.isPlaying = true;
    return d;
  }

  static std::unique_ptr<testing_support::Game> game_;
};
std::unique_ptr<testing_support::Game> SaveDocument::game_;

TEST_F(SaveDocument, MembersInDeclarationOrderUnderTheirNames) {
  const std::string text = Sample().ToJson();
  // An ordered_json keeps members as they stand in the text; plain json would sort them by name
  // and hide a change of order.
  const auto doc = nlohmann::ordered_json::parse(text);
  std::vector<std::string> names;
  for (auto it = doc.begin(); it != doc.end(); ++it) names.push_back(it.key());
  const std::vector<std::string> expected = {"day",
                                             "money",
                                             "cookPoint",
                                             "capacityMax",
                                             "currntTurnTableTime",
                                             "turnTableMaxTime",
                                             "warehouseId",
                                             "warehouseCount",
                                             "mealsId",
                                             "mealsLevel",
                                             "mealCount",
                                             "currentPrice",
                                             "currentId",
                                             "isLocks",
                                             "isEmptys",
                                             "isUnlockings",
                                             "unlockProgresses",
                                             "ids",
                                             "times",
                                             "stops",
                                             "progressInWarehouse",
                                             "ifUpgrading",
                                             "stateInCreate",
                                             "progressInCreate",
                                             "mealId",
                                             "emptyWeight",
                                             "mealIdsInMarket",
                                             "mealPricesInMarket",
                                             "progressInMarket",
                                             "progressInDate",
                                             "eventId",
                                             "progressInEvent",
                                             "duration",
                                             "crazyBuffId",
                                             "isPlaying"};
  // Comparing whole vectors also catches a member added or dropped. The spelling counts too: Parse
  // refuses a document with a missing member, so tidying up currntTurnTableTime would turn away
  // saves that already hold it.
  EXPECT_EQ(names, expected);
  // Written in the indented form, and the price map values before its keys.
  EXPECT_NE(text.find("\n    \"day\": 12,"), std::string::npos) << text.substr(0, 80);
  EXPECT_EQ(doc["currentPrice"], nlohmann::ordered_json({3, 4, 5}));
  EXPECT_TRUE(doc["isLocks"][2].is_boolean());
  EXPECT_TRUE(doc["money"].is_number_integer());
}

TEST_F(SaveDocument, EveryMemberSurvivesARoundTrip) {
  const std::string text = Sample().ToJson();
  Data back;
  std::string why;
  ASSERT_TRUE(Data::Parse(text, back, why)) << why;
  // Writing the parsed struct again compares all written members at once. The checks after it look
  // into the struct itself, at the lone true flag and the last market price.
  EXPECT_EQ(back.ToJson(), text);
  EXPECT_EQ(back.mealsLevel, (std::vector<int32_t>{1, 0, 3, 2}));
  EXPECT_EQ(back.isUnlockings[3], true);
  EXPECT_EQ(back.mealPricesInMarket[9], 40);
}

TEST_F(SaveDocument, FloatsReadBackToTheSame32BitValue) {
  // The edges of the type: the largest float, the smallest subnormal and the smallest normal one,
  // both zeros, and values with no exact binary form. 16777217 is 2^24 + 1, which a float cannot
  // hold, so it is already 16777216 before it is written.
  const float values[] = {0.1f,     1.0f / 3.0f, 2.7f,  16777217.0f, 3.4028235e38f, 1.4e-45f,           1.17549435e-38f,
                          123.456f, 0.0f,        -0.0f, 59.999996f,  1e-7f,         4.0f / 60.0f * 3.0f};
  for (float v : values) {
    Data d = Sample();
    d.times = {v, v, v, v, v};
    d.unlockProgresses[1] = v;
    d.progressInWarehouse = v;
    d.progressInCreate = v;
    d.progressInMarket = v;
    d.progressInDate = v;
    d.progressInEvent = v;
    d.duration = v;
    Data back;
    std::string why;
    ASSERT_TRUE(Data::Parse(d.ToJson(), back, why)) << v << ": " << why;
    // Bits are compared because == holds between 0.0f and -0.0f and would miss a lost sign.
    for (float got :
         {back.times[0], back.times[4], back.unlockProgresses[1], back.progressInWarehouse, back.progressInCreate,
          back.progressInMarket, back.progressInDate, back.progressInEvent, back.duration})
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(v)) << "written " << v << ", read " << got;
  }
}

TEST_F(SaveDocument, DamagedDocumentsAreRefusedAndNothingIsReadOutOfThem) {
  using J = nlohmann::ordered_json;
  struct Case {
    const char* what;
    std::function<std::string(J)> damage;
    const char* reasonMentions;
  };
  // Wraps a change to the parsed document as a function from document to text. The document
  // arrives by value, so a change stays within its own case.
  auto edit = [](std::function<void(J&)> f) {
    return [f](J doc) {
      f(doc);
      return doc.dump(4);
    };
  };
  // Must outlive cases: the two truncating lambdas hold it by reference.
  const std::string good = Sample().ToJson();
  // Each entry makes one change to a good document, so the reason must point at that change.
  // 4294967296 is 2^32 and would become 0 if cut to 32 bits; 1e300 fits a double but not a float.
  // Length cases miss by one: erasing index 4 of ids leaves four slots, and erasing one count
  // leaves two for three materials. Putting 999 in place of meal 3 also leaves slot 3 with a meal
  // that is not owned, yet the reason must still mention mealsId.
  const std::vector<Case> cases = {
      {"empty text", [](J) { return std::string(); }, "JSON"},
      {"cut in half", [&good](J) { return good.substr(0, good.size() / 2); }, "JSON"},
      {"last brace lost", [&good](J) { return good.substr(0, good.rfind('}')); }, "JSON"},
      {"not an object", [](J) { return std::string("[1, 2, 3]"); }, "object"},
      {"member missing", edit([](J& d) { d.erase("isPlaying"); }), "isPlaying"},
      {"first member missing", edit([](J& d) { d.erase("day"); }), "day"},
      {"integer as text", edit([](J& d) { d["money"] = "100"; }), "money"},
      {"integer with a fraction", edit([](J& d) { d["day"] = 1.5; }), "day"},
      {"integer beyond 32 bits", edit([](J& d) { d["money"] = 4294967296LL; }), "money"},
      {"boolean as number", edit([](J& d) { d["isLocks"][0] = 1; }), "isLocks"},
      {"float as text", edit([](J& d) { d["times"][2] = "fast"; }), "times"},
      {"float beyond range", edit([](J& d) { d["progressInDate"] = 1e300; }), "progressInDate"},
      {"list as number", edit([](J& d) { d["warehouseId"] = 7; }), "warehouseId"},
      {"slot array short", edit([](J& d) { d["ids"].erase(4); }), "ids"},
      {"slot array long", edit([](J& d) { d["stops"].push_back(false); }), "stops"},
      {"market array short", edit([](J& d) { d["mealIdsInMarket"].erase(9); }), "mealIdsInMarket"},
      {"pair lists of unequal length", edit([](J& d) { d["warehouseCount"].erase(2); }), "warehouseCount"},
      {"meal lists of unequal length", edit([](J& d) { d["mealCount"].erase(0); }), "mealCount"},
      {"price lists of unequal length", edit([](J& d) { d["currentId"].push_back(9); }), "currentId"},
      {"unknown material in stock", edit([](J& d) { d["warehouseId"][1] = 999; }), "warehouseId"},
      {"unknown material priced", edit([](J& d) { d["currentId"][0] = 999; }), "currentId"},
      {"unknown meal owned", edit([](J& d) { d["mealsId"][3] = 999; }), "mealsId"},
      {"slot meal not owned", edit([](J& d) { d["ids"][0] = 1; }), "ids"},
      {"unknown material offered", edit([](J& d) { d["mealIdsInMarket"][4] = 0; }), "mealIdsInMarket"},
      {"unknown researched meal", edit([](J& d) { d["mealId"] = 999; }), "mealId"},
      {"unknown event", edit([](J& d) { d["eventId"] = 999; }), "eventId"},
      {"unknown festival set", edit([](J& d) { d["crazyBuffId"] = 3; }), "crazyBuffId"},
      {"quality level above 3", edit([](J& d) { d["mealsLevel"][0] = 4; }), "mealsLevel"},
      {"negative quality level", edit([](J& d) { d["mealsLevel"][1] = -1; }), "mealsLevel"},
  };
  for (const Case& c : cases) {
    const std::string text = c.damage(J::parse(good));
    Data out;
    out.money = -42;  // a sentinel: a refused document writes nothing
    std::string why;
    EXPECT_FALSE(Data::Parse(text, out, why)) << c.what;
    // Without this check a case could pass by being refused for some unrelated reason.
    EXPECT_NE(why.find(c.reasonMentions), std::string::npos) << c.what << ": " << why;
    // This also holds when the fault is in the last member: with isPlaying missing, money is good
    // and still must not be copied out.
    EXPECT_EQ(out.money, -42) << c.what;
  }
}

// Zero stands for "none" in these three ids and skips the table lookup that refuses 999, whereas a
// zero among the market's offers is refused.
TEST_F(SaveDocument, NoEventNoFestivalAndNoResearchResultAreGood) {
  Data d = Sample();
  d.eventId = 0;
  d.crazyBuffId = 0;
  d.mealId = 0;
  // Both lists are emptied together, since their lengths must agree; an empty stock is valid.
  d.warehouseId.clear();
  d.warehouseCount.clear();
  Data back;
  std::string why;
  EXPECT_TRUE(Data::Parse(d.ToJson(), back, why)) << why;
  // An empty list is still written as a list, not left out or written as null.
  EXPECT_NE(d.ToJson().find("\"warehouseId\": []"), std::string::npos);
}

}  // namespace
