/*
 * Keeps the player's money, stock and meals in one object made on first use. Stock changes go
 * through the warehouse map, whose version number tells StoredUnits whether its cached sum still
 * holds. AddMoney also reports to GameStatistics, so money changed directly in the field is not
 * booked there.
 */
#include "state/player_attribute.h"

#include <utility>

#include "engine/numbers.h"

PlayerAttribute* PlayerAttribute::_pa = nullptr;

PlayerAttribute* PlayerAttribute::getInstance() {
  if (!_pa) {
    _pa = new PlayerAttribute();
    _pa->InitAttribute();
  }
  return _pa;
}

void PlayerAttribute::InitAttribute() {
  turnTableMaxTime = 5;
  day = 1;
  money = 100;
  capacityMax = 500;
  currntTurnTableTime = 0;
  warehouse = IntMap();
  meals = IntMap();
  mealsCount = IntMap();
  currentPrice = IntMap();
  // A key in meals means the meal is owned, so level 0 is an owned meal at the lowest quality and
  // not a missing one. The picker lists exactly these keys.
  for (int32_t id : {5, 15, 20}) meals[id] = 0;
  for (int32_t id : {5, 15, 20}) mealsCount[id] = 0;
  // cookPoint is left as it is: a new game keeps the cook points already earned.
}

PlayerAttribute::Look PlayerAttribute::Seen() const {
  // Look is filled by position: the six numbers, then the four versions. Two swapped values of one
  // type would still compile.
  return {day,
          money,
          cookPoint,
          capacityMax,
          currntTurnTableTime,
          turnTableMaxTime,
          warehouse.version(),
          meals.version(),
          mealsCount.version(),
          currentPrice.version()};
}

// A material without a stock row counts as not enough, whatever the count.
bool PlayerAttribute::ifEnoughMaterial(int32_t id, int32_t count) {
  const int32_t* have = std::as_const(warehouse).find(id);
  return have && *have >= count;
}

void PlayerAttribute::SpendMaterial(int32_t id, int32_t count) {
  int32_t* have = warehouse.find(id);
  if (!have) return;
  *have = engine::SatAdd(*have, -static_cast<int64_t>(count));
  // Callers check first, so this lands on exactly 0 at most. A caller that spent more than it
  // checked must not leave a negative stock row behind: it would show, be saved, and hand out
  // free warehouse room.
  if (*have <= 0) warehouse.erase(id);
}

void PlayerAttribute::AddMaterial(int32_t id, int32_t count) {
  if (int32_t* have = warehouse.find(id))
    *have = engine::SatAdd(*have, count);
  else
    warehouse[id] = count;
}

bool PlayerAttribute::IfEnoughMoney(int32_t count) {
  return money >= count;
}

void PlayerAttribute::RecordCurrentPrice(int32_t id, int32_t price) {
  currentPrice[id] = price;
}

int64_t PlayerAttribute::StoredUnits() const {
  // storedKnown_ is needed because storedAt_ starts at 0, which could equal the version of an
  // untouched warehouse before any sum was taken.
  if (storedKnown_ && storedAt_ == warehouse.version()) return stored_;
  int64_t sum = 0;
  for (auto [id, count] : warehouse) sum += count;
  stored_ = sum;
  storedAt_ = warehouse.version();
  storedKnown_ = true;
  return sum;
}

// Filling up to the limit is allowed: with 498 units and a capacityMax of 500, a count of 2 fits
// and 3 does not. The sum is 64-bit and cannot wrap.
bool PlayerAttribute::ifEnoughCapacityInWarehouse(int32_t count) {
  return StoredUnits() + count <= capacityMax;
}

// Books the difference that really reached the money, not the amount asked for. Adding 100 to
// 2147483600 stops at 2147483647 and books 47.
void PlayerAttribute::AddMoney(int64_t amount, MoneyKind kind) {
  const int32_t before = money;
  money = engine::SatAdd(money, amount);
  GameStatistics::getInstance()->Book(kind, static_cast<int64_t>(money) - before);
}

void PlayerAttribute::Reflect(engine::TypeBuilder<PlayerAttribute>& t) {
  t.field("day", &PlayerAttribute::day)
      .field("money", &PlayerAttribute::money)
      .field("cookPoint", &PlayerAttribute::cookPoint)
      .field("capacityMax", &PlayerAttribute::capacityMax)
      .field("currntTurnTableTime", &PlayerAttribute::currntTurnTableTime)
      .field("turnTableMaxTime", &PlayerAttribute::turnTableMaxTime)
      .field("warehouse", &PlayerAttribute::warehouse)
      .field("meals", &PlayerAttribute::meals)
      .field("mealsCount", &PlayerAttribute::mealsCount)
      .field("currentPrice", &PlayerAttribute::currentPrice)
      .op("InitAttribute", &PlayerAttribute::InitAttribute)
      .op("ifEnoughMaterial", &PlayerAttribute::ifEnoughMaterial)
      .op("SpendMaterial", &PlayerAttribute::SpendMaterial)
      .op("AddMaterial", &PlayerAttribute::AddMaterial)
      .op("IfEnoughMoney", &PlayerAttribute::IfEnoughMoney)
      .op("RecordCurrentPrice", &PlayerAttribute::RecordCurrentPrice)
      .op("ifEnoughCapacityInWarehouse", &PlayerAttribute::ifEnoughCapacityInWarehouse);
}
