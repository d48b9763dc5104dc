#include "engine/reflect.h"

#include "engine/component.h"
#include "engine/node.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace engine {

namespace {
// Blanks a number cell may carry around its value: space, tab and the other ASCII white space
// (a stray carriage return, a vertical tab or a form feed from a hand-edited table).
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

std::string_view Blankless(const std::string& cell) {
  std::string_view v(cell);
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  return v;
}

// One optional sign: from_chars takes a leading "-" itself, so a "+" is dropped only when digits
// (or the decimal point) follow it; "+-5" stays malformed.
void DropPlus(std::string_view& v) {
  if (v.size() > 1 && v.front() == '+' && v[1] != '-' && v[1] != '+') v.remove_prefix(1);
}
}  // namespace

bool ParseCell(const std::string& cell, int32_t& out, std::string& err) {
  std::string_view v = Blankless(cell);
  DropPlus(v);
  int32_t r = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), r);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
    err = ec != std::errc::result_out_of_range ? "a decimal integer"
          : !v.empty() && v.front() == '-'     ? "an integer within 32 bits (this one is too small)"
                                               : "an integer within 32 bits (this one is too large)";
    return false;
  }
  out = r;
  return true;
}

bool ParseCell(const std::string& cell, float& out, std::string& err) {
  std::string_view v = Blankless(cell);
  DropPlus(v);
  // from_chars also reads "inf" and "nan"; a table number is digits with an optional point, and
  // a NaN buff or cycle would poison every price computed from it.
  const size_t digitsAt = !v.empty() && v.front() == '-' ? 1 : 0;
  const bool decimal =
      v.size() > digitsAt && (std::isdigit(static_cast<unsigned char>(v[digitsAt])) || v[digitsAt] == '.');
  float r = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), r, std::chars_format::fixed);
  if (!decimal || ec != std::errc() || p != v.data() + v.size() || !std::isfinite(r)) {
    err = "a decimal number";
    return false;
  }
  out = r;
  return true;
}

Json NodeRefToJson(const Node* n) {
  return n ? Json(n->Path()) : Json(nullptr);
}

Json ComponentRefToJson(const Component* c) {
  if (!c) return nullptr;
  return c->Type().name + "@" + (c->node() ? c->node()->Path() : std::string("?"));
}

Json TypeInfo::Dump(const void* obj) const {
  Json out = Json::object();
  for (const auto& f : fields)
    if (f.kind == FieldKind::Value) out[f.name] = f.get(obj);
  return out;
}

}  // namespace engine
