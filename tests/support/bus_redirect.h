// Keeps a test process off the machine's own D-Bus buses.
#pragma once

#include <cstdlib>

namespace quellor::testing {

inline constexpr char kNoSystemBus[] = "unix:path=/nonexistent/quellor-test-system-bus";
inline constexpr char kNoSessionBus[] = "unix:path=/nonexistent/quellor-test-session-bus";

// Both bus variables at a path that does not exist: an empty or missing value would mean
// the machine's default bus. Call it first in main, before anything can connect.
inline void RedirectBuses() {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", kNoSystemBus, 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}

}  // namespace quellor::testing
