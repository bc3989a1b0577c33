// Confirming a time: the five checks in their order, and the working state on success.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdlib>
#include <ostream>

#include "forms/constant_pool.h"
#include "platform/loaded_window.h"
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
using platform::EditBoxProperty;
using platform::LabelProperty;
using platform::TimerProperty;
using platform::WindowProperty;
constexpr int32_t kContent = static_cast<int32_t>(EditBoxProperty::Content);
constexpr int32_t kCaption = static_cast<int32_t>(LabelProperty::Caption);
constexpr int32_t kInterval = static_cast<int32_t>(TimerProperty::Interval);
constexpr int32_t kDisabled = common_property::Disabled;

// What the units that a confirmation may change hold.
struct Snapshot {
  // Compared member by member and filled by position, in Take() and in the expected value of
  // AcceptedTimeTest. A new field has to go into both at the same place.
  std::string hour, minute, scheduled, status, title;
  // The fields from `tray` on hold the Disabled property, so 0 means that the unit can be used and
  // 1 that it cannot.
  int32_t statusColour, interval, tray, pause, cancel, confirm, hourOff, minuteOff;
  bool operator==(const Snapshot&) const = default;
};

class TimeEntryTest : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    AnswerDialogs();
    window = Main().Window().Widget();
    QApplication::setActiveWindow(window);
  }
  void Enter(const char* hour, const char* minute) { EnterTime(hour, minute); }
  Snapshot Take() const {
    return {TextOf(Quellor小时, kContent),
            TextOf(Quellor分钟, kContent),
            TextOf(Quellor时间, kCaption),
            TextOf(状态, kCaption),
            TextOf(MainWindowRecord, static_cast<int32_t>(WindowProperty::Title)),
            IntOf(状态, static_cast<int32_t>(LabelProperty::TextColour)),
            IntOf(时钟1, kInterval),
            IntOf(托盘按钮, kDisabled),
            IntOf(暂停恢复按钮, kDisabled),
            IntOf(取消按钮, kDisabled),
            IntOf(确认按钮, kDisabled),
            IntOf(Quellor小时, kDisabled),
            IntOf(Quellor分钟, kDisabled)};
  }
  // The cast is unchecked, so pass the record of an edit box and nothing else.
  QLineEdit* Box(RecordId id) const { return static_cast<QLineEdit*>(WidgetOf(id)); }
  // Sends a release with no press before it, straight to the minute box whatever has the focus.
  // Building the event by hand also allows the auto-repeat flag, which QTest::keyClick cannot set.
  void ReleaseInMinuteBox(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(WidgetOf(Quellor分钟), &release);
  }

  QWidget* window = nullptr;
};

// Rows with two faults fix the order of the checks. For 7/3 the two-digit check reports the hour
// first, but for 24/60 the range check reports the minute first. An empty box is reported before
// either, as 7 with no minute shows.
TEST_F(TimeEntryTest, FaultsAreReportedInOrder) {
  enum Focus { Unmoved, Hour, Minute };
  struct Row {
    const char* hour;
    const char* minute;
    const char* message;
    Focus focus;
    // Characters expected to be selected, which is the whole text of the box at fault. The count
    // is in QString units: 关 gives 1 although it takes two bytes in GBK, so its byte length alone
    // would pass for two digits.
    int selected;
  } rows[] = {
      {"", "", "请完整输入关机时间。", Unmoved, 0},
      {"7", "", "请完整输入关机时间。", Unmoved, 0},
      {"", "30", "请完整输入关机时间。", Unmoved, 0},
      {"7", "30", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Hour, 1},
      {"07", "3", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Minute, 1},
      {"7", "3", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Hour, 1},
      {"-1", "00", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Hour, 2},
      {"5-", "00", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Hour, 2},
      {"00", "-0", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Minute, 2},
      {"1a", "00", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Hour, 2},
      {"12", "0 ", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Minute, 2},
      {"关", "00", "您输入的时间有误(必为双数字)\r\n例如：00：00，01：01", Hour, 1},
      {"12", "60", "分钟设置错误(00-59)", Minute, 2},
      {"12", "99", "分钟设置错误(00-59)", Minute, 2},
      {"24", "00", "小时设置错误(00-23)", Hour, 2},
      {"99", "59", "小时设置错误(00-23)", Hour, 2},
      {"24", "60", "分钟设置错误(00-59)", Minute, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.hour) + "/" + row.minute);
    Enter(row.hour, row.minute);
    // Puts the focus on a third unit and clears both selections, so a focus or selection found
    // afterwards was made by this confirmation and not left by the previous row.
    WidgetOf(确认按钮)->setFocus();
    Box(Quellor小时)->deselect();
    Box(Quellor分钟)->deselect();
    dialogTexts.clear();
    // Taken after the row's texts are entered, so the comparison covers just what the confirmation
    // does.
    const Snapshot before = Take();
    scheduler::OnConfirmClicked();
    // Has to be an ASSERT because the next line indexes the first message.
    ASSERT_EQ(dialogTexts.size(), 1u);
    EXPECT_EQ(dialogTexts[0], Gbk(row.message));
    EXPECT_EQ(Take(), before) << "a failed confirmation changes no text, button, title, status or timer";
    QWidget* expected = row.focus == Hour     ? WidgetOf(Quellor小时)
                        : row.focus == Minute ? WidgetOf(Quellor分钟)
                                              : WidgetOf(确认按钮);
    EXPECT_EQ(window->focusWidget(), expected);
    if (row.focus != Unmoved) {
      auto* box = static_cast<QLineEdit*>(expected);
      EXPECT_EQ(box->selectionStart(), 0);
      EXPECT_EQ(box->selectedText().size(), row.selected);
    }
  }
}

struct AcceptedTime {
  const char* hour;
  const char* minute;
  // The label's text as GBK bytes, with the full-width colon as A3 BA.
  std::string scheduled;
};
void PrintTo(const AcceptedTime& t, std::ostream* out) { *out << t.hour << ":" << t.minute; }

class AcceptedTimeTest : public TimeEntryTest, public ::testing::WithParamInterface<AcceptedTime> {};

TEST_P(AcceptedTimeTest, EntersTheWorkingState) {
  const AcceptedTime& row = GetParam();
  Enter(row.hour, row.minute);
  scheduler::OnConfirmClicked();
  EXPECT_TRUE(dialogTexts.empty());
  // After the colour and the 500 ms interval come the Disabled values: tray, pause and cancel
  // become usable (0), while confirm and the two time boxes are locked (1).
  const Snapshot expected{
      row.hour, row.minute, row.scheduled, Gbk("工作中"), Gbk("Quellor - 工作中"), 0x00FF8800, 500, 0, 0, 0, 1, 1, 1};
  EXPECT_EQ(Take(), expected);
  // The clock label at that minute holds exactly the scheduled text.
  clock.Set(std::atoi(row.hour), std::atoi(row.minute), 0);
  Pump(150);
  // atoi turns "08" into 8, so the two labels match only if the clock label pads to two digits and
  // uses the same full-width colon. The scheduled minute is recognisable by this text.
  EXPECT_EQ(TextOf(系统设定时间, kCaption), TextOf(Quellor时间, kCaption));
}

// The literals are split after \xBA because a hex escape takes in all hex digits that follow:
// "\xBA00" would be read as one escape. The last row avoids this by writing its digits as escapes
// too.
INSTANTIATE_TEST_SUITE_P(TimeEntry, AcceptedTimeTest,
                         ::testing::Values(AcceptedTime{"00", "00",
                                                        "00\xA3\xBA"
                                                        "00"},
                                           AcceptedTime{"23", "59",
                                                        "23\xA3\xBA"
                                                        "59"},
                                           AcceptedTime{"08", "09",
                                                        "08\xA3\xBA"
                                                        "09"},
                                           AcceptedTime{"09", "05", "\x30\x39\xA3\xBA\x30\x35"}));

TEST_F(TimeEntryTest, TheFirstCheckTickComesAPeriodAfterTheConfirmation) {
  QElapsedTimer sinceConfirm;
  // -1 stands for no tick yet. The observer stores a time only while the value is negative, so
  // later ticks do not overwrite the first.
  qint64 firstTick = -1;
  platform::SetDispatchObserverForTesting([&](RecordId, RecordId unit, int32_t) {
    if (unit == 时钟1 && firstTick < 0) firstTick = sinceConfirm.elapsed();
  });
  Enter("12", "34");
  // Started before the handler runs, so the measured time can be slightly longer than the timer's
  // own period but not shorter.
  sinceConfirm.start();
  scheduler::OnConfirmClicked();
  Pump(300);
  EXPECT_EQ(firstTick, -1);
  // Waits in steps of 20 ms, up to about 2 s, so a slow machine delays the test instead of failing
  // it.
  for (int i = 0; i < 100 && firstTick < 0; ++i) Pump(20);
  // The period is 500 ms. The lower bound of 450 leaves room for a timer that fires a little
  // early, as Qt's coarse timers may by 5 %, here 25 ms.
  EXPECT_GE(firstTick, 450);
}

TEST_F(TimeEntryTest, ReleasingEnterInTheMinuteBoxConfirms) {
  struct Row {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool confirms;
  } rows[] = {
      {Qt::Key_Return, Qt::NoModifier, true},      {Qt::Key_Enter, Qt::KeypadModifier, true},
      {Qt::Key_Return, Qt::ControlModifier, true}, {Qt::Key_Return, Qt::ShiftModifier | Qt::AltModifier, true},
      {Qt::Key_Space, Qt::NoModifier, false},      {Qt::Key_5, Qt::NoModifier, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    // With both boxes empty a confirmation shows exactly one message and changes no state, so the
    // messages count the confirmations and the rows can share one window.
    Enter("", "");
    dialogTexts.clear();
    ReleaseInMinuteBox(row.key, row.modifiers);
    EXPECT_EQ(dialogTexts.size(), row.confirms ? 1u : 0u);
  }
}

TEST_F(TimeEntryTest, HoldingEnterConfirmsOnceOnTheRelease) {
  Enter("", "");
  // While a key is held, Qt can deliver repeated releases marked as auto-repeat. Three of these
  // must confirm nothing; the unmarked release that follows does.
  for (int i = 0; i < 3; ++i) ReleaseInMinuteBox(Qt::Key_Return, Qt::NoModifier, true);
  EXPECT_TRUE(dialogTexts.empty());
  ReleaseInMinuteBox(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(dialogTexts.size(), 1u);
}

TEST_F(TimeEntryTest, EnterInTheHourBoxConfirmsNothing) {
  // A valid time, so a confirmation would start the check without a message. The interval of 0
  // below rules that out, and the empty message list rules out a refused time.
  Enter("12", "34");
  Box(Quellor小时)->setFocus();
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  Pump(20);
  EXPECT_EQ(IntOf(时钟1, kInterval), 0);
  EXPECT_TRUE(dialogTexts.empty());
}

TEST_F(TimeEntryTest, TypingInTheMinuteBoxAndEnterConfirms) {
  Box(Quellor小时)->setFocus();
  // All four digits go to the window while the focus was set to the hour box only. The result 09
  // and 05 therefore depends on the focus moving to the minute box after the second digit.
  for (char c : std::string("0905")) QTest::keyClick(window->windowHandle(), c);
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  Pump(20);
  EXPECT_EQ(TextOf(Quellor时间, kCaption), "\x30\x39\xA3\xBA\x30\x35");
  EXPECT_EQ(TextOf(状态, kCaption), Gbk("工作中"));
}

}  // namespace
}  // namespace quellor::testing
