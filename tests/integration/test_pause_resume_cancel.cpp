// Pause, resume and cancel: the three states unit by unit, and what they mean for the request.
#include <QApplication>
#include <QElapsedTimer>

#include "platform/power/recording_services.h"
#include "platform/units/combo_box.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/super_btn.h"
#include "platform/units/timer.h"
#include "platform/units/window.h"
#include "scheduler/handlers.h"
#include "tests/support/runtime_fixture.h"

namespace quellor::testing {
namespace {

using namespace forms::main_window;
using forms::MainWindow;
using forms::MainWindowRecord;
// Clicks through scheduling, pausing, resuming and cancelling, and checks both what the window
// shows and how many power requests are recorded. Now() reads the units into a State, which is
// compared as a whole with kReady, kWorking or kPaused. The request tests set the clock by hand
// and rely on the 500 ms interval of 时钟1: a Pump of 700 ms after a start contains one tick, one of
// 300 ms contains none.
constexpr int32_t kContent = static_cast<int32_t>(platform::EditBoxProperty::Content);
constexpr int32_t kCaption = static_cast<int32_t>(platform::LabelProperty::Caption);
constexpr int32_t kColour = static_cast<int32_t>(platform::LabelProperty::TextColour);
constexpr int32_t kButtonCaption = static_cast<int32_t>(platform::SuperBtnProperty::Caption);
constexpr int32_t kInterval = static_cast<int32_t>(platform::TimerProperty::Interval);
constexpr int32_t kTitle = static_cast<int32_t>(platform::WindowProperty::Title);
constexpr int32_t kDisabled = common_property::Disabled;

// The three constants and Now() fill this by position, so a field that is added or moved must
// change in all of them at the same place. Neighbouring fields of the same type would otherwise
// swap without a compile error.
struct State {
  int32_t interval;
  std::string title, status;
  int32_t statusColour;
  std::string scheduled;
  int32_t scheduledColour;
  std::string hour, minute;
  int32_t hourOff, minuteOff, confirmOff, cancelOff, pauseOff;
  std::string pauseCaption;
  int32_t trayOff;
  bool operator==(const State&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of State.
// Of the texts only the title is printed; if both sides of a failure look alike, the difference is
// in the status, the scheduled time, the hour, the minute or the pause caption.
void PrintTo(const State& s, std::ostream* out) {
  *out << "{interval " << s.interval << ", title " << s.title << ", status colour " << std::hex << s.statusColour
       << ", scheduled colour " << s.scheduledColour << std::dec << ", disabled h/m/confirm/cancel/pause/tray "
       << s.hourOff << s.minuteOff << s.confirmOff << s.cancelOff << s.pauseOff << s.trayOff << "}";
}

// Must stand above kWorking and kPaused, which copy it: globals in one file are initialised from
// top to bottom.
const std::string kScheduled =
    "12\xA3\xBA"
    "34";
const State kReady{0, "Quellor", Gbk("已就绪"), 0xFF8800, Gbk("无"), 0xFF8800, "", "", 0, 0, 0, 1, 1, Gbk("暂停"), 1};
const State kWorking{
    500, Gbk("Quellor - 工作中"), Gbk("工作中"), 0xFF8800, kScheduled, 0xFF8800, "12", "34", 1, 1, 1, 0, 0, Gbk("暂停"),
    0};
// Differs from working in more than the texts: the timer is stopped and the tray button is
// disabled. The pause button stays enabled because it now serves as the resume button.
const State kPaused{
    0, Gbk("Quellor - 已暂停"), Gbk("已暂停"), 0x0000FF, kScheduled, 0x000000, "12", "34", 1, 1, 1, 0, 0, Gbk("恢复"),
    1};

class PauseResumeCancelTest : public PowerFixture {
 protected:
  void SetUp() override {
    PowerFixture::SetUp();
    QApplication::setActiveWindow(Main().Window().Widget());
  }
  void Schedule(const char* hour, const char* minute) { ScheduleTime(hour, minute); }
  State Now() const {
    return {IntOf(时钟1, kInterval),        TextOf(MainWindowRecord, kTitle),     TextOf(状态, kCaption),
            IntOf(状态, kColour),           TextOf(Quellor时间, kCaption),        IntOf(Quellor时间, kColour),
            TextOf(Quellor小时, kContent),  TextOf(Quellor分钟, kContent),        IntOf(Quellor小时, kDisabled),
            IntOf(Quellor分钟, kDisabled),  IntOf(确认按钮, kDisabled),           IntOf(取消按钮, kDisabled),
            IntOf(暂停恢复按钮, kDisabled), TextOf(暂停恢复按钮, kButtonCaption), IntOf(托盘按钮, kDisabled)};
  }
  size_t RequestCount() const { return Requests().size(); }
};

TEST_F(PauseResumeCancelTest, EveryTransitionLeavesItsStateUnitByUnit) {
  EXPECT_EQ(Now(), kReady);
  Schedule("12", "34");
  EXPECT_EQ(Now(), kWorking);
  struct Step {
    const char* what;
    RecordId button;
    const State* after;
  } steps[] = {{"pause", 暂停恢复按钮, &kPaused},
               {"resume", 暂停恢复按钮, &kWorking},
               {"cancel from working", 取消按钮, &kReady}};
  // The steps form a chain, each starting from the state the one before it left. Cancelling from
  // paused therefore needs a new schedule below.
  for (const Step& step : steps) {
    Click(step.button);
    EXPECT_EQ(Now(), *step.after) << step.what;
  }
  Schedule("12", "34");
  Click(暂停恢复按钮);
  Click(取消按钮);
  EXPECT_EQ(Now(), kReady) << "cancel from paused";
  EXPECT_EQ(Main().Window().Widget()->focusWidget(), WidgetOf(Quellor小时));
}

// In the ready state all three buttons are disabled, so the snapshot must not change. While paused
// the tray button is the one disabled, and a click on it must leave the window visible.
TEST_F(PauseResumeCancelTest, DisabledButtonsTakeNoClicks) {
  Click(暂停恢复按钮);
  Click(取消按钮);
  Click(托盘按钮);
  EXPECT_EQ(Now(), kReady);
  Schedule("12", "34");
  Click(暂停恢复按钮);
  Click(托盘按钮);  // disabled while paused
  EXPECT_TRUE(Main().Window().Widget()->isVisible());
}

TEST_F(PauseResumeCancelTest, CancelKeepsTheActionAndRunsTheHourBoxHandlerOnAnEmptyBox) {
  platform::WriteUnitProperty(MainWindow, 组合框1, platform::ComboBoxProperty::CurrentSelection, kWholeValue, 2);
  scheduler::OnActionSelected();
  Schedule("12", "34");
  std::vector<std::string> hourBoxEvents;
  platform::SetDispatchObserverForTesting([&](RecordId, RecordId unit, int32_t event) {
    // The content is read at the moment of the event, which shows that the box was already empty
    // when its handler ran. The comparison below also requires that this happened exactly once.
    if (unit == Quellor小时 && event == 0) hourBoxEvents.push_back(TextOf(Quellor小时, kContent));
  });
  Click(取消按钮);
  EXPECT_EQ(hourBoxEvents, std::vector<std::string>{""});
  EXPECT_EQ(IntOf(组合框1, static_cast<int32_t>(platform::ComboBoxProperty::CurrentSelection)), 2);
  EXPECT_EQ(TextOf(标签3, kCaption), Gbk("待机时间："));
}

TEST_F(PauseResumeCancelTest, TwoQuickClicksPauseAndResumeWithAFreshPeriod) {
  clock.Set(12, 0);
  Schedule("12", "34");
  // Puts the timer 300 ms into its 500 ms period. If the resume kept the old phase, the next tick
  // would come after about 200 ms; a fresh period takes 500, and the limit of 450 leaves some
  // slack for timer accuracy.
  Pump(300);
  QElapsedTimer sinceResume;
  qint64 nextTick = -1;
  platform::SetDispatchObserverForTesting([&](RecordId, RecordId unit, int32_t) {
    // The validity check leaves out ticks from before the resume, when the stopwatch has not been
    // started.
    if (unit == 时钟1 && nextTick < 0 && sinceResume.isValid()) nextTick = sinceResume.elapsed();
  });
  Click(暂停恢复按钮);
  Click(暂停恢复按钮);
  sinceResume.start();
  EXPECT_EQ(Now(), kWorking);
  for (int i = 0; i < 100 && nextTick < 0; ++i) Pump(20);
  EXPECT_GE(nextTick, 450) << "the period restarts at the resume";
}

// The 12:34 minute is reached only while the timer is stopped, and by the resume the clock says
// 12:35. A tick compares with the current minute and does not look for one that has gone by.
TEST_F(PauseResumeCancelTest, AMinutePassedWhilePausedIsNotMadeUp) {
  clock.Set(12, 33, 50);
  Schedule("12", "34");
  Click(暂停恢复按钮);
  clock.Set(12, 34, 10);
  Pump(700);
  clock.Set(12, 35, 0);
  Pump(150);
  Click(暂停恢复按钮);
  Pump(700);
  EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(PauseResumeCancelTest, ResumingWithinTheMinuteRequestsAtTheFirstTick) {
  clock.Set(12, 33, 50);
  Schedule("12", "34");
  Click(暂停恢复按钮);
  clock.Set(12, 34, 10);
  Pump(150);
  Click(暂停恢复按钮);
  // The resume starts a full 500 ms period: after 300 ms no tick has come, after 700 ms in total
  // there has been one.
  Pump(300);
  EXPECT_EQ(RequestCount(), 0u) << "not before the first tick after the resume";
  Pump(400);
  EXPECT_EQ(RequestCount(), 1u);
}

// The scheduled minute is already running, but the first tick is 500 ms away and the cancel stops
// the timer before it.
TEST_F(PauseResumeCancelTest, CancelWithinTheMinuteRequestsNothing) {
  clock.Set(12, 34, 0);
  Schedule("12", "34");
  Click(取消按钮);
  Pump(700);
  EXPECT_EQ(RequestCount(), 0u);
}

// After a request the window still shows the working state, so pausing is possible. The clock has
// not left 12:34, so the first tick after the resume matches again and adds a second request.
TEST_F(PauseResumeCancelTest, AfterFiringPauseAndResumeRequestOnceMore) {
  clock.Set(12, 34, 0);
  Schedule("12", "34");
  Pump(700);
  ASSERT_EQ(RequestCount(), 1u);
  Click(暂停恢复按钮);
  EXPECT_EQ(Now(), kPaused);
  Click(暂停恢复按钮);
  Pump(700);
  EXPECT_EQ(RequestCount(), 2u);
}

}  // namespace
}  // namespace quellor::testing
