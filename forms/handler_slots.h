// The program's handlers, each named once: the form data binds an event to a handler by its
// slot, the handler's offset in the program's handler table, which is laid down from this list.
#pragma once

#include <cstdint>

// X(name) for each handler, in slot order. The handler is the routine of that name in
// quellor::scheduler (scheduler/handlers.h); its parameters take the event's arguments in order.
#define QUELLOR_HANDLERS(X) \
  X(OnActionSelected)       \
  X(OnTrayIconClicked)      \
  X(OnTrayIconRightClicked) \
  X(OnMinimizeClicked)      \
  X(OnCloseClicked)         \
  X(OnTrayButtonClicked)    \
  X(OnPauseResumeClicked)   \
  X(OnCancelClicked)        \
  X(OnConfirmClicked)       \
  X(OnClockTimerTick)       \
  X(OnCheckTimerTick)       \
  X(OnMinuteBoxKeyUp)       \
  X(OnHourBoxChanged)       \
  X(OnOpenMainWindowChosen) \
  X(OnExitChosen)           \
  X(OnMessageDialogCreated) \
  X(OnDialogConfirmClicked) \
  X(OnDialogCancelClicked)

namespace quellor::forms {

enum class HandlerSlot : int32_t {
#define QUELLOR_HANDLER_SLOT(name) name,
  QUELLOR_HANDLERS(QUELLOR_HANDLER_SLOT)  // one slot per handler, in list order
#undef QUELLOR_HANDLER_SLOT
  Count,
};

}  // namespace quellor::forms
