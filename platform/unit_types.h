// What the runtime knows of each unit type: its own properties and events.
#pragma once

#include <cstdint>
#include <span>

#include "platform/form_template.h"
#include "platform/types.h"

namespace quellor::platform {

struct PropertySpec {
  int32_t index;
  ValueKind kind;
  const char* name;
};

struct UnitTypeInfo {
  DataTypeCode code;
  const char* name;
  std::span<const PropertySpec> properties;  // the type's own, from index 8 on (menu: 0 to 3)
  std::span<const int32_t> events;           // the type's own events
};

// A property table lists each index once, in ascending order, from `first` on.
template <size_t N>
constexpr bool IndexesAscend(const PropertySpec (&table)[N], int32_t first) {
  for (size_t i = 0; i < N; ++i)
    if (table[i].index < first || (i > 0 && table[i].index <= table[i - 1].index)) return false;
  return true;
}

const UnitTypeInfo* FindUnitType(DataTypeCode code);
const PropertySpec* FindPropertySpec(const UnitTypeInfo& type, int32_t index);
bool HasEvent(const UnitTypeInfo& type, int32_t event);

}  // namespace quellor::platform
