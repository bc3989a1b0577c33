// Start-up and end of the program.
#include "forms/ids.h"
#include "platform/runtime.h"
#include "scheduler/globals.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {

using namespace platform;

int32_t ProgramEntry() {
  StartRuntime();
  EmptyInitRoutine();
  RegisterEndRoutine(FreeMessageTextAtExit);
  RunStartRoutine();
  LoadStartWindow(forms::MainWindow);
  RunMessageLoop();
  return 0;
}

// Every global starts as zero or absent without it.
void EmptyInitRoutine() {}

int32_t RunStartRoutine() {
  EmptyStartRoutine();
  return 0;
}

void EmptyStartRoutine() {}

void FreeMessageTextAtExit() {
  if (!MessageText.IsAbsent()) MessageText.Free();
}

}  // namespace quellor::scheduler
