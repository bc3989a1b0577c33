// The start-up sequence and the two ways out: the normal end and the fatal road.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

#include "forms/form_data.h"
#include "forms/ids.h"
#include "platform/fatal.h"
#include "platform/form_data_io.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"
#include "platform/units/window.h"
#include "program/program_header.h"
#include "scheduler/globals.h"
#include "scheduler/handlers.h"
#include "tests/support/seams.h"

namespace quellor::testing {
namespace {

// EXPECT_EXIT runs its statement in a child process, so the parent never sees this count. It
// reaches the test through the line printed to stderr.
int g_endRoutineRuns = 0;
// Set before EXPECT_EXIT, so the child process has it set too. If an end routine then runs, the
// child exits with 7 and the expected 255 does not match.
bool g_endRoutineMustNotRun = false;
void CountingEndRoutine() {
  if (g_endRoutineMustNotRun) std::_Exit(7);  // the code tells the death test that it ran
  ++g_endRoutineRuns;
}

// What a run of the program leaves: the exit code it would have and how often each
// end routine ran, printed so the death test can read them.
[[noreturn]] void RunProgramAndReport(const platform::ProgramHeader& header, std::function<void()> meanwhile) {
  platform::Runtime runtime;
  platform::SetFatalBoxForTesting([](const QString& title, const QString& text) {
    std::fprintf(stderr, "box [%s] %s\n", title.toUtf8().constData(), text.toUtf8().constData());
  });
  platform::SetProgramHeader(header);
  platform::RegisterEndRoutine(CountingEndRoutine);
  platform::RegisterEndRoutine(CountingEndRoutine);  // a second registration adds nothing
  // A timer fires only while an event loop runs, so `meanwhile` is called from inside
  // ProgramEntry, about 50 ms in at the earliest.
  QTimer::singleShot(50, meanwhile);
  const int32_t result = scheduler::ProgramEntry();
  platform::Runtime& rt = platform::Runtime::Get();
  // End processing is a separate call made after the entry has returned. The count is printed
  // after it, so the two registrations above must show up as one run.
  rt.RunEndProcessing();
  std::fprintf(stderr, "entry returned %d, end routine ran %d time(s), quit code %d\n", result, g_endRoutineRuns,
               rt.QuitCode());
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers and flushes no stdio buffers, hence the flush
  // just before. Nothing can run after the report and change what the test reads.
  std::_Exit(rt.QuitCode());
}

// The result of FindLoaded is used directly, so the main window must be loaded. Both callers run
// from the timer inside ProgramEntry.
QWindow* MainWindowHandle() {
  return platform::Runtime::Get().FindLoaded(forms::MainWindow)->Window().Widget()->windowHandle();
}

TEST(ProgramEntryDeathTest, EscRightAfterStartEndsWithCodeZeroAndTheEndRoutineOnce) {
  EXPECT_EXIT(
      RunProgramAndReport(program::ProgramHeader(), [] { QTest::keyClick(MainWindowHandle(), Qt::Key_Escape); }),
      ::testing::ExitedWithCode(0), "entry returned 0, end routine ran 1 time\\(s\\), quit code 0");
}

TEST(ProgramEntryDeathTest, TheCurrentDirectoryIsTheProgramsFolderBeforeTheWindowShows) {
  EXPECT_EXIT(
      {
        if (chdir("/") != 0) std::_Exit(3);
        RunProgramAndReport(program::ProgramHeader(), [] {
          char cwd[4096], exe[4096];
          // readlink adds no terminator and returns the length, which is why one byte is kept
          // free. Cutting at the last slash leaves the folder: /a/b/prog becomes /a/b.
          const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
          exe[n > 0 ? n : 0] = '\0';
          *strrchr(exe, '/') = '\0';
          std::fprintf(stderr, "%s\n",
                       std::strcmp(getcwd(cwd, sizeof cwd), exe) == 0 ? "in the program's folder" : "elsewhere");
          QTest::keyClick(MainWindowHandle(), Qt::Key_Escape);
        });
      },
      ::testing::ExitedWithCode(0), "in the program's folder");
}

// The program's header with other form data.
platform::ProgramHeader WithFormData(const std::string& formData) {
  // The header holds a pointer into `formData`, not a copy, so the string must outlive the header.
  // The callers pass static strings for this reason.
  platform::ProgramHeader header = program::ProgramHeader();
  header.formData = formData.data();
  header.formDataSize = static_cast<uint32_t>(formData.size());
  return header;
}

TEST(ProgramEntryDeathTest, BrokenFormDataIsFatalWithoutTheEndRoutine) {
  static const std::string truncated = forms::FormData().substr(0, 100);
  g_endRoutineMustNotRun = true;
  EXPECT_EXIT(RunProgramAndReport(WithFormData(truncated), [] {}), ::testing::ExitedWithCode(255),
              "box \\[错误\\] 运行时出错!\n\n错误信息：载入窗口模板数据段出错!\n");
}

TEST(ProgramEntryDeathTest, NoMainWindowIsFatalAndShowsNoWindow) {
  // Well-formed data that holds a single dialog template, so the failure expected here is the
  // missing start window and not the unreadable data of the test above.
  static const std::string dialogOnly = platform::WriteFormData({forms::MessageDialogTemplate()});
  g_endRoutineMustNotRun = true;
  EXPECT_EXIT(RunProgramAndReport(WithFormData(dialogOnly), [] {}), ::testing::ExitedWithCode(255),
              "box \\[错误\\] 运行时出错!\n\n错误信息：载入启动窗口失败\n");
}

TEST(ProgramEntryDeathTest, AFatalFailureWaitsForItsBoxAlsoOnceTheLoopIsEnding) {
  EXPECT_EXIT(
      {
        platform::Runtime runtime;
        platform::SetFatalBoxForTesting(nullptr);
        QTimer::singleShot(0, [] {
          // Makes exec() return as soon as control is back in it. If the fatal call did not wait
          // for its box, the child would reach _Exit(0) and miss the expected 255.
          QCoreApplication::exit(0);  // the quit has begun
          // Queued before the fatal call because that call is expected to block. The timer then
          // fires from the loop that the box itself runs, and clicking Ok lets the fatal exit go
          // on.
          QTimer::singleShot(300, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
              if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                std::fprintf(stderr, "the box was up and waited\n");
                box->button(QMessageBox::Ok)->click();
              }
          });
          platform::FatalRuntimeError(platform::FatalFailure::WindowNotLoaded);
        });
        QApplication::exec();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(255), "the box was up and waited");
}

}  // namespace
}  // namespace quellor::testing
