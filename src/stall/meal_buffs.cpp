// How buffs reach a slot and what they do to its price and cycle. The board's driver
// (Sell::RefreshAllMealAttribute) empties every slot's list, lets the event, the festival and
// every meal on the board hand out their buffs, then has each slot apply its list.
#include <algorithm>
#include <utility>

#include "data/lists.h"
#include "data/tables.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "stall/buff_math.h"
#include "stall/meal.h"
#include "state/player_attribute.h"

namespace {

// Target codes.
constexpr int32_t kSelf = 0;
constexpr int32_t kEveryMeal = 1000;
constexpr int32_t kLevel2 = 1006, kLevel3 = 1007;
constexpr int32_t kOthers = 2000;
constexpr int32_t kFirstPosition = 3001;  // 3001 ... 3005: the slot at that position
constexpr int32_t kLeftNeighbour = 4001, kRightNeighbour = 4002;
constexpr int32_t kTwoRandomMeals = 9002;

// Effect codes: the buff table's `type`, what a buff does to the slot that holds it. "Share"
// effects scale by a fraction, the others add whole money or seconds; "per other" effects count
// the other slots on the board. 0 and 15 change nothing.
enum class Effect : int32_t {
  AddToCycle = -4,
  SubtractFromPrice = -3,
  StretchCycleByShare = -2,
  CutPriceByShare = -1,
  RaisePriceByShare = 1,
  ShortenCycleByShare = 2,
  AddToPrice = 3,
  SubtractFromCycle = 4,
  ShortenCyclePerOtherGrilled = 5,
  AddToPricePerOtherChicken = 6,
  ScalePriceChange = 7,
  ScaleCycleChange = 8,
  AddToPriceInMiddleSlot = 9,
  ShortenCyclePerSlotSellingMeal7 = 10,
  ShortenCyclePerSlotSellingMeal6 = 11,
  ShortenCycleInFirstSlot = 12,
  AddToPricePerOtherLevel2Meal = 13,
  ShiftLevel = 14,
  ShortenCyclePerOtherMeal = 16,
  Inspection = 17,
};

constexpr bool Is(int32_t type, Effect effect) {
  return type == static_cast<int32_t>(effect);
}

bool IsScaling(int32_t type) {
  return Is(type, Effect::ScalePriceChange) || Is(type, Effect::ScaleCycleChange);
}

// Meal categories.
constexpr int32_t kGrilled = 3, kChicken = 5;

const std::string* TypeListOf(const LoadMealData* table, int32_t mealId) {
  const auto* rec = table->Find(mealId);
  return rec ? &rec->type : nullptr;
}

bool HasType(const LoadMealData* table, int32_t mealId, int32_t category) {
  const std::string* types = TypeListOf(table, mealId);
  return types && stall::TypeListHas(*types, category);
}

int32_t OwnedLevelOf(const PlayerAttribute* pa, int32_t mealId) {
  const int32_t* level = std::as_const(pa->meals).find(mealId);
  return level ? *level : 0;
}

size_t LevelIndex(int32_t level) {
  return level < 0 ? SIZE_MAX : static_cast<size_t>(level);
}

}  // namespace

std::vector<Meal*> Meal::Slots() const {
  std::vector<Meal*> out;
  engine::Node* box = node() ? node()->parent() : nullptr;
  if (!box) {
    out.push_back(const_cast<Meal*>(this));
    return out;
  }
  out.reserve(box->childCount());
  for (size_t i = 0; i < box->childCount(); ++i)
    if (auto* m = box->child(i)->Get<Meal>()) out.push_back(m);
  return out;
}

int32_t Meal::OwnedLevel() const {
  return OwnedLevelOf(_playerAttribute, id);
}

void Meal::ClearSelfBuff() {
  buffs.clear();
}

void Meal::AnalysisSelfbuff() {
  if (isEmpty) return;
  Singletons();
  const auto* rec = _loadMealData->Find(id);
  if (!rec) {
    engine().log().Error("Meal: no meal " + std::to_string(id) + " in the meal table");
    return;
  }
  if (rec->buffTarget.empty()) return;  // a meal without effects
  AnalysisBuffPairs(rec->buffTarget, rec->buffId, "Meal: meal " + std::to_string(id));
}

void Meal::AnalysisBuffPairs(const std::string& buffTargets, const std::string& buffIds, const std::string& row) {
  const auto targets = data::Split(buffTargets, '|');
  const auto ids = data::Split(buffIds, '|');
  if (ids.size() < targets.size())
    engine().log().Error(row + " lists " + std::to_string(targets.size()) + " buff targets but only " +
                         std::to_string(ids.size()) + " buffs");
  const size_t n = std::min(targets.size(), ids.size());
  for (size_t i = 0; i < n; ++i) AnalysisBuff(data::ToInt(targets[i]), data::ToInt(ids[i]));
}

void Meal::AnalysisBuff(int32_t buffTarget, int32_t buffId) {
  Singletons();
  const std::vector<Meal*> slots = Slots();
  auto give = [buffId](Meal* m) { m->buffs.push_back(buffId); };
  auto giveAt = [&](int64_t position) {
    if (position >= 0 && position < static_cast<int64_t>(slots.size())) give(slots[static_cast<size_t>(position)]);
  };

  if (buffTarget == kSelf) {
    give(this);
  } else if (buffTarget >= 1 && buffTarget <= kEveryMeal) {
    for (Meal* m : slots) {
      if (m->id == buffTarget) give(m);
      if (buffTarget == kEveryMeal) give(m);
    }
  } else if (buffTarget >= 1001 && buffTarget <= 1005) {
    for (Meal* m : slots)
      if (HasType(_loadMealData, m->id, buffTarget - 1000)) give(m);
  } else if (buffTarget == kLevel2 || buffTarget == kLevel3) {
    const int32_t want = buffTarget == kLevel2 ? 2 : 3;
    for (Meal* m : slots)
      if (OwnedLevelOf(_playerAttribute, m->id) == want) give(m);
  } else if (buffTarget == kOthers) {
    for (Meal* m : slots)
      if (m->id != id) give(m);
  } else if (buffTarget >= 2001 && buffTarget <= 2005) {
    for (Meal* m : slots)
      if (m->id != id && HasType(_loadMealData, m->id, buffTarget - 2000)) give(m);
  } else if (buffTarget >= kFirstPosition && buffTarget < kFirstPosition + stall::kSlotCount) {
    giveAt(buffTarget - kFirstPosition);
  } else if (buffTarget == kLeftNeighbour) {
    if (order >= 1) giveAt(static_cast<int64_t>(order) - 1);
  } else if (buffTarget == kRightNeighbour) {
    if (order + 1 < stall::kSlotCount) giveAt(static_cast<int64_t>(order) + 1);
  } else if (buffTarget == kTwoRandomMeals) {
    // Two different owned meals, drawn anew at every evaluation.
    std::vector<int32_t> owned = _playerAttribute->meals.keys();
    if (owned.empty()) return;
    auto& random = engine().random();
    const auto a = static_cast<size_t>(random.Range(0, static_cast<int32_t>(owned.size())));
    const int32_t first = owned[a];
    owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(a));
    bool hasSecond = !owned.empty();
    int32_t second = first;
    if (hasSecond) second = owned[static_cast<size_t>(random.Range(0, static_cast<int32_t>(owned.size())))];
    for (Meal* m : slots)
      if (m->id == first || (hasSecond && m->id == second)) give(m);
  }
}

void Meal::GetValueChangeOfAllBuff() {
  Singletons();
  std::vector<const LoadBuffData::BuffData*> records;
  records.reserve(buffs.size());
  for (int32_t buffId : buffs) {
    if (const auto* rec = _loadBuffData->Find(buffId))
      records.push_back(rec);
    else
      engine().log().Error("Meal: no buff " + std::to_string(buffId) + " in the buff table");
  }
  // A level shift sets the table values first; every other change then applies to them; the
  // scaling effects come last, so they scale the combined change of all the others.
  for (const auto* b : records)
    if (Is(b->type, Effect::ShiftLevel)) RefreshAtrributeOfBuff(b->type, b->value);
  for (const auto* b : records)
    if (!IsScaling(b->type) && !Is(b->type, Effect::ShiftLevel)) RefreshAtrributeOfBuff(b->type, b->value);
  for (const auto* b : records)
    if (IsScaling(b->type)) RefreshAtrributeOfBuff(b->type, b->value);
}

void Meal::RefreshAtrributeOfBuff(int32_t type, float value) {
  Singletons();
  const float v = value;
  auto fprice = [this] { return static_cast<float>(price); };

  // Running sum of v over the other non-empty slots that `counts`; with `distinct`, a meal
  // sold in several slots counts once.
  auto sumOverOthers = [&](bool distinct, auto counts) {
    float s = 0;
    std::vector<int32_t> seen;
    for (Meal* m : Slots()) {
      if (m->isEmpty || m->id == id || !counts(m)) continue;
      if (distinct) {
        if (std::find(seen.begin(), seen.end(), m->id) != seen.end()) continue;
        seen.push_back(m->id);
      }
      s += v;
    }
    return s;
  };
  auto scaleForEachSelling = [&](int32_t mealId) {
    for (Meal* m : Slots())
      if (!m->isEmpty && m->id == mealId) cycle = (1 - v) * cycle;
  };

  switch (static_cast<Effect>(type)) {
    case Effect::AddToCycle:
      cycle = cycle + v;
      break;
    case Effect::SubtractFromPrice:
      price = stall::Trunc(fprice() - v);
      break;
    case Effect::StretchCycleByShare:
      cycle = (1 + v) * cycle;
      break;
    case Effect::CutPriceByShare:
      price = stall::Trunc((1 - v) * fprice());
      break;
    case Effect::RaisePriceByShare:
      price = stall::Trunc((1 + v) * fprice());
      break;
    case Effect::ShortenCycleByShare:
      cycle = (1 - v) * cycle;
      break;
    case Effect::AddToPrice:
      price = stall::Trunc(fprice() + v);
      break;
    case Effect::SubtractFromCycle:
      cycle = cycle - v;
      break;
    case Effect::ShortenCyclePerOtherGrilled: {
      const float s = sumOverOthers(true, [this](Meal* m) { return HasType(_loadMealData, m->id, kGrilled); });
      cycle = (1 - s) * cycle;
      break;
    }
    case Effect::AddToPricePerOtherChicken: {
      const float s = sumOverOthers(true, [this](Meal* m) { return HasType(_loadMealData, m->id, kChicken); });
      price = stall::Trunc(s + fprice());
      break;
    }
    case Effect::ScalePriceChange: {
      const auto* rec = _loadMealData->Find(id);
      const int32_t base = rec ? data::IntAt(rec->priceLevel, LevelIndex(OwnedLevel())) : price;
      const int64_t change = static_cast<int64_t>(price) - base;  // in whole money, before scaling
      price = stall::Trunc(static_cast<float>(change) * v + static_cast<float>(base));
      break;
    }
    case Effect::ScaleCycleChange: {
      const auto* rec = _loadMealData->Find(id);
      const float base = rec ? data::FloatAt(rec->cycleLevel, LevelIndex(OwnedLevel())) : cycle;
      cycle = base + (cycle - base) * v;
      break;
    }
    case Effect::AddToPriceInMiddleSlot:
      if (order == 2) price = stall::Trunc(fprice() + v);
      break;
    case Effect::ShortenCyclePerSlotSellingMeal7:
      scaleForEachSelling(7);
      break;
    case Effect::ShortenCyclePerSlotSellingMeal6:
      scaleForEachSelling(6);
      break;
    case Effect::ShortenCycleInFirstSlot:
      if (order == 0) cycle = (1 - v) * cycle;
      break;
    case Effect::AddToPricePerOtherLevel2Meal: {
      const float s = sumOverOthers(true, [this](Meal* m) { return OwnedLevelOf(_playerAttribute, m->id) >= 2; });
      price = stall::Trunc(s + fprice());
      break;
    }
    case Effect::ShiftLevel: {
      level = std::clamp(stall::Trunc(static_cast<float>(level) + v), 0, 3);
      if (const auto* rec = _loadMealData->Find(id)) {
        price = data::IntAt(rec->priceLevel, static_cast<size_t>(level));
        cycle = data::FloatAt(rec->cycleLevel, static_cast<size_t>(level));
      }
      break;
    }
    case Effect::ShortenCyclePerOtherMeal: {
      const float s = sumOverOthers(false, [](Meal*) { return true; });
      cycle = (1 - s) * cycle;
      break;
    }
    case Effect::Inspection: {
      // An inspection: while it lasts the stall sells its meal as a beginner's (初级) one. It
      // acts on the stall alone; the meal's level and sales count, which the player earned, are
      // left as they are. A value of 1000 or more is a count no inspection resets from.
      if (stall::Trunc(v) < 1000) {
        level = 0;
        if (const auto* rec = _loadMealData->Find(id)) {
          price = data::IntAt(rec->priceLevel, 0);
          cycle = data::FloatAt(rec->cycleLevel, 0);
        }
      }
      break;
    }
    default:
      break;  // 0, 15 and unknown codes change nothing
  }
  if (cycle < 1) cycle = 1;
}
