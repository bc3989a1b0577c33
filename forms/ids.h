// Record ids of the program's windows, units and menu items.
#pragma once

#include "platform/types.h"

namespace quellor::forms {

// The top byte of an id goes with its kind: 0x52 for a window, 0x06 for a window's own record,
// 0x16 for a unit and 0x26 for a menu or its items. The lower 24 bits are the serial, which is
// unique across both windows.
constexpr RecordId MainWindow{0x52010001};
constexpr RecordId MainWindowRecord{0x06010000};  // the window's own record
constexpr uint32_t kMainWindowSecondId = 0x1901000a;

namespace main_window {
// Listed in the order in which MainWindowTemplate stores the records.
constexpr RecordId 组合框1{0x16010095};
constexpr RecordId 托盘图标1{0x16010091};
constexpr RecordId 超级菜单1{0x1601008b};
constexpr RecordId TrayMenu{0x26010087};
constexpr RecordId OpenMainWindowItem{0x26010088};
constexpr RecordId TrayMenuSeparator{0x26010089};
constexpr RecordId ExitItem{0x2601008a};
constexpr RecordId 状态{0x1601006b};
constexpr RecordId 最小化按钮{0x16010065};
constexpr RecordId 关闭按钮{0x16010066};
constexpr RecordId 托盘按钮{0x16010064};
constexpr RecordId 暂停恢复按钮{0x16010063};
constexpr RecordId 取消按钮{0x16010062};
constexpr RecordId 确认按钮{0x16010061};
constexpr RecordId 外形框4{0x1601005c};
constexpr RecordId 外形框3{0x1601005b};
constexpr RecordId 外形框2{0x1601005a};
constexpr RecordId 外形框1{0x16010059};
constexpr RecordId 时钟2{0x16010045};
constexpr RecordId 系统设定时间{0x16010043};
constexpr RecordId 标签6{0x16010042};
constexpr RecordId 时钟1{0x1601001f};
constexpr RecordId Quellor时间{0x16010009};
constexpr RecordId 标签3{0x16010007};
constexpr RecordId Quellor分钟{0x16010005};
constexpr RecordId 标签2{0x16010004};
constexpr RecordId Quellor小时{0x16010003};
constexpr RecordId 标签1{0x16010002};
}  // namespace main_window

constexpr RecordId MessageDialog{0x520100a5};
constexpr RecordId MessageDialogRecord{0x060100b0};
constexpr uint32_t kMessageDialogSecondId = 0x190100a4;

namespace message_dialog {
// Some names, such as 标签1 and 外形框1, also occur in main_window with other ids, so a file should
// open only one of the two namespaces.
constexpr RecordId 超级按钮2{0x160100b1};
constexpr RecordId 超级按钮1{0x160100b2};
constexpr RecordId 标签1{0x160100b3};
constexpr RecordId 图片框1{0x160100b4};
constexpr RecordId 外形框4{0x160100b5};
constexpr RecordId 外形框3{0x160100b6};
constexpr RecordId 外形框2{0x160100b7};
// Holds the greatest serial: 0x160100b8 gives 0x100b8. A record numbered above it must raise
// kHighestRecordSerial too, or the runtime's own ids could collide with it.
constexpr RecordId 外形框1{0x160100b8};
}  // namespace message_dialog

// The greatest serial of any record above; the runtime numbers its own records after it.
constexpr uint32_t kHighestRecordSerial = 0x100b8;

}  // namespace quellor::forms
