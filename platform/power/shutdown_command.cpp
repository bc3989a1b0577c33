#include "platform/power/shutdown_command.h"

#include "platform/power/shutdown_services.h"

namespace quellor::platform {

namespace {

uint32_t PlatformId(ShutdownServices& os) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  os.GetVersionExA(version);  // on failure the zeroed record reads as "not NT"
  return version.dwPlatformId;
}

// Closes the token on every way out of the privilege step.
class TokenCloser {
 public:
  TokenCloser(ShutdownServices& os, HANDLE token) : os_(os), token_(token) {}
  ~TokenCloser() { os_.CloseHandle(token_); }
  TokenCloser(const TokenCloser&) = delete;
  TokenCloser& operator=(const TokenCloser&) = delete;

 private:
  ShutdownServices& os_;
  HANDLE token_;
};

}  // namespace

bool EnableShutdownPrivilege() {
  ShutdownServices& os = CurrentShutdownServices();

  if (PlatformId(os) != VER_PLATFORM_WIN32_NT) return true;

  HANDLE token = 0;
  if (!os.OpenProcessToken(os.GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token)) return false;
  TokenCloser closer(os, token);

  LUID luid{};
  if (!os.LookupPrivilegeValueA({}, SE_SHUTDOWN_NAME, luid)) return false;

  TOKEN_PRIVILEGES privileges;
  privileges.Privileges.push_back({luid, SE_PRIVILEGE_ENABLED});
  os.AdjustTokenPrivileges(token, false, privileges);

  // The adjustment "succeeds" even when the privilege is not held; only the last error tells.
  return os.GetLastError() == ERROR_SUCCESS;
}

bool ShutDownSystem(int32_t code, std::optional<bool> force) {
  const bool forced = force.value_or(false);

  if (code < 1 || code > 5) return false;

  if (!EnableShutdownPrivilege()) return false;

  ShutdownServices& os = CurrentShutdownServices();

  if (code == 4 || code == 5) return os.SetSystemPowerState(code == 4, forced);

  uint32_t flags = EWX_LOGOFF;
  if (code == 1)
    flags = PlatformId(os) == VER_PLATFORM_WIN32_NT ? EWX_POWEROFF : EWX_SHUTDOWN;
  else if (code == 2)
    flags = EWX_REBOOT;
  if (forced) flags |= EWX_FORCE;
  return os.ExitWindowsEx(flags, 0);
}

}  // namespace quellor::platform
