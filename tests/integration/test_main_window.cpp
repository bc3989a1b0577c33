// The main window as loaded: the ready state, the clock, focus and Tab.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QWindow>

#include "forms/constant_pool.h"
#include "platform/loaded_window.h"
#include "platform/units/combo_box.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/super_btn.h"
#include "platform/units/timer.h"
#include "platform/units/window.h"
#include "tests/support/runtime_fixture.h"

namespace quellor::testing {
namespace {

using namespace forms::main_window;
using forms::MainWindow;
using forms::MainWindowRecord;
using platform::ComboBoxProperty;
using platform::EditBoxProperty;
using platform::LabelProperty;
using platform::SuperBtnProperty;
using platform::TimerProperty;
using platform::WindowProperty;
// Checks the loaded main window from outside, through unit properties and through the widgets
// behind them. State goes in by WriteUnitProperty or by synthetic keys and mouse events, and comes
// back through TextOf, IntOf or the widget itself. Time has two sources: the fixture's clock
// stands at whatever Set gave it, while Pump lets real milliseconds pass so that unit timers tick
// and frames are drawn. A change of the clock therefore shows up only after a Pump longer than the
// 100 ms interval of 时钟2.
constexpr int32_t kCaption = static_cast<int32_t>(LabelProperty::Caption);
constexpr int32_t kDisabled = common_property::Disabled;

class MainWindowTest : public RuntimeFixture {};

TEST_F(MainWindowTest, LoadsInTheReadyState) {
  // Captions are written here in UTF-8 and go through Gbk before the comparison, because TextOf
  // returns the unit's GBK bytes.
  struct {
    RecordId label;
    const char* caption;
  } labels[] = {{标签1, "时间设定："}, {标签2, " ："},        {状态, "已就绪"},  {标签3, "关机时间："},
                {Quellor时间, "无"},   {标签6, "系统时间："}, {系统设定时间, ""}};
  for (const auto& l : labels) EXPECT_EQ(TextOf(l.label, kCaption), Gbk(l.caption)) << l.caption;
  EXPECT_EQ(IntOf(状态, static_cast<int32_t>(LabelProperty::TextColour)), 0xff8800);
  EXPECT_EQ(TextOf(MainWindowRecord, static_cast<int32_t>(WindowProperty::Title)), "Quellor");
  EXPECT_EQ(IntOf(组合框1, static_cast<int32_t>(ComboBoxProperty::CurrentSelection)), 0);
  // Index 0 alone would also hold for a list with the wrong items, so the text the widget shows is
  // compared too.
  EXPECT_EQ(static_cast<QComboBox*>(WidgetOf(组合框1))->currentText(), QString::fromUtf8("关机"));
  EXPECT_EQ(TextOf(Quellor小时, static_cast<int32_t>(EditBoxProperty::Content)), "");
  EXPECT_EQ(TextOf(Quellor分钟, static_cast<int32_t>(EditBoxProperty::Content)), "");
  struct {
    RecordId button;
    const char* caption;
    int32_t disabled;
  } buttons[] = {{托盘按钮, "托盘", 1}, {暂停恢复按钮, "暂停", 1}, {取消按钮, "取消", 1}, {确认按钮, "确认", 0}};
  for (const auto& b : buttons) {
    EXPECT_EQ(TextOf(b.button, static_cast<int32_t>(SuperBtnProperty::Caption)), Gbk(b.caption));
    EXPECT_EQ(IntOf(b.button, kDisabled), b.disabled) << b.caption;
  }
  // An interval of 0 is a stopped timer. 时钟1 waits for a schedule, while 时钟2 runs from the start
  // and feeds the clock label.
  EXPECT_EQ(IntOf(时钟1, static_cast<int32_t>(TimerProperty::Interval)), 0);
  EXPECT_EQ(IntOf(时钟2, static_cast<int32_t>(TimerProperty::Interval)), 100);
  QWidget* window = Main().Window().Widget();
  EXPECT_EQ(window->size(), QSize(237, 123));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
}

// Nothing is pumped before the first read, so no tick has reached the label yet. The 250 ms then
// cover two periods of 100 ms. The expected bytes are "09", the full-width colon A3 BA in GBK, and
// "05": the hour and minute are padded to two digits and the 30 seconds are dropped.
TEST_F(MainWindowTest, ClockLabelIsEmptyUntilTheFirstTickThenAClockText) {
  clock.Set(9, 5, 30);
  EXPECT_EQ(TextOf(系统设定时间, kCaption), "");
  Pump(250);
  EXPECT_EQ(TextOf(系统设定时间, kCaption), "\x30\x39\xA3\xBA\x30\x35");
}

TEST_F(MainWindowTest, ClockTextAcrossTheDay) {
  // Each literal is split after \xBA because a hex escape takes in every hex digit that follows:
  // "\xBA00" would be read as one escape too large for a char. The rows cover padding (9:01:30
  // gives 09 and 01), the step from 9:59:59 to 10:00:00, and both ends of the day.
  struct {
    int h, m, s;
    const char* shown;
  } rows[] = {{0, 0, 0,
               "00\xA3\xBA"
               "00"},
              {9, 1, 30,
               "09\xA3\xBA"
               "01"},
              {10, 10, 0,
               "10\xA3\xBA"
               "10"},
              {23, 59, 59,
               "23\xA3\xBA"
               "59"},
              {9, 59, 59,
               "09\xA3\xBA"
               "59"},
              {10, 0, 0,
               "10\xA3\xBA"
               "00"},
              {9, 4, 59,
               "09\xA3\xBA"
               "04"}};
  for (const auto& r : rows) {
    clock.Set(r.h, r.m, r.s);
    // Longer than one 100 ms period, so at least one tick falls after the new time was set.
    Pump(150);
    EXPECT_EQ(TextOf(系统设定时间, kCaption), r.shown) << r.h << ":" << r.m << ":" << r.s;
  }
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on, so the widget still paints as it would without the
    // counter.
    return false;
  }
};

TEST_F(MainWindowTest, LabelsAreDrawnAgainOnlyWhenWhatTheyShowChanges) {
  using platform::WriteUnitProperty;
  const int32_t colour = static_cast<int32_t>(LabelProperty::TextColour);
  clock.Set(9, 5);
  Pump(250);  // the first ticks and the first frame
  // Installed after the first frame, which would otherwise be counted as a redraw. As the counters
  // are QObjects, their destruction at the end of the test also takes the filters off the widgets.
  PaintCounter clockPaints, statusPaints;
  WidgetOf(系统设定时间)->installEventFilter(&clockPaints);
  WidgetOf(状态)->installEventFilter(&statusPaints);
  Pump(350);  // three more ticks, the same minute
  EXPECT_EQ(clockPaints.paints, 0);
  clock.Set(9, 6);
  Pump(150);
  EXPECT_EQ(TextOf(系统设定时间, kCaption),
            "09\xA3\xBA"
            "06");
  // At least one rather than exactly one, since a single change may be painted in more than one
  // pass.
  EXPECT_GE(clockPaints.paints, 1);
  // The order of the rows matters, as each is judged against the value the row before it left. The
  // label loads with 0xff8800, so writing that draws nothing; 0x0000ff draws once, its repeat does
  // not, and going back to 0xff8800 draws again.
  struct {
    int32_t colour;
    bool drawn;
  } writes[] = {{0xff8800, false}, {0x0000ff, true}, {0x0000ff, false}, {0xff8800, true}};
  for (const auto& w : writes) {
    statusPaints.paints = 0;
    WriteUnitProperty(MainWindow, 状态, colour, kWholeValue, w.colour);
    Pump(30);
    EXPECT_EQ(statusPaints.paints > 0, w.drawn) << std::hex << w.colour;
    EXPECT_EQ(IntOf(状态, colour), w.colour);
  }
  // The caption: a new text is drawn, the same one written again draws nothing.
  const std::string before = TextOf(状态, kCaption);
  struct {
    std::string caption;
    bool drawn;
  } captions[] = {{before, false}, {Gbk("工作中"), true}, {Gbk("工作中"), false}, {before, true}};
  for (const auto& c : captions) {
    statusPaints.paints = 0;
    WriteUnitProperty(MainWindow, 状态, kCaption, kWholeValue, c.caption.c_str());
    Pump(30);
    EXPECT_EQ(statusPaints.paints > 0, c.drawn)
        << "caption " << QByteArray::fromStdString(c.caption).toHex().toStdString();
    EXPECT_EQ(TextOf(状态, kCaption), c.caption);
  }
}

// The list starts after the close button and ends on it, so six Tabs make one full round. The
// tray, pause and cancel buttons are absent because they are disabled in the ready state.
TEST_F(MainWindowTest, FocusStartsOnTheCloseButtonAndTabWalksTheReadyCycle) {
  Pump(50);
  QWidget* window = Main().Window().Widget();
  EXPECT_EQ(window->focusWidget(), WidgetOf(关闭按钮));
  const RecordId cycle[] = {最小化按钮, 组合框1, Quellor小时, Quellor分钟, 确认按钮, 关闭按钮};
  for (RecordId next : cycle) {
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), WidgetOf(next)) << std::hex << next.value;
  }
  // The round ended on the close button, so the first step back lands on the confirm button.
  const RecordId back[] = {确认按钮, Quellor分钟};
  for (RecordId prev : back) {
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget(), WidgetOf(prev)) << std::hex << prev.value;
  }
}

// Qt by itself moves the focus on when the focused widget is disabled. The units must not do that,
// so the focus has to stay on a button that no longer takes input.
TEST_F(MainWindowTest, DisablingTheFocusedUnitMovesNoFocus) {
  QWidget* window = Main().Window().Widget();
  WidgetOf(确认按钮)->setFocus();
  platform::WriteUnitProperty(MainWindow, 确认按钮, kDisabled, kWholeValue, 1);
  EXPECT_EQ(window->focusWidget(), WidgetOf(确认按钮));
  EXPECT_FALSE(WidgetOf(确认按钮)->isEnabled());
}

// The same interval is written again 600 ms into a period of 1000 ms. If the phase is kept, the
// tick comes at about 1000 ms; a restarted period would end at about 1600 ms. The limit of 1300 ms
// lies midway between the two.
TEST_F(MainWindowTest, WritingTheIntervalATimerHoldsKeepsItsPhase) {
  using platform::WriteUnitProperty;
  const int32_t interval = static_cast<int32_t>(TimerProperty::Interval);
  QElapsedTimer sinceStart;
  qint64 firstTick = -1;
  platform::SetDispatchObserverForTesting([&](RecordId, RecordId unit, int32_t) {
    if (unit == 时钟1 && firstTick < 0) firstTick = sinceStart.elapsed();
  });
  WriteUnitProperty(MainWindow, 时钟1, interval, kWholeValue, 1000);
  sinceStart.start();
  Pump(600);
  WriteUnitProperty(MainWindow, 时钟1, interval, kWholeValue, 1000);  // what it holds: changes nothing
  // Up to 100 rounds of 20 ms add 2000 ms to the 600 already pumped, which gives the 2.6 s in the
  // message.
  for (int i = 0; i < 100 && firstTick < 0; ++i) Pump(20);
  ASSERT_GE(firstTick, 0) << "no tick within 2.6 s";
  EXPECT_LT(firstTick, 1300) << "the write began a new period";
}

// Whether a left-button drag from `at` (in the window) moves the window; the window goes
// back where it was and a list that dropped down is closed.
bool DragMoves(QWidget* window, QPoint at) {
  const QPoint start = window->pos();
  QWindow* handle = window->windowHandle();
  QTest::mousePress(handle, Qt::LeftButton, {}, at);
  QTest::mouseMove(handle, at + QPoint(30, 20));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(30, 20));
  // A press on the action list opens its popup, which would take the mouse events of the next drag
  // if it stayed open.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  // Read before the window is put back, otherwise the two positions would be equal whatever the
  // drag did.
  const bool moved = window->pos() != start;
  window->move(start);
  return moved;
}

TEST_F(MainWindowTest, DragsStartOnTheBackgroundLabelsAndFrameLinesOnly) {
  QWidget* window = Main().Window().Widget();
  const QPoint background(135, 50);  // between the minute box and the status label
  // Guards the chosen point: if a unit came to lie there, the background row would test that unit
  // instead.
  ASSERT_EQ(window->childAt(background), nullptr);
  // The row that disables the hour box has to come after the one that drags it enabled, since
  // nothing enables it again. A disabled unit must still hold on to the press and not let it fall
  // through to the background.
  struct Row {
    const char* what;
    RecordId unit;  // none: the background
    bool disable;
    bool moves;
  } rows[] = {
      {"background", {}, false, true},
      {"status label", 状态, false, true},
      {"top frame line", 外形框3, false, true},
      {"confirm button", 确认按钮, false, false},
      {"tray button, disabled in the form", 托盘按钮, false, false},
      {"action list", 组合框1, false, false},
      {"hour box", Quellor小时, false, false},
      {"hour box, disabled", Quellor小时, true, false},
  };
  for (const Row& row : rows) {
    if (row.disable) platform::WriteUnitProperty(MainWindow, row.unit, kDisabled, kWholeValue, 1);
    const QPoint at = row.unit.value ? WidgetOf(row.unit)->geometry().center() : background;
    EXPECT_EQ(DragMoves(window, at), row.moves) << row.what;
  }
}

TEST_F(MainWindowTest, ADisabledBoxWithTheFocusTakesNoKeysAndRaisesNothing) {
  QWidget* window = Main().Window().Widget();
  // The focus is set first because scheduling disables the box, and a disabled widget does not
  // accept the focus.
  WidgetOf(Quellor分钟)->setFocus();
  ScheduleTime("12", "34");
  const int32_t interval = static_cast<int32_t>(TimerProperty::Interval);
  // With the interval at 0, a confirmation set off by one of the keys below would show as a
  // running timer.
  platform::WriteUnitProperty(MainWindow, 时钟1, interval, kWholeValue, 0);  // as after the firing
  int boxEvents = 0;
  // Installed after ScheduleTime, so that events raised while the time was being entered are not
  // counted.
  platform::SetDispatchObserverForTesting([&](RecordId, RecordId unit, int32_t) { boxEvents += unit == Quellor分钟; });
  ASSERT_EQ(window->focusWidget(), WidgetOf(Quellor分钟));
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  QTest::keyClick(window->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(window->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(window->windowHandle(), Qt::Key_5);
  QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
  Pump(20);
  EXPECT_EQ(boxEvents, 0);
  EXPECT_EQ(IntOf(时钟1, interval), 0) << "nothing confirmed again";
  EXPECT_EQ(TextOf(Quellor分钟, static_cast<int32_t>(EditBoxProperty::Content)), "34");
  EXPECT_EQ(window->focusWidget(), WidgetOf(Quellor分钟));
  // Tab is the window's: from the disabled box it goes on to the next enabled unit.
  QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
  // In the ready cycle the confirm button follows the minute box. Scheduling has disabled it, so
  // Tab passes over it to the cancel button.
  EXPECT_EQ(window->focusWidget(), WidgetOf(取消按钮));
}

// Hovering must colour the whole 30 by 27 button, so the samples are its four outermost pixels, up
// to x 29 and y 26, and one near the top edge. Moving the pointer to the background at (135, 50)
// has to bring the white corner back.
TEST_F(MainWindowTest, UnderThePointerThePictureButtonsAreFilledToTheEdge) {
  QWidget* window = Main().Window().Widget();
  const struct {
    RecordId button;
    QColor fill;
  } rows[] = {{最小化按钮, QColor(58, 149, 222)}, {关闭按钮, QColor(212, 64, 39)}};
  for (const auto& row : rows) {
    QWidget* button = WidgetOf(row.button);
    QTest::mouseMove(window->windowHandle(), button->geometry().center());
    Pump(20);
    const QImage look = button->grab().toImage();
    ASSERT_EQ(look.size(), QSize(30, 27));
    for (QPoint corner : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 26), QPoint(29, 26), QPoint(15, 1)})
      EXPECT_EQ(look.pixelColor(corner), row.fill) << corner.x() << "," << corner.y();
    QTest::mouseMove(window->windowHandle(), QPoint(135, 50));
    Pump(20);
    EXPECT_EQ(button->grab().toImage().pixelColor(0, 0), QColor(Qt::white)) << "away from the pointer";
  }
}

// A negative interval is not reported as such: after writing -5 the timer reads 0, the same as a
// stopped one. The writes of 500 and 0 then show a normal value being held and the timer being
// stopped again.
TEST_F(MainWindowTest, TimerIntervalRules) {
  using platform::WriteUnitProperty;
  const int32_t interval = static_cast<int32_t>(TimerProperty::Interval);
  WriteUnitProperty(MainWindow, 时钟1, interval, kWholeValue, -5);
  EXPECT_EQ(IntOf(时钟1, interval), 0);
  WriteUnitProperty(MainWindow, 时钟1, interval, kWholeValue, 500);
  EXPECT_EQ(IntOf(时钟1, interval), 500);
  WriteUnitProperty(MainWindow, 时钟1, interval, kWholeValue, 0);
  EXPECT_EQ(IntOf(时钟1, interval), 0);
}

}  // namespace
}  // namespace quellor::testing
