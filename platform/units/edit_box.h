// The `EditBox` unit: one line of text, its length limited in GBK bytes.
#pragma once

#include "platform/unit.h"

namespace quellor::platform {

enum class EditBoxProperty : int32_t {
  Content = 8,
  Border,
  TextColour,
  BackColour,
  Font,
  HideSelection,
  MaximumLength,
  MultiLine,
  ScrollBars,
  Alignment,
  InputMode,
  PasswordChar,
  CaseConversion,
  SpinButtons,
  LowerLimit,
  UpperLimit,
  SelectionStart,
  SelectionLength,
};

namespace input_mode {
constexpr int32_t Normal = 0;
constexpr int32_t Digits = 3;  // digits and '-' typed; control codes pass; pastes unfiltered
}  // namespace input_mode

class GbkLineEdit;

class EditBoxUnit : public WidgetUnit {
 public:
  using WidgetUnit::WidgetUnit;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

 private:
  GbkLineEdit* edit_ = nullptr;
  int32_t selectionStart_ = 0;
};

}  // namespace quellor::platform
