/*
 * Builds the table of unit types from the QUELLOR_UNIT_TYPES list and searches it, row by row, for
 * a type, a property or an event. The list is expanded twice, first to declare each type's spec
 * and then to make its row; units are created through the factory pointer in that spec.
 */
#include "platform/unit_types.h"

#include <cassert>

#include "platform/unit.h"

namespace quellor::platform {

#define QUELLOR_UNIT_TYPE_SPEC(name, typeName, code) extern const UnitTypeSpec k##name##Type;
QUELLOR_UNIT_TYPES(QUELLOR_UNIT_TYPE_SPEC)
#undef QUELLOR_UNIT_TYPE_SPEC

namespace {
#define QUELLOR_UNIT_TYPE_ROW(name, typeName, code) {DataTypeCode::name, typeName, k##name##Type},
// Rows bind references to the specs without reading them, so the table does not depend on the
// order in which files are initialised.
const UnitTypeInfo kUnitTypes[] = {QUELLOR_UNIT_TYPES(QUELLOR_UNIT_TYPE_ROW)};
#undef QUELLOR_UNIT_TYPE_ROW
}  // namespace

const UnitTypeInfo* FindUnitType(DataTypeCode code) {
  for (const UnitTypeInfo& t : kUnitTypes)
    if (t.code == code) return &t;
  return nullptr;
}

const PropertySpec* FindPropertySpec(const UnitTypeInfo& type, int32_t index) {
  // Covers only the properties in the type's own table; a common one such as Width is not found
  // for a type whose table starts at 8.
  for (const PropertySpec& p : type.spec.properties)
    if (p.index == index) return &p;
  return nullptr;
}

bool HasEvent(const UnitTypeInfo& type, int32_t event) {
  for (int32_t e : type.spec.events)
    if (e == event) return true;
  return false;
}

std::unique_ptr<Unit> CreateUnit(LoadedWindow& window, const RecordTemplate& record) {
  const UnitTypeInfo* type = FindUnitType(record.type);
  assert(type != nullptr && "the form reader accepted a type without a unit");
  return type->spec.create(window, record);
}

}  // namespace quellor::platform
