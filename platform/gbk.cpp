/*
 * Converts between UTF-8 and GBK through two iconv descriptors, opened on first use and shared by
 * later calls, so conversions must not run on two threads at once. QString text passes through
 * UTF-8 on the way. Without a codec the result is empty.
 */
#include "platform/gbk.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace quellor::platform {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts, replacing each undecodable unit by '?': skipUnit tells how many input
  // bytes make the unit that failed.
  template <typename SkipUnit>
  std::string Convert(std::string_view in, SkipUnit skipUnit, bool* lossy = nullptr) {
    std::string out;
    if (!ok()) return out;
    // Puts the shared descriptor back in its initial state, whatever the last call left.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (r != static_cast<size_t>(-1)) continue;
      // The buffer is full, not the input bad: iconv has moved src on, so the next round continues
      // from there.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end)
      if (lossy) *lossy = true;
      out += '?';
      // A three-byte character cut off after two bytes skips just those two, so srcLeft cannot
      // wrap.
      size_t skip = std::min(srcLeft, skipUnit(static_cast<unsigned char>(*src)));
      src += skip;
      srcLeft -= skip;
    }
    return out;
  }

 private:
  iconv_t cd_;
};

size_t Utf8UnitLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

Converter& ToGbkConverter() {
  static Converter c("GBK", "UTF-8");
  return c;
}
Converter& FromGbkConverter() {
  static Converter c("UTF-8", "GBK");
  return c;
}

}  // namespace

bool GbkCodecAvailable() { return ToGbkConverter().ok() && FromGbkConverter().ok(); }

QString FromGbk(std::string_view bytes) {
  // Only the failing byte is skipped, so a valid one right after it survives.
  std::string utf8 = FromGbkConverter().Convert(bytes, [](unsigned char) { return size_t{1}; });
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToGbk(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  return ToGbkConverter().Convert(std::string_view(utf8.constData(), utf8.size()), Utf8UnitLength);
}

std::string Utf8ToGbkStrict(std::string_view utf8) {
  bool lossy = false;
  std::string gbk = ToGbkConverter().Convert(utf8, Utf8UnitLength, &lossy);
  // A missing codec gives an empty result without setting lossy, so it needs its own test.
  if (lossy || !ToGbkConverter().ok()) throw std::runtime_error("text has no GBK form: " + std::string(utf8));
  return gbk;
}

}  // namespace quellor::platform
