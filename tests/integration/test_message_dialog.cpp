// The message dialog as the program shows it: driven from inside its nested loop.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "forms/constant_pool.h"
#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/memory.h"
#include "platform/picture.h"
#include "platform/units/label.h"
#include "platform/units/pic_box.h"
#include "platform/units/timer.h"
#include "platform/units/window.h"
#include "scheduler/globals.h"
#include "scheduler/handlers.h"
#include "tests/support/runtime_fixture.h"

namespace quellor::testing {
namespace {

using namespace forms::message_dialog;
using forms::MessageDialog;
using forms::Pool;
using platform::LoadedWindow;
using platform::Runtime;
using scheduler::ShowMessageDialog;
using Drive = std::function<void(LoadedWindow& dialog)>;

QWidget* WidgetIn(LoadedWindow& dialog, RecordId unit) { return dialog.Find(unit)->Widget(); }
QWindow* HandleOf(LoadedWindow& window) { return window.Window().Widget()->windowHandle(); }

void PressEsc(LoadedWindow& dialog, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(HandleOf(dialog), Qt::Key_Escape, modifiers);
}

// Through the window, as the user's click would come.
void ClickButton(LoadedWindow& dialog, RecordId button) {
  QTest::mouseClick(HandleOf(dialog), Qt::LeftButton, {}, WidgetIn(dialog, button)->geometry().center());
}

QImage Decoded(const ByteSet* picture) { return platform::DecodePicture({picture->Bytes(), picture->length}); }

QStringList LinesOf(LoadedWindow& dialog) { return static_cast<platform::LabelUnit*>(dialog.Find(标签1))->Lines(); }

class MessageDialogTest : public RuntimeFixture {
 protected:
  // Shows the dialog and runs `drive` inside its nested loop once it is up. A watchdog
  // closes a dialog still open after five seconds, so that a stuck loop fails the test.
  int32_t ShowAndDrive(const char* text, int32_t iconKind, int32_t buttonKind, const Drive& drive) {
    bool driven = false;
    QTimer step, watchdog;
    step.setSingleShot(true);
    watchdog.setSingleShot(true);
    QObject::connect(&step, &QTimer::timeout, [&] {
      driven = true;
      LoadedWindow* dialog = Runtime::Get().FindLoaded(MessageDialog);
      if (dialog == nullptr) return ADD_FAILURE() << "no dialog while ShowMessageDialog runs";
      drive(*dialog);
    });
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the dialog was still open after 5 s";
      Runtime::Get().Close(Runtime::Get().FindLoaded(MessageDialog));
    });
    step.start(20);
    watchdog.start(5000);
    const int32_t result = ShowMessageDialog(text, iconKind, buttonKind);
    EXPECT_TRUE(driven) << "ShowMessageDialog returned before the dialog could be driven";
    EXPECT_EQ(Runtime::Get().FindLoaded(MessageDialog), nullptr) << "returned with the dialog still loaded";
    return result;
  }

  int32_t ShowAndPressEsc(const char* text, int32_t iconKind, int32_t buttonKind, const Drive& look = {}) {
    return ShowAndDrive(text, iconKind, buttonKind, [&](LoadedWindow& dialog) {
      if (look) look(dialog);
      PressEsc(dialog);
    });
  }
};

TEST_F(MessageDialogTest, EachIconKindShowsItsIconAndAnyOtherTheErrorIcon) {
  // 3 before 0: every showing starts from the design picture again.
  const struct {
    int32_t kind;
    const ByteSet* icon;
  } rows[] = {{1, Pool().ErrorIcon},
              {2, Pool().QuestionIcon},
              {3, Pool().SuccessIcon},
              {0, Pool().ErrorIcon},
              {4, Pool().ErrorIcon}};
  for (const auto& row : rows) {
    const QImage expected = Decoded(row.icon);
    ASSERT_EQ(expected.size(), QSize(48, 48));
    ShowAndPressEsc("x", row.kind, scheduler::kConfirmOnly, [&](LoadedWindow& dialog) {
      const QImage& shown = static_cast<platform::PicBoxUnit*>(dialog.Find(图片框1))->Image();
      EXPECT_TRUE(shown == expected) << "icon kind " << row.kind;
    });
  }
}

TEST_F(MessageDialogTest, ButtonKindOneShowsConfirmAloneAnyOtherBoth) {
  // 0 after 1: the cancel button and the confirm button's place come back from the form.
  const struct {
    int32_t kind;
    bool cancelShown;
    int confirmLeft;
  } rows[] = {{1, false, 117}, {0, true, 84}, {2, true, 84}};
  for (const auto& row : rows) {
    ShowAndPressEsc("x", 1, row.kind, [&](LoadedWindow& dialog) {
      QWidget* form = dialog.Window().Widget();
      EXPECT_EQ(WidgetIn(dialog, 超级按钮1)->geometry(), QRect(row.confirmLeft, 64, 69, 22)) << "kind " << row.kind;
      EXPECT_EQ(WidgetIn(dialog, 超级按钮2)->isVisibleTo(form), row.cancelShown) << "kind " << row.kind;
      if (row.cancelShown) {
        EXPECT_EQ(WidgetIn(dialog, 超级按钮2)->geometry(), QRect(168, 64, 69, 22));
      }
      // Neither button has the focus: the dialog window itself has it.
      EXPECT_EQ(QApplication::focusWidget(), form);
    });
  }
}

TEST_F(MessageDialogTest, ResultOfEachWayOfClosing) {
  // In this order: an Esc right after a showing closed with 确认 still returns 2.
  const struct {
    const char* how;
    Drive close;
    int32_t result;
  } rows[] = {
      {"确认", [](LoadedWindow& d) { ClickButton(d, 超级按钮1); }, 1},
      {"Esc", [](LoadedWindow& d) { PressEsc(d); }, 2},
      {"取消", [](LoadedWindow& d) { ClickButton(d, 超级按钮2); }, 2},
      {"确认, then Esc before the close is handled",
       [](LoadedWindow& d) {
         ClickButton(d, 超级按钮1);
         PressEsc(d);
       },
       1},
      {"a close from the window manager", [](LoadedWindow& d) { d.Window().Widget()->close(); }, 2},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ShowAndDrive("x", 1, 0, row.close), row.result) << row.how;
    Pump(30);
    // Esc would close the main window by itself; it stays open.
    LoadedWindow* main = Runtime::Get().FindLoaded(forms::MainWindow);
    ASSERT_NE(main, nullptr) << row.how;
    EXPECT_TRUE(main->Window().Widget()->isVisible()) << row.how;
    EXPECT_TRUE(main->Window().TakesInput()) << row.how;
  }
}

TEST_F(MessageDialogTest, EscWithCtrlShiftOrAltClosesNothing) {
  const int32_t result = ShowAndDrive("x", 1, 0, [](LoadedWindow& dialog) {
    for (Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
      PressEsc(dialog, m);
      Pump(30);
      ASSERT_EQ(Runtime::Get().FindLoaded(MessageDialog), &dialog) << "closed by Esc with modifier " << m;
      ASSERT_TRUE(dialog.Window().Widget()->isVisible());
    }
    PressEsc(dialog);
  });
  EXPECT_EQ(result, 2);
  EXPECT_NE(Runtime::Get().FindLoaded(forms::MainWindow), nullptr);
}

TEST_F(MessageDialogTest, TheLineBreakStartsTheSecondLine) {
  ShowAndPressEsc(Pool().双数字消息, 1, 1, [](LoadedWindow& dialog) {
    const QStringList lines = LinesOf(dialog);
    ASSERT_GE(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], QString::fromUtf8("您输入的时间有误(必为双数字)"));
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("例如"))) << lines[1].toStdString();
  });
}

TEST_F(MessageDialogTest, WrappedLinesBreakAtTheRightEdgeAndStopAtTheBottom) {
  ShowAndPressEsc("x", 1, 1, [](LoadedWindow& dialog) {
    auto write = [](const char* utf8) {
      platform::WriteUnitProperty(MessageDialog, 标签1, platform::LabelProperty::Caption, kWholeValue,
                                  Gbk(utf8).c_str());
    };
    // Sixty characters need more lines than the label's 36 pixels hold.
    const QString sixty = QString::fromUtf8("一二三四五六七八九十").repeated(6);
    write(sixty.toUtf8().constData());
    const QStringList lines = LinesOf(dialog);
    const QFontMetricsF metrics(WidgetIn(dialog, 标签1)->font());
    ASSERT_GE(lines.size(), 2);
    // Every line starts above the bottom edge, and the next one would not.
    EXPECT_LT((lines.size() - 1) * metrics.height(), 36);
    EXPECT_GE(lines.size() * metrics.height(), 36);
    // Each line is as long as fits: one character more would pass the right edge.
    int taken = 0;
    for (const QString& line : lines) {
      EXPECT_LE(metrics.horizontalAdvance(line), 168) << line.toStdString();
      EXPECT_GT(metrics.horizontalAdvance(line + sixty[taken + line.size()]), 168) << line.toStdString();
      EXPECT_EQ(line, sixty.mid(taken, line.size()));
      taken += line.size();
    }
    EXPECT_LT(taken, sixty.size()) << "what does not fit is cut off";
  });
}

TEST_F(MessageDialogTest, AnAbsentOrEmptyTextGivesAnEmptyLabel) {
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    ShowAndPressEsc(text, 1, 1, [&](LoadedWindow& dialog) {
      EXPECT_EQ(TextOf(MessageDialog, 标签1, static_cast<int32_t>(platform::LabelProperty::Caption)), "");
      EXPECT_TRUE(LinesOf(dialog).isEmpty());
    });
    EXPECT_EQ(scheduler::MessageText.IsAbsent(), text == nullptr);
  }
}

TEST_F(MessageDialogTest, FilledInBeforeItIsFirstShown) {
  // Whatever the dialog holds when it first shows is what the user sees first.
  struct AtShow : QObject {
    QStringList lines;
    bool cancelShown = true;
    bool seen = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
      LoadedWindow* dialog = Runtime::Get().FindLoaded(MessageDialog);
      if (event->type() == QEvent::Show && dialog && watched == dialog->Window().Widget() && !seen) {
        seen = true;
        lines = LinesOf(*dialog);
        cancelShown = WidgetIn(*dialog, 超级按钮2)->isVisibleTo(dialog->Window().Widget());
      }
      return false;
    }
  } atShow;
  qApp->installEventFilter(&atShow);
  ShowAndPressEsc(Pool().双数字消息, 1, 1);
  qApp->removeEventFilter(&atShow);
  ASSERT_TRUE(atShow.seen);
  EXPECT_FALSE(atShow.lines.join("").contains(QString::fromUtf8("嘿"))) << "the placeholder showed";
  EXPECT_TRUE(atShow.lines.join("").startsWith(QString::fromUtf8("您输入的时间有误")));
  EXPECT_FALSE(atShow.cancelShown);
}

TEST_F(MessageDialogTest, MessageTextHoldsTheLastTextUntilTheNextShowingFreesIt) {
  // The clock's ticks use the heap too: stopped, so that the counts are the dialog's own.
  platform::WriteUnitProperty(forms::MainWindow, forms::main_window::时钟2, platform::TimerProperty::Interval,
                              kWholeValue, 0);
  const char* first = "the first message, long enough to be overwritten when freed";
  ShowAndPressEsc(first, 1, 1);
  EXPECT_EQ(scheduler::MessageText.View(), first);
  const char* heldBefore = scheduler::MessageText.Get();

  const platform::MemoryCounters before = platform::GetMemoryCounters();
  ShowAndPressEsc("second", 1, 1, [&](LoadedWindow&) {
    const platform::MemoryCounters during = platform::GetMemoryCounters();
    EXPECT_EQ(during.frees - before.frees, 1u);
    EXPECT_EQ(during.allocations - before.allocations, 1u);
  });
  EXPECT_EQ(scheduler::MessageText.View(), "second");
  EXPECT_NE(scheduler::MessageText.Get(), heldBefore);

  // MessageText itself as the text: copied before the old one is freed.
  ShowAndPressEsc(first, 1, 1);
  ShowAndPressEsc(scheduler::MessageText.Get(), 1, 1, [&](LoadedWindow&) {
    EXPECT_EQ(TextOf(MessageDialog, 标签1, static_cast<int32_t>(platform::LabelProperty::Caption)), first);
  });
  EXPECT_EQ(scheduler::MessageText.View(), first);
}

TEST_F(MessageDialogTest, StandsCentredAndOwnedByTheHiddenOwner) {
  ShowAndPressEsc("x", 1, 1, [](LoadedWindow& dialog) {
    QWidget* form = dialog.Window().Widget();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form->pos(), QPoint(screen.x() + (screen.width() - 264) / 2, screen.y() + (screen.height() - 93) / 2));
    EXPECT_EQ(form->size(), QSize(264, 93));
    EXPECT_EQ(form->parentWidget(), Runtime::Get().HiddenOwner());
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_EQ(form->windowHandle()->transientParent(), Runtime::Get().HiddenOwner()->windowHandle());
  });
}

TEST_F(MessageDialogTest, MainWindowIsDisabledWhileOpenAndTakesInputAgainAfterwards) {
  Pump(50);
  LoadedWindow& main = Main();
  QWidget* mainForm = main.Window().Widget();
  QWidget* focusedBefore = mainForm->focusWidget();
  ASSERT_EQ(focusedBefore, WidgetOf(forms::main_window::关闭按钮));
  int confirmClicks = 0;
  QObject::connect(static_cast<QAbstractButton*>(WidgetOf(forms::main_window::确认按钮)), &QAbstractButton::clicked,
                   [&] { ++confirmClicks; });
  const int32_t kCaption = static_cast<int32_t>(platform::LabelProperty::Caption);

  // The look to keep, once the clock label shows the (standing) time.
  for (int i = 0; i < 100 && TextOf(forms::main_window::系统设定时间, kCaption).empty(); ++i) Pump(10);
  const QImage look = mainForm->grab().toImage();
  const int32_t kDisabled = common_property::Disabled;
  ShowAndDrive("x", 1, 1, [&](LoadedWindow& dialog) {
    EXPECT_EQ(IntOf(forms::MainWindowRecord, kDisabled), 1);
    EXPECT_TRUE(mainForm->isVisible());
    // Disabled, it looks as it did: its units are drawn as their own state says, and the
    // pointer over a picture button does not light it up.
    QTest::mouseMove(HandleOf(main), WidgetOf(forms::main_window::关闭按钮)->geometry().center());
    Pump(30);
    EXPECT_EQ(mainForm->grab().toImage(), look);
    // A close request from the window system is refused; the dialog stays.
    QCloseEvent close;
    QApplication::sendEvent(HandleOf(main), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(Runtime::Get().FindLoaded(forms::MainWindow), &main);
    EXPECT_EQ(Runtime::Get().FindLoaded(MessageDialog), &dialog);
    // The clock goes on ticking behind the dialog.
    clock.Set(10, 11);
    Pump(250);
    EXPECT_EQ(TextOf(forms::main_window::系统设定时间, kCaption),
              "10\xA3\xBA"
              "11");
    clock.Set(10, 12);
    Pump(250);
    EXPECT_EQ(TextOf(forms::main_window::系统设定时间, kCaption),
              "10\xA3\xBA"
              "12");
    // Neither a key nor a click reaches the main window.
    QTest::keyClick(HandleOf(main), Qt::Key_Escape);
    QTest::mouseClick(HandleOf(main), Qt::LeftButton, {}, WidgetOf(forms::main_window::确认按钮)->geometry().center());
    Pump(30);
    EXPECT_EQ(Runtime::Get().FindLoaded(forms::MainWindow), &main);
    EXPECT_EQ(confirmClicks, 0);
    ClickButton(dialog, 超级按钮1);
  });

  Pump(30);
  EXPECT_EQ(IntOf(forms::MainWindowRecord, kDisabled), 0);
  EXPECT_EQ(mainForm->focusWidget(), focusedBefore) << "the click moved no focus";
  QTest::keyClick(HandleOf(main), Qt::Key_Tab);
  EXPECT_EQ(mainForm->focusWidget(), WidgetOf(forms::main_window::最小化按钮));
}

TEST_F(MessageDialogTest, DraggingThePictureMovesTheDialog) {
  ShowAndPressEsc("x", 1, 1, [](LoadedWindow& dialog) {
    QWidget* form = dialog.Window().Widget();
    const QPoint start = form->pos();
    const QPoint onPicture = WidgetIn(dialog, 图片框1)->geometry().center();
    QTest::mousePress(HandleOf(dialog), Qt::LeftButton, {}, onPicture);
    QTest::mouseMove(HandleOf(dialog), onPicture + QPoint(30, 20));
    // The window has followed the pointer: under it lies the same point of the picture.
    QTest::mouseRelease(HandleOf(dialog), Qt::LeftButton, {}, onPicture);
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));
  });
}

TEST_F(MessageDialogTest, APictureThatDoesNotDecodeLeavesTheBoxEmpty) {
  struct {
    ByteSet head{1, 12};
    unsigned char bytes[12] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};  // cut off in IHDR
  } broken;
  ShowAndPressEsc("x", 1, 1, [&](LoadedWindow& dialog) {
    auto* box = static_cast<platform::PicBoxUnit*>(dialog.Find(图片框1));
    ASSERT_FALSE(box->Image().isNull());
    platform::WriteUnitProperty(MessageDialog, 图片框1, platform::PicBoxProperty::Picture, kWholeValue, &broken.head);
    EXPECT_TRUE(box->Image().isNull());
    WidgetIn(dialog, 图片框1)->repaint();
  });
}

}  // namespace
}  // namespace quellor::testing
