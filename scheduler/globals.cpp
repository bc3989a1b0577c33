/*
 * Defines the storage that ShowMessageDialog and the dialog's handlers share.
 */
#include "scheduler/globals.h"

namespace quellor::scheduler {

platform::Text MessageText;
int32_t MessageIconKind = 0;
int32_t MessageButtonKind = 0;
int32_t MessageDialogResult = 0;

}  // namespace quellor::scheduler
