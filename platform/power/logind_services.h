// The shutdown services answered by systemd-logind on the system D-Bus.
#pragma once

#include <QString>
#include <set>

#include "platform/power/shutdown_services.h"

class QDBusMessage;

namespace quellor::platform {

// Every D-Bus call waits at most kLogindCallTimeoutMs, and Qt connects only to a bus
// that has just answered within that time (its own connect has no limit), so a silent
// bus or a stuck logind costs the caller a few seconds, never a frozen window.
// Use from one thread (the GUI thread).
inline constexpr int kLogindCallTimeoutMs = 3000;

class LogindServices final : public ShutdownServices {
 public:
  LogindServices();
  ~LogindServices() override;
  LogindServices(const LogindServices&) = delete;
  LogindServices& operator=(const LogindServices&) = delete;

  // Always NT: the system can power off.
  bool GetVersionExA(OSVERSIONINFOA& info) override;
  HANDLE GetCurrentProcess() override;
  // Succeeds when the system bus is connected.
  bool OpenProcessToken(HANDLE process, uint32_t desiredAccess, HANDLE& token) override;
  // Only the shutdown privilege of the local system is known; it exists while logind
  // owns its name on the bus.
  bool LookupPrivilegeValueA(std::string_view systemName, std::string_view name,
                             LUID& luid) override;
  // Leaves ERROR_SUCCESS as last error when logind answers, ERROR_NOT_ALL_ASSIGNED when not.
  bool AdjustTokenPrivileges(HANDLE token, bool disableAllPrivileges,
                             const TOKEN_PRIVILEGES& newState) override;
  uint32_t GetLastError() override;
  // EWX_POWEROFF: PowerOff, EWX_REBOOT: Reboot, EWX_SHUTDOWN: Halt, EWX_LOGOFF: terminate
  // the caller's session. The reason has no logind counterpart.
  bool ExitWindowsEx(uint32_t flags, uint32_t reason) override;
  // Suspend or Hibernate.
  bool SetSystemPowerState(bool suspend, bool force) override;
  bool CloseHandle(HANDLE handle) override;

 private:
  bool Connect();
  void Disconnect();
  QDBusMessage Call(const QDBusMessage& message);
  bool Request(const QString& method, bool force);
  bool TerminateOwnSession();

  const QString connectionName_;
  bool connectionOpen_ = false;
  uint32_t lastError_ = ERROR_SUCCESS;
  std::set<HANDLE> tokens_;
  HANDLE nextToken_ = 1;
};

}  // namespace quellor::platform
