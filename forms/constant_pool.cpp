/*
 * Gathers the program's texts, reals and pictures into one block and hands out typed pointers into
 * it. PoolLayout appends each constant to a growing string and returns its offset; LayDown then
 * copies the finished string to the heap and turns the offsets into pointers. Offsets come first
 * because the string may move its storage as it grows, so a pointer taken early would dangle.
 */
#include "forms/constant_pool.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/form_builder.h"

namespace quellor::forms {
namespace {

// Appends constants to one byte string, then fixes each at its offset in the final block.
class PoolLayout {
 public:
  // The closing zero is part of the constant, since readers get a bare char pointer. An empty text
  // still takes that one byte.
  size_t Text(std::string_view utf8) {
    const size_t at = bytes_.size();
    bytes_ += Gbk(utf8);
    bytes_ += '\0';
    return at;
  }
  // Texts end at any offset, so zeros are added first: after 13 bytes, three of them put the real
  // at 16.
  size_t Real(double v) {
    Align(8);
    const size_t at = bytes_.size();
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
    return at;
  }
  // The head is two 32-bit words, 1 and the content's length. LayDown reads the result through a
  // ByteSet pointer, so the head must match that type's layout.
  size_t Bytes(const std::string& content) {
    Align(8);
    const size_t at = bytes_.size();
    const uint32_t head[2] = {1, static_cast<uint32_t>(content.size())};
    bytes_.append(reinterpret_cast<const char*>(head), sizeof head);
    bytes_ += content;
    return at;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  // Adds nothing when the size is already a multiple of n.
  void Align(size_t n) {
    while (bytes_.size() % n) bytes_ += '\0';
  }
  std::string bytes_;
};

ConstantPool LayDown() {
  PoolLayout l;
  const size_t empty = l.Text(""), zero = l.Text("0"), colon = l.Text("："), title = l.Text("Quellor"),
               titleWorking = l.Text("Quellor - 工作中"), titlePaused = l.Text("Quellor - 已暂停"),
               working = l.Text("工作中"), paused = l.Text("已暂停"), ready = l.Text("已就绪"), none = l.Text("无"),
               pause = l.Text("暂停"), resume = l.Text("恢复"), shutdownTime = l.Text("关机时间："),
               restartTime = l.Text("重启时间："), standbyTime = l.Text("待机时间："),
               incomplete = l.Text("请完整输入关机时间。"),
               twoDigits = l.Text("您输入的时间有误(必为双数字)\r\n例如：00：00，01：01"),
               minuteWrong = l.Text("分钟设置错误(00-59)"), hourWrong = l.Text("小时设置错误(00-23)");
  const size_t sixty = l.Real(60.0), twentyFour = l.Real(24.0), tolerance = l.Real(-0.0000001);
  const size_t error = l.Bytes(PictureFile("error_icon.png")), question = l.Bytes(PictureFile("question_icon.png")),
               success = l.Bytes(PictureFile("success_icon.png"));

  // Heap storage that is never released: constants live as long as the process.
  auto* block = new (std::align_val_t{8}) unsigned char[l.bytes().size()];
  // The block itself starts on an 8-byte boundary, so an offset that is a multiple of 8 is also an
  // aligned address.
  std::memcpy(block, l.bytes().data(), l.bytes().size());
  auto text = [block](size_t at) { return reinterpret_cast<const char*>(block + at); };
  auto real = [block](size_t at) { return reinterpret_cast<const double*>(block + at); };
  auto picture = [block](size_t at) { return reinterpret_cast<const ByteSet*>(block + at); };
  // The values are matched to ConstantPool's fields by position. Two texts in the wrong order
  // would still compile, so change both lists together.
  return ConstantPool{block,
                      l.bytes().size(),
                      text(empty),
                      text(zero),
                      text(colon),
                      text(title),
                      text(titleWorking),
                      text(titlePaused),
                      text(working),
                      text(paused),
                      text(ready),
                      text(none),
                      text(pause),
                      text(resume),
                      text(shutdownTime),
                      text(restartTime),
                      text(standbyTime),
                      text(incomplete),
                      text(twoDigits),
                      text(minuteWrong),
                      text(hourWrong),
                      real(sixty),
                      real(twentyFour),
                      real(tolerance),
                      picture(error),
                      picture(question),
                      picture(success)};
}

}  // namespace

const ConstantPool& Pool() {
  // If a picture is missing, LayDown throws, the pool stays unset and the next call tries again.
  static const ConstantPool pool = LayDown();
  return pool;
}

}  // namespace quellor::forms
