/*
 * Turns a record into a live unit of the matching class by a switch over the record's type code.
 * It only constructs the object: Create is not called here, so the unit shows nothing yet.
 */
#include "platform/unit_factory.h"

#include <cassert>

#include "platform/units/combo_box.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/menu_item.h"
#include "platform/units/pic_box.h"
#include "platform/units/shape_box.h"
#include "platform/units/super_btn.h"
#include "platform/units/supper_menu.h"
#include "platform/units/timer.h"
#include "platform/units/tray_icon.h"
#include "platform/units/window.h"

namespace quellor::platform {

// The result owns the unit, while the unit only refers to the window and the record, which must
// both stay alive as long as it does.
std::unique_ptr<Unit> CreateUnit(LoadedWindow& window, const RecordTemplate& record) {
  // There is no default label, so a compiler that checks enum switches can warn when a new type
  // code has no case.
  switch (record.type) {
    case DataTypeCode::Window: return std::make_unique<WindowUnit>(window, record);
    case DataTypeCode::Menu: return std::make_unique<MenuItemUnit>(window, record);
    case DataTypeCode::EditBox: return std::make_unique<EditBoxUnit>(window, record);
    case DataTypeCode::ShapeBox: return std::make_unique<ShapeBoxUnit>(window, record);
    case DataTypeCode::Label: return std::make_unique<LabelUnit>(window, record);
    case DataTypeCode::ComboBox: return std::make_unique<ComboBoxUnit>(window, record);
    case DataTypeCode::Timer: return std::make_unique<TimerUnit>(window, record);
    case DataTypeCode::SuperBtn: return std::make_unique<SuperBtnUnit>(window, record);
    case DataTypeCode::SupperMenu: return std::make_unique<SupperMenuUnit>(window, record);
    case DataTypeCode::TrayIcon: return std::make_unique<TrayIconUnit>(window, record);
    case DataTypeCode::PicBox: return std::make_unique<PicBoxUnit>(window, record);
  }
  // Reached only with a code that is none of the enumerators. Where assertions are compiled out,
  // the caller gets nullptr.
  assert(false && "the form reader accepted a type without a unit");
  return nullptr;
}

}  // namespace quellor::platform
