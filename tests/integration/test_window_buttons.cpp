// The window buttons, the notification icon's events and the tray popup, on the real program.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gmock/gmock.h>
#include <ostream>

#include "forms/constant_pool.h"
#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/power/recording_services.h"
#include "platform/support_libraries.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/menu_item.h"
#include "platform/units/timer.h"
#include "platform/units/tray_icon.h"
#include "platform/units/window.h"
#include "scheduler/globals.h"
#include "scheduler/handlers.h"
#include "tests/support/runtime_fixture.h"

namespace quellor::testing {
namespace {

using namespace forms::main_window;
using forms::MainWindow;
using forms::MainWindowRecord;
using platform::TrayIconEvent;
using platform::UnitArgument;
using quellor::DataTypeCode;
constexpr int32_t kCaption = static_cast<int32_t>(platform::LabelProperty::Caption);
constexpr int32_t kPosition = static_cast<int32_t>(platform::WindowProperty::Position);
constexpr int32_t kContent = static_cast<int32_t>(platform::EditBoxProperty::Content);

enum class Display { Shown, Minimised, Hidden };
// EXPECT_EQ on two of these names compares pointers, not text. That works because each state has
// its one literal here; a name written out at the call could have another address.
const char* Name(Display d) { return d == Display::Shown ? "shown" : d == Display::Minimised ? "minimised" : "hidden"; }

// What the user or the window system does; the notification icon's events come as the
// tray library raises them, and a notification area comes and goes as the icon's watch
// on them reports it.
enum class Step { Minimise, Restore, Hide, Icon, Open, AreaGone, AreaBack, HalfWait, Wait };
const char* Name(Step s) {
  // Indexed by the value of the step, so the names must stay in the order of the enum and a new
  // step needs its name at the same position.
  const char* names[] = {
      "minimise button",        "restore from taskbar",   "tray button",   "icon click", "打开主界面",
      "notification area gone", "notification area back", "half the wait", "the wait"};
  return names[static_cast<int>(s)];
}
// Stands in for the program's own wait during these tests: half the wait then pumps 100 ms, and
// the full wait 300 ms.
constexpr std::chrono::milliseconds kAreaWait{200};

void RaiseTrayEvent(TrayIconEvent event, std::initializer_list<int32_t> args = {}) {
  platform::RaiseLibraryEvent(platform::TrayIconSupportLibrary, MainWindow, 托盘图标1, static_cast<int32_t>(event),
                              args);
}

// A missing item records a failure and gives null. If two items had the same text, the first would
// be returned.
QAction* ActionNamed(QMenu& menu, const char* utf8) {
  for (QAction* a : menu.actions())
    if (a->text() == QString::fromUtf8(utf8)) return a;
  ADD_FAILURE() << "no item " << utf8;
  return nullptr;
}
void ClickItem(QMenu& menu, QAction* action, Qt::MouseButton button) {
  const QPoint at = menu.actionGeometry(action).center();
  // The pointer is moved onto the item first, so that the menu has it as its current item when the
  // button goes down, as with a real mouse.
  QTest::mouseMove(menu.windowHandle(), at);
  QTest::mouseClick(menu.windowHandle(), button, {}, at);
}

class WindowButtonsTest : public PowerFixture {
 protected:
  void SetUp() override {
    PowerFixture::SetUp();
    // Set before any step can make the notification area go away, so the wait is already the short
    // one when it is first needed.
    platform::SetNotificationAreaWaitForTesting(kAreaWait);
    Icon().SetInNotificationArea(true);  // the notification area the desktop normally has
    QApplication::setActiveWindow(Window());
    Pump(20);
  }
  void TearDown() override {
    // The wait is set outside the fixture object and would otherwise stay short for the tests that
    // run after this one.
    platform::SetNotificationAreaWaitForTesting(platform::kNotificationAreaWait);
    PowerFixture::TearDown();
  }

  platform::TrayIconUnit& Icon() const { return *static_cast<platform::TrayIconUnit*>(Main().Find(托盘图标1)); }

  QWidget* Window() const { return Main().Window().Widget(); }
  Display Now() const {
    // Visibility is asked first because the minimised state is separate from it in Qt: a minimised
    // window still counts as visible, and a hidden one can be marked as minimised.
    if (!Window()->isVisible()) return Display::Hidden;
    return Window()->isMinimized() ? Display::Minimised : Display::Shown;
  }

  // Window buttons are clicked, icon and menu steps raise their events, and the two area steps
  // report a change to the icon unit, so each step runs the program's own handlers.
  void Do(Step step) {
    switch (step) {
      case Step::Minimise: Click(最小化按钮); break;
      case Step::Restore: Window()->showNormal(); break;  // what the window manager does for the taskbar button
      case Step::Hide: Click(托盘按钮); break;
      case Step::Icon: RaiseTrayEvent(TrayIconEvent::LeftButtonUp); break;
      case Step::Open: Main().Find(OpenMainWindowItem)->RaiseEvent(0); break;
      case Step::AreaGone: Icon().SetInNotificationArea(false); break;
      case Step::AreaBack: Icon().SetInNotificationArea(true); break;
      case Step::HalfWait: Pump(kAreaWait.count() / 2); break;
      // The extra 100 ms keeps a late timer from deciding the result.
      case Step::Wait: Pump(kAreaWait.count() + 100); break;
    }
    // Lets queued events finish, so that the state read after the step is the settled one.
    Pump(10);
  }

  // The working state, where the tray button is enabled.
  void Schedule() {
    platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "12");
    platform::WriteUnitProperty(MainWindow, Quellor分钟, kContent, kWholeValue, "34");
    scheduler::OnConfirmClicked();
  }

  // Opens the tray popup with a right button release on the icon and runs `drive` on it
  // once it is up. A popup still open after three seconds is closed, so the test fails
  // instead of hanging.
  void WithPopup(const std::function<void(QMenu&)>& drive) {
    // Raising the right-button event does not return until the popup closes, because the popup
    // runs its own loop. `drive` must therefore be called by a timer started beforehand, and it
    // has to close the popup itself.
    bool driven = false;
    QTimer poll, watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || driven) return;
      // Marked and stopped before `drive` runs, since `drive` may wait in an event loop of its
      // own, where another poll tick would call it a second time.
      driven = true;
      poll.stop();
      drive(*menu);
    });
    // Closing the popup ends its loop, so control comes back to the raise below and the test goes
    // on with the failure recorded. Both timers are locals, so they end with this call and their
    // references stay valid.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      if (QWidget* open = QApplication::activePopupWidget()) {
        ADD_FAILURE() << "the popup was still open after 3 s";
        open->close();
      }
    });
    poll.start(5);
    watchdog.start(3000);
    RaiseTrayEvent(TrayIconEvent::RightButtonUp);
    EXPECT_TRUE(driven) << "no popup opened";
  }

  // Events raised on the menu records, as (record, event).
  void WatchMenuEvents() {
    // Emptied on each call, so a test that loops over cases can call this again and see just the
    // events of the current case.
    menuEvents.clear();
    platform::SetDispatchObserverForTesting([this](RecordId, RecordId unit, int32_t event) {
      if (unit.Kind() == record_kind::kMenuItem) menuEvents.emplace_back(unit.value, event);
    });
  }

  std::vector<std::pair<uint32_t, int32_t>> menuEvents;
};

struct DisplayCase {
  const char* name;
  // Each step is paired with the state expected right after it, so one case also checks the states
  // on the way.
  std::vector<std::pair<Step, Display>> steps;
};
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class DisplayStatesTest : public WindowButtonsTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayStatesTest, AndTheFirstShowingAfterTheLoad) {
  const DisplayCase& c = GetParam();
  // Needed for the Hide steps: the tray button can be clicked only in the working state.
  Schedule();
  const QPoint home = Window()->pos();
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const auto [step, expected] = c.steps[i];
    Do(step);
    EXPECT_EQ(Name(Now()), Name(expected)) << "after step " << i + 1 << ", " << Name(step);
    // Where it was; the activation is checked on a real X desktop (tests/e2e/test_tray.py).
    if (Now() == Display::Shown) {
      EXPECT_EQ(Window()->pos(), home) << "after step " << i + 1;
    }
  }
}

using enum Step;
using enum Display;
// Use of the minimise button has a one-time effect: the first showing by icon or menu after it
// minimises the window, even one already restored. In the fourth case Open gives Minimised, and
// after a restore Icon gives Shown. A restore from the taskbar does not use this up, as the third
// case shows.
INSTANTIATE_TEST_SUITE_P(
    WindowButtons, DisplayStatesTest,
    ::testing::Values(
        DisplayCase{"never minimised: every return shows it",
                    {{Hide, Hidden}, {Icon, Shown}, {Hide, Hidden}, {Open, Shown}}},
        DisplayCase{"icon and menu never hide a shown window", {{Icon, Shown}, {Open, Shown}, {Icon, Shown}}},
        DisplayCase{"minimised, restored: the first return from the tray is minimised, the next one not",
                    {{Minimise, Minimised},
                     {Restore, Shown},
                     {Hide, Hidden},
                     {Icon, Minimised},
                     {Restore, Shown},
                     {Hide, Hidden},
                     {Open, Shown}}},
        DisplayCase{"minimised, restored: the first showing minimises the shown window",
                    {{Minimise, Minimised}, {Restore, Shown}, {Open, Minimised}, {Restore, Shown}, {Icon, Shown}}},
        DisplayCase{"showing does not restore a minimised window",
                    {{Minimise, Minimised},
                     {Icon, Minimised},
                     {Open, Minimised},
                     {Restore, Shown},
                     {Hide, Hidden},
                     {Icon, Shown}}}));

// The window is never left hidden while no notification area holds its icon.
INSTANTIATE_TEST_SUITE_P(
    NotificationArea, DisplayStatesTest,
    ::testing::Values(
        DisplayCase{"none: the tray button minimises", {{AreaGone, Shown}, {Hide, Minimised}, {Restore, Shown}}},
        DisplayCase{"one that comes later hides it again",
                    {{AreaGone, Shown}, {AreaBack, Shown}, {Hide, Hidden}, {Icon, Shown}}},
        DisplayCase{"gone while hidden and not back: the window returns after the wait",
                    {{Hide, Hidden}, {AreaGone, Hidden}, {HalfWait, Hidden}, {Wait, Shown}, {Hide, Minimised}}},
        DisplayCase{"back within the wait: it stays hidden and the icon brings it back",
                    {{Hide, Hidden},
                     {AreaGone, Hidden},
                     {HalfWait, Hidden},
                     {AreaBack, Hidden},
                     {Wait, Hidden},
                     {Icon, Shown}}},
        DisplayCase{"the return is the first showing after the load: minimised once the minimise button was used",
                    {{Minimise, Minimised}, {Restore, Shown}, {Hide, Hidden}, {AreaGone, Hidden}, {Wait, Minimised}}},
        DisplayCase{"a shown window is left alone",
                    {{AreaGone, Shown}, {Wait, Shown}, {AreaBack, Shown}, {Wait, Shown}}}));

TEST_F(WindowButtonsTest, MinimiseStoresPositionTwoAndLeavesTheScheduleAlone) {
  Schedule();
  Do(Step::Minimise);
  // Reads the stored property instead of the widget's state, so it covers what the program itself
  // would read back.
  EXPECT_EQ(IntOf(MainWindowRecord, kPosition), platform::window_position::Minimised);
  EXPECT_EQ(IntOf(时钟1, static_cast<int32_t>(platform::TimerProperty::Interval)), 500);
  EXPECT_EQ(TextOf(状态, kCaption), Gbk("工作中"));
  // Out-of-range positions are clamped.
  for (auto [written, stored] : {std::pair{-4, 0}, {9, 3}}) {
    platform::WriteUnitProperty(MainWindow, MainWindowRecord, kPosition, kWholeValue, written);
    EXPECT_EQ(IntOf(MainWindowRecord, kPosition), stored);
  }
}

TEST_F(WindowButtonsTest, OnlyAFreshEscWithoutModifiersClosesTheWindow) {
  struct Row {
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;  // a repeat of an Esc held down since before the window had the focus
  } rows[] = {{Qt::ControlModifier, false},
              {Qt::ShiftModifier, false},
              {Qt::AltModifier, false},
              {Qt::NoModifier, true},
              {Qt::ShiftModifier, true}};
  for (const Row& row : rows) {
    // To the focused unit, as the window system's key goes; the window gets what it leaves.
    QWidget* focused = Window()->focusWidget() ? Window()->focusWidget() : Window();
    // Built by hand because QTest::keyClick has no way to mark a key as auto-repeat.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, row.modifiers, QString(), row.autoRepeat);
    QApplication::sendEvent(focused, &press);
    Pump(10);
    // Must stop the test on failure, since Window() goes through the loaded main window and cannot
    // be used once it is gone.
    ASSERT_NE(platform::Runtime::Get().FindLoaded(MainWindow), nullptr)
        << "modifiers " << row.modifiers << ", auto-repeat " << row.autoRepeat;
    EXPECT_TRUE(Window()->isVisible());
  }
  // Comes last because it unloads the window. From here on the test may ask whether the window is
  // loaded but must not call Window().
  QTest::keyClick(Window()->windowHandle(), Qt::Key_Escape);
  Pump(10);
  EXPECT_EQ(platform::Runtime::Get().FindLoaded(MainWindow), nullptr) << "Esc alone closes the window";
}

// The test's own end routine, registered after the program's: it sees what that one did.
void ReportAtEnd() {
  std::fprintf(stderr, "end routine: message text %s\n", scheduler::MessageText.IsAbsent() ? "freed" : "kept");
}

// The stderr of a death test: exactly one run of the end routines, after the text was freed.
::testing::Matcher<const std::string&> EndRoutinesRanOnce() {
  // A regular expression would already be satisfied by one occurrence and miss a second run, so
  // the occurrences are counted. Each search starts one character after the last hit.
  return ::testing::Truly([](const std::string& err) {
    size_t runs = 0;
    for (size_t at = err.find("end routine:"); at != std::string::npos; at = err.find("end routine:", at + 1)) ++runs;
    return runs == 1 && err.find("end routine: message text freed") != std::string::npos;
  });
}

TEST_F(WindowButtonsTest, CloseButtonAndExitItemEndTheProgramInEveryState) {
  enum class State { Ready, Working, Paused };
  const char* states[] = {"ready", "working", "paused"};
  for (State state : {State::Ready, State::Working, State::Paused}) {
    SCOPED_TRACE(states[static_cast<int>(state)]);
    // Called inside the two EXPECT_EXIT statements, so the state is built in the child process.
    // The parent stays in the ready state and every combination starts afresh.
    auto enter = [this, state] {
      // Gives the program's end routine something to free. Without a text here, "freed" could be
      // reported although nothing had been done.
      scheduler::MessageText = platform::Text::CopyOf("a message");
      platform::RegisterEndRoutine(ReportAtEnd);
      if (state != State::Ready) Schedule();
      // Pausing needs the working state, so Schedule() has run by then.
      if (state == State::Paused) Click(暂停恢复按钮);
    };
    // The program has to end within the pumped 100 ms. Otherwise the child prints "still running"
    // and exits with 3, which does not match the expected 0.
    EXPECT_EXIT(
        {
          enter();
          Click(关闭按钮);
          Pump(100);
          std::fprintf(stderr, "still running\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), EndRoutinesRanOnce())
        << "关闭按钮";
    EXPECT_EXIT(
        {
          enter();
          WithPopup([](QMenu& menu) { ClickItem(menu, ActionNamed(menu, "退出程序"), Qt::LeftButton); });
          Pump(100);
          std::fprintf(stderr, "still running\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), EndRoutinesRanOnce())
        << "退出程序";
  }
}

TEST_F(WindowButtonsTest, ClockTicksWhileHiddenMinimisedOrUnderThePopup) {
  Schedule();
  clock.Set(10, 11);
  Do(Step::Hide);
  // The clock stays at the minute set above, so the new text can only appear if the label is
  // refreshed while the window is hidden. The same pattern repeats with 10:12 and 10:13.
  Pump(250);
  EXPECT_EQ(TextOf(系统设定时间, kCaption),
            "10\xA3\xBA"
            "11")
      << "hidden";
  // Brings the window back before minimising it, so the second check covers a minimised window and
  // not a hidden one.
  Do(Step::Icon);
  Do(Step::Minimise);
  clock.Set(10, 12);
  Pump(250);
  EXPECT_EQ(TextOf(系统设定时间, kCaption),
            "10\xA3\xBA"
            "12")
      << "minimised";
  Do(Step::Restore);
  std::string underPopup;
  WithPopup([&](QMenu& menu) {
    clock.Set(10, 13);
    QTest::qWait(250);  // the popup's own loop runs the timers
    // Copied while the popup is open; after it closes, an ordinary tick could refresh the label
    // and hide a clock that had stood still.
    underPopup = TextOf(系统设定时间, kCaption);
    QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
  });
  EXPECT_EQ(underPopup,
            "10\xA3\xBA"
            "13")
      << "popup open";
}

class PopupPerDisplayTest : public WindowButtonsTest, public ::testing::WithParamInterface<Display> {};

// A menu's entries: caption, separator, enabled, command id.
struct Item {
  QString text;
  bool separator, enabled;
  int id;
  bool operator==(const Item&) const = default;
};
// Separators have an empty text here because ItemsOf blanks theirs. They still take up a command
// id, which is why the exit item has 20003 and not 20002.
const std::vector<Item> kTrayMenuItems = {{QString::fromUtf8("打开主界面"), false, true, 20001},
                                          {"", true, true, 20002},
                                          {QString::fromUtf8("退出程序"), false, true, 20003}};

std::vector<Item> ItemsOf(const QMenu& menu) {
  std::vector<Item> items;
  for (QAction* a : menu.actions())
    items.push_back({a->isSeparator() ? QString() : a->text(), a->isSeparator(), a->isEnabled(), a->data().toInt()});
  return items;
}

TEST_P(PopupPerDisplayTest, HoldsTheSubItemsWithTheirCommandIdsRightAlignedAtTheCursor) {
  const Display before = GetParam();
  {
    // Also done for the shown state, because the Hide step needs the tray button enabled.
    Schedule();
    if (before == Display::Minimised) Do(Step::Minimise);
    if (before == Display::Hidden) Do(Step::Hide);
    const QPoint cursor(600, 400);
    QCursor::setPos(cursor);
    std::vector<Item> items;
    QRect geometry;
    WithPopup([&](QMenu& menu) {
      // Items and geometry are copied while the menu is up; it is not touched after WithPopup
      // returns.
      items = ItemsOf(menu);
      geometry = menu.geometry();
      // Esc closes the popup without choosing an item, so a changed window state further down
      // could come only from opening the popup.
      QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
    });
    EXPECT_TRUE(items == kTrayMenuItems) << items.size() << " items";
    // Top-right corner 5 pixels left of and above the cursor.
    EXPECT_EQ(geometry.x() + geometry.width(), cursor.x() - 5);
    // With the cursor at (600, 400) the right edge is expected at 595 and the top at 395. The edge
    // is taken as x plus width because QRect::right() lies one pixel further left.
    EXPECT_EQ(geometry.y(), cursor.y() - 5);
    Pump(10);
    EXPECT_EQ(Name(Now()), Name(before)) << "the popup changed the window";
  }
}

// The state's name becomes the end of the test's name, where GoogleTest accepts just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(WindowButtons, PopupPerDisplayTest, ::testing::Values(Shown, Minimised, Hidden),
                         [](const ::testing::TestParamInfo<Display>& info) { return std::string(Name(info.param)); });

TEST_F(WindowButtonsTest, PopupIsDrawnInTheMenuDrawersColours) {
  QImage shot;
  QRect first, separator;
  WithPopup([&](QMenu& menu) {
    QAction* open = ActionNamed(menu, "打开主界面");
    // Highlights the first item without a mouse, so both highlight colours are in the picture.
    menu.setActiveAction(open);
    first = menu.actionGeometry(open);
    separator = menu.actionGeometry(menu.actions().at(1));
    // Taken before Esc closes the popup. The rectangles above are in menu coordinates, which match
    // the pixels of the picture at a device pixel ratio of 1.
    shot = menu.grab().toImage();
    QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
  });
  ASSERT_FALSE(shot.isNull());
  struct {
    const char* what;
    QPoint at;
    // The numbers in the labels have red in the lowest byte, while QColor takes red first:
    // 0xccc3b7 becomes QColor(0xb7, 0xc3, 0xcc). Background and side bar are probed in the
    // separator's row, one pixel from its top, where no text or highlight gets in the way.
    QColor colour;
  } probes[] = {
      {"border (0xccc3b7)", {0, 0}, QColor(0xb7, 0xc3, 0xcc)},
      {"highlight back (0xccf4ff)", first.topLeft() + QPoint(4, 3), QColor(0xff, 0xf4, 0xcc)},
      {"highlight border (0x9dd7ff)", QPoint(first.left() + 1, first.center().y()), QColor(0xff, 0xd7, 0x9d)},
      {"separator (0xd8e9ec)", QPoint(separator.center().x(), separator.top() + separator.height() / 2),
       QColor(0xec, 0xe9, 0xd8)},
      {"menu back (0xffffff)", QPoint(separator.right() - 10, separator.top() + 1), QColor(Qt::white)},
      {"side bar (0xeeeeed)", QPoint(separator.left() + 4, separator.top() + 1), QColor(0xed, 0xee, 0xee)},
  };
  // name() gives #rrggbb, so transparency is left out of the comparison and a failure prints
  // readable colours.
  for (const auto& p : probes) EXPECT_EQ(shot.pixelColor(p.at).name(), p.colour.name()) << p.what;
}

struct ChoiceCase {
  const char* how;
  std::function<void(QMenu&)> choose;
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.how; }

class ChoiceTest : public WindowButtonsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, RaisesTheItemsEventAfterThePopupHasClosed) {
  Schedule();
  Do(Step::Hide);
  WatchMenuEvents();
  // Returns once the popup has closed. The item's event must still be queued then: no event
  // recorded and the window still hidden. The pump below delivers it, and exactly one event is
  // expected.
  WithPopup(GetParam().choose);
  EXPECT_TRUE(menuEvents.empty()) << "raised while the popup was open or before the call returned";
  EXPECT_EQ(Now(), Display::Hidden);
  Pump(20);
  EXPECT_EQ(menuEvents, (std::vector<std::pair<uint32_t, int32_t>>{{OpenMainWindowItem.value, 0}}));
  EXPECT_EQ(Name(Now()), Name(Display::Shown));
}

INSTANTIATE_TEST_SUITE_P(WindowButtons, ChoiceTest,
                         ::testing::Values(ChoiceCase{"left click",
                                                      [](QMenu& m) {
                                                        ClickItem(m, ActionNamed(m, "打开主界面"), Qt::LeftButton);
                                                      }},
                                           ChoiceCase{"keyboard", [](QMenu& m) {
                                                        // No item is current when the popup opens, so one
                                                        // Down reaches the first item and Return chooses it.
                                                        QTest::keyClick(m.windowHandle(), Qt::Key_Down);
                                                        QTest::keyClick(m.windowHandle(), Qt::Key_Return);
                                                      }}));

// The menu the icon publishes for hosts that draw it themselves; Qt's D-Bus menu triggers
// the action of the entry a host reports clicked.
TEST_F(WindowButtonsTest, PublishedMenuHoldsThePopupItemsAndRunsTheirHandlers) {
  QMenu* published = Icon().Icon()->contextMenu();
  ASSERT_NE(published, nullptr);
  EXPECT_TRUE(ItemsOf(*published) == kTrayMenuItems) << ItemsOf(*published).size() << " items";
  Schedule();
  Do(Step::Hide);
  WatchMenuEvents();
  // Stands for the host reporting a click. As with the popup, the event must not be raised inside
  // this call but once the loop runs again.
  ActionNamed(*published, "打开主界面")->trigger();
  EXPECT_TRUE(menuEvents.empty()) << "raised inside the host's call";
  Pump(20);
  EXPECT_EQ(menuEvents, (std::vector<std::pair<uint32_t, int32_t>>{{OpenMainWindowItem.value, 0}}));
  EXPECT_EQ(Name(Now()), Name(Display::Shown));
  // The empty pattern matches any output, so the exit code decides: 0 if the item ended the
  // program, 3 if it was still running after 100 ms.
  EXPECT_EXIT(
      {
        ActionNamed(*published, "退出程序")->trigger();
        Pump(100);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowButtonsTest, RightButtonAndDismissingChooseNothing) {
  struct Case {
    const char* how;
    std::function<void(QMenu&)> act;
  } cases[] = {
      {"right click on 退出程序, then Esc",
       [](QMenu& m) {
         ClickItem(m, ActionNamed(m, "退出程序"), Qt::RightButton);
         // Gives the menu time to react to the right click before its visibility is checked. The
         // Esc that follows is needed to end the popup's loop.
         QTest::qWait(20);
         EXPECT_TRUE(m.isVisible()) << "a right click closed the popup";
         QTest::keyClick(m.windowHandle(), Qt::Key_Escape);
       }},
      {"Esc", [](QMenu& m) { QTest::keyClick(m.windowHandle(), Qt::Key_Escape); }},
      {"click outside", [](QMenu& m) { QTest::mouseClick(m.windowHandle(), Qt::LeftButton, {}, QPoint(-30, -30)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Called for each case, since it also empties the list of events.
    WatchMenuEvents();
    WithPopup(c.act);
    // A choice is raised only after the popup has closed, so without this pump a wrong choice
    // would still be queued and go unnoticed.
    Pump(20);
    EXPECT_TRUE(menuEvents.empty());
    EXPECT_NE(platform::Runtime::Get().FindLoaded(MainWindow), nullptr);
  }
}

TEST_F(WindowButtonsTest, PopupNeedsAMenuRecordOfTheWindowWithSubItems) {
  struct Case {
    const char* what;
    // Each row breaks one condition. In the second the record does have sub-items but is named
    // with a window other than its own; in the last, window and menu agree but that window is not
    // loaded.
    UnitArgument window, menu;
  } cases[] = {
      {"an item without sub-items",
       {MainWindow, MainWindowRecord, DataTypeCode::Window},
       {MainWindow, ExitItem, DataTypeCode::Menu}},
      {"a menu record named with another window",
       {MainWindow, MainWindowRecord, DataTypeCode::Window},
       {forms::MessageDialog, TrayMenu, DataTypeCode::Menu}},
      {"a unit that is no menu record",
       {MainWindow, MainWindowRecord, DataTypeCode::Window},
       {MainWindow, 关闭按钮, DataTypeCode::Menu}},
      {"a window that is not loaded",
       {forms::MessageDialog, forms::MessageDialogRecord, DataTypeCode::Window},
       {forms::MessageDialog, TrayMenu, DataTypeCode::Menu}},
  };
  for (const Case& c : cases) {
    bool opened = false;
    QTimer poll;
    // A popup that opened by mistake would block the call below in its own loop. The poll notes it
    // and closes it, so the test fails instead of hanging.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* open = QApplication::activePopupWidget()) {
        opened = true;
        open->close();
      }
    });
    poll.start(5);
    platform::PopupTrayMenu(c.window, c.menu);
    EXPECT_FALSE(opened) << c.what;
  }
}

TEST_F(WindowButtonsTest, APopupAskedForWhileOneIsOpenOpensNoSecondOne) {
  bool returned = false;
  QWidget* secondPopup = nullptr;
  WithPopup([&](QMenu& menu) {
    RaiseTrayEvent(TrayIconEvent::RightButtonUp);  // a second popup would run its own loop here
    // Reached while the first popup is still open, which shows that the second request came back
    // at once. Had it opened a popup, control would have stayed in that one's loop.
    returned = true;
    if (QApplication::activePopupWidget() != &menu) secondPopup = QApplication::activePopupWidget();
    QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
  });
  EXPECT_TRUE(returned);
  EXPECT_EQ(secondPopup, nullptr);
  Pump(20);
  // Whatever refuses a second popup must be lifted when the first one closes; WithPopup fails if
  // nothing opens here.
  WithPopup([](QMenu& menu) { QTest::keyClick(menu.windowHandle(), Qt::Key_Escape); });  // open again once closed
}

TEST_F(WindowButtonsTest, IconEventsOtherThanTheBoundOnesDoNothing) {
  Schedule();
  // From the hidden state an event that wrongly shows the window can be noticed; with a shown
  // window it would change nothing.
  Do(Step::Hide);
  RaiseTrayEvent(TrayIconEvent::LeftDoubleClick);
  RaiseTrayEvent(TrayIconEvent::MouseMove, {10, 20});
  Pump(20);
  EXPECT_EQ(Now(), Display::Hidden);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
}  // namespace quellor::testing
