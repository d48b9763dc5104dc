#pragma once
// The books of one game: every coin earned and spent, by kind; how often the player researched,
// spun the wheel and joined the festival; how long they played; and one record per game day,
// for the statistics page's charts. Kept apart from the saved game (its own preference keys,
// never inside "data"), so the saved document stays as it is.
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/component.h"

// Where money comes from or goes to. The first four are income, the rest spending.
enum class MoneyKind : int32_t {
  Sales,       // a stall's completed sale
  SellBack,    // materials sold back at the warehouse
  WheelPrize,  // the lucky wheel's money prizes
  Other,       // anything else (the developer keys)
  Market,      // materials bought
  Research,    // a research paid for
  Unlock,      // a stall slot bought
  Expansion,   // the warehouse expansion
  Festival,    // the festival's fee
  WheelSpin,   // a spin of the wheel
};
inline constexpr size_t kMoneyKinds = 10;
inline constexpr size_t kIncomeKinds = 4;  // Sales .. Other

class GameStatistics {
  ENGINE_REFLECT(GameStatistics)
 public:
  // A year of days is kept; older days drop off the front.
  static constexpr size_t kDaysKept = 365;
  // The preference keys: the totals (with the running day), and the finished days.
  static constexpr const char* kTotalsKey = "Statistics";
  static constexpr const char* kDaysKey = "Statistics.days";

  struct Day {
    int32_t day = 0;    // the day number that ended
    int64_t money = 0;  // the money at its end
    std::array<int64_t, kIncomeKinds> income{};
    int64_t spent = 0;
  };

  std::array<int64_t, kMoneyKinds> earned{};
  std::array<int64_t, kMoneyKinds> spent{};
  std::array<int32_t, kMoneyKinds> bookings{};  // how many times each kind moved money
  int32_t researchSuccesses = 0;
  int32_t wheelRecipes = 0;  // dark-meal recipes won on the wheel
  double playSeconds = 0;    // real time with a game under way
  // The running day: its income by source and its spending, until the day ends.
  std::array<int64_t, kIncomeKinds> todayIncome{};
  int64_t todaySpent = 0;
  std::deque<Day> days;

  static GameStatistics* getInstance();

  // A new game: nothing earned, nothing kept.
  void Reset();
  // `applied` money moved for `kind`: earned when positive, spent when negative.
  void Book(MoneyKind kind, int64_t applied);
  // Day `endedDay` ended with `money`. A day at or after it already on record belongs to a game
  // that has since been replaced by an earlier one (a restored copy): it is dropped first.
  void CloseDay(int32_t endedDay, int64_t money);
  void AddPlayTime(double realSeconds);
  void CountResearchSuccess() {
    ++researchSuccesses;
    totalsChanged = true;
  }
  void CountWheelRecipe() {
    ++wheelRecipes;
    totalsChanged = true;
  }

  int64_t TotalEarned() const;
  int64_t TotalSpent() const;
  int32_t Bookings(MoneyKind kind) const { return bookings[static_cast<size_t>(kind)]; }

  // What the store keeps; reading refuses a value of the wrong shape and changes nothing then.
  nlohmann::json TotalsJson() const;
  nlohmann::json DaysJson() const;
  bool ReadTotals(const nlohmann::json& j, std::string& why);
  bool ReadDays(const nlohmann::json& j, std::string& why);

  // Changed since the store was last written (totals, days).
  bool totalsChanged = false;
  bool daysChanged = false;

  // For the console.
  nlohmann::json Totals() { return TotalsJson(); }
  nlohmann::json Days() { return DaysJson(); }
  static void Reflect(engine::TypeBuilder<GameStatistics>& t);

 private:
  static GameStatistics* _gs;
};
