// The `ComboBox` unit: a drop-down list the user chooses from.
#pragma once

#include "platform/unit.h"

class QComboBox;

namespace quellor::platform {

enum class ComboBoxProperty : int32_t {
  Type = 8,
  Content,
  MaximumTextLength,
  // Restarts the count at 14, so 11 to 13 have no name here and ItemValues lands on 21.
  Sorted = 14,
  ExtraLineSpacing,
  TextColour,
  BackColour,
  Font,
  CurrentSelection,
  Items,
  ItemValues,
};

class ComboBoxUnit : public WidgetUnit {
 public:
  using WidgetUnit::WidgetUnit;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

 private:
  // Null from construction on; a pointer needs only the forward declaration above, not the Qt
  // header.
  QComboBox* combo_ = nullptr;
};

}  // namespace quellor::platform
