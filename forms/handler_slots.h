// Where each handler stands in the program's handler table; the form data binds events by these offsets.
#pragma once

#include <cstdint>

namespace quellor::forms {

enum class HandlerSlot : int32_t {
  OnActionSelected,
  OnTrayIconClicked,
  OnTrayIconRightClicked,
  OnMinimizeClicked,
  OnCloseClicked,
  OnTrayButtonClicked,
  OnPauseResumeClicked,
  OnCancelClicked,
  OnConfirmClicked,
  OnClockTimerTick,
  OnCheckTimerTick,
  OnMinuteBoxKeyUp,
  OnHourBoxChanged,
  OnOpenMainWindowChosen,
  OnExitChosen,
  OnMessageDialogCreated,
  OnDialogConfirmClicked,
  OnDialogCancelClicked,
  Count,
};

}  // namespace quellor::forms
