// The saved-game document: writing it member by member in a fixed order, and reading it back
// with every member checked, so that a damaged document is refused whole instead of being
// half restored.
#include <cfloat>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

#include "data/lists.h"
#include "data/tables.h"
#include "engine/reflect.h"
#include "persistence/save_and_reload.h"

namespace {

using Data = SaveAndReload::Data;

// The one list of members, in document order; writing and reading both walk it.
template <class D, class F>
void ForEachMember(D& d, F&& f) {
  // The strings are the keys in the file. Parse refuses a document that lacks one of them, so
  // renaming or adding an entry here makes documents written before the change unreadable; keys
  // that are not listed are ignored.
  f("day", d.day);
  f("money", d.money);
  f("cookPoint", d.cookPoint);
  f("capacityMax", d.capacityMax);
  f("currntTurnTableTime", d.currntTurnTableTime);
  f("turnTableMaxTime", d.turnTableMaxTime);
  f("warehouseId", d.warehouseId);
  f("warehouseCount", d.warehouseCount);
  f("mealsId", d.mealsId);
  f("mealsLevel", d.mealsLevel);
  f("mealCount", d.mealCount);
  f("currentPrice", d.currentPrice);
  f("currentId", d.currentId);
  f("isLocks", d.isLocks);
  f("isEmptys", d.isEmptys);
  f("isUnlockings", d.isUnlockings);
  f("unlockProgresses", d.unlockProgresses);
  f("ids", d.ids);
  f("times", d.times);
  f("stops", d.stops);
  f("progressInWarehouse", d.progressInWarehouse);
  f("ifUpgrading", d.ifUpgrading);
  f("stateInCreate", d.stateInCreate);
  f("progressInCreate", d.progressInCreate);
  f("mealId", d.mealId);
  f("emptyWeight", d.emptyWeight);
  f("mealIdsInMarket", d.mealIdsInMarket);
  f("mealPricesInMarket", d.mealPricesInMarket);
  f("progressInMarket", d.progressInMarket);
  f("progressInDate", d.progressInDate);
  f("eventId", d.eventId);
  f("progressInEvent", d.progressInEvent);
  f("duration", d.duration);
  f("crazyBuffId", d.crazyBuffId);
  f("isPlaying", d.isPlaying);
}

// One Read overload exists per member type, and the generic lambda in Parse picks it from the type
// of the member. A number with a fraction part, such as 3.0, counts as floating point and is
// refused here.
bool Read(const nlohmann::json& j, int32_t& out, std::string& why) {
  if (!j.is_number_integer()) return why = "expected an integer", false;
  // The parser stores numbers without a minus sign as unsigned. They are compared as such, because
  // a value above the int64_t range could turn negative if read as signed. 2147483647 passes,
  // 2147483648 is refused.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return why = "integer out of range", false;
  } else {
    // Parsed numbers with a minus sign come here: -2147483648 passes, -2147483649 is refused.
    const int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return why = "integer out of range", false;
  }
  out = j.get<int32_t>();
  return true;
}

// Floats are written as the shortest double that reads back to the same float, so reading the
// double and narrowing it gives the saved value bit for bit.
bool Read(const nlohmann::json& j, float& out, std::string& why) {
  // Whole numbers are accepted too, so 3 reads as 3.0. NaN and infinity are dumped by the library
  // as null, which fails here.
  if (!j.is_number()) return why = "expected a number", false;
  const double d = j.get<double>();
  // The range is tested before narrowing, since converting a double outside the float range is
  // undefined; 1e39 is refused.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return why = "number out of range", false;
  out = static_cast<float>(d);
  return true;
}

// 0 and 1 are not taken as booleans.
bool Read(const nlohmann::json& j, bool& out, std::string& why) {
  if (!j.is_boolean()) return why = "expected true or false", false;
  out = j.get<bool>();
  return true;
}

// Callers make sure that j is an array of at least n elements. Elements are stored as they are
// read, so a failure leaves the earlier ones overwritten. The Read overloads for single values
// must stay declared above this template, or the call inside would not find them.
template <class E>
bool ReadElements(const nlohmann::json& j, E* out, size_t n, std::string& why) {
  for (size_t i = 0; i < n; ++i)
    if (!Read(j[i], out[i], why)) return why = "element " + std::to_string(i) + ": " + why, false;
  return true;
}

// Any length is accepted, including none; whether lists that belong together have equal lengths is
// left to Check.
bool Read(const nlohmann::json& j, std::vector<int32_t>& out, std::string& why) {
  if (!j.is_array()) return why = "expected a list", false;
  out.assign(j.size(), 0);
  return ReadElements(j, out.data(), out.size(), why);
}

// The length must match exactly, so a shorter list never leaves elements at their defaults.
template <class E, size_t N>
bool Read(const nlohmann::json& j, std::array<E, N>& out, std::string& why) {
  if (!j.is_array() || j.size() != N) return why = "expected a list of " + std::to_string(N), false;
  return ReadElements(j, out.data(), N, why);
}

// Stops at the first unknown id and names it in `why`; an empty list passes.
template <class Table>
bool AllIn(const Table& table, const std::vector<int32_t>& ids, const char* member, const char* what,
           std::string& why) {
  for (int32_t id : ids)
    if (!table.contains(id)) return why = std::string(member) + ": " + std::to_string(id) + " is not a " + what, false;
  return true;
}

}  // namespace

std::string SaveAndReload::Data::ToJson() const {
  // The ordered type keeps keys in the order they are added; the plain json type would sort them
  // by name.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  ForEachMember(*this, [&doc](const char* name, const auto& value) { doc[name] = value; });
  return doc.dump(4);
}

// `out` is assigned only after every member has been read and Check has passed, so a caller's data
// is untouched on failure and `why` holds the first reason found.
bool SaveAndReload::Data::Parse(const std::string& text, Data& out, std::string& why) {
  // The last argument turns exceptions off: a syntax error gives a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return why = "the document is not valid JSON", false;
  if (!doc.is_object()) return why = "the document is not a JSON object", false;
  Data d;
  bool ok = true;
  ForEachMember(d, [&](const char* name, auto& value) {
    // ForEachMember cannot stop early, so after a failure the remaining visits do nothing and the
    // first reason is kept.
    if (!ok) return;
    auto it = doc.find(name);
    if (it == doc.end()) {
      why = std::string("member ") + name + " is missing";
      ok = false;
    } else if (!Read(*it, value, why)) {
      // Each level puts its place in front of the reason, giving for example "member ids: element
      // 2: expected an integer".
      why = std::string("member ") + name + ": " + why;
      ok = false;
    }
  });
  // Check runs only when all members were read, never on a partly filled `d`.
  if (!ok || !d.Check(why)) return false;
  out = std::move(d);
  return true;
}

namespace {

// Compares each entry with those before it, leaving the order alone: for 4, 7, 4 the third entry
// matches the first and 4 is reported.
template <class T>
bool NoRepeats(const std::vector<T>& ids, const char* member, std::string& why) {
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (ids[i] == ids[j])
        return why = std::string(member) + ": " + std::to_string(ids[i]) + " is listed twice", false;
  return true;
}

// The bound itself is allowed: with least 1, a value of 1 passes and 0 is refused.
bool AtLeast(int32_t value, int32_t least, const char* member, std::string& why) {
  if (value >= least) return true;
  why = std::string(member) + ": " + std::to_string(value) + " is below " + std::to_string(least);
  return false;
}

// Stream formatting gives "12.5" where std::to_string would give "12.500000". It is rounded to six
// significant digits, so it serves the notes and not the document.
std::string Number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Brings a timer into 0..limit, saying so when it had to.
void Into(float& value, float limit, const std::string& member, std::vector<std::string>& notes) {
  // std::clamp needs its upper bound not below its lower one, so a zero or negative limit becomes
  // 0 and the timer can only be 0.
  const float top = limit > 0 ? limit : 0;
  // With a limit of 30, 42.5 becomes 30 and -1 becomes 0, each with a note; 12 stays and adds
  // none.
  const float fixed = std::clamp(value, 0.0f, top);
  if (fixed == value) return;
  notes.push_back(member + ": " + Number(value) + " is outside 0 to " + Number(top) + ", taken as " + Number(fixed));
  value = fixed;
}

// The market price range of material `id` ("lo~hi"), when the table gives one.
bool PriceRange(int32_t id, int32_t& lo, int32_t& hi) {
  const auto* m = LoadMaterialData::getInstance()->Find(id);
  if (!m) return false;
  const auto bounds = data::Split(m->priceRange, '~');
  // "5~12" gives lo 5 and hi 12, while "5" or "12~5" counts as no range. On false, lo and hi may
  // already have been written and must not be used.
  if (bounds.size() != 2) return false;
  std::string ignored;
  return engine::ParseCell(bounds[0], lo, ignored) && engine::ParseCell(bounds[1], hi, ignored) && lo <= hi;
}

// Without a usable range the price is left as it is. With a range of 5 to 12, a price of 20
// becomes 12 and a price of 3 becomes 5.
void PriceInto(int32_t id, int32_t& price, const std::string& member, std::vector<std::string>& notes) {
  int32_t lo = 0, hi = 0;
  if (!PriceRange(id, lo, hi) || (price >= lo && price <= hi)) return;
  const int32_t fixed = std::clamp(price, lo, hi);
  notes.push_back(member + ": " + std::to_string(price) + " is outside the market's " + std::to_string(lo) + " to " +
                  std::to_string(hi) + " for material " + std::to_string(id) + ", taken as " + std::to_string(fixed));
  price = fixed;
}

}  // namespace

// Changes nothing and stops at the first broken rule. It refuses contradictions that have no
// obvious repair; values that can be pulled back into range are left to Clamp.
bool SaveAndReload::Data::Check(std::string& why) const {
  // Counts and sums the game only ever raises from a new game's values, or never lets below 0.
  if (!AtLeast(day, 1, "day", why) || !AtLeast(money, 0, "money", why) || !AtLeast(cookPoint, 0, "cookPoint", why) ||
      !AtLeast(capacityMax, 1, "capacityMax", why) || !AtLeast(currntTurnTableTime, 0, "currntTurnTableTime", why) ||
      !AtLeast(turnTableMaxTime, 0, "turnTableMaxTime", why) || !AtLeast(emptyWeight, 0, "emptyWeight", why))
    return false;

  // These lists are parallel: the same index in each describes one material or meal. Clamp indexes
  // them together and relies on the equal lengths.
  if (warehouseId.size() != warehouseCount.size())
    return why = "warehouseId and warehouseCount differ in length", false;
  if (currentId.size() != currentPrice.size()) return why = "currentId and currentPrice differ in length", false;
  if (mealsId.size() != mealsLevel.size() || mealsId.size() != mealCount.size())
    return why = "mealsId, mealsLevel and mealCount differ in length", false;
  for (int32_t level : mealsLevel)
    if (level < 0 || level > 3) return why = "mealsLevel: " + std::to_string(level) + " is not a quality level", false;
  for (int32_t sold : mealCount)
    if (!AtLeast(sold, 0, "mealCount", why)) return false;
  // Summed in 64 bits, because valid counts can exceed int32_t together: two of 2000000000 make
  // 4000000000.
  int64_t stored = 0;
  for (int32_t count : warehouseCount) {
    if (!AtLeast(count, 0, "warehouseCount", why)) return false;
    stored += count;
  }
  // A full warehouse is allowed: with capacity 50, 50 units pass and 51 are refused.
  if (stored > capacityMax)
    return why = "warehouseCount: " + std::to_string(stored) + " units stored in a warehouse for " +
                 std::to_string(capacityMax),
           false;
  // With equal lengths and no repeats, each id has a single count, price or level. Market offers
  // are not tested for repeats, so one material may be offered more than once.
  if (!NoRepeats(warehouseId, "warehouseId", why) || !NoRepeats(currentId, "currentId", why) ||
      !NoRepeats(mealsId, "mealsId", why))
    return false;

  const auto& meals = LoadMealData::getInstance()->dbDictionary;
  const auto& materials = LoadMaterialData::getInstance()->dbDictionary;
  // The market ids are a fixed array, so they are copied into a temporary vector for AllIn. Id 0
  // gets no exemption here, unlike mealId, eventId and crazyBuffId below.
  if (!AllIn(materials, warehouseId, "warehouseId", "material", why) ||
      !AllIn(materials, currentId, "currentId", "material", why) || !AllIn(meals, mealsId, "mealsId", "meal", why) ||
      !AllIn(materials, {mealIdsInMarket.begin(), mealIdsInMarket.end()}, "mealIdsInMarket", "material", why))
    return false;
  // A slot always holds a meal the player owns, also while it is locked or empty; a locked slot
  // has never been bought, so it sells nothing and is not being unlocked.
  for (size_t k = 0; k < ids.size(); ++k) {
    bool owned = false;
    for (int32_t m : mealsId) owned = owned || m == ids[k];
    if (!owned) return why = "ids: " + std::to_string(ids[k]) + " is not an owned meal", false;
    if (isLocks[k] && (!isEmptys[k] || isUnlockings[k]))
      return why = "isLocks: slot " + std::to_string(k) + " is locked and yet " +
                   (isUnlockings[k] ? "being unlocked" : "filled"),
             false;
  }
  if (stateInCreate < 1 || stateInCreate > 3)
    return why = "stateInCreate: " + std::to_string(stateInCreate) + " is not a research state (1 to 3)", false;
  // 0 stands for no meal and skips the lookup; the event and buff ids below follow the same rule.
  if (mealId != 0 && !meals.contains(mealId))
    return why = "mealId: " + std::to_string(mealId) + " is not a meal", false;
  if (eventId != 0 && !LoadEventlData::getInstance()->dbDictionary.contains(eventId))
    return why = "eventId: " + std::to_string(eventId) + " is not an event", false;
  if (crazyBuffId != 0 && !LoadCrazyData::getInstance()->dbDictionary.contains(crazyBuffId))
    return why = "crazyBuffId: " + std::to_string(crazyBuffId) + " is not a festival buff set", false;
  return true;
}

// Repairs values in place and adds a note for each change. It expects data that satisfies Check,
// since it indexes parallel lists without comparing their lengths.
void SaveAndReload::Data::Clamp(const Limits& limits, std::vector<std::string>& notes) {
  if (currntTurnTableTime > turnTableMaxTime) {
    notes.push_back("currntTurnTableTime: " + std::to_string(currntTurnTableTime) + " spins used of " +
                    std::to_string(turnTableMaxTime) + ", taken as " + std::to_string(turnTableMaxTime));
    currntTurnTableTime = turnTableMaxTime;
  }
  // Only positive counts stay in the warehouse.
  for (size_t i = warehouseCount.size(); i-- > 0;)
    if (warehouseCount[i] == 0) {
      notes.push_back("warehouseCount: material " + std::to_string(warehouseId[i]) + " with 0 units, left out");
      // The same index goes from both lists to keep them paired. Walking from the back means an
      // erase shifts only entries already visited.
      warehouseId.erase(warehouseId.begin() + static_cast<std::ptrdiff_t>(i));
      warehouseCount.erase(warehouseCount.begin() + static_cast<std::ptrdiff_t>(i));
    }
  // Prices are market draws from a material's range.
  for (size_t i = 0; i < currentId.size(); ++i) PriceInto(currentId[i], currentPrice[i], "currentPrice", notes);
  for (size_t i = 0; i < mealIdsInMarket.size(); ++i)
    PriceInto(mealIdsInMarket[i], mealPricesInMarket[i], "mealPricesInMarket", notes);
  // Timers lie within their period.
  for (size_t k = 0; k < unlockProgresses.size(); ++k) {
    Into(unlockProgresses[k], limits.unlockDuration[k], "unlockProgresses", notes);
    // No period applies to this timer, so in effect only negative values are changed.
    Into(times[k], std::numeric_limits<float>::max(), "times", notes);
  }
  Into(progressInWarehouse, limits.expansionDuration, "progressInWarehouse", notes);
  Into(progressInCreate, limits.researchDuration, "progressInCreate", notes);
  Into(progressInMarket, limits.marketRefresh, "progressInMarket", notes);
  Into(progressInDate, limits.dayLength, "progressInDate", notes);
  // With no event, duration and progressInEvent are left as they are.
  if (eventId != 0) {
    // Duration is repaired first because it is the limit for progressInEvent. For an event of 60,
    // a saved duration of 0 and progress of 75 become 60 and 60.
    if (!(duration > 0)) {
      const auto* ev = LoadEventlData::getInstance()->Find(eventId);
      const float full = ev ? static_cast<float>(ev->duration) : 0.0f;
      notes.push_back("duration: " + Number(duration) + " for event " + std::to_string(eventId) + ", taken as " +
                      Number(full));
      duration = full;
    }
    Into(progressInEvent, duration, "progressInEvent", notes);
  }
}
