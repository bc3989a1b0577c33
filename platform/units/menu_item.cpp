/*
 * Keeps the state of a menu record as a caption and three flags. Create fills them from the design
 * data, and later property reads and writes go straight to the same members. Nothing here draws or
 * signals a change, so a write alters only the stored values.
 */
#include "platform/units/menu_item.h"

namespace quellor::platform {

static constexpr PropertySpec kMenuProperties[] = {
    {0, ValueKind::Text, "caption"},
    {1, ValueKind::Integer, "checked"},
    {2, ValueKind::Integer, "disabled"},
    {3, ValueKind::Integer, "visible"},
};
static_assert(IndexesAscend(kMenuProperties, static_cast<int32_t>(MenuItemProperty::Caption)));
// Ties the table to the enum: Visible is 3, so four rows are required.
static_assert(std::size(kMenuProperties) == static_cast<size_t>(MenuItemProperty::Visible) + 1);
static constexpr int32_t kMenuEvents[] = {0};
extern const UnitTypeSpec kMenuType{kMenuProperties, kMenuEvents, MakeUnit<MenuItemUnit>};

void MenuItemUnit::Create() {
  caption_ = DesignBytes(static_cast<int32_t>(MenuItemProperty::Caption));
  checked = DesignInt(static_cast<int32_t>(MenuItemProperty::Checked), 0) != 0;
  disabled = DesignInt(static_cast<int32_t>(MenuItemProperty::Disabled), 0) != 0;
  // Falls back to 1, unlike the two flags above, so an item is shown unless its design data hides
  // it.
  visible = DesignInt(static_cast<int32_t>(MenuItemProperty::Visible), 1) != 0;
}

bool MenuItemUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  const bool isText = value.kind() == PropertyArg::Kind::Text;
  switch (static_cast<MenuItemProperty>(index)) {
    case MenuItemProperty::Caption:
      if (!isText) return false;
      caption_ = std::string(value.TextView());
      return true;
    case MenuItemProperty::Checked: checked = value.Integer() != 0; return !isText;
    case MenuItemProperty::Disabled: disabled = value.Integer() != 0; return !isText;
    case MenuItemProperty::Visible: visible = value.Integer() != 0; return !isText;
  }
  // An index outside 0 to 3 matches no case and is refused, with no base class asked.
  return false;
}

bool MenuItemUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (static_cast<MenuItemProperty>(index)) {
    case MenuItemProperty::Caption: out = TextValue(caption_); return true;
    // Flags read back as 1 or 0 whatever was written: after a write of 5 this gives 1.
    case MenuItemProperty::Checked: out = PropertyValue(checked ? 1 : 0); return true;
    case MenuItemProperty::Disabled: out = PropertyValue(disabled ? 1 : 0); return true;
    case MenuItemProperty::Visible: out = PropertyValue(visible ? 1 : 0); return true;
  }
  return false;
}

}  // namespace quellor::platform
