/*
 * Implements the owned byte string and the commands that make, compare, join and parse such
 * strings. New texts are built by CopyOf, which allocates one byte beyond the content for the
 * terminator, and released by Free. ToNumber folds full-width characters to ASCII, finds the
 * longest leading number by hand and leaves the conversion to std::from_chars.
 */
#include "platform/text.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/memory.h"

namespace quellor::platform {

Text Text::CopyOf(std::string_view bytes) {
  auto* block = static_cast<char*>(AllocateMemory(bytes.size() + 1));
  std::memcpy(block, bytes.data(), bytes.size());
  block[bytes.size()] = '\0';
  return Text(block);
}

Text& Text::operator=(Text&& other) noexcept {
  // Without this test a self-move would free the block and then keep its address.
  if (this != &other) {
    Free();
    bytes_ = other.bytes_;
    other.bytes_ = nullptr;
  }
  return *this;
}

void Text::Free() {
  FreeMemory(bytes_);
  bytes_ = nullptr;
}

Text ToText(int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  return Text::CopyOf(std::string_view(digits, end - digits));
}

int32_t GetTextLength(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

int32_t CompareTexts(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

Text JoinTexts(std::initializer_list<const char*> parts) {
  std::string joined;
  for (const char* part : parts)
    if (part) joined += part;
  return Text::CopyOf(joined);
}

namespace {
// GBK full-width forms: A3A1..A3FE are '!'..'~', A1A1 is the ideographic space.
std::string ToHalfWidth(const char* text) {
  std::string out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    if (p[0] == 0xA3 && p[1] >= 0xA1 && p[1] <= 0xFE) {
      // The trail byte lies 0x80 above the ASCII code: A3 B5 gives 0xB5 - 0x80 = 0x35, the digit
      // '5'.
      out += static_cast<char>(p[1] - 0x80);
      p += 2;
    } else if (p[0] == 0xA1 && p[1] == 0xA1) {
      out += ' ';
      p += 2;
    } else if (p[0] >= 0x81 && p[1] != 0) {
      // Other double-byte characters are copied as a pair; stepping by one byte could take a trail
      // byte of A3 or A1 for the lead of the next character.
      out.append(reinterpret_cast<const char*>(p), 2);
      p += 2;
    } else {
      out += static_cast<char>(*p++);
    }
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double ToNumber(const char* text) {
  if (text == nullptr) return 0;
  const std::string half = ToHalfWidth(text);
  size_t i = 0;
  while (i < half.size() && (half[i] == ' ' || (half[i] >= '\t' && half[i] <= '\r'))) ++i;
  const size_t start = i;
  if (i < half.size() && (half[i] == '+' || half[i] == '-')) ++i;
  size_t digits = 0;
  while (i < half.size() && IsDigit(half[i])) ++i, ++digits;
  if (i < half.size() && half[i] == '.') {
    size_t j = i + 1, fraction = 0;
    while (j < half.size() && IsDigit(half[j])) ++j, ++fraction;
    // A point counts only with a digit on at least one side: "5." and ".5" are numbers, a lone "."
    // is not.
    if (digits + fraction > 0) i = j, digits += fraction;
  }
  if (digits == 0) return 0;
  if (i < half.size() && (half[i] == 'e' || half[i] == 'E')) {
    // The exponent is scanned with its own index and kept only if it has a digit: "2e+" reads as
    // 2, "2e+3" as 2000.
    size_t j = i + 1;
    if (j < half.size() && (half[j] == '+' || half[j] == '-')) ++j;
    if (j < half.size() && IsDigit(half[j])) {
      while (j < half.size() && IsDigit(half[j])) ++j;
      i = j;
    }
  }
  size_t from = start;
  if (half[from] == '+') ++from;  // from_chars takes no leading '+'
  double value = 0;
  // A number out of double's range, such as 1e999, leaves value untouched, so the result is 0.
  std::from_chars(half.data() + from, half.data() + i, value);
  return value;
}

}  // namespace quellor::platform
