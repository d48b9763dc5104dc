/*
 * Cuts list cells with Split and converts the pieces one by one, with 0 standing in for a number
 * that is absent or does not parse.
 */
#include "data/lists.h"

#include "engine/reflect.h"

namespace data {

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    // Each separator starts a new piece, even an empty one, so the result has at least one
    // element: "" gives one empty string and "a||b" gives three pieces.
    size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

int32_t ToInt(const std::string& text) {
  int32_t v = 0;
  std::string err;
  return engine::ParseCell(text, v, err) ? v : 0;
}

float ToFloat(const std::string& text) {
  float v = 0;
  std::string err;
  return engine::ParseCell(text, v, err) ? v : 0.0f;
}

int32_t IntAt(const std::string& list, size_t index) {
  auto parts = Split(list, '|');
  return index < parts.size() ? ToInt(parts[index]) : 0;
}

float FloatAt(const std::string& list, size_t index) {
  auto parts = Split(list, '|');
  return index < parts.size() ? ToFloat(parts[index]) : 0.0f;
}

std::vector<int32_t> IntList(const std::string& list) {
  std::vector<int32_t> out;
  for (const auto& e : Split(list, '|')) out.push_back(ToInt(e));
  return out;
}

std::vector<Pair> Pairs(const std::string& list) {
  std::vector<Pair> out;
  // Without this, Split would return one empty piece and an empty cell would become a pair.
  if (list.empty()) return out;
  for (const auto& e : Split(list, '|')) {
    auto parts = Split(e, '~');
    Pair p;
    p.first = ToInt(parts[0]);
    p.second = parts.size() > 1 ? ToInt(parts[1]) : 0;
    out.push_back(p);
  }
  return out;
}

}  // namespace data
