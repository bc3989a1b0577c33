#include "platform/input_gate.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/runtime_state.h"
#include "platform/units/window.h"
#include "platform/x11.h"

namespace quellor::platform {
namespace {
InputGate* g_gate = nullptr;

enum class Kind { None, Key, Pointer, Entering, Drop, Close };

Kind KindOf(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod: return Kind::Key;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: return Kind::Pointer;
    // The pointer coming over a unit: what a hover look starts from. Leaving always passes.
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove: return Kind::Entering;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return Kind::Drop;
    case QEvent::Close: return Kind::Close;
    default: return Kind::None;
  }
}

// The window unit shown in this native window, when it is one of the program's.
const WindowUnit* ProgramWindow(const QWindow* native) {
  const LoadedWindow* loaded = Runtime::Get().FindShownIn(native);
  return loaded ? &loaded->Window() : nullptr;
}

int KeyId(const QKeyEvent& key) {
  return key.nativeScanCode() != 0 ? static_cast<int>(key.nativeScanCode()) : -key.key();
}
}  // namespace

InputGate::InputGate() : tracksPresses_(x11::AskForDetectableAutoRepeat()) {
  g_gate = this;
  qApp->installEventFilter(this);
}

InputGate::~InputGate() {
  if (g_gate == this) g_gate = nullptr;
}

InputGate* InputGate::Current() { return g_gate; }

bool InputGate::IsRepeat(const QKeyEvent& event) {
  if (event.isAutoRepeat()) return true;
  return event.type() == QEvent::KeyPress && g_gate && g_gate->tracksPresses_ && g_gate->lastPressed_ == KeyId(event) &&
         g_gate->lastPressRepeats_;
}

// Seen once per key event, on its way in through the native window, before any widget.
// A key let go while another program has the keyboard stays down here until its next
// release: its next press counts as a repeat.
void InputGate::Track(const QKeyEvent& key) {
  const int id = KeyId(key);
  if (key.type() == QEvent::KeyRelease) {
    if (!key.isAutoRepeat()) down_.erase(id);
    return;
  }
  lastPressed_ = id;
  lastPressRepeats_ = !down_.insert(id).second || key.isAutoRepeat();
}

// Everything of the user's enters through a native window first: a window that refuses
// input is closed to it there, before Qt moves the focus to a clicked unit or works out
// what lies under the pointer. A disabled unit of a window that takes input is closed
// to it where it reaches the unit.
bool InputGate::eventFilter(QObject* watched, QEvent* event) {
  const Kind kind = KindOf(event->type());
  if (kind == Kind::None) return false;
  if (watched->isWindowType()) {
    if (tracksPresses_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
      Track(*static_cast<QKeyEvent*>(event));
    const WindowUnit* window = ProgramWindow(static_cast<QWindow*>(watched));
    if (window == nullptr || window->TakesInput()) return false;
    // A close request from outside (the window manager, a taskbar) is refused, and the
    // modal window comes back on top; a drag is turned down.
    if (kind == Kind::Close) Runtime::Get().RaiseModalWindow();
    event->setAccepted(kind != Kind::Close && kind != Kind::Drop);
    return true;
  }
  if (kind == Kind::Close || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->isEnabled() || WindowUnit::OfWidget(widget->window()) == nullptr) return false;
  // A key goes on to the window (Tab, Esc); a drag is turned down; the rest ends here.
  event->setAccepted(kind != Kind::Key && kind != Kind::Drop);
  return true;
}

}  // namespace quellor::platform
