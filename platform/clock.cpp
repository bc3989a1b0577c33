#include "platform/clock.h"

#include <ctime>

#include "platform/seams.h"

namespace quellor::platform {
namespace {
DateTime SystemNow() {
  tzset();  // a changed time zone shows from the next reading on
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}
}  // namespace

DateTime GetCurrentDateTime() {
  if (const Seams* seams = CurrentSeams(); seams && seams->clock) return seams->clock();
  return SystemNow();
}
int GetHour(const DateTime& moment) { return moment.hour; }
int GetMinute(const DateTime& moment) { return moment.minute; }

}  // namespace quellor::platform
