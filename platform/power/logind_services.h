// The shutdown services answered by systemd-logind on the system D-Bus.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/power/shutdown_services.h"

namespace quellor::platform {

// How long the bus thread waits for the bus to answer its greeting, and for each reply.
inline constexpr int kLogindCallTimeoutMs = 3000;

// What became of one request handed to the bus.
enum class LogindOutcome { Accepted, Refused, NoAnswer, NoBus };

// Told of each request as it is handed to the bus and of what became of it.
class LogindOutcomeSink {
 public:
  virtual ~LogindOutcomeSink() = default;
  // On the caller's thread, before the bus thread sees the request.
  virtual void Handed() = 0;
  // On the bus thread, once the request has its outcome.
  virtual void Became(LogindOutcome outcome) = 0;
};

// The privilege step is answered here and now: nothing is enabled in advance, logind and
// polkit judge each request when it arrives. A request is handed to a thread
// of its own, which connects to the system bus (again, when the bus has gone since),
// sends it once and collects the reply within kLogindCallTimeoutMs; the caller never
// waits on the bus. Use from one thread (the GUI thread).
class LogindServices final : public ShutdownServices {
 public:
  // `sink`, when given, must outlive the services.
  explicit LogindServices(LogindOutcomeSink* sink = nullptr);
  // Stops the bus thread; a reply still awaited is not collected.
  ~LogindServices() override;
  LogindServices(const LogindServices&) = delete;
  LogindServices& operator=(const LogindServices&) = delete;

  // Always NT: the system can power off.
  bool GetVersionExA(OSVERSIONINFOA& info) override;
  HANDLE GetCurrentProcess() override;
  // Hands out a token of our own for the current process.
  bool OpenProcessToken(HANDLE process, uint32_t desiredAccess, HANDLE& token) override;
  // Only the shutdown privilege of the local system is known.
  bool LookupPrivilegeValueA(std::string_view systemName, std::string_view name, LUID& luid) override;
  // Leaves ERROR_SUCCESS as last error for a token handed out here.
  bool AdjustTokenPrivileges(HANDLE token, bool disableAllPrivileges, const TOKEN_PRIVILEGES& newState) override;
  uint32_t GetLastError() override;
  // EWX_POWEROFF: PowerOff, EWX_REBOOT: Reboot, EWX_SHUTDOWN: Halt, EWX_LOGOFF: terminate
  // the caller's session. The reason has no logind counterpart. True: handed to the bus.
  bool ExitWindowsEx(uint32_t flags, uint32_t reason) override;
  // Suspend or Hibernate. True: handed to the bus.
  bool SetSystemPowerState(bool suspend, bool force) override;
  bool CloseHandle(HANDLE handle) override;

 private:
  struct Request;
  class BusThread;

  void Hand(Request request);
  void RequestPower(const char* method, bool force);

  LogindOutcomeSink* sink_;
  std::unique_ptr<BusThread> bus_;
  uint32_t lastError_ = ERROR_SUCCESS;
  std::set<HANDLE> tokens_;
  HANDLE nextToken_ = 1;
};

}  // namespace quellor::platform
