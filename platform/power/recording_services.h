// Shutdown services that only record: every call with its arguments, in order, and
// answer from a script. For the tests of the command and of the handlers using it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/power/shutdown_services.h"

namespace quellor::platform {

struct RecordedCall {
  std::string name;
  std::vector<uint64_t> args;     // numbers and flags in parameter order, bools as 0/1
  std::vector<std::string> text;  // string parameters in order
  bool operator==(const RecordedCall&) const = default;
};
void PrintTo(const RecordedCall& call, std::ostream* out);  // readable test failures

class RecordingServices final : public ShutdownServices {
 public:
  struct Script {
    uint32_t platformId = VER_PLATFORM_WIN32_NT;
    bool openProcessToken = true;
    bool lookupPrivilegeValue = true;
    bool adjustTokenPrivileges = true;
    uint32_t lastErrorAfterAdjust = ERROR_SUCCESS;
    bool exitWindowsEx = true;
    bool setSystemPowerState = true;
  };
  static constexpr HANDLE kToken = 0x7001;
  static constexpr LUID kShutdownLuid{19, 0};

  explicit RecordingServices(Script script) : script_(script) {}
  RecordingServices() = default;

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  Script& Answers() { return script_; }

  bool GetVersionExA(OSVERSIONINFOA& info) override;
  HANDLE GetCurrentProcess() override;
  bool OpenProcessToken(HANDLE process, uint32_t desiredAccess, HANDLE& token) override;
  bool LookupPrivilegeValueA(std::string_view systemName, std::string_view name, LUID& luid) override;
  bool AdjustTokenPrivileges(HANDLE token, bool disableAllPrivileges, const TOKEN_PRIVILEGES& newState) override;
  uint32_t GetLastError() override;
  bool ExitWindowsEx(uint32_t flags, uint32_t reason) override;
  bool SetSystemPowerState(bool suspend, bool force) override;
  bool CloseHandle(HANDLE handle) override;

 private:
  Script script_;
  std::vector<RecordedCall> calls_;
  uint32_t lastError_ = ERROR_SUCCESS;
};

// Makes a new recording instance the current one and returns it.
RecordingServices& InstallRecordingServices(RecordingServices::Script script = {});

}  // namespace quellor::platform
