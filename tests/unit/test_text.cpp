// Texts: GBK bytes, the text commands and the heap they live on.
#include <gtest/gtest.h>

#include <cmath>

#include "forms/constant_pool.h"
#include "platform/gbk.h"
#include "platform/memory.h"
#include "platform/text.h"

namespace quellor::platform {
namespace {

// Checks texts as GBK bytes, from the constant pool and the QString conversions to the commands
// that measure, compare, join and parse them, and last the counters of the heap behind them.
// Expected bytes are mostly hex escapes, which keeps them independent of the source file's UTF-8.
// The memory test compares counter differences, and sets the pool bounds before it passes a pool
// address to FreeMemory.
TEST(Gbk, PoolTextsAreGbkBytes) {
  const auto& pool = forms::Pool();
  EXPECT_EQ(std::string(pool.全角冒号), "\xA3\xBA");
  EXPECT_EQ(std::string(pool.工作中), "\xB9\xA4\xD7\xF7\xD6\xD0");
  EXPECT_EQ(std::string(pool.关机时间), "\xB9\xD8\xBB\xFA\xCA\xB1\xBC\xE4\xA3\xBA");
  EXPECT_EQ(std::string(pool.标题工作中), "Quellor - \xB9\xA4\xD7\xF7\xD6\xD0");
  // Two lines joined by CR LF; full-width colons and comma, half-width parentheses.
  const std::string twoDigits = pool.双数字消息;
  // The literal is split before "00" because a hex escape takes in every hex digit that follows,
  // so \xBA00 would be read as one escape.
  EXPECT_NE(twoDigits.find("(\xB1\xD8\xCE\xAA\xCB\xAB\xCA\xFD\xD7\xD6)\r\n\xC0\xFD\xC8\xE7\xA3\xBA"
                           "00\xA3\xBA"
                           "00\xA3\xAC"),
            std::string::npos);
  EXPECT_EQ(*pool.六十, 60.0);
  EXPECT_EQ(*pool.二十四, 24.0);
  EXPECT_EQ(*pool.容差, -1e-7);
  EXPECT_EQ(pool.ErrorIcon->one, 1u);
  // A PNG file starts with the byte 0x89 and then the letters "PNG", hence the offset of 1.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pool.ErrorIcon->Bytes()) + 1, 3), "PNG");
}

TEST(Gbk, BoundaryConversions) {
  EXPECT_EQ(FromGbk("\xCE\xDE"), QString::fromUtf8("无"));
  EXPECT_EQ(ToGbk(QString::fromUtf8("关机")), "\xB9\xD8\xBB\xFA");
  // What GBK cannot hold becomes "?" one character at a time; so does a broken byte.
  EXPECT_EQ(ToGbk(QString::fromUtf8("a😀b")), "a?b");
  EXPECT_EQ(FromGbk("a\xFF"
                    "b"),
            "a?b");
  // The strict conversion throws for the very character that ToGbk replaces with "?".
  EXPECT_THROW(Utf8ToGbkStrict("😀"), std::runtime_error);
}

TEST(TextCommands, ToTextLengthCompareJoin) {
  EXPECT_EQ(ToText(0).View(), "0");
  EXPECT_EQ(ToText(9).View(), "9");
  EXPECT_EQ(ToText(23).View(), "23");
  EXPECT_EQ(ToText(-5).View(), "-5");
  // Length counts bytes, not characters: one full-width colon is 2.
  EXPECT_EQ(GetTextLength("\xA3\xBA"), 2);
  // A null text equals the empty one, yet differs from "a" below.
  EXPECT_EQ(CompareTexts(nullptr, ""), 0);
  EXPECT_EQ(CompareTexts("09\xA3\xBA"
                         "05",
                         "09\xA3\xBA"
                         "05"),
            0);
  EXPECT_NE(CompareTexts("09\xA3\xBA"
                         "05",
                         "09\xA3\xBA"
                         "06"),
            0);
  EXPECT_NE(CompareTexts(nullptr, "a"), 0);
  // The null part adds nothing to the joined text.
  EXPECT_EQ(JoinTexts({"09", nullptr, "\xA3\xBA", "05"}).View(),
            "09\xA3\xBA"
            "05");
}

// Reading stops where the number can no longer continue, and 0 results if none has begun. In "3e"
// the exponent lacks digits, so the value is 3.
TEST(TextCommands, ToNumberReadsTheLongestLeadingNumber) {
  struct Row {
    const char* text;
    double value;
  } rows[] = {
      {"59", 59},
      {"08", 8},
      {"  7", 7},
      {"5-", 5},
      {"-1", -1},
      {"-0", 0},
      {"ab", 0},
      {"", 0},
      {"-", 0},
      {"1.5x", 1.5},
      {"2e1", 20},
      {"3e", 3},
      {"\xA3\xB1\xA3\xB2", 12},  // full-width digits "１２"
      {"\xA1\xA1"
       "42",
       42},  // ideographic space before
      {"\xCE\xDE"
       "5",
       0},  // a Chinese character first
  };
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(ToNumber(row.text), row.value) << '"' << row.text << '"';
  EXPECT_EQ(ToNumber(nullptr), 0);
}

TEST(Memory, TextsAreFreedOnceAndPoolAddressesNever) {
  // Earlier code may already have used the heap, so only differences from this snapshot are
  // compared.
  const auto before = GetMemoryCounters();
  {
    Text a = Text::CopyOf("x");
    // The move hands the block over without allocating or freeing, so `a` has nothing left to free
    // at the end of the scope.
    Text b = std::move(a);
    b = Text::CopyOf("y");  // frees "x"
  }                         // frees "y"
  EXPECT_EQ(GetMemoryCounters().allocations - before.allocations, 2u);
  EXPECT_EQ(GetMemoryCounters().frees - before.frees, 2u);

  const auto& pool = forms::Pool();
  SetConstantPoolBounds(pool.begin, pool.size);
  const auto mid = GetMemoryCounters();
  FreeMemory(pool.工作中);
  FreeMemory(nullptr);
  // Neither the pool address nor null counts as a free.
  EXPECT_EQ(GetMemoryCounters().frees, mid.frees);
  EXPECT_TRUE(IsInConstantPool(pool.SuccessIcon));
  // The range is half-open: the address just past the last byte is already outside.
  EXPECT_FALSE(IsInConstantPool(pool.begin + pool.size));
}

}  // namespace
}  // namespace quellor::platform
