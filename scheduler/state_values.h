// Values the handlers write into the main window's units in its three states.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace quellor::scheduler {

constexpr int32_t kCheckPeriodMs = 500;  // the check timer while an action waits
constexpr Colour kBlue = 0x00FF8800;
constexpr Colour kRed = 0x000000FF;
constexpr Colour kBlack = 0x00000000;

}  // namespace quellor::scheduler
