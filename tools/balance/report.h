#pragma once
// What the balance tool prints and writes: the milestone table, the income shares, the checks
// against the tuning targets, the per-day CSV and the board comparison.
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "balance/player.h"

namespace balance {

nlohmann::json ToJson(const SeedResult& r);
SeedResult FromJson(const nlohmann::json& j);

// The tables for all seeds, medians in the last column.
void PrintReport(std::ostream& out, const std::vector<SeedResult>& results);
// One line per seed and day.
bool WriteDaysCsv(const std::string& path, const std::vector<SeedResult>& results, std::string& err);

// The best board of one meal in all five slots against the best board of five different meals,
// with every meal owned at `level`, at standard material prices.
struct BoardComparison {
  int32_t level = 0;
  int32_t monoMeal = 0;
  double monoRate = 0;
  std::vector<int32_t> mixedBoard;
  double mixedRate = 0;
};
std::vector<BoardComparison> CompareBoards(const std::string& assetsDir, std::string& err);
void PrintBoards(std::ostream& out, const std::vector<BoardComparison>& rows);

// Money and meals owned per day, every seed thin and the median thick.
bool WriteChart(const std::string& path, const std::vector<SeedResult>& results, std::string& err);

}  // namespace balance
