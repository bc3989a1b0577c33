// GBK texts owned by their holder; the runtime's text commands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace quellor::platform {

// A NUL-terminated GBK byte string on the runtime's heap, or absent.
// Freed when the holder goes away or is overwritten; a pool address is never freed.
class Text {
 public:
  Text() = default;
  static Text Adopt(char* block) { return Text(block); }
  static Text CopyOf(std::string_view bytes);
  Text(Text&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = nullptr; }
  Text& operator=(Text&& other) noexcept;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { Free(); }

  void Free();
  bool IsAbsent() const { return bytes_ == nullptr; }
  const char* Get() const { return bytes_; }
  std::string_view View() const { return bytes_ ? std::string_view(bytes_) : std::string_view(); }

 private:
  explicit Text(char* block) : bytes_(block) {}
  char* bytes_ = nullptr;
};

// Integer to plain decimal text, never empty.
Text ToText(int32_t value);
// Length in bytes; the text must be present.
int32_t GetTextLength(const char* text);
// Byte-wise comparison, 0 when equal; an absent text counts as empty.
int32_t CompareTexts(const char* a, const char* b);
// A new text holding the given texts one after the other; absent ones count as empty.
Text JoinTexts(std::initializer_list<const char*> parts);
// Full-width characters read as half-width, leading white space skipped, the longest
// leading decimal number; 0 when there is none.
double ToNumber(const char* text);

}  // namespace quellor::platform
