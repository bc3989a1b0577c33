// Window buttons and the notification area.
#include "scheduler/handlers.h"

namespace quellor::scheduler {

void OnMinimizeClicked() {}
void OnCloseClicked() {}
void OnTrayButtonClicked() {}
void OnTrayIconClicked() {}
void OnTrayIconRightClicked() {}
void OnOpenMainWindowChosen() {}
void OnExitChosen() {}

}  // namespace quellor::scheduler
