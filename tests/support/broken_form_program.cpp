// The program with its form data spoilt on purpose: `no-main-window` leaves the main
// window's template out, `truncated` cuts the form data short.
#include <cstdio>
#include <cstring>
#include <string>

#include "forms/form_data.h"
#include "platform/form_data_io.h"
#include "platform/runtime.h"
#include "program/program_header.h"
#include "scheduler/handlers.h"

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "no-main-window") != 0 && std::strcmp(argv[1], "truncated") != 0)) {
    std::fprintf(stderr, "usage: %s no-main-window|truncated\n", argv[0]);
    return 2;
  }
  static std::string formData;
  if (std::strcmp(argv[1], "no-main-window") == 0)
    formData = quellor::platform::WriteFormData({quellor::forms::MessageDialogTemplate()});
  else
    formData = quellor::forms::FormData().substr(0, quellor::forms::FormData().size() / 2);
  static quellor::platform::ProgramHeader header = quellor::program::ProgramHeader();
  header.formData = formData.data();
  header.formDataSize = static_cast<uint32_t>(formData.size());
  return quellor::platform::RunApplication(argc, argv, header, quellor::scheduler::ProgramEntry);
}
