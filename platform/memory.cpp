/*
 * Hands out malloc blocks and takes them back, passing over addresses within one registered
 * constant range, whose bounds must be set before such an address reaches FreeMemory.
 */
#include "platform/memory.h"

#include <cstdlib>

#include "platform/fatal.h"

namespace quellor::platform {
namespace {
const unsigned char* g_poolBegin = nullptr;
size_t g_poolSize = 0;
MemoryCounters g_counters;
}  // namespace

void* AllocateMemory(size_t size) {
  // malloc(0) may return null, which the next line would take for exhausted memory.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) FatalRuntimeError(FatalFailure::OutOfMemory);
  ++g_counters.allocations;
  return block;
}

void FreeMemory(const void* block) {
  if (block == nullptr || IsInConstantPool(block)) return;
  ++g_counters.frees;
  std::free(const_cast<void*>(block));
}

void SetConstantPoolBounds(const void* begin, size_t size) {
  g_poolBegin = static_cast<const unsigned char*>(begin);
  g_poolSize = size;
}

bool IsInConstantPool(const void* address) {
  if (g_poolBegin == nullptr || g_poolSize == 0) return false;
  auto* p = static_cast<const unsigned char*>(address);
  // The end is exclusive: of 16 bytes, offset 15 is inside, 16 outside.
  return p >= g_poolBegin && p < g_poolBegin + g_poolSize;
}

MemoryCounters GetMemoryCounters() { return g_counters; }

}  // namespace quellor::platform
