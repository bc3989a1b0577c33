// The four globals that carry a message into the message dialog and its outcome out.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quellor::scheduler {

extern platform::Text MessageText;   // the message shown; kept until the next showing or the end
extern int32_t MessageIconKind;      // 1 error, 2 question, 3 success
extern int32_t MessageButtonKind;    // 1 confirm alone, else confirm and cancel
extern int32_t MessageDialogResult;  // 0 none yet, 1 confirmed, 2 cancelled

}  // namespace quellor::scheduler
