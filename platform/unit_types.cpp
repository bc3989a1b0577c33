#include "platform/unit_types.h"

namespace quellor::platform {

extern const UnitTypeInfo kWindowType, kMenuType, kEditBoxType, kPicBoxType, kShapeBoxType, kLabelType, kComboBoxType,
    kTimerType, kSuperBtnType, kSupperMenuType, kTrayIconType;

const UnitTypeInfo* FindUnitType(DataTypeCode code) {
  static const UnitTypeInfo* const kTypes[] = {&kWindowType, &kMenuType,  &kEditBoxType,  &kShapeBoxType,
                                               &kLabelType,  &kComboBoxType, &kTimerType, &kSuperBtnType,
                                               &kSupperMenuType, &kTrayIconType, &kPicBoxType};
  for (const UnitTypeInfo* t : kTypes)
    if (t->code == code) return t;
  return nullptr;
}

const PropertySpec* FindPropertySpec(const UnitTypeInfo& type, int32_t index) {
  for (const PropertySpec& p : type.properties)
    if (p.index == index) return &p;
  return nullptr;
}

bool HasEvent(const UnitTypeInfo& type, int32_t event) {
  for (int32_t e : type.events)
    if (e == event) return true;
  return false;
}

}  // namespace quellor::platform
