// Choosing the action, and the hour box handing the focus on after two bytes.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

#include "platform/loaded_window.h"
#include "platform/units/combo_box.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/window.h"
#include "scheduler/handlers.h"
#include "tests/support/runtime_fixture.h"

namespace quellor::testing {
namespace {

using namespace forms::main_window;
using forms::MainWindow;
using platform::EditBoxProperty;
using platform::LabelProperty;
constexpr int32_t kCaption = static_cast<int32_t>(LabelProperty::Caption);
constexpr int32_t kContent = static_cast<int32_t>(EditBoxProperty::Content);

// Drives the main window with key events and counts, through the dispatch observer, event 0 of the
// hour box and of the action list. A test can thus tell whether an event was raised apart from
// what the handler then changed.
class ActionAndHourBoxTest : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    platform::SetDispatchObserverForTesting([this](RecordId, RecordId unit, int32_t event) {
      if (unit == Quellor小时 && event == 0) ++hourBoxEvents;
      if (unit == 组合框1 && event == 0) ++listEvents;
    });
    window = Main().Window().Widget();
    // Qt gives the keyboard focus to widgets of the active window, so the setFocus calls below
    // depend on this.
    QApplication::setActiveWindow(window);
  }
  // Keys are sent to the window rather than to a box, and Qt passes them to the widget with the
  // focus, as with a real keyboard.
  QWindow* Handle() const { return window->windowHandle(); }
  QLineEdit* HourBox() const { return static_cast<QLineEdit*>(WidgetOf(Quellor小时)); }
  // Asks the window and not the application, so the answer does not depend on the window being
  // active.
  QWidget* Focus() const { return window->focusWidget(); }
  void FocusHourBox() {
    HourBox()->setFocus();
    Pump(10);
  }
  // Once the hour box has handed the focus on, any further characters go to the minute box.
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(Handle(), *k);
  }
  // Goes through the clipboard and Ctrl+V, so the box's own key handling is part of the test.
  void Paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(Handle(), Qt::Key_V, Qt::ControlModifier);
  }

  QWidget* window = nullptr;
  int hourBoxEvents = 0;
  int listEvents = 0;
};

TEST_F(ActionAndHourBoxTest, ChoosingAnEntrySetsItsCaption) {
  auto* list = static_cast<QComboBox*>(WidgetOf(组合框1));
  // The design caption already matches entry 0, before any event has run.
  EXPECT_EQ(TextOf(标签3, kCaption), Gbk("关机时间："));
  list->setFocus();
  // Down twice and up twice reaches entries 1, 2, 1, 0, so the middle caption is checked from both
  // sides.
  struct {
    Qt::Key key;
    const char* caption;
  } steps[] = {{Qt::Key_Down, "重启时间："},
               {Qt::Key_Down, "待机时间："},
               {Qt::Key_Up, "重启时间："},
               {Qt::Key_Up, "关机时间："}};
  for (const auto& step : steps) {
    QTest::keyClick(Handle(), step.key);
    Pump(20);
    EXPECT_EQ(TextOf(标签3, kCaption), Gbk(step.caption));
  }
  EXPECT_EQ(listEvents, 4);
}

TEST_F(ActionAndHourBoxTest, ProgramSelectionRaisesNothingAndNoSelectionWritesNothing) {
  platform::WriteUnitProperty(MainWindow, 组合框1, platform::ComboBoxProperty::CurrentSelection, kWholeValue, -1);
  Pump(20);
  EXPECT_EQ(listEvents, 0);
  // Called directly because the write raised no event. With -1 no branch of the handler matches,
  // so the first caption must remain.
  scheduler::OnActionSelected();
  EXPECT_EQ(TextOf(标签3, kCaption), Gbk("关机时间："));
}

TEST_F(ActionAndHourBoxTest, TypingTwoBytesMovesTheFocus) {
  // The move depends on the byte count alone: "-5" passes the filter and moves the focus, though
  // OnConfirmClicked would refuse it as an hour. "7a" loses its letter and stays at one byte.
  struct Row {
    const char* keys;
    const char* content;
    bool moved;
  } rows[] = {
      {"1", "1", false}, {"12", "12", true}, {"-5", "-5", true}, {"a. x", "", false}, {"7a", "7", false},
  };
  for (const Row& row : rows) {
    platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "");
    // The row before may have left the focus in the minute box, where the keys would go.
    FocusHourBox();
    Type(row.keys);
    EXPECT_EQ(TextOf(Quellor小时, kContent), row.content) << row.keys;
    EXPECT_EQ(Focus() == WidgetOf(Quellor分钟), row.moved) << row.keys;
  }
}

TEST_F(ActionAndHourBoxTest, FilteredAndRefusedKeysRaiseNothing) {
  FocusHourBox();
  Type("x .");
  EXPECT_EQ(hourBoxEvents, 0);
  Type("1");
  EXPECT_EQ(hourBoxEvents, 1);
  platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "12");  // one event, inside the write
  EXPECT_EQ(hourBoxEvents, 2);
  // The write of "12" ran the handler, which moved the focus to the minute box, so it has to be
  // brought back.
  FocusHourBox();
  // Puts the caret at the end with nothing selected; a selection would let the 3 replace text
  // instead of being a third byte.
  HourBox()->end(false);
  Type("3");  // a third byte is refused
  EXPECT_EQ(TextOf(Quellor小时, kContent), "12");
  EXPECT_EQ(hourBoxEvents, 2);
}

TEST_F(ActionAndHourBoxTest, TheFilterHoldsWithEveryModifierAndEditingKeysWork) {
  // Each key with the text the X keyboard gives it.
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  };
  constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier, kAlt = Qt::AltModifier, kCtrl = Qt::ControlModifier;
  // The modifier must not open a way round the filter: Alt+A enters nothing, while Alt+5 still
  // enters 5. The longer rows check editing: select all, copy, delete and paste turns "12" into
  // "12" again, and Ctrl+Z takes back a typed 7. In the last row Ctrl+A must still select the 1,
  // so that the 5 replaces it; otherwise the result would be "15".
  struct Row {
    const char* before;
    std::vector<Key> keys;
    const char* after;
  } rows[] = {
      {"", {{Qt::Key_A, kAlt, "a"}}, ""},
      {"", {{Qt::Key_B, kAlt, "b"}}, ""},
      {"", {{Qt::Key_A, kAlt | Qt::ShiftModifier, "A"}}, ""},
      {"", {{Qt::Key_Period, kAlt, "."}}, ""},
      {"", {{Qt::Key_A, Qt::ShiftModifier, "A"}}, ""},
      {"", {{Qt::Key_Q, kCtrl | kAlt, "@"}}, ""},  // AltGr
      {"", {{Qt::Key_A, kAlt, "a"}, {Qt::Key_B, kAlt, "b"}, {Qt::Key_2, kNone, "2"}}, "2"},
      {"", {{Qt::Key_5, kAlt, "5"}}, "5"},
      {"", {{Qt::Key_Minus, Qt::KeypadModifier, "-"}}, "-"},
      {"12", {{Qt::Key_Backspace, kNone, "\b"}}, "1"},
      {"12", {{Qt::Key_Home, kNone, ""}, {Qt::Key_Delete, kNone, "\x7f"}}, "2"},
      {"12", {{Qt::Key_A, kCtrl, "\x01"}, {Qt::Key_X, kCtrl, "\x18"}}, ""},
      {"12",
       {{Qt::Key_A, kCtrl, "\x01"},
        {Qt::Key_C, kCtrl, "\x03"},
        {Qt::Key_Backspace, kNone, "\b"},
        {Qt::Key_V, kCtrl, "\x16"}},
       "12"},
      {"", {{Qt::Key_7, kNone, "7"}, {Qt::Key_Z, kCtrl, "\x1a"}}, ""},
      {"1", {{Qt::Key_A, kCtrl, "a"}, {Qt::Key_5, kNone, "5"}}, "5"},  // Ctrl+A given as a letter
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.before) + " then " + std::to_string(row.keys.size()) + " key(s), first " +
                 QKeySequence(row.keys.front().key | row.keys.front().modifiers).toString().toStdString());
    platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, row.before);
    FocusHourBox();
    HourBox()->end(false);
    // Reset only now, because writing the starting text can raise the event itself.
    hourBoxEvents = 0;
    for (const Key& k : row.keys)
      QTest::sendKeyEvent(QTest::Click, Handle(), k.key, QString::fromLatin1(k.text), k.modifiers);
    EXPECT_EQ(TextOf(Quellor小时, kContent), row.after);
    // Limited to rows of one key: the select, copy, delete and paste row also ends with its
    // starting text, but gets there through real changes.
    if (row.keys.size() == 1 && std::string(row.before) == row.after) {
      EXPECT_EQ(hourBoxEvents, 0) << "a discarded key raises nothing";
    }
  }
}

TEST_F(ActionAndHourBoxTest, EditingTwoDigitsDown) {
  platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "12");
  FocusHourBox();
  HourBox()->end(false);
  QTest::keyClick(Handle(), Qt::Key_Backspace);
  EXPECT_EQ(TextOf(Quellor小时, kContent), "1");
  // One byte is left, so the handler keeps the focus here.
  EXPECT_EQ(Focus(), WidgetOf(Quellor小时));

  platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "12");
  FocusHourBox();
  // With everything selected the 3 replaces both digits, which leaves one byte and no move.
  HourBox()->selectAll();
  Type("3");
  EXPECT_EQ(TextOf(Quellor小时, kContent), "3");
  EXPECT_EQ(Focus(), WidgetOf(Quellor小时));

  platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "12");
  FocusHourBox();
  // Selects the one character at index 1, the 2. The box is full, yet the 9 is taken because it
  // replaces a byte: "12" becomes "19", and the event with length 2 moves the focus.
  HourBox()->setSelection(1, 1);
  Type("9");
  EXPECT_EQ(TextOf(Quellor小时, kContent), "19");
  EXPECT_EQ(Focus(), WidgetOf(Quellor分钟));
}

TEST_F(ActionAndHourBoxTest, PastesAreNotFilteredButCutToTwoBytes) {
  const QString manyZhong(32767, QChar(0x4E2D));  // "中", the longest text a line edit takes
  // The room left is counted in GBK bytes. After "1" one byte is free: a paste of "3434…" adds 3
  // and gives "13", an emoji adds its one-byte "?", and 中 with its two bytes adds nothing. The
  // long clips show that the cut holds for large input too.
  struct Row {
    QString clip;
    const char* before;  // the box's content, the caret at its end
    // The expected content in GBK bytes, which is why the Chinese characters are written as
    // escapes.
    std::string content;
    bool moved;
  } rows[] = {
      {"12", "", "12", true},
      {"ab", "", "ab", true},
      {QString::fromUtf8("关"), "", "\xB9\xD8", true},  // one character, two GBK bytes
      {"1234", "", "12", true},
      {QString::fromUtf8("关机"), "", "\xB9\xD8", true},  // only what fits, whole characters
      {QString::fromUtf8("😀"), "", "?", false},           // no GBK form: never invalid bytes
      {QString::fromUtf8("1关"), "", "1", false},         // the Chinese character would not fit
      {QString("12").repeated(8000), "", "12", true},
      {manyZhong, "", "\xD6\xD0", true},
      {QString::fromUtf8("😀").repeated(16000), "", "??", true},
      {QString::fromUtf8("😀").repeated(16000), "1", "1?", true},
      {QString("34").repeated(8000), "1", "13", true},
      {manyZhong, "1", "1", false},  // nothing fits: the box keeps its text
  };
  for (const Row& row : rows) {
    // Shows the first four units and the length, since a clip can run to 32767 characters.
    const std::string trace =
        row.before + std::string(" + ") + row.clip.left(4).toStdString() + " x" + std::to_string(row.clip.size());
    platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, row.before);
    FocusHourBox();
    HourBox()->end(false);
    hourBoxEvents = 0;
    Paste(row.clip);
    EXPECT_EQ(TextOf(Quellor小时, kContent), row.content) << trace;
    EXPECT_EQ(Focus() == WidgetOf(Quellor分钟), row.moved) << trace;
    // One paste raises one event however long the clip is, and none when nothing fits and the text
    // stays the same.
    EXPECT_EQ(hourBoxEvents, row.content == row.before ? 0 : 1) << trace;
  }
}

TEST_F(ActionAndHourBoxTest, EmptyingTheBoxRaisesItsEventOnceInsideTheWrite) {
  platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "12");
  // Parks the focus on a third unit, so that a move to either box would show.
  WidgetOf(确认按钮)->setFocus();
  hourBoxEvents = 0;
  // OnCancelClicked empties the box with the same kind of write, and relies on the handler leaving
  // the focus alone.
  platform::WriteUnitProperty(MainWindow, Quellor小时, kContent, kWholeValue, "");
  EXPECT_EQ(hourBoxEvents, 1);
  EXPECT_EQ(Focus(), WidgetOf(确认按钮)) << "length 0 moves no focus";
}

}  // namespace
}  // namespace quellor::testing
