/*
 * Defines the support libraries' descriptors and routes events from a library's unit to the
 * callback stored for that library. The two libraries that raise events each have a file-level
 * callback variable: one function in the descriptor stores the callback, the other clears it.
 * Raising an event before the callback is stored or after it is cleared does nothing.
 */
#include "platform/support_libraries.h"

#include <array>

#include "platform/power/shutdown_services.h"

namespace quellor::platform {
namespace {
// Only these two libraries' units raise events.
EventCallback g_extendedUiCallback, g_trayIconCallback;

EventCallback CallbackOf(const SupportLibrary& library) {
  // Libraries are told apart by address, not by name, so a copy of a descriptor would match
  // neither test and get no callback.
  if (&library == &ExtendedUiSupportLibrary) return g_extendedUiCallback;
  if (&library == &TrayIconSupportLibrary) return g_trayIconCallback;
  return nullptr;
}
}  // namespace

const SupportLibrary CoreSupportLibrary{"core", nullptr, nullptr};
// The power layer goes with the end, so that no request can start after it.
const SupportLibrary OsInterfaceSupportLibrary{"os interface", nullptr, [] { SetShutdownServices(nullptr); }};
const SupportLibrary ExtendedUiSupportLibrary{"extended ui", [](EventCallback cb) { g_extendedUiCallback = cb; },
                                              [] { g_extendedUiCallback = nullptr; }};
const SupportLibrary MenuDrawerSupportLibrary{"menu drawer", nullptr, nullptr};
const SupportLibrary TrayIconSupportLibrary{"tray icon", [](EventCallback cb) { g_trayIconCallback = cb; },
                                            [] { g_trayIconCallback = nullptr; }};

void RaiseLibraryEvent(const SupportLibrary& library, RecordId window, RecordId unit, int32_t event,
                       std::initializer_list<int32_t> args) {
  EventCallback callback = CallbackOf(library);
  if (callback == nullptr) return;
  // At most four arguments are kept and later ones are dropped; n counts the kept ones, so {7, 9}
  // is passed on as two values, without the padding zeros.
  std::array<int32_t, 4> values{};
  size_t n = 0;
  for (int32_t a : args)
    if (n < values.size()) values[n++] = a;
  callback(window, unit, event, EventArgs(values.data(), n));
}

}  // namespace quellor::platform
