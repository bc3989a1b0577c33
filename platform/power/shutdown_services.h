// The operating-system services the shut-down command is written against, one call for
// each of its steps, so that the command reads like its steps. logind answers them
// (logind_services.h); in tests a recording fake does (recording_services.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quellor::platform {

using HANDLE = std::uintptr_t;  // opaque; 0 is no handle

// What GetCurrentProcess() answers: a stand-in for the calling process, never closed.
inline constexpr HANDLE kCurrentProcessPseudoHandle = ~HANDLE{0};

// ExitWindowsEx flags.
enum : uint32_t {
  EWX_LOGOFF = 0,
  EWX_SHUTDOWN = 1,
  EWX_REBOOT = 2,
  EWX_FORCE = 4,
  EWX_POWEROFF = 8,
};

// Access rights for OpenProcessToken.
inline constexpr uint32_t TOKEN_QUERY = 0x0008;
inline constexpr uint32_t TOKEN_ADJUST_PRIVILEGES = 0x0020;

inline constexpr uint32_t SE_PRIVILEGE_ENABLED = 2;
inline constexpr char SE_SHUTDOWN_NAME[] = "SeShutdownPrivilege";

inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

// Last-error values the services set.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_NOT_ALL_ASSIGNED = 1300;  // the privilege could not be enabled

struct OSVERSIONINFOA {
  uint32_t dwOSVersionInfoSize = 0;  // the caller sets it to sizeof(OSVERSIONINFOA)
  uint32_t dwMajorVersion = 0;
  uint32_t dwMinorVersion = 0;
  uint32_t dwBuildNumber = 0;
  uint32_t dwPlatformId = 0;
};

struct LUID {
  uint32_t LowPart = 0;
  int32_t HighPart = 0;
  bool operator==(const LUID&) const = default;
};

struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  uint32_t Attributes = 0;
};

struct TOKEN_PRIVILEGES {
  std::vector<LUID_AND_ATTRIBUTES> Privileges;  // the count is its size
};

class ShutdownServices {
 public:
  virtual ~ShutdownServices() = default;

  virtual bool GetVersionExA(OSVERSIONINFOA& info) = 0;
  virtual HANDLE GetCurrentProcess() = 0;
  virtual bool OpenProcessToken(HANDLE process, uint32_t desiredAccess, HANDLE& token) = 0;
  // An empty system name is the local system.
  virtual bool LookupPrivilegeValueA(std::string_view systemName, std::string_view name, LUID& luid) = 0;
  // No previous state is ever asked for, so the call has no parameters for it. Whether
  // every privilege was enabled is told by GetLastError() afterwards, not by the result.
  virtual bool AdjustTokenPrivileges(HANDLE token, bool disableAllPrivileges, const TOKEN_PRIVILEGES& newState) = 0;
  virtual uint32_t GetLastError() = 0;
  virtual bool ExitWindowsEx(uint32_t flags, uint32_t reason) = 0;
  virtual bool SetSystemPowerState(bool suspend, bool force) = 0;
  virtual bool CloseHandle(HANDLE handle) = 0;
};

// The process-wide instance. Use it from the GUI thread only. There is no default: the
// application installs logind's (RunApplication), a test its fake; using it with none
// installed ends the process with a message before anything is sent.
ShutdownServices& CurrentShutdownServices();
// Replaces the instance; nullptr leaves none.
void SetShutdownServices(std::unique_ptr<ShutdownServices> services);

}  // namespace quellor::platform
