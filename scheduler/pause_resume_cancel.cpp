// Pause, resume and cancel.
#include "scheduler/handlers.h"

namespace quellor::scheduler {

void OnPauseResumeClicked() {}
void OnCancelClicked() {}

}  // namespace quellor::scheduler
