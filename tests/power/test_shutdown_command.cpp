// ShutDownSystem and its privilege step against the recording services.
#include <gtest/gtest.h>

#include <limits>

#include "platform/power/recording_services.h"
#include "platform/power/shutdown_command.h"
#include "tests/support/bus_redirect.h"

namespace quellor::platform {
namespace {

using Script = RecordingServices::Script;
// The token and LUID come from the recording services, so the expected calls below show that the
// command passes on what it was given by OpenProcessToken and LookupPrivilegeValueA.
constexpr HANDLE kToken = RecordingServices::kToken;
constexpr LUID kLuid = RecordingServices::kShutdownLuid;

// The privilege step on NT, in the order the command takes it.
const std::vector<RecordedCall> kPrivilegeSteps = {
    {"GetVersionExA", {sizeof(OSVERSIONINFOA)}, {}},
    {"GetCurrentProcess", {}, {}},
    {"OpenProcessToken", {kCurrentProcessPseudoHandle, 0x28}, {}},
    {"LookupPrivilegeValueA", {}, {"", "SeShutdownPrivilege"}},
    {"AdjustTokenPrivileges", {kToken, false, 1, kLuid.LowPart, 0, 2}, {}},
    {"GetLastError", {}, {}},
    {"CloseHandle", {kToken}, {}},
};

// Filters a recording down to the calls that ask for a power change, in their recorded order. An
// empty result means the command stopped before asking, whatever privilege calls it made first.
std::vector<RecordedCall> Requests(const std::vector<RecordedCall>& calls) {
  std::vector<RecordedCall> requests;
  for (const RecordedCall& call : calls)
    if (call.name == "ExitWindowsEx" || call.name == "SetSystemPowerState") requests.push_back(call);
  return requests;
}

bool Called(const std::vector<RecordedCall>& calls, const std::string& name) {
  for (const RecordedCall& call : calls)
    if (call.name == name) return true;
  return false;
}

class ShutDownSystemTest : public ::testing::Test {
 protected:
  // Leaves no services behind, so a later test that installs none meets the fatal check tested at
  // the end instead of a stale recorder.
  void TearDown() override { SetShutdownServices(nullptr); }
};

TEST_F(ShutDownSystemTest, CodeOutOfRangeCallsNothing) {
  // The valid codes are 1 to 5: 0 and 6 are the nearest values outside, and the two limits catch a
  // range check that wraps or narrows.
  for (int32_t code : {0, 6, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(code);
    RecordingServices& os = InstallRecordingServices();
    EXPECT_FALSE(ShutDownSystem(code, true));
    EXPECT_TRUE(os.Calls().empty());
  }
}

TEST_F(ShutDownSystemTest, PrivilegeStepRunsInOrder) {
  RecordingServices& os = InstallRecordingServices();
  EXPECT_TRUE(EnableShutdownPrivilege());
  // Compares the whole list, so an extra, missing or reordered call fails, as does a changed
  // argument.
  EXPECT_EQ(os.Calls(), kPrivilegeSteps);
}

TEST_F(ShutDownSystemTest, PrivilegeOutcome) {
  struct Row {
    const char* label;
    Script script;
    // Counts the failing step too: 3 covers GetVersionExA, GetCurrentProcess and the
    // OpenProcessToken that fails.
    size_t stepsRun;  // of kPrivilegeSteps, before the token is closed
    bool tokenClosed;
    bool requestMade;
  };
  const Row rows[] = {
      {"token cannot be opened", {.openProcessToken = false}, 3, false, false},
      {"privilege unknown", {.lookupPrivilegeValue = false}, 4, true, false},
      {"privilege not held", {.lastErrorAfterAdjust = ERROR_NOT_ALL_ASSIGNED}, 6, true, false},
      // only the last error counts, not what the adjustment returned
      {"adjustment result ignored", {.adjustTokenPrivileges = false}, 6, true, true},
  };
  for (const Row& row : rows) {
    // Code 1 ends in ExitWindowsEx and code 4 in SetSystemPowerState, so both kinds of request are
    // shown to depend on the privilege step.
    for (int32_t code : {1, 4}) {
      SCOPED_TRACE(::testing::Message() << row.label << ", code " << code);
      RecordingServices& os = InstallRecordingServices(row.script);
      EXPECT_EQ(ShutDownSystem(code, true), row.requestMade);

      // Builds the expected start of the recording: with an unknown privilege, the first 4 steps
      // plus CloseHandle make 5 calls. A token that was never opened must not be closed, so that
      // row adds nothing.
      std::vector<RecordedCall> expected(kPrivilegeSteps.begin(), kPrivilegeSteps.begin() + row.stepsRun);
      if (row.tokenClosed) expected.push_back(kPrivilegeSteps.back());
      const std::vector<RecordedCall>& calls = os.Calls();
      // Must stop the test here, since the next line would otherwise step past the end of a
      // shorter recording.
      ASSERT_GE(calls.size(), expected.size());
      EXPECT_EQ(std::vector<RecordedCall>(calls.begin(), calls.begin() + expected.size()), expected);
      EXPECT_EQ(Requests(calls).size(), row.requestMade ? 1u : 0u);
    }
  }
}

TEST_F(ShutDownSystemTest, RequestPerCodeAndForce) {
  const auto exitWindows = [](uint32_t flags) { return RecordedCall{"ExitWindowsEx", {flags, 0}, {}}; };
  // The first argument separates the two sleep codes: true suspends (code 4), false hibernates
  // (code 5).
  const auto powerState = [](bool suspend, bool force) {
    return RecordedCall{"SetSystemPowerState", {suspend, force}, {}};
  };
  constexpr uint32_t kNotNt = 1;
  struct Row {
    int32_t code;
    std::optional<bool> force;
    uint32_t platformId;
    RecordedCall request;
    // Whether the token is opened at all, which depends on the platform and not on the code or
    // force.
    bool tokenSteps;
  };
  const Row rows[] = {
      {1, true, VER_PLATFORM_WIN32_NT, exitWindows(EWX_POWEROFF | EWX_FORCE), true},
      {1, false, VER_PLATFORM_WIN32_NT, exitWindows(EWX_POWEROFF), true},
      {1, std::nullopt, VER_PLATFORM_WIN32_NT, exitWindows(EWX_POWEROFF), true},
      {2, true, VER_PLATFORM_WIN32_NT, exitWindows(EWX_REBOOT | EWX_FORCE), true},
      {2, false, VER_PLATFORM_WIN32_NT, exitWindows(EWX_REBOOT), true},
      {2, std::nullopt, VER_PLATFORM_WIN32_NT, exitWindows(EWX_REBOOT), true},
      {3, true, VER_PLATFORM_WIN32_NT, exitWindows(EWX_LOGOFF | EWX_FORCE), true},
      {3, false, VER_PLATFORM_WIN32_NT, exitWindows(EWX_LOGOFF), true},
      {3, std::nullopt, VER_PLATFORM_WIN32_NT, exitWindows(EWX_LOGOFF), true},
      {4, true, VER_PLATFORM_WIN32_NT, powerState(true, true), true},
      {4, false, VER_PLATFORM_WIN32_NT, powerState(true, false), true},
      {4, std::nullopt, VER_PLATFORM_WIN32_NT, powerState(true, false), true},
      {5, true, VER_PLATFORM_WIN32_NT, powerState(false, true), true},
      {5, false, VER_PLATFORM_WIN32_NT, powerState(false, false), true},
      {5, std::nullopt, VER_PLATFORM_WIN32_NT, powerState(false, false), true},
      // no power-off and no privileges to enable
      {1, true, kNotNt, exitWindows(EWX_SHUTDOWN | EWX_FORCE), false},
      {1, false, kNotNt, exitWindows(EWX_SHUTDOWN), false},
      {1, std::nullopt, kNotNt, exitWindows(EWX_SHUTDOWN), false},
      {2, true, kNotNt, exitWindows(EWX_REBOOT | EWX_FORCE), false},
      {4, false, kNotNt, powerState(true, false), false},
  };
  for (const Row& row : rows) {
    // A failing request must still be made once with the same arguments; just the return value
    // changes.
    for (bool requestSucceeds : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "code " << row.code << ", force "
                                        << (row.force ? (*row.force ? "true" : "false") : "omitted") << ", platform "
                                        << row.platformId << ", request succeeds " << requestSucceeds);
      // Both results are set alike because a row reaches one of the two functions, depending on
      // its code.
      RecordingServices& os = InstallRecordingServices(
          {.platformId = row.platformId, .exitWindowsEx = requestSucceeds, .setSystemPowerState = requestSucceeds});
      EXPECT_EQ(ShutDownSystem(row.code, row.force), requestSucceeds);
      EXPECT_EQ(Requests(os.Calls()), std::vector<RecordedCall>{row.request});
      // Nothing may follow the request, not even closing the token, so the privilege step has to
      // be finished by then.
      EXPECT_EQ(os.Calls().back(), row.request);
      EXPECT_EQ(Called(os.Calls(), "OpenProcessToken"), row.tokenSteps);
    }
  }
}

// Whatever a test forgets to install, the command never falls back on the machine's logind.
TEST(NoServicesInstalled, TheCommandEndsTheProcessBeforeAnythingIsSent) {
  SetShutdownServices(nullptr);
  for (int32_t code : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(code);
    // The death check runs the call in a child process, so the test itself survives to try the
    // next code. The text must appear on the child's stderr; dying for another reason fails.
    EXPECT_DEATH(ShutDownSystem(code, true), "no shutdown services installed; nothing was sent");
  }
}

}  // namespace
}  // namespace quellor::platform

int main(int argc, char** argv) {
  // Comes before the tests, and again in a death test's child, which enters through main as well.
  quellor::testing::RedirectBuses();
  ::testing::InitGoogleTest(&argc, argv);
  // Set after InitGoogleTest so that a command-line flag can't override it. In this style the
  // child starts the binary afresh instead of carrying on from a fork, which is unreliable once
  // threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
