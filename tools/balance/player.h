#pragma once
// The greedy player: plays one seed of a new game through the console, as a sensible player
// would, and keeps the books of where the money came from.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "balance/bench.h"

namespace balance {

// One game day, recorded when the day ends.
struct DayRow {
  int32_t day = 0;
  int64_t money = 0;  // at the end of the day
  int32_t meals = 0;  // owned, dark meals included
  int32_t slotsOpen = 0;
  int32_t capacity = 0;
  int32_t cookPoint = 0;
  double boardRate = 0;  // money per second of the board the player runs at the day's end
  std::string board;     // that board: meal id and level per open stall, "27@3 9@2 ..."
  // Money in and out, by source.
  int64_t sales = 0;            // paid by completed sales, the festival's share included
  int64_t materialsUsed = 0;    // what the materials the stalls cooked had cost
  int64_t materialsBought = 0;  // paid at the market, for the stalls and for resale
  int64_t festivalExtra = 0;    // the part of `sales` the festival's buffs added
  int64_t festivalFees = 0;
  int64_t wheelStakes = 0;
  int64_t wheelPrizes = 0;
  int64_t sellBackRevenue = 0;
  int64_t sellBackBasis = 0;  // what the units sold back had cost
  int64_t researchSpend = 0;
  int64_t unlockSpend = 0;
  int64_t expansionSpend = 0;
  int32_t researchTries = 0;
  int32_t researchHits = 0;
  int32_t wheelSpins = 0;
  // The player wanted something it could not pay for yet (the first such wish of the day).
  std::string savingFor;
  int32_t draws = 0;
  int32_t drawsWithoutAMeal = 0;  // redraws that offered every material of no owned meal
  int32_t levelDrops = 0;         // an owned meal lost a level
  int32_t salesDrops = 0;         // an owned meal's sales count went down
  double starvedSlotSeconds = 0;  // slot-seconds a placed meal waited for materials

  // Every coin in and out of the day; the money at its end less this is the money at its start.
  int64_t Flow() const {
    return sales + sellBackRevenue + wheelPrizes - wheelStakes - festivalFees - researchSpend - unlockSpend -
           expansionSpend - materialsBought;
  }
  int64_t StallNet() const { return sales - festivalExtra - materialsUsed; }
  int64_t WheelNet() const { return wheelPrizes - wheelStakes; }
  int64_t FestivalNet() const { return festivalExtra - festivalFees; }
  int64_t SellBackNet() const { return sellBackRevenue - sellBackBasis; }
};

// Game seconds at which a milestone was first reached; negative when never.
struct Milestones {
  double firstSale = -1;
  double firstResearch = -1;  // the first new meal confirmed
  std::array<double, kSlots> slotOpen{-1, -1, -1, -1, -1};
  double meals10 = -1;
  double meals25 = -1;
  double allResearchable = -1;  // every meal research can give is owned
};

struct SeedResult {
  uint64_t seed = 0;
  float daySeconds = 120;
  Milestones milestones;
  std::vector<DayRow> days;
  std::string error;  // the run could not be played
};

struct PlayOptions {
  std::string assetsDir;
  uint64_t seed = 1;
  int32_t days = 90;
  float frameSeconds = 0.05f;
  float thinkSeconds = 1.0f;  // game seconds between two looks at the game
  bool verbose = false;
};

SeedResult PlaySeed(const PlayOptions& options);

}  // namespace balance
