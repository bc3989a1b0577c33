// Small helpers that lay a window template down readably.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/form_template.h"
#include "scheduler/handler_slots.h"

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
void Bind(RecordTemplate& r, int32_t event, scheduler::HandlerSlot handler);

}  // namespace quellor::forms
