// The runtime's operations as the program's own code calls them.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/program_header.h"
#include "platform/property_value.h"
#include "platform/text.h"
#include "platform/types.h"

namespace quellor::platform {

// A window, unit or menu item given as a command argument: window id, record id, type.
struct UnitArgument {
  RecordId window;
  RecordId unit;
  DataTypeCode type;
};

// Starts the application object and runs `programEntry` as its initialisation, then the
// end processing; returns the process's exit code.
int RunApplication(int argc, char** argv, const ProgramHeader& header, int32_t (*programEntry)());

void StartRuntime();
// Adds a routine to the end-routine list unless it is already there.
void RegisterEndRoutine(void (*routine)());
// Loads the start window non-modally; a failure is fatal and does not return.
void LoadStartWindow(RecordId window);
// Dispatches events until no window of the program is left.
void RunMessageLoop();
// Runs the end processing and ends the process with `code`.
[[noreturn]] void EndProgram(int32_t code);

PropertyValue ReadUnitProperty(RecordId window, RecordId unit, int32_t property, int32_t subIndex);
void WriteUnitProperty(RecordId window, RecordId unit, int32_t property, int32_t subIndex, const PropertyArg& value);

// A unit type's own property names.
template <typename T>
concept PropertyName = std::is_enum_v<T>;

// The same, with a unit type's own property names.
template <PropertyName Property>
PropertyValue ReadUnitProperty(RecordId window, RecordId unit, Property property, int32_t subIndex) {
  return ReadUnitProperty(window, unit, static_cast<int32_t>(property), subIndex);
}
template <PropertyName Property>
void WriteUnitProperty(RecordId window, RecordId unit, Property property, int32_t subIndex, const PropertyArg& value) {
  WriteUnitProperty(window, unit, static_cast<int32_t>(property), subIndex, value);
}

// Keyboard focus to a unit, or to the window itself when given its own record.
void SetUnitFocus(const UnitArgument& target);

// Loads a window; modal: runs a nested loop and returns once it has been destroyed.
int32_t LoadWindow(const UnitArgument& window, std::optional<UnitArgument> parent, bool modal);
// Closes a window: deferred unless `atOnce` is true.
void DestroyWindowOrUnit(const UnitArgument& window, std::optional<bool> atOnce = std::nullopt);

// Pops the sub-items of a menu record up at the cursor, tray style.
void PopupTrayMenu(const UnitArgument& window, const UnitArgument& menu);

}  // namespace quellor::platform
