#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A map that enumerates its entries in insertion order. Removing a key frees its position; the
// next key added takes the most recently freed position (last freed, first reused), and only
// when no freed position is left does it go to the end. Lists built from the map (stock rows,
// the saved game) show entries in exactly this order.
template <class K, class V>
class OrderedMap {
  struct Slot {
    K key{};
    V value{};
    bool used = false;
  };

 public:
  OrderedMap() = default;
  OrderedMap(const OrderedMap&) = default;
  OrderedMap(OrderedMap&&) = default;
  // A map given new contents is a map some reader may have seen otherwise: it counts as changed.
  OrderedMap& operator=(const OrderedMap& o) {
    if (this != &o) {
      slots_ = o.slots_;
      index_ = o.index_;
      free_ = o.free_;
      Changed(o.version_);
    }
    return *this;
  }
  OrderedMap& operator=(OrderedMap&& o) {
    const uint64_t theirs = o.version_;
    slots_ = std::move(o.slots_);
    index_ = std::move(o.index_);
    free_ = std::move(o.free_);
    Changed(theirs);
    return *this;
  }

  // Moves on with every change, and with every look that could change an entry (a mutable find
  // or []): a reader that summed the map may skip summing it again while this stays the same.
  uint64_t version() const { return version_; }

  class const_iterator {
   public:
    const_iterator(const std::vector<Slot>* slots, size_t i) : slots_(slots), i_(i) { Skip(); }
    std::pair<const K&, const V&> operator*() const { return {(*slots_)[i_].key, (*slots_)[i_].value}; }
    const_iterator& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    void Skip() {
      while (i_ < slots_->size() && !(*slots_)[i_].used) ++i_;
    }
    const std::vector<Slot>* slots_;
    size_t i_;
  };

  const_iterator begin() const { return {&slots_, 0}; }
  const_iterator end() const { return {&slots_, slots_.size()}; }

  size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  bool contains(const K& key) const { return index_.count(key) != 0; }

  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second].value;
  }
  V* find(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    ++version_;
    return &slots_[it->second].value;
  }

  // The entry for `key`, added with a default value when absent.
  V& operator[](const K& key) {
    if (V* v = find(key)) return *v;
    ++version_;
    return slots_[Insert(key, V{})].value;
  }

  void set(const K& key, V value) { (*this)[key] = std::move(value); }

  bool erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t pos = it->second;
    slots_[pos] = Slot{};
    free_.push_back(pos);
    index_.erase(it);
    ++version_;
    return true;
  }

  void clear() {
    slots_.clear();
    index_.clear();
    free_.clear();
    ++version_;
  }

  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(size());
    for (auto [k, v] : *this) out.push_back(k);
    return out;
  }

 private:
  size_t Insert(const K& key, V value) {
    size_t pos;
    if (!free_.empty()) {
      pos = free_.back();
      free_.pop_back();
    } else {
      pos = slots_.size();
      slots_.emplace_back();
    }
    slots_[pos] = Slot{key, std::move(value), true};
    index_[key] = pos;
    return pos;
  }

  void Changed(uint64_t theirs) { version_ = (version_ > theirs ? version_ : theirs) + 1; }

  std::vector<Slot> slots_;
  std::unordered_map<K, size_t> index_;
  std::vector<size_t> free_;
  uint64_t version_ = 0;
};

}  // namespace engine
