// The program's reads and writes of unit properties, and its focus command.
#include "platform/fatal.h"
#include "platform/loaded_window.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"

namespace quellor::platform {
namespace {
// Looks up the window before the unit, so that each failure has its own fatal code. The
// dereferences rely on FatalRuntimeError not returning. A window that is closing counts as not
// loaded.
Unit& UnitOrFatal(RecordId window, RecordId unit) {
  LoadedWindow* loaded = Runtime::Get().FindLoaded(window);
  if (loaded == nullptr) FatalRuntimeError(FatalFailure::WindowNotLoaded);
  Unit* found = loaded->Find(unit);
  if (found == nullptr) FatalRuntimeError(FatalFailure::UnitNotFound);
  return *found;
}
}  // namespace

PropertyValue ReadUnitProperty(RecordId window, RecordId unit, int32_t property, int32_t subIndex) {
  PropertyValue value;
  // The sub-index is tested first: anything but the whole value is fatal before the unit is looked
  // up.
  if (subIndex != kWholeValue || !UnitOrFatal(window, unit).ReadProperty(property, value))
    FatalRuntimeError(FatalFailure::PropertyNotAccessible);
  return value;
}

void WriteUnitProperty(RecordId window, RecordId unit, int32_t property, int32_t subIndex, const PropertyArg& value) {
  // A value of a kind the property does not take ends here too, as WriteProperty then returns
  // false.
  if (subIndex != kWholeValue || !UnitOrFatal(window, unit).WriteProperty(property, value))
    FatalRuntimeError(FatalFailure::PropertyNotAccessible);
}

void SetUnitFocus(const UnitArgument& target) {
  Unit& unit = UnitOrFatal(target.window, target.unit);
  // A unit without a widget is skipped silently, whereas a missing one has already been fatal.
  if (QWidget* w = unit.Widget()) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace quellor::platform
