// Small helpers that lay a window template down readably.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/handler_slots.h"
#include "platform/form_template.h"

namespace quellor::forms {

using platform::FontSpec;
using platform::RecordTemplate;
using platform::StoredValue;

template <typename E>
constexpr int32_t P(E property) {
  return static_cast<int32_t>(property);
}

// GBK bytes of a UTF-8 literal.
std::string Gbk(std::string_view utf8);
// The bytes of a picture file among the program's resources.
std::string PictureFile(const char* name);

struct Place {
  int32_t left, top, width, height;
};

enum class Shown : bool { No = false, Yes = true };
enum class Enabled : bool { No = false, Yes = true };
enum class TabStop : bool { No = false, Yes = true };

RecordTemplate Record(RecordId id, std::string_view nameUtf8, DataTypeCode type, Place place, Shown visible,
                      Enabled enabled, TabStop tabStop, int32_t tabOrder, int32_t cursor = 0);
RecordTemplate MenuRecord(RecordId id, int32_t level, std::string_view captionUtf8, bool hidden);

void SetInt(RecordTemplate& r, int32_t index, int32_t value);
void SetText(RecordTemplate& r, int32_t index, std::string_view utf8);
void SetBytes(RecordTemplate& r, int32_t index, std::string bytes);
void SetFont(RecordTemplate& r, int32_t index, int32_t height, int32_t weight);
void SetItems(RecordTemplate& r, int32_t index, std::initializer_list<std::string_view> itemsUtf8);
void Bind(RecordTemplate& r, int32_t event, HandlerSlot handler);

// What the two windows share: white, a one-pixel light-blue frame, light-blue text buttons.
constexpr Colour kFrameBlue = 0xe5b533;
constexpr Colour kButtonBlueDark = 0xdba71c;
constexpr Colour kWhite = 0xffffff;

// A window's own record: frameless, white, centred, movable and dragged anywhere, closed by Esc.
RecordTemplate FramelessWindowRecord(RecordId id, Place place, std::string_view titleUtf8, int32_t minimiseButton);
// A white label without border or effect, on one line (word wrap off), centred vertically.
RecordTemplate TextLabel(RecordId id, std::string_view name, Place place, std::string_view caption, Colour colour,
                         int32_t fontHeight, int32_t weight, int32_t align);
// The values every button of the program has.
void ButtonCommon(RecordTemplate& r);
// A flat button with a white caption on light blue, darker under the mouse and with the focus.
struct TextButtonLook {
  int32_t pressStyle;
  Colour backOut;
};
RecordTemplate TextButton(RecordId id, std::string_view name, Place place, Enabled enabled, int32_t tabOrder,
                          std::string_view caption, HandlerSlot handler, TextButtonLook look);
// One edge of a window's frame: a solid line in kFrameBlue.
RecordTemplate FrameLine(RecordId id, std::string_view name, Place place);

}  // namespace quellor::forms
