// Time entry and validation: the road from the ready state into the working state.
#include "forms/constant_pool.h"
#include "forms/ids.h"
#include "platform/runtime.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/super_btn.h"
#include "platform/units/timer.h"
#include "platform/units/window.h"
#include "scheduler/handlers.h"
#include "scheduler/state_values.h"

namespace quellor::scheduler {

using namespace platform;
using namespace forms::main_window;
using forms::MainWindow;
using forms::MainWindowRecord;
using forms::Pool;

namespace {

constexpr int32_t kEnterKey = 13;

const UnitArgument kHourBox{MainWindow, Quellor小时, DataTypeCode::EditBox};
const UnitArgument kMinuteBox{MainWindow, Quellor分钟, DataTypeCode::EditBox};

Text ReadBox(const UnitArgument& box) {
  return ReadUnitProperty(MainWindow, box.unit, EditBoxProperty::Content, kWholeValue).TakeText();
}

// A read that gave no text is passed on as the empty text.
const char* OrEmpty(const Text& text) { return text.IsAbsent() ? Pool().空文本 : text.Get(); }

bool IsEmpty(const UnitArgument& box) {
  Text text = ReadBox(box);
  const bool empty = GetTextLength(OrEmpty(text)) == 0;
  text.Free();
  return empty;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly two bytes, both ASCII digits; `length` gets the text's length in bytes.
bool HoldsTwoDigits(const UnitArgument& box, int32_t& length) {
  Text text = ReadBox(box);
  const char* bytes = OrEmpty(text);
  length = GetTextLength(bytes);
  const bool twoDigits = length == 2 && IsDigit(bytes[0]) && IsDigit(bytes[1]);
  text.Free();
  return twoDigits;
}

// v is below the limit when v - limit < -0.0000001.
bool IsBelow(const UnitArgument& box, const double* limit) {
  Text text = ReadBox(box);
  const double value = ToNumber(OrEmpty(text));
  text.Free();
  return value - *limit < *Pool().容差;
}

// The message first; the focus and the selection only once the dialog has closed.
void Report(const char* message, const UnitArgument& box, int32_t selectionLength) {
  ShowMessageDialog(message, kErrorIcon, kConfirmOnly);
  SetUnitFocus(box);
  WriteUnitProperty(MainWindow, box.unit, EditBoxProperty::SelectionLength, kWholeValue, selectionLength);
}

}  // namespace

void OnConfirmClicked() {
  // 1. Both boxes filled; the minute box is not read when the hour box is empty.
  if (IsEmpty(kHourBox) || IsEmpty(kMinuteBox)) {
    ShowMessageDialog(Pool().时间不完整消息, kErrorIcon, kConfirmOnly);
    return;
  }
  // 2. and 3. Two digits each, the hour box first.
  int32_t length = 0;
  if (!HoldsTwoDigits(kHourBox, length)) return Report(Pool().双数字消息, kHourBox, length);
  if (!HoldsTwoDigits(kMinuteBox, length)) return Report(Pool().双数字消息, kMinuteBox, length);
  // 4. and 5. The limits, the minute first.
  if (!IsBelow(kMinuteBox, Pool().六十)) return Report(Pool().分钟错误消息, kMinuteBox, 2);
  if (!IsBelow(kHourBox, Pool().二十四)) return Report(Pool().小时错误消息, kHourBox, 2);

  Text hour = ReadBox(kHourBox);
  Text minute = ReadBox(kMinuteBox);
  Text scheduled = JoinTexts({hour.Get(), Pool().全角冒号, minute.Get()});
  hour.Free();
  minute.Free();
  WriteUnitProperty(MainWindow, Quellor时间, LabelProperty::Caption, kWholeValue, scheduled);
  scheduled.Free();
  WriteUnitProperty(MainWindow, Quellor小时, common_property::Disabled, kWholeValue, 1);
  WriteUnitProperty(MainWindow, Quellor分钟, common_property::Disabled, kWholeValue, 1);
  WriteUnitProperty(MainWindow, 时钟1, TimerProperty::Interval, kWholeValue, kCheckPeriodMs);
  WriteUnitProperty(MainWindow, 状态, LabelProperty::TextColour, kWholeValue, kBlue);
  WriteUnitProperty(MainWindow, MainWindowRecord, WindowProperty::Title, kWholeValue, Pool().标题工作中);
  WriteUnitProperty(MainWindow, 状态, LabelProperty::Caption, kWholeValue, Pool().工作中);
  WriteUnitProperty(MainWindow, 托盘按钮, common_property::Disabled, kWholeValue, 0);
  WriteUnitProperty(MainWindow, 暂停恢复按钮, common_property::Disabled, kWholeValue, 0);
  WriteUnitProperty(MainWindow, 取消按钮, common_property::Disabled, kWholeValue, 0);
  WriteUnitProperty(MainWindow, 确认按钮, common_property::Disabled, kWholeValue, 1);
}

void OnMinuteBoxKeyUp(int32_t keyCode, int32_t /*modifierState*/) {
  if (keyCode == kEnterKey) OnConfirmClicked();
}

}  // namespace quellor::scheduler
