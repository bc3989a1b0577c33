// The main window: a frameless white 237 × 123 window with its units and the tray menu,
// in stored order (the first stored unit lies on top).
#include "forms/form_builder.h"
#include "forms/form_data.h"
#include "forms/ids.h"
#include "platform/units/combo_box.h"
#include "platform/units/edit_box.h"
#include "platform/units/label.h"
#include "platform/units/shape_box.h"
#include "platform/units/super_btn.h"
#include "platform/units/supper_menu.h"
#include "platform/units/timer.h"
#include "platform/units/tray_icon.h"
#include "platform/units/window.h"

namespace quellor::forms {
namespace {

using namespace main_window;
using namespace platform;
using enum DataTypeCode;

// Shared by the window's four text buttons; their resting background matches the frame.
constexpr TextButtonLook kButtonLook{press_style::TopToBottom, kFrameBlue};

// Adds the two properties that the dialog's own record does not store.
RecordTemplate OwnRecord() {
  RecordTemplate r = FramelessWindowRecord(MainWindowRecord, {50, 50, 237, 123}, "Quellor", 0);
  SetInt(r, P(WindowProperty::PlayCount), 0);
  SetInt(r, P(WindowProperty::KeepCaptionActive), 0);
  return r;
}

RecordTemplate ActionList() {
  RecordTemplate r = Record(组合框1, "组合框1", ComboBox, {8, 6, 48, 25}, Shown::Yes, Enabled::Yes, TabStop::Yes, 0);
  SetInt(r, P(ComboBoxProperty::Type), 2);
  SetInt(r, P(ComboBoxProperty::MaximumTextLength), 0);
  SetInt(r, P(ComboBoxProperty::Sorted), 0);
  SetInt(r, P(ComboBoxProperty::ExtraLineSpacing), 1);
  SetInt(r, P(ComboBoxProperty::TextColour), 0x000000);
  SetInt(r, P(ComboBoxProperty::BackColour), kWhite);
  SetFont(r, P(ComboBoxProperty::Font), -12, 400);
  // Counts from 0, so 关机 is selected at the start; reordering the items below changes that choice.
  SetInt(r, P(ComboBoxProperty::CurrentSelection), 0);
  SetItems(r, P(ComboBoxProperty::Items), {"关机", "重启", "待机"});
  Bind(r, 0, HandlerSlot::OnActionSelected);
  return r;
}

// Visibility is stored twice with different values: the record is hidden as a unit of the window,
// while the tray icon's own Shown property is 1. The handlers are bound to the release of a mouse
// button, not to the press.
RecordTemplate NotificationIcon() {
  RecordTemplate r =
      Record(托盘图标1, "托盘图标1", TrayIcon, {152, 8, 24, 24}, Shown::No, Enabled::Yes, TabStop::No, 0);
  SetBytes(r, P(TrayIconProperty::Icon), PictureFile("gear16.png"));
  SetText(r, P(TrayIconProperty::ToolTip), "");
  SetInt(r, P(TrayIconProperty::Shown), 1);
  Bind(r, static_cast<int32_t>(TrayIconEvent::LeftButtonUp), HandlerSlot::OnTrayIconClicked);
  Bind(r, static_cast<int32_t>(TrayIconEvent::RightButtonUp), HandlerSlot::OnTrayIconRightClicked);
  return r;
}

RecordTemplate SupperMenuRecord() {
  RecordTemplate r =
      Record(超级菜单1, "超级菜单1", SupperMenu, {128, 8, 24, 24}, Shown::No, Enabled::Yes, TabStop::No, 0);
  using M = SupperMenuProperty;
  SetInt(r, P(M::Style), 0);
  SetInt(r, P(M::MenuBackColour), 0xffffff);
  SetInt(r, P(M::TextColour), 0);
  SetInt(r, P(M::DisabledTextColour), 0x8d8d8d);
  // Colours have blue in the high byte and red in the low one, as kFrameBlue shows, so 0xff8800 is
  // a blue and 0x0000ff a red.
  SetInt(r, P(M::HighlightTextColour), 0xff8800);
  SetInt(r, P(M::SideBarColour), 0xeeeeed);
  SetInt(r, P(M::SideBarEdgeColour), 0xeeeeed);
  SetInt(r, P(M::HighlightBackColour), 0xccf4ff);
  SetInt(r, P(M::HighlightBorderColour), 0x9dd7ff);
  SetInt(r, P(M::CheckColour), 0xff8800);
  SetInt(r, P(M::BorderColour), 0xccc3b7);
  // Five entries pairing the ids 0x26013753 to 0x26013757 with the numbers 0 to 4.
  std::string table;
  // Writes the low byte first whatever the machine's byte order: 0x26013753 becomes 53 37 01 26.
  auto word = [&table](uint32_t v) {
    for (int i = 0; i < 4; ++i) table += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // The count comes before the pairs, so the table is 4 + 5 × 8 = 44 bytes long. Changing the
  // number of entries means changing both this word and the loop's bound.
  word(5);
  // The comma joins both calls into one loop body, so each id is followed at once by its number.
  for (uint32_t i = 0; i < 5; ++i) word(0x26013753 + i), word(i);
  SetBytes(r, P(M::ItemIdTable), table);
  SetBytes(r, P(M::Images), "");
  SetInt(r, P(M::SeparatorColour), 0xd8e9ec);
  SetFont(r, P(M::Font), -12, 400);
  return r;
}

// The caption is empty and the button shows one of two pictures, one for the mouse outside and one
// for the mouse over it. Both are read here, so a missing file throws while the template is built.
RecordTemplate PictureButton(RecordId id, std::string_view name, Place place, const char* picOut, const char* picIn,
                             HandlerSlot handler) {
  using B = SuperBtnProperty;
  RecordTemplate r = Record(id, name, SuperBtn, place, Shown::Yes, Enabled::Yes, TabStop::Yes, 0);
  ButtonCommon(r);
  SetText(r, P(B::Caption), "");
  SetInt(r, P(B::AlignStyle), 0);
  SetInt(r, P(B::PressStyle), 0);
  SetInt(r, P(B::DrawBorder), 1);
  for (B colour : {B::FgColorOut, B::BkColorOut, B::FgColorIn, B::BkColorIn, B::FgColorFocus, B::BkColorFocus,
                   B::TransColorOut, B::TransColorIn})
    SetInt(r, P(colour), kWhite);
  // Set apart from the loop above because the disabled state gets kDefaultColour instead of white.
  SetInt(r, P(B::TransColorDisabled), static_cast<int32_t>(kDefaultColour));
  SetBytes(r, P(B::PicOut), PictureFile(picOut));
  SetBytes(r, P(B::PicIn), PictureFile(picIn));
  Bind(r, 0, handler);
  return r;
}

// Builds the hour and the minute box alike; they differ in id, name, place and tab order, and each
// caller binds its own event.
RecordTemplate TimeBox(RecordId id, std::string_view name, Place place, int32_t tabOrder) {
  using E = EditBoxProperty;
  RecordTemplate r = Record(id, name, EditBox, place, Shown::Yes, Enabled::Yes, TabStop::Yes, tabOrder);
  SetText(r, P(E::Content), "");
  SetInt(r, P(E::Border), 1);
  SetInt(r, P(E::TextColour), 0xff8800);
  SetInt(r, P(E::BackColour), kWhite);
  SetFont(r, P(E::Font), -16, 400);
  SetInt(r, P(E::HideSelection), 1);
  // Two characters are enough for an hour or a minute with its leading zero, such as 07.
  SetInt(r, P(E::MaximumLength), 2);
  SetInt(r, P(E::MultiLine), 0);
  SetInt(r, P(E::ScrollBars), 0);
  SetInt(r, P(E::Alignment), 0);
  SetInt(r, P(E::InputMode), input_mode::Digits);
  SetInt(r, P(E::PasswordChar), '*');
  SetInt(r, P(E::CaseConversion), 0);
  SetInt(r, P(E::LowerLimit), 0);
  // Both boxes store the same limits, 0 to 100, so the narrower ranges 00-23 and 00-59 are not
  // expressed in this record.
  SetInt(r, P(E::UpperLimit), 100);
  SetInt(r, P(E::SelectionStart), 0);
  SetInt(r, P(E::SelectionLength), 0);
  return r;
}

RecordTemplate TimerRecord(RecordId id, std::string_view name, Place place, std::optional<int32_t> interval,
                           HandlerSlot handler) {
  RecordTemplate r = Record(id, name, Timer, place, Shown::No, Enabled::Yes, TabStop::No, 0);
  // Without an interval the property is left out altogether, which is not the same as storing 0.
  if (interval) SetInt(r, P(TimerProperty::Interval), *interval);
  Bind(r, 0, handler);
  return r;
}

}  // namespace

// The window's own record goes first, then the units from top to bottom. Moving a push_back
// changes which unit covers another where they overlap.
WindowTemplate MainWindowTemplate() {
  WindowTemplate t;
  t.windowId = MainWindow;
  t.secondId = kMainWindowSecondId;
  auto& r = t.records;
  r.push_back(OwnRecord());
  r.push_back(ActionList());
  r.push_back(NotificationIcon());
  r.push_back(SupperMenuRecord());
  // The menu is at level 0 and its three entries follow at level 1. No parent id is stored, so
  // order and level are what tie the entries to the menu; keep the four records together.
  r.push_back(MenuRecord(TrayMenu, 0, "menu", true));
  // Held in a variable first, because Bind changes the record in place before it is moved into the
  // list.
  RecordTemplate open = MenuRecord(OpenMainWindowItem, 1, "打开主界面", false);
  Bind(open, 0, HandlerSlot::OnOpenMainWindowChosen);
  r.push_back(std::move(open));
  r.push_back(MenuRecord(TrayMenuSeparator, 1, "-", false));
  RecordTemplate exit = MenuRecord(ExitItem, 1, "退出程序", false);
  Bind(exit, 0, HandlerSlot::OnExitChosen);
  r.push_back(std::move(exit));
  r.push_back(TextLabel(状态, "状态", {151, 35, 62, 32}, "已就绪", 0xff8800, -19, 700, 0));
  r.push_back(PictureButton(最小化按钮, "最小化按钮", {175, 2, 30, 27}, "minimize_out.png", "minimize_in.png",
                            HandlerSlot::OnMinimizeClicked));
  r.push_back(PictureButton(关闭按钮, "关闭按钮", {205, 2, 30, 27}, "close_out.png", "close_in.png",
                            HandlerSlot::OnCloseClicked));
  // This button and the next two start disabled; of the text buttons only 确认 can be pressed when
  // the window opens.
  r.push_back(TextButton(托盘按钮, "托盘按钮", {184, 72, 48, 22}, Enabled::No, 0, "托盘",
                         HandlerSlot::OnTrayButtonClicked, kButtonLook));
  r.push_back(TextButton(暂停恢复按钮, "暂停恢复按钮", {134, 72, 48, 22}, Enabled::No, 0, "暂停",
                         HandlerSlot::OnPauseResumeClicked, kButtonLook));
  // The tab order runs from the hour box (1) through the minute box (2) and 确认 (3) to this button
  // (4).
  r.push_back(TextButton(取消按钮, "取消按钮", {184, 96, 48, 22}, Enabled::No, 4, "取消", HandlerSlot::OnCancelClicked,
                         kButtonLook));
  r.push_back(TextButton(确认按钮, "确认按钮", {134, 96, 48, 22}, Enabled::Yes, 3, "确认",
                         HandlerSlot::OnConfirmClicked, kButtonLook));
  // The window is 237 × 123, so its last row is 122 and its last column 236. The horizontal edges
  // cover columns 0 to 235 and the right edge fills column 236. The vertical edges are 126 long
  // and run 3 pixels past the bottom.
  r.push_back(FrameLine(外形框4, "外形框4", {0, 122, 236, 1}));
  r.push_back(FrameLine(外形框3, "外形框3", {0, 0, 236, 1}));
  r.push_back(FrameLine(外形框2, "外形框2", {236, 0, 1, 126}));
  r.push_back(FrameLine(外形框1, "外形框1", {0, 0, 1, 126}));
  r.push_back(TimerRecord(时钟2, "时钟2", {224, 48, 32, 24}, 100, HandlerSlot::OnClockTimerTick));
  // Starts empty, so nothing shows beside 系统时间： until a text is set at run time.
  r.push_back(TextLabel(系统设定时间, "系统设定时间", {80, 94, 48, 24}, "", 0xff8800, -14, 400, 0));
  r.push_back(TextLabel(标签6, "标签6", {8, 94, 72, 24}, "系统时间：", 0x0000ff, -14, 400, 0));
  // Stored without an interval, unlike 时钟2 above.
  r.push_back(TimerRecord(时钟1, "时钟1", {224, 24, 32, 24}, std::nullopt, HandlerSlot::OnCheckTimerTick));
  r.push_back(TextLabel(Quellor时间, "Quellor时间", {80, 70, 48, 24}, "无", 0xff8800, -14, 400, 0));
  r.push_back(TextLabel(标签3, "标签3", {8, 70, 72, 24}, "关机时间：", 0x0000ff, -14, 400, 0));
  RecordTemplate minute = TimeBox(Quellor分钟, "Quellor分钟", {80, 35, 40, 32}, 2);
  // The minute box reacts when a key is released, while the hour box below is bound to event 0,
  // its change event. Swapping the two would call a handler with the wrong event's arguments.
  Bind(minute, kKeyReleasedEvent, HandlerSlot::OnMinuteBoxKeyUp);
  r.push_back(std::move(minute));
  // The colon stands in the gap between the hour box, which ends at 48, and the minute box, which
  // starts at 80.
  r.push_back(TextLabel(标签2, "标签2", {53, 34, 16, 32}, " ：", 0x000000, -16, 700, 1));
  RecordTemplate hour = TimeBox(Quellor小时, "Quellor小时", {8, 35, 40, 32}, 1);
  Bind(hour, 0, HandlerSlot::OnHourBoxChanged);
  r.push_back(std::move(hour));
  // Stored last, so it lies beneath the other units.
  r.push_back(TextLabel(标签1, "标签1", {61, 6, 65, 24}, "时间设定：", 0x000000, -14, 700, 0));
  return t;
}

}  // namespace quellor::forms
