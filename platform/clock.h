// The local wall clock, to the whole second.
#pragma once

namespace quellor::platform {

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

DateTime GetCurrentDateTime();
int GetHour(const DateTime& moment);
int GetMinute(const DateTime& moment);

}  // namespace quellor::platform
