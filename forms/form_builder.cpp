/*
 * Turns readable arguments into the records of a window template. Record fills in the fields that
 * units and windows share, the Set functions store one typed value under a property index, and
 * Bind adds an event. The builders for windows, labels, buttons and frame lines start from Record
 * and then set their usual properties. Setting an index again replaces its value, so a caller may
 * adjust a record after a builder returns it.
 */
#include "forms/form_builder.h"

#include <QFile>
#include <stdexcept>

#include "platform/gbk.h"
#include "platform/units/label.h"
#include "platform/units/menu_item.h"
#include "platform/units/shape_box.h"
#include "platform/units/super_btn.h"
#include "platform/units/window.h"

namespace quellor::forms {

std::string Gbk(std::string_view utf8) { return platform::Utf8ToGbkStrict(utf8); }

// Throws when the resource is absent, so a missing picture stops the template or pool from being
// built instead of leaving an empty image.
std::string PictureFile(const char* name) {
  QFile file(QString(":/pictures/") + name);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing picture resource ") + name);
  const QByteArray bytes = file.readAll();
  // The size is passed because picture bytes may contain zeros, where a plain char pointer would
  // end the string.
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The separate enum types for visible, enabled and tab stop keep the compiler from accepting these
// arguments in the wrong order, which plain bools would allow.
RecordTemplate Record(RecordId id, std::string_view nameUtf8, DataTypeCode type, Place place, Shown visible,
                      Enabled enabled, TabStop tabStop, int32_t tabOrder, int32_t cursor) {
  RecordTemplate r;
  r.id = id;
  r.type = type;
  r.name = Gbk(nameUtf8);
  r.left = place.left;
  r.top = place.top;
  r.width = place.width;
  r.height = place.height;
  r.visible = visible == Shown::Yes;
  // The record stores the opposite of the argument: Enabled::No gives disabled = true.
  r.disabled = enabled == Enabled::No;
  r.tabStop = tabStop == TabStop::Yes;
  r.tabOrder = tabOrder;
  r.cursor = cursor;
  return r;
}

// Does not go through Record, so name, place, cursor and tab fields keep the defaults of
// RecordTemplate.
RecordTemplate MenuRecord(RecordId id, int32_t level, std::string_view captionUtf8, bool hidden) {
  RecordTemplate r;
  r.id = id;
  r.type = DataTypeCode::Menu;
  r.menuLevel = level;
  r.visible = !hidden;
  SetText(r, P(platform::MenuItemProperty::Caption), captionUtf8);
  // A hidden item is marked twice, in the record's flag and in this property; a visible one stores
  // no Visible property at all.
  if (hidden) SetInt(r, P(platform::MenuItemProperty::Visible), 0);
  return r;
}

void SetInt(RecordTemplate& r, int32_t index, int32_t value) { r.properties[index] = StoredValue::Int(value); }
void SetText(RecordTemplate& r, int32_t index, std::string_view utf8) {
  r.properties[index] = StoredValue::Text(Gbk(utf8));
}
void SetBytes(RecordTemplate& r, int32_t index, std::string bytes) {
  r.properties[index] = StoredValue::Bytes(std::move(bytes));
}

// Callers pass negative heights such as -12, which by the Windows font convention give the
// character height, not the cell height. Weight 400 is normal and 700 bold.
void SetFont(RecordTemplate& r, int32_t index, int32_t height, int32_t weight) {
  FontSpec font;
  font.height = height;
  font.weight = weight;
  font.charset = 134;  // GB2312
  // The face name is stored in GBK like the other texts.
  font.face = Gbk("微软雅黑");
  r.properties[index] = StoredValue::Font(font);
}

void SetItems(RecordTemplate& r, int32_t index, std::initializer_list<std::string_view> itemsUtf8) {
  std::vector<std::string> items;
  for (std::string_view item : itemsUtf8) items.push_back(Gbk(item));
  r.properties[index] = StoredValue::TextList(std::move(items));
}

// Stores the handler as its slot number, so the value depends on the order of QUELLOR_HANDLERS.
// Entries are appended: binding an event twice leaves two entries, unlike setting a property
// twice.
void Bind(RecordTemplate& r, int32_t event, HandlerSlot handler) {
  r.events.push_back({event, static_cast<int32_t>(handler), nullptr});
}

using platform::LabelProperty;
using platform::ShapeBoxProperty;
using platform::SuperBtnProperty;

// The record has an empty name; the visible title is a property. What differs between the windows
// is added by their own OwnRecord.
RecordTemplate FramelessWindowRecord(RecordId id, Place place, std::string_view titleUtf8, int32_t minimiseButton) {
  using W = platform::WindowProperty;
  RecordTemplate r = Record(id, "", DataTypeCode::Window, place, Shown::Yes, Enabled::Yes, TabStop::No, 0);
  SetText(r, P(W::Title), titleUtf8);
  SetInt(r, P(W::Border), 0);
  SetInt(r, P(W::BackColour), kWhite);
  SetInt(r, P(W::PictureMode), 1);
  SetInt(r, P(W::ControlBox), 1);
  SetInt(r, P(W::MaximiseButton), 0);
  SetInt(r, P(W::MinimiseButton), minimiseButton);
  SetInt(r, P(W::Position), 1);
  SetInt(r, P(W::Movable), 1);
  SetInt(r, P(W::EnterMovesFocus), 0);
  SetInt(r, P(W::EscCloses), 1);
  SetInt(r, P(W::F1Help), 0);
  SetInt(r, P(W::HelpContext), 0);
  SetInt(r, P(W::ShowInTaskbar), 1);
  SetInt(r, P(W::DragAnywhere), 1);
  SetInt(r, P(W::Shape), 0);
  SetInt(r, P(W::AlwaysOnTop), 0);
  return r;
}

// Word wrap is off here; the message dialog's label turns it on by setting the same index
// afterwards.
RecordTemplate TextLabel(RecordId id, std::string_view name, Place place, std::string_view caption, Colour colour,
                         int32_t fontHeight, int32_t weight, int32_t align) {
  RecordTemplate r = Record(id, name, DataTypeCode::Label, place, Shown::Yes, Enabled::Yes, TabStop::No, 0);
  SetText(r, P(LabelProperty::Caption), caption);
  SetInt(r, P(LabelProperty::Effect), 0);
  SetInt(r, P(LabelProperty::Border), 0);
  SetFont(r, P(LabelProperty::Font), fontHeight, weight);
  SetInt(r, P(LabelProperty::TextColour), colour);
  SetInt(r, P(LabelProperty::BackColour), kWhite);
  SetInt(r, P(LabelProperty::Gradient), 0);
  SetInt(r, P(LabelProperty::HorizontalAlignment), align);
  SetInt(r, P(LabelProperty::WordWrap), 0);
  SetInt(r, P(LabelProperty::VerticalAlignment), 1);
  return r;
}

// Leaves caption, alignment, border and colours to the caller, because text buttons and picture
// buttons differ in them.
void ButtonCommon(RecordTemplate& r) {
  using B = SuperBtnProperty;
  SetInt(r, P(B::BtnStyle), 0);
  SetInt(r, P(B::CheckBox), 0);
  SetInt(r, P(B::Checked), 0);
  SetInt(r, P(B::DrawFocus), 0);
  SetInt(r, P(B::DefaultColor), 0);
  SetInt(r, P(B::StandardSound), 0);
  SetText(r, P(B::ToolTip), "");
  SetInt(r, P(B::DefaultStyle), 0);
}

RecordTemplate TextButton(RecordId id, std::string_view name, Place place, Enabled enabled, int32_t tabOrder,
                          std::string_view caption, HandlerSlot handler, TextButtonLook look) {
  using B = SuperBtnProperty;
  RecordTemplate r = Record(id, name, DataTypeCode::SuperBtn, place, Shown::Yes, enabled, TabStop::Yes, tabOrder,
                            platform::kSystemCursorHand);
  ButtonCommon(r);
  SetText(r, P(B::Caption), caption);
  SetInt(r, P(B::AlignStyle), 3);
  SetInt(r, P(B::PressStyle), look.pressStyle);
  SetInt(r, P(B::DrawBorder), 0);
  SetFont(r, P(B::Font), -12, 400);
  SetInt(r, P(B::FgColorOut), kWhite);
  SetInt(r, P(B::FgColorIn), kWhite);
  SetInt(r, P(B::FgColorFocus), kWhite);
  // Only this background comes from the look. The mouse-over and focus backgrounds below are
  // equal, so both states have the same colour.
  SetInt(r, P(B::BkColorOut), look.backOut);
  SetInt(r, P(B::BkColorIn), kButtonBlueDark);
  SetInt(r, P(B::BkColorFocus), kButtonBlueDark);
  for (B colour : {B::TransColorOut, B::TransColorIn, B::TransColorDisabled})
    SetInt(r, P(colour), static_cast<int32_t>(kDefaultColour));
  Bind(r, 0, handler);
  return r;
}

// The place sets the edge's direction: {0, 0, 236, 1} is a horizontal line, {0, 0, 1, 126} a
// vertical one.
RecordTemplate FrameLine(RecordId id, std::string_view name, Place place) {
  using S = ShapeBoxProperty;
  RecordTemplate r = Record(id, name, DataTypeCode::ShapeBox, place, Shown::Yes, Enabled::Yes, TabStop::No, 0);
  SetInt(r, P(S::BackColour), static_cast<int32_t>(kDefaultColour));
  SetInt(r, P(S::Shape), 0);
  SetInt(r, P(S::ThreeD), 0);
  SetInt(r, P(S::LineStyle), 1);
  SetInt(r, P(S::LineWidth), 1);
  SetInt(r, P(S::LineColour), kFrameBlue);
  SetInt(r, P(S::FillColour), static_cast<int32_t>(kDefaultColour));
  return r;
}

}  // namespace quellor::forms
