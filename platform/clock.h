// The local wall clock, to the whole second; replaceable for tests.
#pragma once

#include <functional>

namespace quellor::platform {

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

DateTime GetCurrentDateTime();
int GetHour(const DateTime& moment);
int GetMinute(const DateTime& moment);

// Replaces the system clock; an empty function restores it.
void SetClockForTesting(std::function<DateTime()> clock);

}  // namespace quellor::platform
