// Window buttons and the notification area: each handler is one runtime call.
#include "forms/ids.h"
#include "platform/runtime.h"
#include "platform/units/window.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {

using namespace platform;
using namespace forms::main_window;
using forms::MainWindow;
using forms::MainWindowRecord;

// The window is minimised but not hidden, unlike in OnTrayButtonClicked.
void OnMinimizeClicked() {
  WriteUnitProperty(MainWindow, MainWindowRecord, WindowProperty::Position, kWholeValue, window_position::Minimised);
}

// The state is not looked at: an action still waiting is dropped with the program.
void OnCloseClicked() { EndProgram(0); }

// Hides the window and touches no timer, so a running check goes on while the window is out of
// sight.
void OnTrayButtonClicked() {
  WriteUnitProperty(MainWindow, MainWindowRecord, common_property::Visible, kWholeValue, false);
}

void OnTrayIconClicked() {
  WriteUnitProperty(MainWindow, MainWindowRecord, common_property::Visible, kWholeValue, true);
}

// Opens the menu and nothing more; OnOpenMainWindowChosen and OnExitChosen act on the choice.
void OnTrayIconRightClicked() {
  PopupTrayMenu(UnitArgument{MainWindow, MainWindowRecord, DataTypeCode::Window},
                UnitArgument{MainWindow, TrayMenu, DataTypeCode::Menu});
}

void OnOpenMainWindowChosen() {
  WriteUnitProperty(MainWindow, MainWindowRecord, common_property::Visible, kWholeValue, true);
}

void OnExitChosen() { EndProgram(0); }

}  // namespace quellor::scheduler
