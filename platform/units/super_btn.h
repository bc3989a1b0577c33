// The `SuperBtn` unit: an owner-drawn flat button with colours for the mouse outside,
// over and focused, pictures for its plain and hover looks, and a caption.
#pragma once

#include "platform/unit.h"

namespace quellor::platform {

enum class SuperBtnProperty : int32_t {
  BtnStyle = 8,
  CheckBox,
  Checked,
  PicOut,
  PicIn,
  PicDisabled,
  TransColorOut,
  TransColorIn,
  TransColorDisabled,
  AlignStyle,
  PressStyle,
  DrawBorder,
  DrawFocus,
  Font,
  Caption,
  DefaultColor,
  FgColorOut,
  BkColorOut,
  FgColorIn,
  BkColorIn,
  FgColorFocus,
  BkColorFocus,
  StandardSound,
  OverSound,
  ClickSound,
  ToolTip,
  DefaultStyle,
};

namespace press_style {
constexpr int32_t LeftToRight = 0;
constexpr int32_t TopToBottom = 1;
}  // namespace press_style

class SuperButton;

class SuperBtnUnit : public WidgetUnit {
 public:
  using WidgetUnit::WidgetUnit;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

 private:
  SuperButton* button_ = nullptr;
};

}  // namespace quellor::platform
