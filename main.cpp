// Quellor: at the chosen local minute, shut down, restart or put the computer on standby.
#include <cstdio>
#include <exception>

#include "platform/runtime.h"
#include "program/program_header.h"
#include "scheduler/handlers.h"

int main(int argc, char** argv) {
  const quellor::platform::ProgramHeader* header = nullptr;
  try {
    header = &quellor::program::ProgramHeader();  // lays the pool and the form data down, in GBK
  } catch (const std::exception& e) {
    // Only a C library without GBK conversion gets here.
    std::fprintf(stderr, "quellor: cannot lay the program's data down: %s\n", e.what());
    return 255;
  }
  return quellor::platform::RunApplication(argc, argv, *header, quellor::scheduler::ProgramEntry);
}
