// What the program hands the runtime at start.
#pragma once

#include <cstdint>
#include <span>

#include "platform/types.h"

namespace quellor::platform {

using EventArgs = std::span<const int32_t>;

// One of the program's handlers; the form data binds events to it by its offset in the table.
struct HandlerEntry {
  const char* name;
  void (*invoke)(EventArgs args);
};

struct HandlerTable {
  uint32_t count;
  const HandlerEntry* entries;
};

// The runtime's event callback: a support library's unit raises its events through it.
using EventCallback = void (*)(RecordId window, RecordId unit, int32_t event, EventArgs args);

// A library with nothing to do at the start or the end leaves that notification null.
struct SupportLibrary {
  const char* name;
  void (*notifyStart)(EventCallback callback);
  void (*notifyEnd)();
};

struct ProgramHeader {
  uint32_t buildKind;      // non-zero: owner-window and first-show rules on
  uint32_t highestSerial;  // greatest 24-bit serial in the form data
  const HandlerTable* handlerBase;
  const void* constantPool;
  uint32_t constantPoolSize;
  const void* formData;
  uint32_t formDataSize;
  uint32_t libraryCount;
  const SupportLibrary* const* libraries;
};

}  // namespace quellor::platform
