// Pause, resume and cancel: fixed sequences of writes between the three states.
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
// The sense is inverted: writing 1 locks a unit, writing 0 frees it.
constexpr int32_t kDisabled = common_property::Disabled;
}  // namespace

// One button serves both ways, and its own caption tells which: 暂停 pauses, any other caption
// resumes. Each branch must therefore leave the opposite caption behind, or the next click would
// repeat the same change.
void OnPauseResumeClicked() {
  Text caption = ReadUnitProperty(MainWindow, 暂停恢复按钮, SuperBtnProperty::Caption, kWholeValue).TakeText();
  const bool pause = CompareTexts(caption.Get(), Pool().暂停) == 0;
  caption.Free();
  if (pause) {
    // Interval 0 stops the check. The check compares for equality, so a scheduled minute that
    // passes during the pause is not made up on resuming; the clock has to show it again.
    WriteUnitProperty(MainWindow, 时钟1, TimerProperty::Interval, kWholeValue, 0);
    WriteUnitProperty(MainWindow, 暂停恢复按钮, SuperBtnProperty::Caption, kWholeValue, Pool().恢复);
    WriteUnitProperty(MainWindow, Quellor时间, LabelProperty::TextColour, kWholeValue, kBlack);
    WriteUnitProperty(MainWindow, 托盘按钮, kDisabled, kWholeValue, 1);
    WriteUnitProperty(MainWindow, MainWindowRecord, WindowProperty::Title, kWholeValue, Pool().标题已暂停);
    WriteUnitProperty(MainWindow, 状态, LabelProperty::TextColour, kWholeValue, kRed);
    WriteUnitProperty(MainWindow, 状态, LabelProperty::Caption, kWholeValue, Pool().已暂停);
  } else {
    // The pause left the caption of Quellor时间 alone, so checking goes on against the same
    // scheduled time.
    WriteUnitProperty(MainWindow, 时钟1, TimerProperty::Interval, kWholeValue, kCheckPeriodMs);
    WriteUnitProperty(MainWindow, MainWindowRecord, WindowProperty::Title, kWholeValue, Pool().标题工作中);
    WriteUnitProperty(MainWindow, 状态, LabelProperty::TextColour, kWholeValue, kBlue);
    WriteUnitProperty(MainWindow, 状态, LabelProperty::Caption, kWholeValue, Pool().工作中);
    WriteUnitProperty(MainWindow, 暂停恢复按钮, SuperBtnProperty::Caption, kWholeValue, Pool().暂停);
    WriteUnitProperty(MainWindow, Quellor时间, LabelProperty::TextColour, kWholeValue, kBlue);
    WriteUnitProperty(MainWindow, 托盘按钮, kDisabled, kWholeValue, 0);
  }
}

// Can follow either the working or the paused state, so it resets what OnConfirmClicked and both
// branches of OnPauseResumeClicked write, whichever ran last.
void OnCancelClicked() {
  WriteUnitProperty(MainWindow, 时钟1, TimerProperty::Interval, kWholeValue, 0);
  // Emptying the hour box runs OnHourBoxChanged inside the write.
  WriteUnitProperty(MainWindow, Quellor小时, EditBoxProperty::Content, kWholeValue, Pool().空文本);
  WriteUnitProperty(MainWindow, Quellor分钟, EditBoxProperty::Content, kWholeValue, Pool().空文本);
  WriteUnitProperty(MainWindow, Quellor小时, kDisabled, kWholeValue, 0);
  WriteUnitProperty(MainWindow, Quellor分钟, kDisabled, kWholeValue, 0);
  // Comes after the box has been freed, since a disabled box does not take the focus.
  SetUnitFocus({MainWindow, Quellor小时, DataTypeCode::EditBox});
  WriteUnitProperty(MainWindow, MainWindowRecord, WindowProperty::Title, kWholeValue, Pool().标题);
  WriteUnitProperty(MainWindow, Quellor时间, LabelProperty::Caption, kWholeValue, Pool().无);
  // Confirm and cancel swap places here, the reverse of the end of OnConfirmClicked.
  WriteUnitProperty(MainWindow, 确认按钮, kDisabled, kWholeValue, 0);
  WriteUnitProperty(MainWindow, 取消按钮, kDisabled, kWholeValue, 1);
  WriteUnitProperty(MainWindow, 托盘按钮, kDisabled, kWholeValue, 1);
  WriteUnitProperty(MainWindow, 暂停恢复按钮, kDisabled, kWholeValue, 1);
  // A cancel during a pause finds 恢复 here. OnConfirmClicked does not write this caption, so
  // without the reset the first click in the next working state would resume instead of pause.
  WriteUnitProperty(MainWindow, 暂停恢复按钮, SuperBtnProperty::Caption, kWholeValue, Pool().暂停);
  WriteUnitProperty(MainWindow, 状态, LabelProperty::TextColour, kWholeValue, kBlue);
  WriteUnitProperty(MainWindow, 状态, LabelProperty::Caption, kWholeValue, Pool().已就绪);
  // Black after a pause, and OnConfirmClicked does not set this colour either.
  WriteUnitProperty(MainWindow, Quellor时间, LabelProperty::TextColour, kWholeValue, kBlue);
}

}  // namespace quellor::scheduler
