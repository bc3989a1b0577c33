// The program's own routines: start-up and end, the message dialog, and the event handlers.
#pragma once

#include <cstdint>

namespace quellor::scheduler {

// Start-up and end
int32_t ProgramEntry();
void EmptyInitRoutine();
int32_t RunStartRoutine();
void EmptyStartRoutine();
void FreeMessageTextAtExit();

// Live clock
void OnClockTimerTick();

// Time entry and validation
void OnConfirmClicked();
void OnMinuteBoxKeyUp(int32_t keyCode, int32_t modifierState);

// Action choice and hour box advance
void OnActionSelected();
void OnHourBoxChanged();

// Scheduled check
void OnCheckTimerTick();

// Pause, resume and cancel
void OnPauseResumeClicked();
void OnCancelClicked();

// Window buttons and notification area
void OnMinimizeClicked();
void OnCloseClicked();
void OnTrayButtonClicked();
void OnTrayIconClicked();
void OnTrayIconRightClicked();
void OnOpenMainWindowChosen();
void OnExitChosen();

// Message dialog
constexpr int32_t kErrorIcon = 1, kQuestionIcon = 2, kSuccessIcon = 3;  // MessageIconKind
constexpr int32_t kConfirmOnly = 1;                                     // MessageButtonKind
constexpr int32_t kConfirmed = 1, kNotConfirmed = 2;                    // ShowMessageDialog's result
int32_t ShowMessageDialog(const char* text, int32_t iconKind, int32_t buttonKind);
void OnMessageDialogCreated();
void OnDialogConfirmClicked();
void OnDialogCancelClicked();

}  // namespace quellor::scheduler
