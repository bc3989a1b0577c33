/*
 * Gathers the constant pool, the form data, the handler table and the support libraries into one
 * header for the runtime. The first call builds it, and later calls return the same object.
 */
#include "program/program_header.h"

#include "forms/constant_pool.h"
#include "forms/form_data.h"
#include "forms/ids.h"
#include "platform/support_libraries.h"
#include "scheduler/handler_table.h"

namespace quellor::program {
namespace {
// Notified of the start in this order, and of the end in the same order.
const platform::SupportLibrary* const kLibraries[] = {
    &platform::CoreSupportLibrary,       &platform::OsInterfaceSupportLibrary, &platform::ExtendedUiSupportLibrary,
    &platform::MenuDrawerSupportLibrary, &platform::TrayIconSupportLibrary,
};
constexpr uint32_t kBuildKind = 3;
}  // namespace

const platform::ProgramHeader& ProgramHeader() {
  // The static keeps the addresses and sizes read at the first call, so the pool and the form data
  // must stay in place afterwards.
  static const platform::ProgramHeader header{
      kBuildKind,
      forms::kHighestRecordSerial,
      &scheduler::kHandlerTable,
      forms::Pool().begin,
      static_cast<uint32_t>(forms::Pool().size),
      forms::FormData().data(),
      static_cast<uint32_t>(forms::FormData().size()),
      static_cast<uint32_t>(std::size(kLibraries)),
      kLibraries,
  };
  return header;
}

}  // namespace quellor::program
