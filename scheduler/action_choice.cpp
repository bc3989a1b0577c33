// Action choice and hour box advance.
#include "scheduler/handlers.h"

namespace quellor::scheduler {

void OnActionSelected() {}
void OnHourBoxChanged() {}

}  // namespace quellor::scheduler
