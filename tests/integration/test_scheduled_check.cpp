// The scheduled check: the request at the scheduled minute, through the recording power layer.
#include <QApplication>
#include <ostream>

#include "platform/power/recording_services.h"
#include "platform/units/combo_box.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/timer.h"
#include "scheduler/handlers.h"
#include "tests/support/runtime_fixture.h"

namespace quellor::testing {
namespace {

using namespace forms::main_window;
using forms::MainWindow;
using platform::RecordedCall;
constexpr int32_t kSelection = static_cast<int32_t>(platform::ComboBoxProperty::CurrentSelection);
constexpr int32_t kInterval = static_cast<int32_t>(platform::TimerProperty::Interval);

class ScheduledCheckTest : public PowerFixture {
 protected:
  void SetUp() override {
    PowerFixture::SetUp();
    AnswerDialogs();
  }
  // An ASSERT in a helper leaves just the helper, so after a refused time the calling test still
  // runs on with the failure recorded.
  void Schedule(const char* hour, const char* minute) {
    ScheduleTime(hour, minute);
    ASSERT_TRUE(dialogTexts.empty());
  }
  void Select(int32_t entry) { platform::WriteUnitProperty(MainWindow, 组合框1, kSelection, kWholeValue, entry); }
};

// The first argument is a sum of Windows flags: 12 is EWX_POWEROFF (8) plus EWX_FORCE (4), and 6
// is EWX_REBOOT (2) plus EWX_FORCE (4).
const RecordedCall kPowerOffForced{"ExitWindowsEx", {12, 0}, {}};
const RecordedCall kRebootForced{"ExitWindowsEx", {6, 0}, {}};
// Both arguments are booleans in the Windows call: suspend rather than hibernate, and force.
const RecordedCall kSuspendForced{"SetSystemPowerState", {1, 1}, {}};

struct EntryRequest {
  int32_t entry;
  RecordedCall request;
};
// GoogleTest finds this by argument-dependent lookup and prints the row as "entry 1" instead of as
// raw bytes.
void PrintTo(const EntryRequest& row, std::ostream* out) { *out << "entry " << row.entry; }

class EntryRequestTest : public ScheduledCheckTest, public ::testing::WithParamInterface<EntryRequest> {};

TEST_P(EntryRequestTest, EachEntryRequestsItsActionAtTheScheduledMinute) {
  // Half a minute past the full minute, so the check has to match on hour and minute and not on
  // second 0.
  clock.Set(9, 5, 30);
  Select(GetParam().entry);
  Schedule("09", "05");
  // The check ticks every 500 ms, so 700 ms holds the first tick and ends before a second one at
  // 1000 ms.
  Pump(700);
  EXPECT_EQ(Requests(), std::vector<RecordedCall>{GetParam().request});
  EXPECT_EQ(IntOf(时钟1, kInterval), 0) << "stopped before the request";
}

INSTANTIATE_TEST_SUITE_P(ScheduledCheck, EntryRequestTest,
                         ::testing::Values(EntryRequest{0, kPowerOffForced}, EntryRequest{1, kRebootForced},
                                           EntryRequest{2, kSuspendForced}));

TEST_F(ScheduledCheckTest, TheEntrySelectedWhenTheMinuteComesIsWhatIsRequested) {
  clock.Set(9, 4, 50);
  Select(1);
  Schedule("09", "05");
  // One tick passes at 9:04 and must request nothing. Entry 1 is then replaced by entry 2 before
  // the minute comes, so a reboot request here would mean that the selection was stored at
  // confirmation.
  Pump(600);
  EXPECT_TRUE(Requests().empty());
  Select(2);
  clock.Set(9, 5, 0);
  Pump(700);
  EXPECT_EQ(Requests(), std::vector<RecordedCall>{kSuspendForced});
}

TEST_F(ScheduledCheckTest, NoEntrySelectedRequestsNothingButStopsTheCheck) {
  clock.Set(9, 5, 0);
  Select(-1);
  Schedule("09", "05");
  Pump(700);
  EXPECT_TRUE(power->Calls().empty());
  EXPECT_EQ(IntOf(时钟1, kInterval), 0);
}

TEST_F(ScheduledCheckTest, AfterFiringTheWindowStaysWorkingAndNothingFiresAgain) {
  clock.Set(9, 5, 0);
  Schedule("09", "05");
  Pump(700);
  // Long enough for two more 500 ms ticks while the test leaves the clock at 9:05. A check that
  // was still running would add a second request.
  Pump(1200);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(TextOf(状态, 8), Gbk("工作中"));
  EXPECT_EQ(IntOf(取消按钮, common_property::Disabled), 0);
}

TEST_F(ScheduledCheckTest, AnotherMinuteRequestsNothing) {
  clock.Set(9, 6, 0);
  Schedule("09", "05");  // passed: next due a day later
  // Ticks at 500 and 1000 ms both see 9:06. The interval must still read 500 afterwards, which
  // shows that the check stays armed for the next day.
  Pump(1200);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(IntOf(时钟1, kInterval), 500);
}

TEST_F(ScheduledCheckTest, AFailedRequestIsIgnoredSilently) {
  // AdjustTokenPrivileges can return success without granting the privilege; the last error is
  // then the one sign of it. The handler is expected to stop there without a request or a message.
  power->Answers().lastErrorAfterAdjust = platform::ERROR_NOT_ALL_ASSIGNED;
  clock.Set(9, 5, 0);
  Schedule("09", "05");
  Pump(700);
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(dialogTexts.empty());
  EXPECT_EQ(TextOf(状态, 8), Gbk("工作中"));
}

}  // namespace
}  // namespace quellor::testing
