// Heap blocks for texts. Addresses inside the constant pool are never freed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quellor::platform {

void* AllocateMemory(size_t size);
void FreeMemory(const void* block);

// The pool's bounds, taken once when the runtime starts.
void SetConstantPoolBounds(const void* begin, size_t size);
bool IsInConstantPool(const void* address);

// Counts of what really reached the heap, for tests and diagnostics.
struct MemoryCounters {
  uint64_t allocations = 0;
  uint64_t frees = 0;
};
MemoryCounters GetMemoryCounters();

}  // namespace quellor::platform
