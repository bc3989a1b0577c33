// Window templates as the runtime holds them once the form data has been read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace quellor::platform {

enum class ValueKind : uint32_t { Integer = 1, Text = 2, Bytes = 3, Font = 4, TextList = 5 };

struct FontSpec {
  int32_t height = 0;  // negative: character height in pixels
  int32_t weight = 400;
  int32_t charset = 0;
  bool italic = false, underline = false, strikeOut = false;
  std::string face;  // GBK
};

// A design value as stored: texts and byte strings are GBK / raw bytes.
struct StoredValue {
  ValueKind kind = ValueKind::Integer;
  int32_t integer = 0;
  std::string bytes{};
  FontSpec font{};
  std::vector<std::string> list{};

  static StoredValue Int(int32_t v) { return {ValueKind::Integer, v}; }
  static StoredValue Text(std::string gbk) { return {ValueKind::Text, 0, std::move(gbk)}; }
  static StoredValue Bytes(std::string raw) { return {ValueKind::Bytes, 0, std::move(raw)}; }
  static StoredValue Font(FontSpec f) { return {ValueKind::Font, 0, {}, std::move(f)}; }
  static StoredValue TextList(std::vector<std::string> items) {
    return {ValueKind::TextList, 0, {}, {}, std::move(items)};
  }
};

struct HandlerEntry;

struct EventBinding {
  int32_t event = 0;
  int32_t handlerOffset = -1;             // as stored; -1: none bound
  const HandlerEntry* handler = nullptr;  // resolved when the form data is read
};

struct RecordTemplate {
  RecordId id;
  DataTypeCode type = DataTypeCode::Window;
  std::string name;  // GBK
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool visible = true, disabled = false, tabStop = false;
  int32_t tabOrder = 0;
  int32_t cursor = 0;     // 0 default (arrow), else a system cursor id
  int32_t menuLevel = 0;  // menu items only
  std::vector<EventBinding> events;
  std::map<int32_t, StoredValue> properties;

  const StoredValue* Property(int32_t index) const {
    auto it = properties.find(index);
    return it == properties.end() ? nullptr : &it->second;
  }
  const HandlerEntry* HandlerFor(int32_t event) const {
    for (const EventBinding& b : events)
      if (b.event == event) return b.handler;
    return nullptr;
  }
};

struct WindowTemplate {
  RecordId windowId;
  uint32_t secondId = 0;
  std::vector<RecordTemplate> records;  // own record first, then units and menu items

  const RecordTemplate& OwnRecord() const { return records.front(); }
};

constexpr int32_t kSystemCursorHand = 32649;

}  // namespace quellor::platform
