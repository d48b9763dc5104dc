// The game's books: money booked by its kind as it was really applied (a saturated sum books
// only what moved), the days closed into a bounded history, a replaced game's later days
// dropped, and stored records of the wrong shape refused without touching what is kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "state/player_attribute.h"
#include "state/statistics.h"
#include "support/game_fixture.h"

namespace {

using nlohmann::json;

// ResetPlayerState clears the books together with the player, so each test starts from zero totals
// and no closed days. The tests move money through the player and read the effect in the books,
// since AddMoney does the booking.
class Books : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::ResetPlayerState(); }
  void TearDown() override { testing_support::ResetPlayerState(); }
  GameStatistics& gs = *GameStatistics::getInstance();
  PlayerAttribute& pa = *PlayerAttribute::getInstance();
};

TEST_F(Books, MoneyIsBookedUnderItsKindAndTodaysIncomeBySource) {
  pa.money = 1000;
  pa.AddMoney(300, MoneyKind::Sales);
  pa.AddMoney(200, MoneyKind::Sales);
  pa.AddMoney(50, MoneyKind::SellBack);
  pa.AddMoney(-400, MoneyKind::Market);
  pa.AddMoney(-100, MoneyKind::WheelSpin);
  pa.AddMoney(5000, MoneyKind::WheelPrize);

  EXPECT_EQ(gs.earned[static_cast<size_t>(MoneyKind::Sales)], 500);
  EXPECT_EQ(gs.earned[static_cast<size_t>(MoneyKind::SellBack)], 50);
  // Spending is kept as a positive amount: the -400 given to AddMoney is booked as 400 under
  // spent.
  EXPECT_EQ(gs.spent[static_cast<size_t>(MoneyKind::Market)], 400);
  // 300 + 200 + 50 + 5000 = 5550. The 1000 assigned directly to money is not income, because only
  // AddMoney books.
  EXPECT_EQ(gs.TotalEarned(), 5550);
  EXPECT_EQ(gs.TotalSpent(), 500);
  // Counts the calls, not the money: 300 and 200 are two bookings of one kind.
  EXPECT_EQ(gs.Bookings(MoneyKind::Sales), 2);
  EXPECT_EQ(gs.Bookings(MoneyKind::WheelSpin), 1);
  EXPECT_EQ(gs.todayIncome[static_cast<size_t>(MoneyKind::Sales)], 500);
  EXPECT_EQ(gs.todayIncome[static_cast<size_t>(MoneyKind::WheelPrize)], 5000);
  EXPECT_EQ(gs.todaySpent, 500);
}

TEST_F(Books, ASumStoppedAtTheTopBooksOnlyWhatReachedTheMoney) {
  // Only 10 units of room are left, so of the 1000 added 990 never reach the money and must not
  // appear as earned.
  pa.money = std::numeric_limits<int32_t>::max() - 10;
  pa.AddMoney(1000, MoneyKind::Sales);
  EXPECT_EQ(gs.earned[static_cast<size_t>(MoneyKind::Sales)], 10);
}

TEST_F(Books, ClosingADayRecordsItsMoneyAndIncomeAndStartsTheNextAtZero) {
  pa.money = 0;
  pa.AddMoney(700, MoneyKind::Sales);
  pa.AddMoney(-200, MoneyKind::Research);
  // The closing balance is handed in by the caller, here 0 + 700 - 200 = 500. Income and spending
  // of the day come from the running counters, which the call then clears.
  gs.CloseDay(1, pa.money);
  ASSERT_EQ(gs.days.size(), 1u);
  EXPECT_EQ(gs.days[0].day, 1);
  EXPECT_EQ(gs.days[0].money, 500);
  EXPECT_EQ(gs.days[0].income[static_cast<size_t>(MoneyKind::Sales)], 700);
  EXPECT_EQ(gs.days[0].spent, 200);
  EXPECT_EQ(gs.todayIncome[static_cast<size_t>(MoneyKind::Sales)], 0);
  EXPECT_EQ(gs.todaySpent, 0);
  EXPECT_EQ(gs.TotalEarned(), 700) << "the totals are not reset by the day";
}

TEST_F(Books, AYearOfDaysIsKeptTheOldestDropOff) {
  for (int32_t d = 1; d <= 400; ++d) gs.CloseDay(d, d * 10);
  ASSERT_EQ(gs.days.size(), GameStatistics::kDaysKept);
  // The kept days are consecutive and end at 400, so the first is 400 - kept + 1. With 3 kept they
  // would be 398, 399 and 400.
  EXPECT_EQ(gs.days.front().day, 400 - static_cast<int32_t>(GameStatistics::kDaysKept) + 1);
  EXPECT_EQ(gs.days.back().day, 400);
  const json stored = gs.DaysJson();
  EXPECT_EQ(stored.size(), GameStatistics::kDaysKept);
}

TEST_F(Books, AnEarlierGameTakingOverDropsTheDaysItNeverPlayed) {
  for (int32_t d = 1; d <= 6; ++d) gs.CloseDay(d, d);
  // A copy of day 3 was restored: day 3 ends again.
  gs.CloseDay(3, 99);
  ASSERT_EQ(gs.days.size(), 3u);
  EXPECT_EQ(gs.days.back().day, 3);
  EXPECT_EQ(gs.days.back().money, 99);
}

TEST_F(Books, StoredRecordsReadBackAsTheyWere) {
  pa.money = 0;
  pa.AddMoney(123, MoneyKind::Sales);
  pa.AddMoney(-23, MoneyKind::Festival);
  gs.CountResearchSuccess();
  gs.AddPlayTime(75.4);
  gs.CloseDay(1, 100);
  // Booked after the day was closed, so it belongs to the running day and is in no entry of days.
  pa.AddMoney(9, MoneyKind::SellBack);
  const json totals = gs.TotalsJson(), days = gs.DaysJson();

  // A separate object with empty books, so whatever it shows after reading can only come from the
  // two records.
  GameStatistics back;
  std::string why;
  ASSERT_TRUE(back.ReadTotals(totals, why)) << why;
  ASSERT_TRUE(back.ReadDays(days, why)) << why;
  EXPECT_EQ(back.TotalsJson(), totals);
  EXPECT_EQ(back.DaysJson(), days);
  EXPECT_EQ(back.researchSuccesses, 1);
  // Compared in whole seconds, so the check does not depend on how the fraction of 75.4 is stored.
  EXPECT_EQ(static_cast<int64_t>(back.playSeconds), 75);
  EXPECT_EQ(back.todayIncome[static_cast<size_t>(MoneyKind::SellBack)], 9) << "the running day is kept too";
}

TEST_F(Books, RecordsOfTheWrongShapeAreRefusedAndChangeNothing) {
  // A closed day and a sale are put in first. With empty books, a reader that cleared them before
  // refusing would go unnoticed.
  gs.CloseDay(1, 10);
  pa.money = 0;
  pa.AddMoney(5, MoneyKind::Sales);
  const json keptTotals = gs.TotalsJson(), keptDays = gs.DaysJson();
  struct Case {
    const char* what;
    bool totals;
    const char* text;
  };
  // Each text is valid JSON, so a refusal is about shape or values and not about parsing. The flag
  // picks the reader: true for the totals, false for the days.
  const Case cases[] = {
      {"totals not an object", true, R"([1,2])"},
      {"a negative sum", true, R"({"earned":{"sales":-5}})"},
      {"a fraction", true, R"({"researchSuccesses":1.5})"},
      {"a kind that is not an object", true, R"({"spent":3})"},
      {"days not an array", false, R"({"day":1})"},
      {"a day that is not an object", false, R"([3])"},
      {"days out of order", false, R"([{"day":2},{"day":1}])"},
      {"a repeated day", false, R"([{"day":2},{"day":2}])"},
      {"day zero", false, R"([{"day":0}])"},
      {"a money that is text", false, R"([{"day":1,"money":"5"}])"},
  };
  for (const Case& c : cases) {
    std::string why;
    const json j = json::parse(c.text);
    EXPECT_FALSE(c.totals ? gs.ReadTotals(j, why) : gs.ReadDays(j, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    // The books are not reset between cases, so both records are compared after each one, even
    // though only one reader ran.
    EXPECT_EQ(gs.TotalsJson(), keptTotals) << c.what;
    EXPECT_EQ(gs.DaysJson(), keptDays) << c.what;
  }
}

}  // namespace
