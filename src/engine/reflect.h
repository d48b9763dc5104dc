#pragma once
// The one registry of named fields and operations. Every component (and the few plain objects
// the console reaches, such as the player state and the data tables) registers its fields and
// operations once; the settings file, copy remapping, the console and state dumps all go
// through it.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math.h"
#include "engine/ordered_map.h"
#include "engine/tracked.h"

namespace engine {

using Json = nlohmann::json;

class Node;
class Component;

// ---- value <-> JSON -------------------------------------------------------------------------
// FromJson never throws: a value of the wrong shape leaves the target untouched and says why.

template <class T, class = void>
struct JsonTraits;

// A value that is JSON already (an operation's structured answer).
template <>
struct JsonTraits<Json> {
  static Json To(const Json& v) { return v; }
  static bool From(const Json& j, Json& out, std::string&) {
    out = j;
    return true;
  }
};

template <>
struct JsonTraits<bool> {
  static Json To(bool v) { return v; }
  static bool From(const Json& j, bool& out, std::string& err) {
    if (!j.is_boolean()) return err = "expected true or false", false;
    out = j.get<bool>();
    return true;
  }
};

template <class T>
struct JsonTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Json To(T v) { return v; }
  static bool From(const Json& j, T& out, std::string& err) {
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return err = "integer out of range", false;
        out = static_cast<T>(u);
        return true;
      }
      auto s = j.get<int64_t>();
      if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          s > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return err = "integer out of range", false;
      out = static_cast<T>(s);
      return true;
    }
    return err = "expected an integer", false;
  }
};

template <class T>
struct JsonTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Json To(T v) { return v; }
  static bool From(const Json& j, T& out, std::string& err) {
    if (!j.is_number()) return err = "expected a number", false;
    double d = j.get<double>();
    if (!std::isfinite(d)) return err = "expected a finite number", false;
    // Narrowed past its range a float turns infinite, and an infinite time or price is written
    // into the saved game as null, which then refuses to load.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return err = "number out of range", false;
    out = static_cast<T>(d);
    return true;
  }
};

template <>
struct JsonTraits<std::string> {
  static Json To(const std::string& v) { return v; }
  static bool From(const Json& j, std::string& out, std::string& err) {
    if (!j.is_string()) return err = "expected a string", false;
    out = j.get<std::string>();
    return true;
  }
};

template <class E>
struct JsonTraits<std::vector<E>> {
  static Json To(const std::vector<E>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(JsonTraits<E>::To(e));
    return a;
  }
  static bool From(const Json& j, std::vector<E>& out, std::string& err) {
    if (!j.is_array()) return err = "expected an array", false;
    std::vector<E> tmp(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (!JsonTraits<E>::From(j[i], tmp[i], err)) return err = "element " + std::to_string(i) + ": " + err, false;
    out = std::move(tmp);
    return true;
  }
};

template <class E, size_t N>
struct JsonTraits<std::array<E, N>> {
  static Json To(const std::array<E, N>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(JsonTraits<E>::To(e));
    return a;
  }
  static bool From(const Json& j, std::array<E, N>& out, std::string& err) {
    if (!j.is_array() || j.size() != N) return err = "expected an array of " + std::to_string(N), false;
    std::array<E, N> tmp{};
    for (size_t i = 0; i < N; ++i)
      if (!JsonTraits<E>::From(j[i], tmp[i], err)) return err = "element " + std::to_string(i) + ": " + err, false;
    out = tmp;
    return true;
  }
};

// Maps read and write as arrays of [key, value] in enumeration order.
template <class K, class V>
struct JsonTraits<OrderedMap<K, V>> {
  static Json To(const OrderedMap<K, V>& m) {
    Json a = Json::array();
    for (auto [k, v] : m) a.push_back(Json::array({JsonTraits<K>::To(k), JsonTraits<V>::To(v)}));
    return a;
  }
  static bool From(const Json& j, OrderedMap<K, V>& out, std::string& err) {
    if (!j.is_array()) return err = "expected an array of [key, value]", false;
    OrderedMap<K, V> tmp;
    for (const auto& e : j) {
      K k{};
      V v{};
      if (!e.is_array() || e.size() != 2) return err = "expected [key, value]", false;
      if (!JsonTraits<K>::From(e[0], k, err) || !JsonTraits<V>::From(e[1], v, err)) return false;
      tmp[k] = v;
    }
    out = std::move(tmp);
    return true;
  }
};

template <>
struct JsonTraits<Vec3> {
  static Json To(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static bool From(const Json& j, Vec3& out, std::string& err) {
    std::array<float, 3> a{};
    if (!JsonTraits<std::array<float, 3>>::From(j, a, err)) return false;
    out = {a[0], a[1], a[2]};
    return true;
  }
};

template <>
struct JsonTraits<Color> {
  static Json To(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
  static bool From(const Json& j, Color& out, std::string& err) {
    std::array<uint8_t, 4> a{};
    if (!JsonTraits<std::array<uint8_t, 4>>::From(j, a, err)) return false;
    out = {a[0], a[1], a[2], a[3]};
    return true;
  }
};

// Text cells of the data tables: a decimal integer or number with optional blanks around it
// ("." is the decimal point), or the text unchanged.
bool ParseCell(const std::string& cell, int32_t& out, std::string& err);
bool ParseCell(const std::string& cell, float& out, std::string& err);
inline bool ParseCell(const std::string& cell, std::string& out, std::string&) {
  out = cell;
  return true;
}

// JSON descriptions of references (the node's path from the root), for dumps and the console.
Json NodeRefToJson(const Node* n);
Json ComponentRefToJson(const Component* c);

// ---- the registry ---------------------------------------------------------------------------

enum class FieldKind { Value, NodeRef, ComponentRef };

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Value;
  std::function<Json(const void*)> get;
  std::function<bool(void*, const Json&, std::string&)> set;  // empty for references
  // Reads a text cell of a data table into the field (integers, numbers and text only).
  std::function<bool(void*, const std::string&, std::string&)> setFromText;
  // References (kind NodeRef / ComponentRef): raw access so copies can be remapped.
  std::function<Node**(void*)> nodeSlot;
  std::function<Component*(const void*)> getComponent;
  std::function<bool(void*, Component*)> setComponent;  // false when the type does not fit
};

struct OpInfo {
  std::string name;
  size_t arity = 0;
  // Converts the JSON arguments, runs the operation, and converts its result (null for void).
  std::function<bool(void*, const Json& args, Json& result, std::string& err)> invoke;
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::function<std::unique_ptr<Component>(const Component&)> clone;  // components only
  std::vector<size_t> references;  // the fields that are node or component references, by index

  const FieldInfo* Field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OpInfo* Op(std::string_view n) const {
    for (const auto& o : ops)
      if (o.name == n) return &o;
    return nullptr;
  }
  // Every value field as one JSON object, in registration order.
  Json Dump(const void* obj) const;
};

namespace detail {
template <class T>
struct IsComponentPtr : std::false_type {};
template <class T>
struct IsComponentPtr<T*> : std::is_base_of<Component, T> {};

template <class T, class R, class... A, size_t... I>
bool Invoke(T* obj, R (T::*fn)(A...), const Json& args, Json& result, std::string& err, std::index_sequence<I...>) {
  using Values = std::tuple<std::decay_t<A>...>;
  Values values{};
  bool ok = true;
  auto convert = [&](auto index) {
    constexpr size_t i = decltype(index)::value;
    if (!ok) return;
    using E = std::tuple_element_t<i, Values>;
    if (!JsonTraits<E>::From(args[i], std::get<i>(values), err)) {
      err = "argument " + std::to_string(i + 1) + ": " + err;
      ok = false;
    }
  };
  (convert(std::integral_constant<size_t, I>{}), ...);
  (void)convert;  // operations without arguments never call it
  if (!ok) return false;
  if constexpr (std::is_void_v<R>) {
    (obj->*fn)(std::get<I>(values)...);
    result = nullptr;
  } else {
    result = JsonTraits<std::decay_t<R>>::To((obj->*fn)(std::get<I>(values)...));
  }
  return true;
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A member declared in a base of T (a drawable's look) is registered as T's own.
  template <class M, class B>
  requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) TypeBuilder& field(const char* name, M B::*member) {
    return field(name, static_cast<M T::*>(member));
  }

  // Registers a member. Node* members become node references, pointers to components become
  // component references (both remapped by copies), everything else is a value field.
  template <class M>
  TypeBuilder& field(const char* name, M T::*member) {
    FieldInfo f;
    f.name = name;
    if constexpr (std::is_same_v<M, Node*>) {
      f.kind = FieldKind::NodeRef;
      f.get = [member](const void* o) { return NodeRefToJson(static_cast<const T*>(o)->*member); };
      f.nodeSlot = [member](void* o) { return &(static_cast<T*>(o)->*member); };
    } else if constexpr (detail::IsComponentPtr<M>::value) {
      using C = std::remove_pointer_t<M>;
      f.kind = FieldKind::ComponentRef;
      f.get = [member](const void* o) {
        const Component* c = static_cast<const T*>(o)->*member;
        return ComponentRefToJson(c);
      };
      f.getComponent = [member](const void* o) -> Component* { return static_cast<const T*>(o)->*member; };
      f.setComponent = [member](void* o, Component* c) {
        if (c == nullptr) {
          static_cast<T*>(o)->*member = nullptr;
          return true;
        }
        auto* typed = dynamic_cast<C*>(c);
        if (!typed) return false;
        static_cast<T*>(o)->*member = typed;
        return true;
      };
    } else if constexpr (!std::is_same_v<typename Untracked<M>::type, M>) {
      // A drawable's look field: read and written as the value it holds, through one write.
      using U = typename Untracked<M>::type;
      f.get = [member](const void* o) {
        return JsonTraits<U>::To(static_cast<const U&>(static_cast<const T*>(o)->*member));
      };
      f.set = [member](void* o, const Json& j, std::string& err) {
        U value = static_cast<const U&>(static_cast<T*>(o)->*member);
        if (!JsonTraits<U>::From(j, value, err)) return false;
        static_cast<T*>(o)->*member = value;
        return true;
      };
      if constexpr (std::is_same_v<U, int32_t> || std::is_same_v<U, float> || std::is_same_v<U, std::string>) {
        f.setFromText = [member](void* o, const std::string& cell, std::string& err) {
          U value{};
          if (!ParseCell(cell, value, err)) return false;
          static_cast<T*>(o)->*member = value;
          return true;
        };
      }
    } else {
      f.get = [member](const void* o) { return JsonTraits<M>::To(static_cast<const T*>(o)->*member); };
      f.set = [member](void* o, const Json& j, std::string& err) {
        return JsonTraits<M>::From(j, static_cast<T*>(o)->*member, err);
      };
      if constexpr (std::is_same_v<M, int32_t> || std::is_same_v<M, float> || std::is_same_v<M, std::string>) {
        f.setFromText = [member](void* o, const std::string& cell, std::string& err) {
          return ParseCell(cell, static_cast<T*>(o)->*member, err);
        };
      }
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R, class... A>
  TypeBuilder& op(const char* name, R (T::*fn)(A...)) {
    OpInfo o;
    o.name = name;
    o.arity = sizeof...(A);
    o.invoke = [fn](void* obj, const Json& args, Json& result, std::string& err) {
      if (!args.is_array() || args.size() != sizeof...(A))
        return err = "expected " + std::to_string(sizeof...(A)) + " argument(s)", false;
      return detail::Invoke(static_cast<T*>(obj), fn, args, result, err, std::index_sequence_for<A...>{});
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

 private:
  TypeInfo& info_;
};

// The type description of T, built on first use from T::Reflect(TypeBuilder<T>&).
template <class T>
const TypeInfo& TypeOf();

}  // namespace engine
