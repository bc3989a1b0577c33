// The message dialog's template.
#include "forms/form_builder.h"
#include "forms/form_data.h"
#include "forms/ids.h"

namespace quellor::forms {

WindowTemplate MessageDialogTemplate() {
  WindowTemplate t;
  t.windowId = MessageDialog;
  t.secondId = kMessageDialogSecondId;
  t.records.push_back(Record(MessageDialogRecord, "", DataTypeCode::Window, {50, 50, 264, 93}, Shown::Yes,
                             Enabled::Yes, TabStop::No, 0));
  return t;
}

}  // namespace quellor::forms
