#pragma once
// Where nodes and components live: blocks of one size class (a whole number of cache lines)
// carved out of slabs, in the order they are made. A scene is built in the order it is walked,
// so the nodes and components a frame visits lie next to each other, each on its own lines,
// instead of scattered through the heap between the strings and lists of the game. Freed
// blocks are used again by the next object of their class. Sanitized builds use the ordinary
// heap, so every object stays watched on its own.
#include <cstddef>

namespace engine {

void* PoolAllocate(size_t size);
void PoolFree(void* block, size_t size);

}  // namespace engine
