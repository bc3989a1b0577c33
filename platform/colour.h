// Stored colours and fonts as Qt draws them.
#pragma once

#include <QColor>
#include <QFont>

#include "platform/form_template.h"
#include "platform/types.h"

namespace quellor::platform {

// 0x00BBGGRR to a colour; the default colour gives `fallback`.
inline QColor ToQColor(Colour c, QColor fallback = Qt::black) {
  if (c == kDefaultColour) return fallback;
  return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// The stored face first, then faces that hold Chinese and Latin digits alike (the program's
// own font before the system face it was cut from).
QFont ToQFont(const FontSpec* spec);

}  // namespace quellor::platform
