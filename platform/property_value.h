// Values passed to and returned by property writes and reads.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/text.h"
#include "platform/types.h"

namespace quellor::platform {

// What a write gives: borrowed, the unit copies what it keeps.
class PropertyArg {
 public:
  enum class Kind { Integer, Text, Picture };

  PropertyArg(int32_t v) : kind_(Kind::Integer), integer_(v) {}
  PropertyArg(uint32_t v) : kind_(Kind::Integer), integer_(static_cast<int32_t>(v)) {}
  PropertyArg(bool v) : kind_(Kind::Integer), integer_(v ? 1 : 0) {}
  PropertyArg(const char* gbk) : kind_(Kind::Text), text_(gbk) {}  // null: no text
  PropertyArg(const Text& text) : kind_(Kind::Text), text_(text.Get()) {}
  PropertyArg(const ByteSet* picture) : kind_(Kind::Picture), picture_(picture) {}

  Kind kind() const { return kind_; }
  int32_t Integer() const { return integer_; }
  std::string_view TextView() const { return text_ ? std::string_view(text_) : std::string_view(); }
  // The bytes after a byte set's two leading words.
  std::span<const unsigned char> PictureBytes() const {
    return picture_ ? std::span<const unsigned char>(picture_->Bytes(), picture_->length)
                    : std::span<const unsigned char>();
  }

 private:
  Kind kind_;
  int32_t integer_ = 0;
  const char* text_ = nullptr;
  const ByteSet* picture_ = nullptr;
};

// What a read gives: an integer, or a new text that the reader owns, or nothing.
class PropertyValue {
 public:
  PropertyValue() = default;
  PropertyValue(int32_t v) : value_(v) {}
  PropertyValue(Text t) : value_(std::move(t)) {}

  bool IsInteger() const { return std::holds_alternative<int32_t>(value_); }
  int32_t Integer() const { return IsInteger() ? std::get<int32_t>(value_) : 0; }
  // The text read, absent when the property is empty or not a text.
  Text TakeText() {
    if (auto* t = std::get_if<Text>(&value_)) return std::move(*t);
    return Text();
  }

 private:
  std::variant<std::monostate, int32_t, Text> value_;
};

// A read of a text property: an empty text reads as no text at all.
inline PropertyValue TextValue(std::string_view bytes) {
  return bytes.empty() ? PropertyValue(Text()) : PropertyValue(Text::CopyOf(bytes));
}

}  // namespace quellor::platform
