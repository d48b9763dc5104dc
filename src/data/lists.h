#pragma once
// The list and pair cells of the data tables: elements cut at "|", pairs cut at "~".
// Nothing here throws or crashes on a bad element; a number that does not parse reads as 0.
#include <cstdint>
#include <string>
#include <vector>

namespace data {

std::vector<std::string> Split(const std::string& text, char sep);
int32_t ToInt(const std::string& text);
float ToFloat(const std::string& text);

// Element `index` of a "|" list read as an integer or a number; 0 when absent.
int32_t IntAt(const std::string& list, size_t index);
float FloatAt(const std::string& list, size_t index);
std::vector<int32_t> IntList(const std::string& list);

struct Pair {
  int32_t first = 0;
  int32_t second = 0;
};
// "7~2|1~1" -> {{7, 2}, {1, 1}}
std::vector<Pair> Pairs(const std::string& list);

}  // namespace data
