/*
 * Keeps money totals per kind, today's running figures and a bounded history of closed days, and
 * turns them into JSON and back. Book feeds the totals and today's figures; CloseDay moves today's
 * figures into a day record and starts them again from zero. The two readers parse into
 * temporaries and assign only once everything has passed, so a failed read leaves the object as it
 * was and puts the reason in why.
 */
#include "state/statistics.h"

#include <algorithm>
#include <limits>
#include <numeric>

GameStatistics* GameStatistics::_gs = nullptr;

namespace {

using nlohmann::json;

// The JSON names of the kinds, in MoneyKind's order: the stored form does not depend on the
// enum's numbers.
constexpr const char* kKindNames[kMoneyKinds] = {"sales",    "sellBack", "wheelPrize", "other",    "market",
                                                 "research", "unlock",   "expansion",  "festival", "wheelSpin"};

// An array shorter than kKindNames uses just the first N names, so the income kinds must stay at
// the front of MoneyKind and of the name list.
template <size_t N, class T>
json ByKind(const std::array<T, N>& values) {
  json o = json::object();
  for (size_t i = 0; i < N; ++i) o[kKindNames[i]] = values[i];
  return o;
}

// Reads a whole non-negative integer member (absent: zero, for records of an older game).
template <class T>
bool ReadCount(const json& o, const char* name, T& out, std::string& why) {
  if (!o.contains(name)) {
    out = 0;
    return true;
  }
  const json& v = o.at(name);
  // The range is checked in 64 bits before the cast to T, so 3000000000 is refused for a 32-bit
  // member instead of wrapping. 3.0 is refused too, as it is stored as a floating-point number.
  if (!v.is_number_integer() || v.get<int64_t>() < 0 ||
      v.get<int64_t>() > static_cast<int64_t>(std::numeric_limits<T>::max()))
    return why = std::string(name) + ": expected a whole number, not negative", false;
  out = static_cast<T>(v.get<int64_t>());
  return true;
}

template <size_t N, class T>
bool ReadByKind(const json& o, const char* name, std::array<T, N>& out, std::string& why) {
  out = {};
  if (!o.contains(name)) return true;
  const json& k = o.at(name);
  if (!k.is_object()) return why = std::string(name) + ": expected an object", false;
  // Only known kind names are read; other members are ignored. The group name is put before the
  // inner message, giving "earned.sales: expected a whole number, not negative".
  for (size_t i = 0; i < N; ++i)
    if (!ReadCount(k, kKindNames[i], out[i], why)) return why = std::string(name) + "." + why, false;
  return true;
}

}  // namespace

GameStatistics* GameStatistics::getInstance() {
  if (!_gs) _gs = new GameStatistics();
  return _gs;
}

void GameStatistics::Reset() {
  *this = GameStatistics();
  // Raised after the assignment, which overwrites the flags along with everything else.
  totalsChanged = daysChanged = true;
}

// A change of 0 still counts as a booking. An amount of -30 adds 30 to spent and todaySpent,
// whatever the kind; a gain of a kind past the income kinds enters earned but not todayIncome.
void GameStatistics::Book(MoneyKind kind, int64_t applied) {
  const auto k = static_cast<size_t>(kind);
  if (k >= kMoneyKinds) return;
  ++bookings[k];
  if (applied > 0) {
    earned[k] += applied;
    if (k < kIncomeKinds) todayIncome[k] += applied;
  } else if (applied < 0) {
    spent[k] -= applied;
    todaySpent -= applied;
  }
  totalsChanged = true;
}

// Records of the same or a later day are dropped first: with days 1 to 5 kept, closing day 3
// leaves 1, 2 and the new 3. This keeps the days strictly rising, as ReadDays demands.
void GameStatistics::CloseDay(int32_t endedDay, int64_t money) {
  while (!days.empty() && days.back().day >= endedDay) days.pop_back();
  Day d;
  d.day = endedDay;
  d.money = money;
  d.income = todayIncome;
  d.spent = todaySpent;
  days.push_back(d);
  while (days.size() > kDaysKept) days.pop_front();
  todayIncome = {};
  todaySpent = 0;
  totalsChanged = daysChanged = true;
}

void GameStatistics::AddPlayTime(double realSeconds) {
  // The test also turns away NaN, which would otherwise stick in the sum for good.
  if (realSeconds > 0) playSeconds += realSeconds;
}

int64_t GameStatistics::TotalEarned() const {
  // The int64_t start value sets the type of the running sum; a plain 0 would add up in int.
  return std::accumulate(earned.begin(), earned.end(), int64_t{0});
}

int64_t GameStatistics::TotalSpent() const {
  return std::accumulate(spent.begin(), spent.end(), int64_t{0});
}

// Play time is cut to whole seconds, so 59.9 is written as 59 and read back as 59.
json GameStatistics::TotalsJson() const {
  json today = ByKind(todayIncome);
  return {{"earned", ByKind(earned)},     {"spent", ByKind(spent)},
          {"bookings", ByKind(bookings)}, {"researchSuccesses", researchSuccesses},
          {"wheelRecipes", wheelRecipes}, {"playSeconds", static_cast<int64_t>(playSeconds)},
          {"todayIncome", today},         {"todaySpent", todaySpent}};
}

json GameStatistics::DaysJson() const {
  json a = json::array();
  for (const Day& d : days)
    a.push_back({{"day", d.day}, {"money", d.money}, {"income", ByKind(d.income)}, {"spent", d.spent}});
  return a;
}

bool GameStatistics::ReadTotals(const json& j, std::string& why) {
  if (!j.is_object()) return why = "expected an object", false;
  GameStatistics t;
  int64_t seconds = 0;
  // The chain stops at the first member that fails, so why describes that one.
  if (!ReadByKind(j, "earned", t.earned, why) || !ReadByKind(j, "spent", t.spent, why) ||
      !ReadByKind(j, "bookings", t.bookings, why) || !ReadCount(j, "researchSuccesses", t.researchSuccesses, why) ||
      !ReadCount(j, "wheelRecipes", t.wheelRecipes, why) || !ReadCount(j, "playSeconds", seconds, why) ||
      !ReadByKind(j, "todayIncome", t.todayIncome, why) || !ReadCount(j, "todaySpent", t.todaySpent, why))
    return false;
  earned = t.earned;
  spent = t.spent;
  bookings = t.bookings;
  researchSuccesses = t.researchSuccesses;
  wheelRecipes = t.wheelRecipes;
  playSeconds = static_cast<double>(seconds);
  todayIncome = t.todayIncome;
  todaySpent = t.todaySpent;
  return true;
}

bool GameStatistics::ReadDays(const json& j, std::string& why) {
  if (!j.is_array()) return why = "expected an array", false;
  std::deque<Day> read;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& e = j[i];
    Day d;
    const std::string at = "day record " + std::to_string(i) + ": ";
    if (!e.is_object()) return why = at + "expected an object", false;
    if (!ReadCount(e, "day", d.day, why) || !ReadCount(e, "money", d.money, why) ||
        !ReadByKind(e, "income", d.income, why) || !ReadCount(e, "spent", d.spent, why))
      return why = at + why, false;
    // Days must start at 1 or later and rise strictly, though gaps are fine: 4, 6, 7 passes and 4,
    // 4 fails. The check covers the whole list before old records are trimmed.
    if (d.day < 1 || (!read.empty() && d.day <= read.back().day)) return why = at + "days out of order", false;
    read.push_back(d);
  }
  while (read.size() > kDaysKept) read.pop_front();
  days = std::move(read);
  return true;
}

void GameStatistics::Reflect(engine::TypeBuilder<GameStatistics>& t) {
  t.field("researchSuccesses", &GameStatistics::researchSuccesses)
      .field("wheelRecipes", &GameStatistics::wheelRecipes)
      .op("Totals", &GameStatistics::Totals)
      .op("Days", &GameStatistics::Days);
}
