// The clock label: the local hour and minute, written anew on every tick of 时钟2.
#include "forms/constant_pool.h"
#include "forms/ids.h"
#include "platform/runtime.h"
#include "platform/units/label.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {

using namespace platform;
using namespace forms::main_window;
using forms::MainWindow;
using forms::Pool;

void OnClockTimerTick() {
  const DateTime now = GetCurrentDateTime();
  Text hour = ToText(GetHour(now));
  Text minute = ToText(GetMinute(now));
  if (GetTextLength(hour.Get()) == 1) hour = JoinTexts({Pool().零, hour.Get()});
  if (GetTextLength(minute.Get()) == 1) minute = JoinTexts({Pool().零, minute.Get()});
  Text clock = JoinTexts({hour.Get(), Pool().全角冒号, minute.Get()});
  WriteUnitProperty(MainWindow, 系统设定时间, LabelProperty::Caption, kWholeValue, clock);
  hour.Free();
  minute.Free();
  clock.Free();
}

}  // namespace quellor::scheduler
