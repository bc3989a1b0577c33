#include "platform/units/supper_menu.h"

#include "platform/loaded_window.h"
#include "platform/units/window.h"

namespace quellor::platform {

static constexpr PropertySpec kSupperMenuProperties[] = {
    {8, ValueKind::Integer, "style"},
    {9, ValueKind::Integer, "menu back colour"},
    {10, ValueKind::Integer, "text colour"},
    {11, ValueKind::Integer, "disabled text colour"},
    {12, ValueKind::Integer, "highlight text colour"},
    {13, ValueKind::Integer, "side bar colour"},
    {14, ValueKind::Integer, "side bar edge colour"},
    {15, ValueKind::Integer, "highlight back colour"},
    {16, ValueKind::Integer, "highlight border colour"},
    {17, ValueKind::Integer, "check colour"},
    {18, ValueKind::Integer, "border colour"},
    {19, ValueKind::Bytes, "item id table"},
    {20, ValueKind::Bytes, "images"},
    {21, ValueKind::Integer, "separator colour"},
    {23, ValueKind::Font, "font"},
};
static_assert(IndexesAscend(kSupperMenuProperties, static_cast<int32_t>(SupperMenuProperty::Style)));
static_assert(kSupperMenuProperties[std::size(kSupperMenuProperties) - 1].index ==
              static_cast<int32_t>(SupperMenuProperty::Font));
extern const UnitTypeInfo kSupperMenuType{DataTypeCode::SupperMenu, "SupperMenu", kSupperMenuProperties, {}};

// Nothing to build: being a unit of the window attaches it, and the window's popups ask
// the window for its drawer.
void SupperMenuUnit::Create() {}

Colour SupperMenuUnit::ColourOf(SupperMenuProperty property) const {
  return static_cast<Colour>(DesignInt(static_cast<int32_t>(property), static_cast<int32_t>(kDefaultColour)));
}

const FontSpec* SupperMenuUnit::MenuFont() const { return DesignFont(static_cast<int32_t>(SupperMenuProperty::Font)); }

}  // namespace quellor::platform
