// The test side of platform/seams.h: what a test puts in place of the clock, the fatal box,
// the wait for a notification area, and who is told of every dispatched event.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/types.h"

namespace quellor::platform {

// Replaces the system clock; an empty function restores it.
void SetClockForTesting(std::function<DateTime()> clock);
// Replaces the fatal box (it would wait for a click) by a function of the test's own.
void SetFatalBoxForTesting(std::function<void(const QString& title, const QString& text)> box);
// How long a hidden window waits for a notification area before it shows itself.
void SetNotificationAreaWaitForTesting(std::chrono::milliseconds wait);
// Told of every event raised while dispatch runs, bound or not; empty: nobody.
void SetDispatchObserverForTesting(std::function<void(RecordId window, RecordId unit, int32_t event)> observer);

}  // namespace quellor::platform
