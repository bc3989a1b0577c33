/*
 * Each call is appended to calls_ before its answer is given, so a step the script refuses still
 * shows in the list. Answers are fixed values or come from script_. AdjustTokenPrivileges also
 * leaves a scripted error in lastError_ for a later GetLastError, the one answer that depends on
 * an earlier call.
 */
#include "platform/power/recording_services.h"

#include <ostream>

namespace quellor::platform {

void PrintTo(const RecordedCall& call, std::ostream* out) {
  *out << call.name << '(';
  // Shared by both loops, so a text after numbers gets its comma and the first item gets none:
  // flags 8 and reason 0 print as ExitWindowsEx(0x8, 0x0).
  const char* separator = "";
  for (uint64_t arg : call.args) {
    *out << separator << "0x" << std::hex << arg << std::dec;
    separator = ", ";
  }
  for (const std::string& text : call.text) {
    *out << separator << '"' << text << '"';
    separator = ", ";
  }
  *out << ')';
}

bool RecordingServices::GetVersionExA(OSVERSIONINFOA& info) {
  calls_.push_back({"GetVersionExA", {info.dwOSVersionInfoSize}, {}});
  info.dwPlatformId = script_.platformId;
  return true;
}

HANDLE RecordingServices::GetCurrentProcess() {
  calls_.push_back({"GetCurrentProcess", {}, {}});
  return kCurrentProcessPseudoHandle;
}

bool RecordingServices::OpenProcessToken(HANDLE process, uint32_t desiredAccess, HANDLE& token) {
  calls_.push_back({"OpenProcessToken", {process, desiredAccess}, {}});
  // A refusal leaves token as the caller had it.
  if (!script_.openProcessToken) return false;
  token = kToken;
  return true;
}

bool RecordingServices::LookupPrivilegeValueA(std::string_view systemName, std::string_view name, LUID& luid) {
  calls_.push_back({"LookupPrivilegeValueA", {}, {std::string(systemName), std::string(name)}});
  if (!script_.lookupPrivilegeValue) return false;
  luid = kShutdownLuid;
  return true;
}

bool RecordingServices::AdjustTokenPrivileges(HANDLE token, bool disableAllPrivileges,
                                              const TOKEN_PRIVILEGES& newState) {
  // The entries are flattened behind their count, three numbers each: enabling kShutdownLuid alone
  // on kToken records 0x7001, 0, 1, 19, 0, 2.
  RecordedCall call{"AdjustTokenPrivileges", {token, disableAllPrivileges, newState.Privileges.size()}, {}};
  for (const LUID_AND_ATTRIBUTES& entry : newState.Privileges) {
    call.args.push_back(entry.Luid.LowPart);
    call.args.push_back(uint64_t(int64_t(entry.Luid.HighPart)));
    call.args.push_back(entry.Attributes);
  }
  calls_.push_back(std::move(call));
  // Set whatever the result, so a script can answer true with ERROR_NOT_ALL_ASSIGNED, which
  // EnableShutdownPrivilege turns into false.
  lastError_ = script_.lastErrorAfterAdjust;
  return script_.adjustTokenPrivileges;
}

uint32_t RecordingServices::GetLastError() {
  calls_.push_back({"GetLastError", {}, {}});
  return lastError_;
}

bool RecordingServices::ExitWindowsEx(uint32_t flags, uint32_t reason) {
  calls_.push_back({"ExitWindowsEx", {flags, reason}, {}});
  return script_.exitWindowsEx;
}

bool RecordingServices::SetSystemPowerState(bool suspend, bool force) {
  calls_.push_back({"SetSystemPowerState", {suspend, force}, {}});
  return script_.setSystemPowerState;
}

bool RecordingServices::CloseHandle(HANDLE handle) {
  calls_.push_back({"CloseHandle", {handle}, {}});
  return true;
}

RecordingServices& InstallRecordingServices(RecordingServices::Script script) {
  auto services = std::make_unique<RecordingServices>(script);
  // Taken before the move empties services; it stays valid until the instance is replaced.
  RecordingServices& installed = *services;
  SetShutdownServices(std::move(services));
  return installed;
}

}  // namespace quellor::platform
