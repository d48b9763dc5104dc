#include "engine/reflect.h"

#include "engine/component.h"
#include "engine/node.h"

#include <charconv>

namespace engine {

namespace {
std::string_view Blankless(const std::string& cell) {
  std::string_view v(cell);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}
}  // namespace

bool ParseCell(const std::string& cell, int32_t& out, std::string& err) {
  std::string_view v = Blankless(cell);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  int32_t r = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), r);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
    err = ec == std::errc::result_out_of_range ? "an integer within 32 bits" : "a decimal integer";
    return false;
  }
  out = r;
  return true;
}

bool ParseCell(const std::string& cell, float& out, std::string& err) {
  std::string_view v = Blankless(cell);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  float r = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), r, std::chars_format::fixed);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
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
