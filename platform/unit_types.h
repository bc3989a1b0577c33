// What the runtime knows of each unit type: its own properties and events, and how its units are made.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/form_template.h"
#include "platform/types.h"

namespace quellor::platform {

class LoadedWindow;
class Unit;

struct PropertySpec {
  int32_t index;
  ValueKind kind;
  const char* name;
};

using UnitFactory = std::unique_ptr<Unit> (*)(LoadedWindow& window, const RecordTemplate& record);

template <typename U>
std::unique_ptr<Unit> MakeUnit(LoadedWindow& window, const RecordTemplate& record) {
  return std::make_unique<U>(window, record);
}

// What a unit type's own file defines for it, as k<name>Type (QUELLOR_UNIT_TYPES).
struct UnitTypeSpec {
  std::span<const PropertySpec> properties;  // the type's own, from index 8 on (menu: 0 to 3)
  std::span<const int32_t> events;           // the type's own events
  UnitFactory create;
};

// One row of the unit type table.
struct UnitTypeInfo {
  DataTypeCode code;
  const char* name;
  const UnitTypeSpec& spec;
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

// A unit of the record's type; the record's type is one the form reader accepted.
std::unique_ptr<Unit> CreateUnit(LoadedWindow& window, const RecordTemplate& record);

}  // namespace quellor::platform
