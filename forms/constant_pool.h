// The program's constants: GBK texts, 8-byte reals and pictures, all in one block that
// is never freed.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace quellor::forms {

struct ConstantPool {
  const unsigned char* begin = nullptr;
  size_t size = 0;

  // Texts
  const char* 空文本;
  const char* 零;          // "0", put before a one-digit hour or minute
  const char* 全角冒号;    // "：", GBK A3 BA
  const char* 标题;        // "Quellor"
  const char* 标题工作中;  // "Quellor - 工作中"
  const char* 标题已暂停;  // "Quellor - 已暂停"
  const char* 工作中;
  const char* 已暂停;
  const char* 已就绪;
  const char* 无;
  const char* 暂停;
  const char* 恢复;
  const char* 关机时间;  // "关机时间："
  const char* 重启时间;
  const char* 待机时间;
  const char* 时间不完整消息;  // "请完整输入关机时间。"
  const char* 双数字消息;      // two lines, joined by "\r\n"
  const char* 分钟错误消息;
  const char* 小时错误消息;

  // Reals
  const double* 六十;
  const double* 二十四;
  const double* 容差;  // -1e-7: v is below L when v - L < 容差

  // Pictures
  const ByteSet* ErrorIcon;
  const ByteSet* QuestionIcon;
  const ByteSet* SuccessIcon;
};

// Laid down once, on first use.
const ConstantPool& Pool();

}  // namespace quellor::forms
