// The `SupperMenu` unit: draws the window's menus in its own colours and font.
#pragma once

#include "platform/unit.h"

namespace quellor::platform {

enum class SupperMenuProperty : int32_t {
  Style = 8, MenuBackColour, TextColour, DisabledTextColour, HighlightTextColour, SideBarColour,
  SideBarEdgeColour, HighlightBackColour, HighlightBorderColour, CheckColour, BorderColour,
  ItemIdTable, Images, SeparatorColour, Font = 23,
};

class SupperMenuUnit : public Unit {
 public:
  using Unit::Unit;
  void Create() override;
  // A stored colour (0x00BBGGRR) by property.
  Colour ColourOf(SupperMenuProperty property) const;
  const FontSpec* MenuFont() const;
};

}  // namespace quellor::platform
