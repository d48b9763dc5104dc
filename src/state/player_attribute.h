#pragma once
#include <cstdint>

#include "engine/component.h"
#include "engine/ordered_map.h"
#include "state/statistics.h"

// Everything the player owns and has achieved. A plain object, created on first use and kept
// for the whole run; every screen reads and writes its fields directly.
class PlayerAttribute {
  ENGINE_REFLECT(PlayerAttribute)
 public:
  using IntMap = engine::OrderedMap<int32_t, int32_t>;

  int32_t day = 0;
  int32_t money = 0;
  int32_t cookPoint = 0;
  int32_t capacityMax = 0;
  int32_t currntTurnTableTime = 0;
  int32_t turnTableMaxTime = 0;
  IntMap warehouse;     // material id -> units in stock (only positive counts stay)
  IntMap meals;         // meal id -> quality level 0..3
  IntMap mealsCount;    // meal id -> sales completed
  IntMap currentPrice;  // material id -> price of its latest market offer

  static PlayerAttribute* getInstance();
  void InitAttribute();
  bool ifEnoughMaterial(int32_t id, int32_t count);
  void SpendMaterial(int32_t id, int32_t count);
  void AddMaterial(int32_t id, int32_t count);
  bool IfEnoughMoney(int32_t count);
  void RecordCurrentPrice(int32_t id, int32_t price);
  bool ifEnoughCapacityInWarehouse(int32_t count);

  // Adds to the money, stopping at the edges of the 32-bit range instead of wrapping, and books
  // what was added or taken under `kind` in the game's statistics.
  void AddMoney(int64_t amount, MoneyKind kind = MoneyKind::Other);
  // Total units in the warehouse, summed without overflow; summed again only when the stock
  // changed (every offer and the capacity line ask for it whenever the state moves).
  int64_t StoredUnits() const;

  // What the screens that sleep until the player's state changes read of it, taken in one look:
  // the numbers, and the version of each table (which moves with every change and every
  // mutable look, so readers look through const).
  struct Look {
    int32_t day, money, cookPoint, capacityMax, currntTurnTableTime, turnTableMaxTime;
    uint64_t warehouse, meals, mealsCount, currentPrice;
    bool operator==(const Look&) const = default;
  };
  Look Seen() const;

  static void Reflect(engine::TypeBuilder<PlayerAttribute>& t);

 private:
  static PlayerAttribute* _pa;
  mutable int64_t stored_ = 0;
  mutable uint64_t storedAt_ = 0;  // the warehouse's version the sum is of
  mutable bool storedKnown_ = false;
};
