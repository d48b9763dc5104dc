// The saved-game document: writing it member by member in a fixed order, and reading it back
// with every member checked, so that a damaged document is refused whole instead of being
// half restored.
#include <cfloat>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "data/tables.h"
#include "persistence/save_and_reload.h"

namespace {

using Data = SaveAndReload::Data;

// The one list of members, in document order; writing and reading both walk it.
template <class D, class F>
void ForEachMember(D& d, F&& f) {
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

bool Read(const nlohmann::json& j, int32_t& out, std::string& why) {
  if (!j.is_number_integer()) return why = "expected an integer", false;
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return why = "integer out of range", false;
  } else {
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
  if (!j.is_number()) return why = "expected a number", false;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return why = "number out of range", false;
  out = static_cast<float>(d);
  return true;
}

bool Read(const nlohmann::json& j, bool& out, std::string& why) {
  if (!j.is_boolean()) return why = "expected true or false", false;
  out = j.get<bool>();
  return true;
}

template <class E>
bool ReadElements(const nlohmann::json& j, E* out, size_t n, std::string& why) {
  for (size_t i = 0; i < n; ++i)
    if (!Read(j[i], out[i], why)) return why = "element " + std::to_string(i) + ": " + why, false;
  return true;
}

bool Read(const nlohmann::json& j, std::vector<int32_t>& out, std::string& why) {
  if (!j.is_array()) return why = "expected a list", false;
  out.assign(j.size(), 0);
  return ReadElements(j, out.data(), out.size(), why);
}

template <class E, size_t N>
bool Read(const nlohmann::json& j, std::array<E, N>& out, std::string& why) {
  if (!j.is_array() || j.size() != N) return why = "expected a list of " + std::to_string(N), false;
  return ReadElements(j, out.data(), N, why);
}

template <class Table>
bool AllIn(const Table& table, const std::vector<int32_t>& ids, const char* member, const char* what,
           std::string& why) {
  for (int32_t id : ids)
    if (!table.contains(id)) return why = std::string(member) + ": " + std::to_string(id) + " is not a " + what, false;
  return true;
}

}  // namespace

std::string SaveAndReload::Data::ToJson() const {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  ForEachMember(*this, [&doc](const char* name, const auto& value) { doc[name] = value; });
  return doc.dump(4);
}

bool SaveAndReload::Data::Parse(const std::string& text, Data& out, std::string& why) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return why = "the document is not valid JSON", false;
  if (!doc.is_object()) return why = "the document is not a JSON object", false;
  Data d;
  bool ok = true;
  ForEachMember(d, [&](const char* name, auto& value) {
    if (!ok) return;
    auto it = doc.find(name);
    if (it == doc.end()) {
      why = std::string("member ") + name + " is missing";
      ok = false;
    } else if (!Read(*it, value, why)) {
      why = std::string("member ") + name + ": " + why;
      ok = false;
    }
  });
  if (!ok || !d.Check(why)) return false;
  out = std::move(d);
  return true;
}

bool SaveAndReload::Data::Check(std::string& why) const {
  if (warehouseId.size() != warehouseCount.size())
    return why = "warehouseId and warehouseCount differ in length", false;
  if (currentId.size() != currentPrice.size()) return why = "currentId and currentPrice differ in length", false;
  if (mealsId.size() != mealsLevel.size() || mealsId.size() != mealCount.size())
    return why = "mealsId, mealsLevel and mealCount differ in length", false;
  for (int32_t level : mealsLevel)
    if (level < 0 || level > 3) return why = "mealsLevel: " + std::to_string(level) + " is not a quality level", false;

  const auto& meals = LoadMealData::getInstance()->dbDictionary;
  const auto& materials = LoadMaterialData::getInstance()->dbDictionary;
  if (!AllIn(materials, warehouseId, "warehouseId", "material", why) ||
      !AllIn(materials, currentId, "currentId", "material", why) || !AllIn(meals, mealsId, "mealsId", "meal", why) ||
      !AllIn(materials, {mealIdsInMarket.begin(), mealIdsInMarket.end()}, "mealIdsInMarket", "material", why))
    return false;
  // A slot always holds a meal the player owns, also while it is locked or empty.
  for (int32_t id : ids) {
    bool owned = false;
    for (int32_t m : mealsId) owned = owned || m == id;
    if (!owned) return why = "ids: " + std::to_string(id) + " is not an owned meal", false;
  }
  if (mealId != 0 && !meals.contains(mealId))
    return why = "mealId: " + std::to_string(mealId) + " is not a meal", false;
  if (eventId != 0 && !LoadEventlData::getInstance()->dbDictionary.contains(eventId))
    return why = "eventId: " + std::to_string(eventId) + " is not an event", false;
  if (crazyBuffId != 0 && !LoadCrazyData::getInstance()->dbDictionary.contains(crazyBuffId))
    return why = "crazyBuffId: " + std::to_string(crazyBuffId) + " is not a festival buff set", false;
  return true;
}
