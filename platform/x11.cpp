/*
 * Talks to the X server directly for window manager hints, notification area lookup and key
 * repeat, over the connection Qt already has. Functions that fetch the connection themselves do
 * nothing or return false when the program isn't running on X11. Replies are allocated by xcb and
 * freed here, and a null reply counts as a failed request.
 */
#include "platform/x11.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
// The header names a struct member `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace quellor::platform::x11 {

// The connection belongs to Qt and must not be closed by callers. It is null on other platforms
// such as Wayland.
xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Has to run before the window is mapped: a window manager reads this property at mapping and
// expects messages for later changes. winId() creates the native window if there is none yet.
void KeepOffTaskbar(QWidget* window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = InternAtom(c, "_NET_WM_STATE");
  std::vector<xcb_atom_t> atoms;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes, so 8 bytes give 2 atoms. The states already set are kept because the
    // list is written back whole.
    atoms.assign(values, values + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  }
  std::free(reply);
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t a = InternAtom(c, name);
    if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                      atoms.data());
  xcb_flush(c);
}

void MapInNormalState(QWidget* window) {
  xcb_connection_t* c = Connection();
  // Without a native window there is no hint to correct, and winId() would create one.
  if (c == nullptr || !window->testAttribute(Qt::WA_WState_Created)) return;
  constexpr uint32_t kStateHint = 1u << 1, kNormalState = 1, kIconicState = 3;
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
  // The third value of WM_HINTS is the initial state, so at least 12 bytes are needed.
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= int(3 * sizeof(uint32_t))) {
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::vector<uint32_t> hints(values, values + xcb_get_property_value_length(reply) / sizeof(uint32_t));
    // An iconic hint left on a hidden window would make it come back minimised. The other hints
    // are written back unchanged.
    if ((hints[0] & kStateHint) && hints[2] == kIconicState) {
      hints[2] = kNormalState;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                          static_cast<uint32_t>(hints.size()), hints.data());
    }
  }
  std::free(reply);
}

xcb_atom_t TraySelection(xcb_connection_t* c) {
  char* host = nullptr;
  int display = 0, screen = 0;
  // With DISPLAY set to ":0.1" the selection is _NET_SYSTEM_TRAY_S1; a display that can't be
  // parsed counts as screen 0.
  if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
  std::free(host);
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  return InternAtom(c, name.c_str());
}

// A notification area exists while some window owns its selection. A failed request counts as not
// owned.
bool SelectionOwned(xcb_connection_t* c, xcb_atom_t selection) {
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

bool AskForDetectableAutoRepeat() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return false;
  constexpr uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  // The flag is passed as both mask and value, so other per-client flags stay as they are. With it
  // on, a held key sends repeated presses without releases between them, for Qt's events too, as
  // the connection is shared.
  xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
      c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr);
  // The reply holds the flags now in force, so this reports what the server granted, not what was
  // asked.
  const bool on = reply != nullptr && (reply->value & flag) != 0;
  std::free(reply);
  return on;
}

}  // namespace quellor::platform::x11
