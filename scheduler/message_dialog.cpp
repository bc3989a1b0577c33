// The message dialog: ShowMessageDialog hands the message over in the four globals, the
// dialog's handlers read them when it is created and write the outcome when a button closes it.
#include <cstring>

#include "forms/constant_pool.h"
#include "forms/ids.h"
#include "platform/runtime.h"
#include "platform/units/label.h"
#include "platform/units/pic_box.h"
#include "scheduler/globals.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {

using namespace platform;
using namespace forms::message_dialog;
using forms::MessageDialog;
using forms::Pool;

namespace {
constexpr UnitArgument kDialog{MessageDialog, forms::MessageDialogRecord, DataTypeCode::Window};
}

int32_t ShowMessageDialog(const char* text, int32_t iconKind, int32_t buttonKind) {
  // 1. A copy of the text with its NUL, made first: the text may be MessageText itself.
  Text copy;
  if (text != nullptr) {
    const size_t size = static_cast<size_t>(GetTextLength(text)) + 1;
    auto* block = static_cast<char*>(AllocateMemory(size));
    std::memcpy(block, text, size);
    copy = Text::Adopt(block);
  }
  // 2. The copy replaces the text of the previous showing.
  MessageText.Free();
  MessageText = std::move(copy);
  // 3.
  MessageIconKind = iconKind;
  MessageButtonKind = buttonKind;
  // 4.
  MessageDialogResult = 0;
  // 5. OnMessageDialogCreated runs inside; returns once the dialog has been destroyed.
  LoadWindow(kDialog, std::nullopt, true);
  // 6.
  return MessageDialogResult == kConfirmed ? kConfirmed : kNotConfirmed;
}

void OnMessageDialogCreated() {
  // 1. The focus on the dialog itself, so that neither button has it.
  SetUnitFocus(kDialog);
  // 2.
  WriteUnitProperty(MessageDialog, 标签1, LabelProperty::Caption, kWholeValue, MessageText);
  // 3. Any other kind keeps the design picture, the error icon.
  if (MessageIconKind == kErrorIcon)
    WriteUnitProperty(MessageDialog, 图片框1, PicBoxProperty::Picture, kWholeValue, Pool().ErrorIcon);
  else if (MessageIconKind == kQuestionIcon)
    WriteUnitProperty(MessageDialog, 图片框1, PicBoxProperty::Picture, kWholeValue, Pool().QuestionIcon);
  else if (MessageIconKind == kSuccessIcon)
    WriteUnitProperty(MessageDialog, 图片框1, PicBoxProperty::Picture, kWholeValue, Pool().SuccessIcon);
  // 4. The confirm button alone, right of the middle.
  if (MessageButtonKind == kConfirmOnly) {
    WriteUnitProperty(MessageDialog, 超级按钮2, common_property::Visible, kWholeValue, false);
    WriteUnitProperty(MessageDialog, 超级按钮1, common_property::Left, kWholeValue, 117);
  }
}

// The dialog closes once the handler has returned.
void OnDialogConfirmClicked() {
  MessageDialogResult = kConfirmed;
  DestroyWindowOrUnit(kDialog);
}

void OnDialogCancelClicked() {
  MessageDialogResult = kNotConfirmed;
  DestroyWindowOrUnit(kDialog);
}

}  // namespace quellor::scheduler
