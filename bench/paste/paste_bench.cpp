// How long a paste into the hour box takes, from Ctrl+V to the key's return: the box keeps
// only what fits in its two bytes, whatever the clipboard holds. Not a test: it prints
// figures (median and worst of a few runs per clipboard) and never fails on a slow machine.
//
//   cmake --build build --target paste_bench && build/bench/paste/paste_bench [runs]
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "forms/ids.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"
#include "platform/units/edit_box.h"
#include "platform/units/window.h"
#include "program/program_header.h"

using namespace quellor;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never the machine's own buses: the tray icon looks for a host on the session bus.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quellor-bench-system-bus");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quellor-bench-session-bus");
  QApplication app(argc, argv);
  platform::Runtime runtime;
  platform::SetProgramHeader(program::ProgramHeader());
  platform::StartRuntime();
  platform::LoadStartWindow(forms::MainWindow);
  platform::LoadedWindow* main = runtime.FindLoaded(forms::MainWindow);
  QWidget* window = main->Window().Widget();
  QWidget* hourBox = main->Find(forms::main_window::Quellor小时)->Widget();
  QApplication::setActiveWindow(window);

  struct Clip {
    const char* name;
    QString text;
  } clips[] = {
      {"16000 digits", QString("12").repeated(8000)},
      {"32767 digits", QString("1").repeated(32767)},
      {"32767 x U+4E2D", QString(32767, QChar(0x4E2D))},
  };
  std::printf("%-16s %10s %10s  (ms, %d runs each)\n", "clipboard", "median", "worst", runs);
  for (const Clip& clip : clips) {
    QApplication::clipboard()->setText(clip.text);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      platform::WriteUnitProperty(forms::MainWindow, forms::main_window::Quellor小时,
                                  platform::EditBoxProperty::Content, kWholeValue, "");
      hourBox->setFocus();
      QCoreApplication::processEvents();
      QElapsedTimer timer;
      timer.start();
      QTest::keyClick(window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
      ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-16s %10.2f %10.2f  -> %zu characters kept\n", clip.name, ms[ms.size() / 2], ms.back(),
                static_cast<size_t>(static_cast<QLineEdit*>(hourBox)->text().size()));
  }
  runtime.RunEndProcessing();
  return 0;
}
