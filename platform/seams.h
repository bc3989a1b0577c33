// The points where a test stands in for part of the program's surroundings: the clock, the
// fatal box, the wait for a notification area, a look at every event dispatch sees.
// ActiveSeams is a weak reference that only the test support library defines: in the program
// nothing defines it, it stays null and every seam reads as absent.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/clock.h"
#include "platform/types.h"

namespace quellor::platform {

struct Seams {
  // In place of the system clock.
  std::function<DateTime()> clock;
  // In place of the fatal box.
  std::function<void(const QString& title, const QString& text)> fatalBox;
  // In place of kNotificationAreaWait.
  std::optional<std::chrono::milliseconds> notificationAreaWait;
  // Told of every event raised while dispatch runs, bound or not.
  std::function<void(RecordId window, RecordId unit, int32_t event)> dispatchObserver;
};

[[gnu::weak]] Seams* ActiveSeams();

// The seams in force, nullptr when nothing stands in.
inline Seams* CurrentSeams() { return ActiveSeams ? ActiveSeams() : nullptr; }

}  // namespace quellor::platform
