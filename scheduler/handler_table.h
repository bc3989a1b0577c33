#pragma once

#include "platform/program_header.h"

namespace quellor::scheduler {

// The program's handlers by slot; the form data's handler offsets index it.
extern const platform::HandlerTable kHandlerTable;

}  // namespace quellor::scheduler
