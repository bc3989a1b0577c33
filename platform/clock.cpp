#include "platform/clock.h"

#include <ctime>

namespace quellor::platform {
namespace {
std::function<DateTime()> g_testClock;

DateTime SystemNow() {
  tzset();  // a changed time zone shows from the next reading on
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}
}  // namespace

DateTime GetCurrentDateTime() { return g_testClock ? g_testClock() : SystemNow(); }
int GetHour(const DateTime& moment) { return moment.hour; }
int GetMinute(const DateTime& moment) { return moment.minute; }
void SetClockForTesting(std::function<DateTime()> clock) { g_testClock = std::move(clock); }

}  // namespace quellor::platform
