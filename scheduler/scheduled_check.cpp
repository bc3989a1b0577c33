// The scheduled check and the system action.
#include "scheduler/handlers.h"

namespace quellor::scheduler {

void OnCheckTimerTick() {}

}  // namespace quellor::scheduler
