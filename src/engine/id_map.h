#pragma once
// The scene's register of its nodes and components by id: ids are handed out one after another
// and never reused, rows of a list come and go by the hundred, and a look-up happens for every
// handle followed. An open table (linear probing, entries moved back on erase, so no markers are
// left behind) keeps them in one block instead of one heap node each.
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class IdMap {
 public:
  // Id 0 marks a free entry: never pass it.
  void Put(uint64_t id, T* value) {
    if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
    size_t i = Home(id);
    while (slots_[i].id != 0 && slots_[i].id != id) i = (i + 1) & mask_;
    if (slots_[i].id == 0) ++size_;
    slots_[i] = {id, value};
  }

  T* Find(uint64_t id) const {
    if (slots_.empty() || id == 0) return nullptr;
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      if (slots_[i].id == id) return slots_[i].value;
      if (slots_[i].id == 0) return nullptr;
    }
  }

  void Erase(uint64_t id) {
    if (slots_.empty() || id == 0) return;
    size_t i = Home(id);
    while (slots_[i].id != id) {
      if (slots_[i].id == 0) return;
      i = (i + 1) & mask_;
    }
    // Pull back every entry after the hole that would no longer be found past it.
    for (size_t j = (i + 1) & mask_; slots_[j].id != 0; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j].id);
      // Leave the entry where it is when its home lies in (i, j], going round the table.
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = {};
    --size_;
  }

  size_t size() const { return size_; }

 private:
  struct Slot {
    uint64_t id = 0;
    T* value = nullptr;
  };

  size_t Home(uint64_t id) const {
    // Fibonacci hashing: ids one after another land far apart.
    return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t capacity = old.empty() ? 64 : old.size() * 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64;
    for (size_t c = capacity; c > 1; c >>= 1) --shift_;
    size_ = 0;
    for (const Slot& s : old)
      if (s.id != 0) Put(s.id, s.value);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  size_t size_ = 0;
};

}  // namespace engine
