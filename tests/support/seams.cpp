/*
 * Keeps the test's replacements in one static record that ActiveSeams hands out by address; each
 * setter overwrites its own field, so a replacement outlives the test that made it until another
 * call changes it.
 */
#include "tests/support/seams.h"

#include "platform/seams.h"

namespace quellor::platform {

Seams* ActiveSeams() {
  static Seams seams;
  return &seams;
}

void SetClockForTesting(std::function<DateTime()> clock) { ActiveSeams()->clock = std::move(clock); }

void SetFatalBoxForTesting(std::function<void(const QString&, const QString&)> box) {
  ActiveSeams()->fatalBox = std::move(box);
}

void SetNotificationAreaWaitForTesting(std::chrono::milliseconds wait) { ActiveSeams()->notificationAreaWait = wait; }

void SetDispatchObserverForTesting(std::function<void(RecordId, RecordId, int32_t)> observer) {
  ActiveSeams()->dispatchObserver = std::move(observer);
}

}  // namespace quellor::platform
