// The program's assembly: what ties its pool, its form data and its handlers together.
#pragma once

#include "platform/program_header.h"

namespace quellor::program {

// What the program hands the runtime: its pool, its form data, its handlers and libraries.
const platform::ProgramHeader& ProgramHeader();

}  // namespace quellor::program
