// The scheduled check: at the scheduled minute, stop checking and ask for the chosen action.
#include "forms/ids.h"
#include "platform/power/shutdown_command.h"
#include "platform/runtime.h"
#include "platform/units/combo_box.h"
#include "platform/units/label.h"
#include "platform/units/timer.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {

using namespace platform;
using namespace forms::main_window;
using forms::MainWindow;

namespace {
// List entry 0, 1, 2 asks for shut down, restart, standby.
constexpr int32_t kShutDown = 1, kRestart = 2, kStandby = 4;
}  // namespace

void OnCheckTimerTick() {
  Text scheduled = ReadUnitProperty(MainWindow, Quellor时间, LabelProperty::Caption, kWholeValue).TakeText();
  Text clock = ReadUnitProperty(MainWindow, 系统设定时间, LabelProperty::Caption, kWholeValue).TakeText();
  const bool due = CompareTexts(scheduled.Get(), clock.Get()) == 0;
  scheduled.Free();
  clock.Free();
  if (!due) return;
  WriteUnitProperty(MainWindow, 时钟1, TimerProperty::Interval, kWholeValue, 0);
  const int32_t selection =
      ReadUnitProperty(MainWindow, 组合框1, ComboBoxProperty::CurrentSelection, kWholeValue).Integer();
  if (selection == 0)
    ShutDownSystem(kShutDown, true);
  else if (selection == 1)
    ShutDownSystem(kRestart, true);
  else if (selection == 2)
    ShutDownSystem(kStandby, true);
}

}  // namespace quellor::scheduler
