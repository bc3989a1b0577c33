// Action choice and hour box advance.
#include "forms/constant_pool.h"
#include "forms/ids.h"
#include "platform/runtime.h"
#include "platform/units/combo_box.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {

using namespace platform;
using namespace forms::main_window;
using forms::MainWindow;
using forms::Pool;

void OnActionSelected() {
  const int32_t selection =
      ReadUnitProperty(MainWindow, 组合框1, ComboBoxProperty::CurrentSelection, kWholeValue).Integer();
  // With no entry selected (-1) no branch is taken and the caption stays as it was.
  if (selection == 0)
    WriteUnitProperty(MainWindow, 标签3, LabelProperty::Caption, kWholeValue, Pool().关机时间);
  else if (selection == 1)
    WriteUnitProperty(MainWindow, 标签3, LabelProperty::Caption, kWholeValue, Pool().重启时间);
  else if (selection == 2)
    WriteUnitProperty(MainWindow, 标签3, LabelProperty::Caption, kWholeValue, Pool().待机时间);
}

// Runs on changes made by the program too, such as OnCancelClicked emptying the box.
void OnHourBoxChanged() {
  Text hour = ReadUnitProperty(MainWindow, Quellor小时, EditBoxProperty::Content, kWholeValue).TakeText();
  // The length counts bytes: "12" gives 2, and so does one Chinese character in GBK. An absent
  // text is measured as the empty text, so it gives 0.
  const int32_t length = GetTextLength(hour.IsAbsent() ? Pool().空文本 : hour.Get());
  hour.Free();
  // Exactly 2, so emptying the box or deleting down to one byte leaves the focus alone.
  if (length == 2) SetUnitFocus({MainWindow, Quellor分钟, DataTypeCode::EditBox});
}

}  // namespace quellor::scheduler
