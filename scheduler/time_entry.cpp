// Time entry and validation.
#include "scheduler/handlers.h"

namespace quellor::scheduler {

void OnConfirmClicked() {}
void OnMinuteBoxKeyUp(int32_t keyCode, int32_t modifierState) {}

}  // namespace quellor::scheduler
