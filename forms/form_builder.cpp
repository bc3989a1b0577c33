#include "forms/form_builder.h"

#include <QFile>
#include <stdexcept>

#include "platform/gbk.h"
#include "platform/units/menu_item.h"

namespace quellor::forms {

std::string Gbk(std::string_view utf8) { return platform::Utf8ToGbkStrict(utf8); }

std::string PictureFile(const char* name) {
  QFile file(QString(":/pictures/") + name);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing picture resource ") + name);
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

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
  r.disabled = enabled == Enabled::No;
  r.tabStop = tabStop == TabStop::Yes;
  r.tabOrder = tabOrder;
  r.cursor = cursor;
  return r;
}

RecordTemplate MenuRecord(RecordId id, int32_t level, std::string_view captionUtf8, bool hidden) {
  RecordTemplate r;
  r.id = id;
  r.type = DataTypeCode::Menu;
  r.menuLevel = level;
  r.visible = !hidden;
  SetText(r, P(platform::MenuItemProperty::Caption), captionUtf8);
  if (hidden) SetInt(r, P(platform::MenuItemProperty::Visible), 0);
  return r;
}

void SetInt(RecordTemplate& r, int32_t index, int32_t value) { r.properties[index] = StoredValue::Int(value); }
void SetText(RecordTemplate& r, int32_t index, std::string_view utf8) { r.properties[index] = StoredValue::Text(Gbk(utf8)); }
void SetBytes(RecordTemplate& r, int32_t index, std::string bytes) {
  r.properties[index] = StoredValue::Bytes(std::move(bytes));
}

void SetFont(RecordTemplate& r, int32_t index, int32_t height, int32_t weight) {
  FontSpec font;
  font.height = height;
  font.weight = weight;
  font.charset = 134;  // GB2312
  font.face = Gbk("微软雅黑");
  r.properties[index] = StoredValue::Font(font);
}

void SetItems(RecordTemplate& r, int32_t index, std::initializer_list<std::string_view> itemsUtf8) {
  std::vector<std::string> items;
  for (std::string_view item : itemsUtf8) items.push_back(Gbk(item));
  r.properties[index] = StoredValue::TextList(std::move(items));
}

void Bind(RecordTemplate& r, int32_t event, scheduler::HandlerSlot handler) {
  r.events.push_back({event, static_cast<int32_t>(handler), nullptr});
}

}  // namespace quellor::forms
