// Quellor: at the chosen local minute, shut down, restart or put the computer on standby.
#include "forms/program_header.h"
#include "platform/runtime.h"
#include "scheduler/handlers.h"

int main(int argc, char** argv) {
  return quellor::platform::RunApplication(argc, argv, quellor::forms::ProgramHeader(),
                                           quellor::scheduler::ProgramEntry);
}
