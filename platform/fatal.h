// The runtime's fatal failures: a box titled "错误", then the program ends with -1.
#pragma once

#include <QString>

namespace quellor::platform {

enum class FatalFailure {
  FormDataUnreadable,
  StartWindowNotLoaded,
  OutOfMemory,
  WindowNotLoaded,
  UnitNotFound,
  PropertyNotAccessible,
  GbkCodecMissing,
};

// The failure's own text, as UTF-8.
const char* FailureText(FatalFailure failure);
// The box's whole text: "运行时出错!", an empty line, "错误信息：" and the failure's text.
QString FatalMessage(FatalFailure failure);

// Shows the box, empties the end-routine list and ends the program with -1.
[[noreturn]] void FatalRuntimeError(FatalFailure failure);

}  // namespace quellor::platform
