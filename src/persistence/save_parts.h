#pragma once
// The save component's view of the scene, shared by its source files.
#include <array>

#include "persistence/save_and_reload.h"
#include "stall/meal.h"

class Warehouse;
class Meal;
class Progress;
class Sell;
class WarehouseMajor;
class Create;
class Market;
class Goods;
class Date;
class Event;
class CrazyThursday;

namespace persistence {
inline constexpr size_t kSlots = static_cast<size_t>(stall::kSlotCount);
inline constexpr size_t kOffers = 10;
}  // namespace persistence

// Every object the document is taken from and given back to. A save or restore needs all of
// them; one missing means the scene is incomplete, and then nothing is written or changed.
struct SaveAndReload::Parts {
  ::Warehouse* stockList = nullptr;
  std::array<::Meal*, persistence::kSlots> slots{};
  std::array<::Progress*, persistence::kSlots> unlockBars{};
  ::Sell* sell = nullptr;
  ::WarehouseMajor* major = nullptr;
  ::Progress* majorBar = nullptr;
  ::Create* create = nullptr;
  ::Progress* createBar = nullptr;
  ::Market* market = nullptr;
  std::array<::Goods*, persistence::kOffers> offers{};
  ::Date* date = nullptr;
  ::Event* event = nullptr;
  ::Progress* eventBar = nullptr;
  ::CrazyThursday* crazy = nullptr;
};
