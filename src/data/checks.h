#pragma once
// What the cells of the five loaded tables mean, checked whole before the game starts: every
// list cell holds the kind and number of elements its column needs, every id a cell names is
// in the table it names, and the numbers that only work in a range are in it. Each problem is
// a DataError naming the file, line and column.
#include <vector>

#include "data/tables.h"

namespace data {

struct Sources {
  TableSource meal, material, buff, event, crazy;
};

// The problems of the tables as they are loaded now, in table and line order.
std::vector<DataError> CheckTables(const Sources& sources);

// Whether the buff evaluation selects slots by this target code (a meal's own id from 1 to 999
// is one, whether or not the meal exists).
bool IsTargetCode(int32_t code);

}  // namespace data
