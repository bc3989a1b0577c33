// The five support libraries whose units and commands the program uses.
#pragma once

#include <initializer_list>

#include "platform/program_header.h"

namespace quellor::platform {

extern const SupportLibrary CoreSupportLibrary;
extern const SupportLibrary OsInterfaceSupportLibrary;
extern const SupportLibrary ExtendedUiSupportLibrary;
extern const SupportLibrary MenuDrawerSupportLibrary;
extern const SupportLibrary TrayIconSupportLibrary;

// A library's unit raises its events through the callback the runtime handed the library.
void RaiseLibraryEvent(const SupportLibrary& library, RecordId window, RecordId unit, int32_t event,
                       std::initializer_list<int32_t> args = {});

}  // namespace quellor::platform
