// What the program asks of the X server itself, where Qt has no call for it: atoms, window
// states, the notification area's selection, key repeats.
#pragma once

#include <QWidget>
#include <xcb/xcb.h>

namespace quellor::platform::x11 {

// The application's X connection; nullptr where the platform has none.
xcb_connection_t* Connection();
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);

// Qt marks no window as kept off the taskbar: the state is added to the unmapped window, where
// Qt's own states are merged in when it maps it (EWMH _NET_WM_STATE).
void KeepOffTaskbar(QWidget* window);
// Qt marks a window it minimises as starting iconic (ICCCM WM_HINTS) and leaves the mark
// when the window manager restores the window: mapped again after a hide, the window
// would come back minimised. This makes a created window map in the normal state.
void MapInNormalState(QWidget* window);

// The selection that the XEmbed notification area of the screen DISPLAY names owns.
xcb_atom_t TraySelection(xcb_connection_t* c);
bool SelectionOwned(xcb_connection_t* c, xcb_atom_t selection);

// While a key is held the X server sends a release and a new press for every repeat, and
// Qt marks them as repeats only when the press has already arrived with the release. With
// detectable auto-repeat the server sends the repeated presses alone, unmarked, and one
// release when the key is let go. True when the server does so from now on.
bool AskForDetectableAutoRepeat();

}  // namespace quellor::platform::x11
