#include "engine/pool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SNACK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNACK_POOL_OFF 1
#endif
#endif

namespace engine {

namespace {

constexpr size_t kLine = 64;
constexpr size_t kClasses = 16;  // blocks of 1 to 16 lines; larger objects go to the heap
constexpr size_t kSlab = 16 * 1024;

size_t ClassOf(size_t size) {
  return (size + kLine - 1) / kLine;  // 1-based: lines per block
}

struct Pools {
  std::mutex mutex;
  std::array<void*, kClasses + 1> free{};         // a list through the first word
  std::array<char*, kClasses + 1> next{}, end{};  // the rest of each class's slab
  std::vector<void*> slabs;                       // never given back
};

#ifndef SNACK_POOL_OFF
Pools& ThePools() {
  // Made on first use and kept to the end, after every scene that may still free into it.
  static Pools* pools = new Pools;
  return *pools;
}
#endif

}  // namespace

void* PoolAllocate(size_t size) {
  const size_t lines = ClassOf(size);
#ifndef SNACK_POOL_OFF
  if (lines >= 1 && lines <= kClasses) {
    Pools& p = ThePools();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (void* block = p.free[lines]) {
      p.free[lines] = *static_cast<void**>(block);
      return block;
    }
    const size_t bytes = lines * kLine;
    if (p.next[lines] == nullptr || p.next[lines] + bytes > p.end[lines]) {
      char* slab = static_cast<char*>(::operator new (kSlab, std::align_val_t{kLine}));
      p.slabs.push_back(slab);
      p.next[lines] = slab;
      p.end[lines] = slab + kSlab;
    }
    void* block = p.next[lines];
    p.next[lines] += bytes;
    return block;
  }
#endif
  return ::operator new (lines* kLine, std::align_val_t{kLine});
}

void PoolFree(void* block, size_t size) {
  if (!block) return;
#ifndef SNACK_POOL_OFF
  const size_t lines = ClassOf(size);
  if (lines >= 1 && lines <= kClasses) {
    Pools& p = ThePools();
    std::lock_guard<std::mutex> lock(p.mutex);
    *static_cast<void**>(block) = p.free[lines];
    p.free[lines] = block;
    return;
  }
#else
  (void)size;  // the heap knows the block's size
#endif
  ::operator delete (block, std::align_val_t{kLine});
}

}  // namespace engine
