// The `SupperMenu` unit: draws the window's menus in its own colours and font.
#pragma once

#include <QFont>
#include <memory>

#include "platform/unit.h"

class QStyle;

namespace quellor::platform {

enum class SupperMenuProperty : int32_t {
  Style = 8,
  MenuBackColour,
  TextColour,
  DisabledTextColour,
  HighlightTextColour,
  SideBarColour,
  SideBarEdgeColour,
  HighlightBackColour,
  HighlightBorderColour,
  CheckColour,
  BorderColour,
  ItemIdTable,
  Images,
  SeparatorColour,
  Font = 23,
};

class SupperMenuUnit : public Unit {
 public:
  using Unit::Unit;
  void Create() override;
  // A stored colour (0x00BBGGRR) by property.
  Colour ColourOf(SupperMenuProperty property) const;
  const FontSpec* MenuFont() const;
  // A style that measures and draws menu items, separators included, in the stored
  // colours; the caller owns it and keeps it for as long as a menu uses it.
  std::unique_ptr<QStyle> CreateMenuStyle() const;
  QFont ItemFont() const;
};

}  // namespace quellor::platform
