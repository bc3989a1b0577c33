// The message dialog: a frameless white 264 × 93 window with an icon, a wrapped message and
// a confirm and a cancel button, in stored order (the first stored unit lies on top). Its
// created handler fills the message in and picks the icon and the buttons before it shows.
#include "forms/form_builder.h"
#include "forms/form_data.h"
#include "forms/ids.h"
#include "platform/units/label.h"
#include "platform/units/pic_box.h"
#include "platform/units/super_btn.h"
#include "platform/units/window.h"

namespace quellor::forms {
namespace {

using namespace message_dialog;
using namespace platform;

// Unlike the main window's buttons these press sideways and are a touch lighter.
constexpr TextButtonLook kButtonLook{press_style::LeftToRight, 0xe5bd33};

RecordTemplate OwnRecord() {
  RecordTemplate r = FramelessWindowRecord(MessageDialogRecord, {50, 50, 264, 93}, "添加", 1);
  Bind(r, static_cast<int32_t>(WindowEvent::Created), HandlerSlot::OnMessageDialogCreated);
  return r;
}

RecordTemplate MessageLabel() {
  RecordTemplate r = TextLabel(标签1, "标签1", {80, 20, 168, 36}, "嘿嘿嘿嘿嘿嘿嘿嘿嘿", 0x000000, -12, 400, 0);
  SetInt(r, P(LabelProperty::WordWrap), 1);
  return r;
}

RecordTemplate Icon() {
  using B = PicBoxProperty;
  RecordTemplate r =
      Record(图片框1, "图片框1", DataTypeCode::PicBox, {16, 16, 48, 48}, Shown::Yes, Enabled::Yes, TabStop::No, 0);
  SetInt(r, P(B::Border), 0);
  SetInt(r, P(B::BackColour), kWhite);
  SetBytes(r, P(B::Picture), PictureFile("error_icon.png"));
  SetInt(r, P(B::DisplayMode), pic_box_mode::Stretched);
  SetInt(r, P(B::Animation), 1);
  SetText(r, P(B::Text13), "");
  SetText(r, P(B::Text14), "");
  return r;
}

}  // namespace

WindowTemplate MessageDialogTemplate() {
  WindowTemplate t;
  t.windowId = MessageDialog;
  t.secondId = kMessageDialogSecondId;
  auto& r = t.records;
  r.push_back(OwnRecord());
  r.push_back(TextButton(超级按钮2, "超级按钮2", {168, 64, 69, 22}, Enabled::Yes, 0, "取消",
                         HandlerSlot::OnDialogCancelClicked, kButtonLook));
  r.push_back(TextButton(超级按钮1, "超级按钮1", {84, 64, 69, 22}, Enabled::Yes, 0, "确认",
                         HandlerSlot::OnDialogConfirmClicked, kButtonLook));
  r.push_back(MessageLabel());
  r.push_back(Icon());
  // The frame: bottom, top, right and left edge; the window cuts off what runs past it.
  r.push_back(FrameLine(外形框4, "外形框4", {0, 92, 312, 1}));
  r.push_back(FrameLine(外形框3, "外形框3", {0, 0, 312, 1}));
  r.push_back(FrameLine(外形框2, "外形框2", {263, 0, 1, 141}));
  r.push_back(FrameLine(外形框1, "外形框1", {0, 0, 1, 141}));
  return t;
}

}  // namespace quellor::forms
