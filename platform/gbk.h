// GBK (code page 936) at the boundary where Qt draws or edits a text.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quellor::platform {

// True when the C library can convert GBK; checked once at start.
bool GbkCodecAvailable();
// A byte that is not GBK becomes "?".
QString FromGbk(std::string_view bytes);
// A character that GBK cannot hold becomes "?".
std::string ToGbk(QStringView text);
// GBK bytes of a UTF-8 literal; fails loudly when a character has no GBK form.
std::string Utf8ToGbkStrict(std::string_view utf8);

}  // namespace quellor::platform
