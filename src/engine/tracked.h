#pragma once
// The fields of a drawable's look (engine/ui.h): values that write every change to them into the
// look log, by their own address. A renderer that kept a copy of what it drew then needs to
// compare only the drawables whose fields the log names since it last looked, not every one on
// the screen. A field read (through its conversion or its const members) notes nothing; a field
// written with the value it holds notes nothing either; anything that may change it (an
// assignment of another value, +=, a mutable element) notes it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine {

// Where the changes are written: one log a thread (a scene and its renderers live on one). Old
// entries go once the log is long; a reader that fell behind them compares everything.
class LookLog {
 public:
  static void Note(const void* field) {
    State& s = Mine();
    if (s.quiet == 0) s.Add(field);
  }
  // Entries are numbered from the first ever written: [Begin(), End()) are still kept.
  static uint64_t Begin() { return Mine().base; }
  static uint64_t End() {
    const State& s = Mine();
    return s.base + s.entries.size();
  }
  static const void* At(uint64_t i) {
    const State& s = Mine();
    return s.entries[static_cast<size_t>(i - s.base)];
  }
  // While one of these lives, changes on this thread are not written down: a renderer making
  // its own copies of the looks it drew.
  class Quiet {
   public:
    Quiet() { ++Mine().quiet; }
    ~Quiet() { --Mine().quiet; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
  };

 private:
  struct State {
    std::vector<const void*> entries;
    uint64_t base = 0;
    int quiet = 0;
    void Add(const void* field) {
      constexpr size_t kKept = 1 << 14;
      if (entries.size() >= kKept) {
        entries.erase(entries.begin(), entries.begin() + kKept / 2);
        base += kKept / 2;
      }
      entries.push_back(field);
    }
  };
  static State& Mine() {
    thread_local State state;
    return state;
  }
};

// A number, a flag or a choice of an enumeration.
template <class T>
class Tracked {
  static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);

 public:
  constexpr Tracked() = default;
  constexpr explicit Tracked(const T& v) : v_(v) {}
  Tracked(const Tracked&) = default;
  Tracked& operator=(const Tracked& o) { return Set(o.v_); }
  Tracked& operator=(const T& v) { return Set(v); }

  operator const T&() const { return v_; }  // NOLINT
  const T& get() const { return v_; }

  template <class U = T>
  requires std::is_arithmetic_v<U> &&(!std::is_same_v<U, bool>)Tracked& operator+=(const T& d) {
    return Set(static_cast<T>(v_ + d));
  }
  template <class U = T>
  requires std::is_arithmetic_v<U> &&(!std::is_same_v<U, bool>)Tracked& operator-=(const T& d) {
    return Set(static_cast<T>(v_ - d));
  }
  template <class U = T>
  requires std::is_arithmetic_v<U> &&(!std::is_same_v<U, bool>)Tracked& operator*=(const T& k) {
    return Set(static_cast<T>(v_ * k));
  }
  template <class U = T>
  requires std::is_arithmetic_v<U> &&(!std::is_same_v<U, bool>)Tracked& operator/=(const T& k) {
    return Set(static_cast<T>(v_ / k));
  }

 private:
  Tracked& Set(const T& v) {
    if (!(v_ == v)) {
      v_ = v;
      LookLog::Note(this);
    }
    return *this;
  }
  T v_{};
};

// Two fields compare by their values; a field and a plain value compare as plain values.
template <class T>
bool operator==(const Tracked<T>& a, const Tracked<T>& b) {
  return a.get() == b.get();
}

// One part of a tracked whole (a colour's channel, a vector's coordinate), written on its own as
// often as the whole is (`label->color.a = 90`, `node->position.y = 40`): it lies `Offset` bytes
// into the whole, which is what it notes as changed.
template <class T, size_t Offset>
class TrackedPart {
 public:
  constexpr TrackedPart() = default;
  constexpr explicit TrackedPart(T v) : v_(v) {}
  TrackedPart(const TrackedPart&) = default;
  operator T() const { return v_; }  // NOLINT
  TrackedPart& operator=(const TrackedPart& o) { return *this = o.v_; }
  TrackedPart& operator=(T v) {
    if (!(v_ == v)) {
      v_ = v;
      LookLog::Note(reinterpret_cast<const char*>(this) - Offset);
    }
    return *this;
  }
  template <class U = T>
  requires std::is_floating_point_v<U> TrackedPart& operator+=(T d) { return *this = v_ + d; }
  template <class U = T>
  requires std::is_floating_point_v<U> TrackedPart& operator-=(T d) { return *this = v_ - d; }
  template <class U = T>
  requires std::is_floating_point_v<U> TrackedPart& operator*=(T k) { return *this = v_ * k; }
  template <class U = T>
  requires std::is_floating_point_v<U> TrackedPart& operator/=(T k) { return *this = v_ / k; }

 private:
  // The wholes write all their parts at once and note themselves once.
  friend class TrackedColor;
  template <class V>
  friend class TrackedVec;
  T v_{};
};

// A colour whose channels are written one by one as often as whole (`label->color.a = 90`).
class TrackedColor {
 public:
  // The I-th byte of the colour.
  template <size_t I>
  using Channel = TrackedPart<uint8_t, I>;

  constexpr TrackedColor() : TrackedColor(Color{}) {}
  constexpr explicit TrackedColor(Color c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  TrackedColor(const TrackedColor&) = default;
  TrackedColor& operator=(const TrackedColor& o) { return *this = Color(o); }
  TrackedColor& operator=(Color c) {
    if (!(Color(*this) == c)) {
      r.v_ = c.r, g.v_ = c.g, b.v_ = c.b, a.v_ = c.a;
      LookLog::Note(this);
    }
    return *this;
  }
  operator Color() const { return {r.v_, g.v_, b.v_, a.v_}; }  // NOLINT
  Color get() const { return *this; }

  friend bool operator==(const TrackedColor& x, const TrackedColor& y) { return Color(x) == Color(y); }
  friend bool operator==(const TrackedColor& x, const Color& y) { return Color(x) == y; }

  Channel<0> r;
  Channel<1> g;
  Channel<2> b;
  Channel<3> a;
};

// One coordinate of a tracked place, scale or size: the I-th float of its vector.
template <size_t I>
using TrackedCoord = TrackedPart<float, I * sizeof(float)>;

// A node's place, scale or size (a Vec3 or a Vec2), written whole or a coordinate at a time
// (`node->position.y = 40`, `node->scale.x *= 2`): a renderer at rest need not read the nodes the
// log does not name.
template <class V>
class TrackedVec;

template <>
class TrackedVec<Vec2> {
 public:
  constexpr TrackedVec() = default;
  constexpr TrackedVec(Vec2 v) : x(v.x), y(v.y) {}  // NOLINT
  TrackedVec(const TrackedVec&) = default;
  TrackedVec& operator=(const TrackedVec& o) { return *this = Vec2(o); }
  TrackedVec& operator=(const Vec2& v) {
    if (!(Vec2(*this) == v)) {
      x.v_ = v.x, y.v_ = v.y;
      LookLog::Note(this);
    }
    return *this;
  }
  operator Vec2() const { return {x.v_, y.v_}; }  // NOLINT
  Vec2 get() const { return *this; }
  friend bool operator==(const TrackedVec& a, const TrackedVec& b) { return Vec2(a) == Vec2(b); }
  friend bool operator==(const TrackedVec& a, const Vec2& b) { return Vec2(a) == b; }

  TrackedCoord<0> x;
  TrackedCoord<1> y;
};

template <>
class TrackedVec<Vec3> {
 public:
  constexpr TrackedVec() = default;
  constexpr TrackedVec(Vec3 v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT
  TrackedVec(const TrackedVec&) = default;
  TrackedVec& operator=(const TrackedVec& o) { return *this = Vec3(o); }
  TrackedVec& operator=(const Vec3& v) {
    if (!(Vec3(*this) == v)) {
      x.v_ = v.x, y.v_ = v.y, z.v_ = v.z;
      LookLog::Note(this);
    }
    return *this;
  }
  operator Vec3() const { return {x.v_, y.v_, z.v_}; }  // NOLINT
  Vec3 get() const { return *this; }
  friend bool operator==(const TrackedVec& a, const TrackedVec& b) { return Vec3(a) == Vec3(b); }
  friend bool operator==(const TrackedVec& a, const Vec3& b) { return Vec3(a) == b; }
  friend Vec3 operator+(const TrackedVec& a, const Vec3& b) { return Vec3(a) + b; }
  friend Vec3 operator-(const TrackedVec& a, const Vec3& b) { return Vec3(a) - b; }
  friend Vec3 operator*(const TrackedVec& a, float k) { return Vec3(a) * k; }

  TrackedCoord<0> x;
  TrackedCoord<1> y;
  TrackedCoord<2> z;
};

// A text: what std::string offers for reading, and the ways the game writes one.
class TrackedString {
 public:
  using size_type = std::string::size_type;
  static constexpr size_type npos = std::string::npos;

  TrackedString() = default;
  TrackedString(const char* s) : v_(s) {}  // NOLINT
  explicit TrackedString(std::string s) : v_(std::move(s)) {}
  explicit TrackedString(std::string_view s) : v_(s) {}
  TrackedString(const TrackedString&) = default;
  TrackedString& operator=(const TrackedString& o) { return Set(o.v_); }
  TrackedString& operator=(const std::string& s) { return Set(s); }
  TrackedString& operator=(std::string&& s) {
    if (v_ != s) {
      v_ = std::move(s);
      LookLog::Note(this);
    }
    return *this;
  }
  TrackedString& operator=(const char* s) { return Set(std::string_view(s)); }
  TrackedString& operator=(std::string_view s) { return Set(s); }

  TrackedString& operator+=(std::string_view s) {
    if (!s.empty()) Changed().append(s);
    return *this;
  }
  TrackedString& operator+=(const std::string& s) { return *this += std::string_view(s); }
  TrackedString& operator+=(const char* s) { return *this += std::string_view(s); }
  TrackedString& operator+=(char c) {
    Changed().push_back(c);
    return *this;
  }
  void clear() {
    if (!v_.empty()) Changed().clear();
  }
  // The text itself, to change in place: noted as changed.
  std::string& edit() { return Changed(); }

  operator const std::string&() const { return v_; }  // NOLINT
  operator std::string_view() const { return v_; }    // NOLINT
  const std::string& str() const { return v_; }
  size_type size() const { return v_.size(); }
  size_type length() const { return v_.length(); }
  bool empty() const { return v_.empty(); }
  const char* c_str() const { return v_.c_str(); }
  const char* data() const { return v_.data(); }
  std::string::const_iterator begin() const { return v_.begin(); }
  std::string::const_iterator end() const { return v_.end(); }
  char operator[](size_type i) const { return v_[i]; }
  char front() const { return v_.front(); }
  char back() const { return v_.back(); }
  template <class... A>
  size_type find(A&&... a) const {
    return v_.find(std::forward<A>(a)...);
  }
  template <class... A>
  size_type rfind(A&&... a) const {
    return v_.rfind(std::forward<A>(a)...);
  }
  std::string substr(size_type from = 0, size_type n = npos) const { return v_.substr(from, n); }
  bool starts_with(std::string_view s) const { return v_.starts_with(s); }
  bool ends_with(std::string_view s) const { return v_.ends_with(s); }

  friend bool operator==(const TrackedString& x, const TrackedString& y) { return x.v_ == y.v_; }
  friend bool operator==(const TrackedString& x, const std::string& y) { return x.v_ == y; }
  friend bool operator==(const TrackedString& x, std::string_view y) { return x.v_ == y; }
  friend bool operator==(const TrackedString& x, const char* y) { return x.v_ == y; }
  friend auto operator<=>(const TrackedString& x, const TrackedString& y) { return x.v_ <=> y.v_; }
  friend auto operator<=>(const TrackedString& x, const std::string& y) { return x.v_ <=> y; }
  friend auto operator<=>(const TrackedString& x, const char* y) { return x.v_ <=> std::string_view(y); }
  friend std::string operator+(const TrackedString& x, std::string_view y) { return std::string(x.v_).append(y); }
  friend std::string operator+(const TrackedString& x, const std::string& y) { return x.v_ + y; }
  friend std::string operator+(const TrackedString& x, const char* y) { return x.v_ + y; }
  friend std::string operator+(const TrackedString& x, char y) { return x.v_ + y; }
  friend std::string operator+(const std::string& x, const TrackedString& y) { return x + y.v_; }
  friend std::string operator+(const char* x, const TrackedString& y) { return x + y.v_; }
  friend std::ostream& operator<<(std::ostream& os, const TrackedString& s) { return os << s.v_; }

 private:
  template <class S>
  TrackedString& Set(const S& s) {
    if (v_ != s) {
      v_ = s;
      LookLog::Note(this);
    }
    return *this;
  }
  std::string& Changed() {
    LookLog::Note(this);
    return v_;
  }
  std::string v_;
};

// A list of a drawable's parts (a wheel's sectors, a chart's series and captions). Any access
// that could change an element notes the list, whether or not it does.
template <class T>
class TrackedVector {
 public:
  using value_type = T;
  using size_type = typename std::vector<T>::size_type;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = typename std::vector<T>::iterator;

  TrackedVector() = default;
  explicit TrackedVector(std::vector<T> v) : v_(std::move(v)) {}
  TrackedVector(std::initializer_list<T> v) : v_(v) {}
  TrackedVector(const TrackedVector&) = default;
  TrackedVector& operator=(const TrackedVector& o) { return Set(o.v_); }
  TrackedVector& operator=(const std::vector<T>& v) { return Set(v); }
  TrackedVector& operator=(std::vector<T>&& v) {
    if (!(v_ == v)) {
      v_ = std::move(v);
      LookLog::Note(this);
    }
    return *this;
  }
  TrackedVector& operator=(std::initializer_list<T> v) { return Set(std::vector<T>(v)); }

  operator const std::vector<T>&() const { return v_; }  // NOLINT
  const std::vector<T>& get() const { return v_; }
  size_type size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  const T& operator[](size_type i) const { return v_[i]; }
  const T& at(size_type i) const { return v_.at(i); }
  const T& front() const { return v_.front(); }
  const T& back() const { return v_.back(); }
  const T* data() const { return v_.data(); }
  const_iterator begin() const { return v_.begin(); }
  const_iterator end() const { return v_.end(); }
  const_iterator cbegin() const { return v_.cbegin(); }
  const_iterator cend() const { return v_.cend(); }

  // Mutable access: the list counts as changed.
  T& operator[](size_type i) { return Changed()[i]; }
  T& at(size_type i) { return Changed().at(i); }
  T& front() { return Changed().front(); }
  T& back() { return Changed().back(); }
  iterator begin() { return Changed().begin(); }
  iterator end() { return Changed().end(); }
  std::vector<T>& edit() { return Changed(); }
  void push_back(const T& v) { Changed().push_back(v); }
  void push_back(T&& v) { Changed().push_back(std::move(v)); }
  template <class... A>
  T& emplace_back(A&&... a) {
    return Changed().emplace_back(std::forward<A>(a)...);
  }
  void pop_back() { Changed().pop_back(); }
  void clear() {
    if (!v_.empty()) Changed().clear();
  }
  void resize(size_type n) {
    if (n != v_.size()) Changed().resize(n);
  }
  void reserve(size_type n) { v_.reserve(n); }
  template <class... A>
  iterator insert(A&&... a) {
    return Changed().insert(std::forward<A>(a)...);
  }
  template <class... A>
  iterator erase(A&&... a) {
    return Changed().erase(std::forward<A>(a)...);
  }

  friend bool operator==(const TrackedVector& x, const TrackedVector& y) { return x.v_ == y.v_; }
  friend bool operator==(const TrackedVector& x, const std::vector<T>& y) { return x.v_ == y; }

 private:
  TrackedVector& Set(const std::vector<T>& v) {
    if (!(v_ == v)) {
      v_ = v;
      LookLog::Note(this);
    }
    return *this;
  }
  std::vector<T>& Changed() {
    LookLog::Note(this);
    return v_;
  }
  std::vector<T> v_;
};

// The plain type a field stands for, for the registry and the console.
template <class T>
struct Untracked {
  using type = T;
};
template <class T>
struct Untracked<Tracked<T>> {
  using type = T;
};
template <>
struct Untracked<TrackedColor> {
  using type = Color;
};
template <>
struct Untracked<TrackedString> {
  using type = std::string;
};
template <class T>
struct Untracked<TrackedVector<T>> {
  using type = std::vector<T>;
};

}  // namespace engine
