// Basic value types shared by the runtime, the forms and the handlers.
#pragma once

#include <compare>
#include <cstdint>

namespace quellor {

// Id of a window, a unit or a menu item in the form data: kind in the top four bits,
// 2 (window) or 6 (record inside a window) in the next four, a 24-bit serial below.
struct RecordId {
  uint32_t value = 0;

  constexpr uint32_t Kind() const { return value >> 28; }
  constexpr uint32_t Scope() const { return (value >> 24) & 0xf; }
  constexpr uint32_t Serial() const { return value & 0xffffff; }
  constexpr bool operator==(const RecordId&) const = default;
  constexpr auto operator<=>(const RecordId&) const = default;
};

namespace record_kind {
constexpr uint32_t kOwnRecord = 0;
constexpr uint32_t kUnit = 1;
constexpr uint32_t kMenuItem = 2;
constexpr uint32_t kWindow = 5;
}  // namespace record_kind

// Every unit type the runtime has, X(name, type name, code); the code is
// (support-library number << 16) | type number, both counted from 1. The type's own file in
// platform/units/ defines k<name>Type (its properties, its events, how to make its units); this
// row is all that registers it.
#define QUELLOR_UNIT_TYPES(X)          \
  X(Window, "window", 0x10001)         \
  X(Menu, "menu", 0x10003)             \
  X(EditBox, "EditBox", 0x10005)       \
  X(PicBox, "PicBox", 0x10006)         \
  X(ShapeBox, "ShapeBox", 0x10007)     \
  X(Label, "Label", 0x1000a)           \
  X(ComboBox, "ComboBox", 0x1000e)     \
  X(Timer, "Timer", 0x10020)           \
  X(SuperBtn, "SuperBtn", 0x30001)     \
  X(SupperMenu, "SupperMenu", 0x40001) \
  X(TrayIcon, "TrayIcon", 0x50001)

enum class DataTypeCode : uint32_t {
#define QUELLOR_TYPE_CODE(name, typeName, code) name = code,
  QUELLOR_UNIT_TYPES(QUELLOR_TYPE_CODE)
#undef QUELLOR_TYPE_CODE
};

// 0x00BBGGRR; kDefaultColour stands for the system's default.
using Colour = uint32_t;
constexpr Colour kDefaultColour = 0xff000000;

// Sub-index for "the whole value" of a property.
constexpr int32_t kWholeValue = -1;

// Properties every window and unit has.
namespace common_property {
constexpr int32_t Left = 0;
constexpr int32_t Top = 1;
constexpr int32_t Width = 2;
constexpr int32_t Height = 3;
constexpr int32_t Tag = 4;
constexpr int32_t Visible = 5;
constexpr int32_t Disabled = 6;
constexpr int32_t Cursor = 7;
}  // namespace common_property

// Event common to every unit: key released (virtual-key code, modifier state 1 Ctrl, 2 Shift, 4 Alt).
constexpr int32_t kKeyReleasedEvent = -10;

namespace modifier {
constexpr int32_t Ctrl = 1;
constexpr int32_t Shift = 2;
constexpr int32_t Alt = 4;
}  // namespace modifier

// A constant made of a 32-bit 1, a 32-bit length and then the bytes.
struct ByteSet {
  uint32_t one;
  uint32_t length;
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};
static_assert(sizeof(ByteSet) == 8);

}  // namespace quellor
