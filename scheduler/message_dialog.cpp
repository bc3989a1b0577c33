// The message dialog.
#include "scheduler/handlers.h"

namespace quellor::scheduler {

int32_t ShowMessageDialog(const char* text, int32_t iconKind, int32_t buttonKind) { return 2; }
void OnMessageDialogCreated() {}
void OnDialogConfirmClicked() {}
void OnDialogCancelClicked() {}

}  // namespace quellor::scheduler
