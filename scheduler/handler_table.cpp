#include "scheduler/handler_table.h"

#include "forms/handler_slots.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {
namespace {

using platform::EventArgs;
using platform::HandlerEntry;

int32_t Arg(EventArgs args, size_t i) { return i < args.size() ? args[i] : 0; }

template <void (*Handler)()>
constexpr HandlerEntry NoArguments(const char* name) {
  return {name, [](EventArgs) { Handler(); }};
}

constexpr HandlerEntry kEntries[] = {
    NoArguments<OnActionSelected>("OnActionSelected"),
    NoArguments<OnTrayIconClicked>("OnTrayIconClicked"),
    NoArguments<OnTrayIconRightClicked>("OnTrayIconRightClicked"),
    NoArguments<OnMinimizeClicked>("OnMinimizeClicked"),
    NoArguments<OnCloseClicked>("OnCloseClicked"),
    NoArguments<OnTrayButtonClicked>("OnTrayButtonClicked"),
    NoArguments<OnPauseResumeClicked>("OnPauseResumeClicked"),
    NoArguments<OnCancelClicked>("OnCancelClicked"),
    NoArguments<OnConfirmClicked>("OnConfirmClicked"),
    NoArguments<OnClockTimerTick>("OnClockTimerTick"),
    NoArguments<OnCheckTimerTick>("OnCheckTimerTick"),
    {"OnMinuteBoxKeyUp", [](EventArgs a) { OnMinuteBoxKeyUp(Arg(a, 0), Arg(a, 1)); }},
    NoArguments<OnHourBoxChanged>("OnHourBoxChanged"),
    NoArguments<OnOpenMainWindowChosen>("OnOpenMainWindowChosen"),
    NoArguments<OnExitChosen>("OnExitChosen"),
    NoArguments<OnMessageDialogCreated>("OnMessageDialogCreated"),
    NoArguments<OnDialogConfirmClicked>("OnDialogConfirmClicked"),
    NoArguments<OnDialogCancelClicked>("OnDialogCancelClicked"),
};
static_assert(std::size(kEntries) == static_cast<size_t>(forms::HandlerSlot::Count), "one entry per handler slot");

}  // namespace

const platform::HandlerTable kHandlerTable{static_cast<uint32_t>(std::size(kEntries)), kEntries};

}  // namespace quellor::scheduler
