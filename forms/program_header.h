#pragma once

#include "platform/program_header.h"

namespace quellor::forms {

// What the program hands the runtime: its pool, its form data, its handlers and libraries.
const platform::ProgramHeader& ProgramHeader();

}  // namespace quellor::forms
