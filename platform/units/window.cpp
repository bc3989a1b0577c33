/*
 * Builds the top-level Qt widget of a form from its design record and carries out showing, hiding,
 * placing, focus and property access for it. Create() has to come first, because the other methods
 * use the widget and timer it makes; Place() then sets parent, flags and position, and
 * ShowAfterLoad() puts the window on screen. FormWindow passes closing and modal raising to the
 * Runtime and asks its unit for the Tab order. Hiding depends on the tray icon units: a window
 * hidden behind an icon is marked by hiddenToIcon_, and a timer brings it back if the notification
 * area stays away.
 */
#include "platform/units/window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/colour.h"
#include "platform/gbk.h"
#include "platform/input_gate.h"
#include "platform/loaded_window.h"
#include "platform/runtime_state.h"
#include "platform/seams.h"
#include "platform/units/tray_icon.h"
#include "platform/x11.h"

namespace quellor::platform {

static constexpr PropertySpec kWindowProperties[] = {
    {8, ValueKind::Text, "title"},
    {9, ValueKind::Integer, "border"},
    {10, ValueKind::Integer, "back colour"},
    {11, ValueKind::Bytes, "background picture"},
    {12, ValueKind::Integer, "picture mode"},
    {13, ValueKind::Bytes, "background music"},
    {14, ValueKind::Integer, "play count"},
    {15, ValueKind::Integer, "control box"},
    {16, ValueKind::Integer, "maximise button"},
    {17, ValueKind::Integer, "minimise button"},
    {18, ValueKind::Integer, "position"},
    {19, ValueKind::Integer, "movable"},
    {20, ValueKind::Bytes, "icon"},
    {21, ValueKind::Integer, "Enter moves the focus"},
    {22, ValueKind::Integer, "Esc closes"},
    {23, ValueKind::Integer, "F1 opens help"},
    {24, ValueKind::Text, "help file"},
    {25, ValueKind::Integer, "help context"},
    {26, ValueKind::Integer, "show in taskbar"},
    {27, ValueKind::Integer, "drag anywhere"},
    {28, ValueKind::Integer, "shape"},
    {29, ValueKind::Integer, "always on top"},
    {30, ValueKind::Integer, "keep the caption drawn active"},
    {31, ValueKind::Text, "window class name"},
};
static_assert(IndexesAscend(kWindowProperties, static_cast<int32_t>(WindowProperty::Title)));
// The first window property has index 8, so the table must hold the last index minus 7 rows: 31 -
// 7 = 24. A new property needs both an enumerator and a row, or the build stops here.
static_assert(std::size(kWindowProperties) == static_cast<size_t>(WindowProperty::ClassName) - 7);
static constexpr int32_t kWindowEvents[] = {0, 1, 2};
// A const at namespace scope is private to its source file by default; extern makes it linkable
// from others.
extern const UnitTypeSpec kWindowType{kWindowProperties, kWindowEvents, MakeUnit<WindowUnit>};

namespace {
// A wait set in the seams wins over the usual 5000 ms. It is looked up at each start of the timer,
// so a change applies from the next wait on.
std::chrono::milliseconds NotificationAreaWait() {
  const Seams* seams = CurrentSeams();
  return seams && seams->notificationAreaWait ? *seams->notificationAreaWait : kNotificationAreaWait;
}
}  // namespace

// The top-level widget: Esc, drag anywhere and the Tab cycle of the form.
class FormWindow : public QWidget {
 public:
  FormWindow(WindowUnit& unit, bool escCloses, bool dragAnywhere)
      : unit_(unit), escCloses_(escCloses), dragAnywhere_(dragAnywhere) {}

  // Set by SetEnabledKeepingFocus() for the length of one setEnabled() call and read by
  // focusNextPrevChild().
  bool suppressFocusMoves = false;
  bool owned = false;  // by the hidden owner: no taskbar button
  const WindowUnit& Unit() const { return unit_; }

 protected:
  // A window disabled behind a modal one takes no input; the window manager may still
  // raise it on a click, and then the modal window, which has no taskbar button, would
  // be lost behind it: it goes back on top.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !unit_.TakesInput())
      Runtime::Get().RaiseModalWindow();
    QWidget::changeEvent(event);
  }

  void showEvent(QShowEvent* event) override {
    // Sent before the native window is mapped, on every showing: a window manager drops
    // the state of a window that was hidden.
    if (owned && !event->spontaneous()) x11::KeepOffTaskbar(this);
    QWidget::showEvent(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Other modifier bits, such as the keypad one, are masked out so that they don't stop Esc from
    // closing the window.
    const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // A repeat of a key held down since before this window had the focus closes nothing:
    // Esc held on a dialog must not go on to close the window behind it.
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && escCloses_ && !InputGate::IsRepeat(*event)) {
      Runtime::Get().Close(&unit_.Window());
      return;
    }
    QWidget::keyPressEvent(event);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !dragAnywhere_) return QWidget::mousePressEvent(event);
    // The window manager does the move where it can, and then no drag state is kept here. The
    // lines below are the fallback for when it declines.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // The offset is taken from the frame's corner because move() places a top-level window by its
    // frame. With the frame at (100, 50) and a press at (130, 60) it is (30, 10), so a pointer at
    // (200, 100) moves the window to (170, 90).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

  void closeEvent(QCloseEvent* event) override {
    // Any close that reaches the window (the window manager's included) unloads it.
    Runtime::Get().Close(&unit_.Window());
    event->accept();
  }

  bool focusNextPrevChild(bool next) override {
    // Qt calls this when the focused widget is disabled. Answering true without moving anything
    // makes Qt believe the focus was dealt with, so it neither moves nor clears it.
    if (suppressFocusMoves) return true;
    const std::vector<QWidget*> cycle = unit_.TabCycle();
    if (cycle.empty()) return false;
    QWidget* current = focusWidget();
    auto at = std::find(cycle.begin(), cycle.end(), current);
    // When the focus is on no member of the cycle, the start is chosen so that the first step
    // lands on an end: with three units, forward starts at 2 and steps to 0, backward starts at 0
    // and steps to 2.
    size_t i = at == cycle.end() ? (next ? cycle.size() - 1 : 0) : static_cast<size_t>(at - cycle.begin());
    // At most one full round, so a cycle whose units are all hidden or disabled ends with false.
    // The last candidate of a round is the starting unit itself.
    for (size_t step = 0; step < cycle.size(); ++step) {
      i = next ? (i + 1) % cycle.size() : (i + cycle.size() - 1) % cycle.size();
      QWidget* candidate = cycle[i];
      if (candidate->isVisibleTo(this) && candidate->isEnabled()) {
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    }
    return false;
  }

 private:
  WindowUnit& unit_;
  bool escCloses_, dragAnywhere_;
  bool dragging_ = false;
  QPoint dragOffset_;
};

// The unit owns the widget even when Qt has given it a parent; deleting a child detaches it from
// that parent. The wait timer is a child of the form and goes with it.
WindowUnit::~WindowUnit() { delete form_; }

const WindowUnit* WindowUnit::OfWidget(const QWidget* topLevel) {
  // A null pointer or a widget of another class gives nullptr through the cast.
  const auto* form = dynamic_cast<const FormWindow*>(topLevel);
  return form ? &form->Unit() : nullptr;
}

// Works from the template alone, so it can be asked before the window's unit exists. A record
// without the property counts as shown in the taskbar.
bool WindowUnit::ShowsInTaskbar(const WindowTemplate& form) {
  const StoredValue* v = form.OwnRecord().Property(static_cast<int32_t>(WindowProperty::ShowInTaskbar));
  return v == nullptr || v->integer != 0;
}

void WindowUnit::Create() {
  auto prop = [this](WindowProperty p, int32_t fallback) { return DesignInt(static_cast<int32_t>(p), fallback); };
  form_ = new FormWindow(*this, prop(WindowProperty::EscCloses, 0) != 0, prop(WindowProperty::DragAnywhere, 0) != 0);
  // Closing must leave the widget alive, since the destructor deletes it.
  form_->setAttribute(Qt::WA_DeleteOnClose, false);
  // The GBK bytes are kept as stored and converted just for the caption, so reading the title
  // gives back the same bytes, not a converted copy.
  title_ = DesignBytes(static_cast<int32_t>(WindowProperty::Title));
  form_->setWindowTitle(FromGbk(title_));
  // Stored values outside the known positions are pulled to the nearest end: 9 becomes 3,
  // Maximised. A record without a position means Normal, not the Centred the member starts with.
  position_ = std::clamp(prop(WindowProperty::Position, window_position::Normal), 0, 3);
  const Colour back = static_cast<Colour>(prop(WindowProperty::BackColour, static_cast<int32_t>(kDefaultColour)));
  if (back != kDefaultColour) {
    QPalette palette = form_->palette();
    palette.setColor(QPalette::Window, ToQColor(back));
    form_->setPalette(palette);
    form_->setAutoFillBackground(true);
  }
  form_->setFixedSize(Record().width, Record().height);
  notificationAreaWait_ = new QTimer(form_);
  notificationAreaWait_->setSingleShot(true);
  // The state is checked again when the time is up, because the window may have been shown or an
  // icon may have returned meanwhile. With form_ as context, the connection ends when the widget
  // is destroyed.
  QObject::connect(notificationAreaWait_, &QTimer::timeout, form_, [this] {
    if (hiddenToIcon_ && !form_->isVisible() && !IconInNotificationArea()) Show();
  });
}

QWidget* WindowUnit::Widget() const { return form_; }

void WindowUnit::Place(const Placement& placement) {
  Qt::WindowFlags flags = Qt::Window;
  if (DesignInt(static_cast<int32_t>(WindowProperty::Border), 1) == 0) flags |= Qt::FramelessWindowHint;
  if (placement.modal || placement.owner) flags |= Qt::Dialog;
  QWidget* parent = placement.parent ? placement.parent : placement.owner;
  // Changing parent and flags hides the widget and resets its position, so the move at the end has
  // to come after this.
  form_->setParent(parent, flags);
  // Read by showEvent(). A window with a real parent is not marked, even if an owner is given too.
  form_->owned = placement.parent == nullptr && placement.owner != nullptr;
  form_->setFixedSize(Record().width, Record().height);
  QRect place(Record().left, Record().top, Record().width, Record().height);
  if (position_ == window_position::Centred) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      // Centring uses the whole primary screen, panels included: a 400 x 300 window on a 1920 x
      // 1080 screen at the origin goes to (760, 390).
      const QRect s = screen->geometry();
      place.moveTo(s.x() + (s.width() - place.width()) / 2, s.y() + (s.height() - place.height()) / 2);
    }
  }
  form_->move(place.topLeft());
}

void WindowUnit::RaiseLoadEvents() {
  RaiseEvent(static_cast<int32_t>(WindowEvent::Created));
  RaiseEvent(static_cast<int32_t>(WindowEvent::Moved));
  RaiseEvent(static_cast<int32_t>(WindowEvent::Resized));
}

void WindowUnit::ShowAfterLoad(bool positionRules) {
  // A created handler that placed the focus (on a unit or on the window itself) keeps it.
  if (form_->focusWidget() == nullptr)
    if (QWidget* first = InitialFocus()) first->setFocus(Qt::OtherFocusReason);
  // Kept for Show(): the next write that makes the window visible goes by the position once more,
  // and later ones show it normally.
  firstShowPending_ = positionRules;
  if (positionRules)
    ShowAsPositionSays();
  else
    ShowNormally();
}

// A hidden window comes back only through one of its notification icons: while no
// notification area holds one, the window goes to the taskbar instead.
void WindowUnit::Hide() {
  if (!HasNotificationIcons()) return form_->hide();
  if (!IconInNotificationArea()) return form_->showMinimized();
  form_->hide();
  // Marks just this way of hiding. A window without icons, or one minimised above, is not brought
  // back by the timer.
  hiddenToIcon_ = true;
}

// Clears the hidden state and stops the timer before showing, so a pending wait can't act on a
// window that is already back.
void WindowUnit::Show() {
  hiddenToIcon_ = false;
  notificationAreaWait_->stop();
  if (firstShowPending_) {
    firstShowPending_ = false;
    ShowAsPositionSays();
  } else {
    ShowNormally();
  }
}

// A notification area that goes away (a panel restarting) gets a few seconds to come back
// before the hidden window shows itself.
void WindowUnit::NotificationIconsChanged() {
  if (!hiddenToIcon_ || form_->isVisible()) return;
  if (IconInNotificationArea())
    notificationAreaWait_->stop();
  else if (!notificationAreaWait_->isActive())
    notificationAreaWait_->start(NotificationAreaWait());
}

// A record in the form is not enough: its unit must also be found in the window.
bool WindowUnit::HasNotificationIcons() const {
  for (const RecordTemplate& r : Window().Form().records)
    if (r.type == DataTypeCode::TrayIcon && Window().Find(r.id) != nullptr) return true;
  return false;
}

bool WindowUnit::IconInNotificationArea() const {
  // The cast to TrayIconUnit relies on the record type checked just before it. One held icon is
  // enough to reach the window again.
  for (const RecordTemplate& r : Window().Form().records)
    if (r.type == DataTypeCode::TrayIcon)
      if (const Unit* icon = Window().Find(r.id); icon && static_cast<const TrayIconUnit*>(icon)->InNotificationArea())
        return true;
  return false;
}

// Centred needs nothing here, as Place() has already applied it, so it is shown like Normal.
void WindowUnit::ShowAsPositionSays() {
  if (position_ == window_position::Maximised)
    form_->showMaximized();
  else if (position_ == window_position::Minimised)
    form_->showMinimized();
  else
    ShowNormally();
}

void WindowUnit::ShowNormally() {
  // Read before show(), since it decides both whether the X11 hint is corrected and whether the
  // window is raised. A minimised window stays minimised and must not be activated, which could
  // restore it.
  const bool minimised = form_->isMinimized();
  if (!minimised && !form_->isVisible()) x11::MapInNormalState(form_);
  form_->show();
  if (!minimised) {  // showing does not restore a minimised window
    form_->raise();
    form_->activateWindow();
  }
}

// Returns false for a value of the wrong kind or a property that can't be changed at run time.
// Width and height, for example, can be read but not written.
bool WindowUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  const bool isInt = value.kind() == PropertyArg::Kind::Integer;
  switch (static_cast<WindowProperty>(index)) {
    case WindowProperty::Title:
      if (value.kind() != PropertyArg::Kind::Text) return false;
      title_ = std::string(value.TextView());
      form_->setWindowTitle(FromGbk(title_));
      return true;
    case WindowProperty::Position:
      if (!isInt) return false;
      position_ = std::clamp(value.Integer(), 0, 3);
      // While the window is hidden the new position is just stored, so this write never brings it
      // on screen. Setting Centred on a visible window restores it but doesn't move it.
      if (form_->isVisible()) {
        if (position_ == window_position::Minimised)
          form_->showMinimized();
        else if (position_ == window_position::Maximised)
          form_->showMaximized();
        else
          form_->showNormal();
      }
      return true;
    default: break;
  }
  if (!isInt) return false;
  switch (index) {
    case common_property::Visible:
      if (value.Integer() == 0)
        Hide();
      else
        Show();
      return true;
    // The Qt widget stays enabled, so its units keep their look; the flag is acted on through
    // TakesInput().
    case common_property::Disabled: disabled_ = value.Integer() != 0; return true;
    case common_property::Left: form_->move(value.Integer(), form_->y()); return true;
    case common_property::Top: form_->move(form_->x(), value.Integer()); return true;
    default: return false;
  }
}

// `out` is left untouched when the result is false. Visible comes from Qt, which counts a
// minimised window as visible, so one that Hide() sent to the taskbar still reads 1.
bool WindowUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (index) {
    case static_cast<int32_t>(WindowProperty::Title): out = TextValue(title_); return true;
    case static_cast<int32_t>(WindowProperty::Position): out = PropertyValue(position_); return true;
    case common_property::Visible: out = PropertyValue(form_->isVisible() ? 1 : 0); return true;
    case common_property::Disabled: out = PropertyValue(disabled_ ? 1 : 0); return true;
    case common_property::Left: out = PropertyValue(form_->x()); return true;
    case common_property::Top: out = PropertyValue(form_->y()); return true;
    case common_property::Width: out = PropertyValue(form_->width()); return true;
    case common_property::Height: out = PropertyValue(form_->height()); return true;
    default: return false;
  }
}

void WindowUnit::SetEnabledKeepingFocus(QWidget* widget, bool enabled) {
  form_->suppressFocusMoves = true;
  widget->setEnabled(enabled);
  // Left set, this would make Tab do nothing, as focusNextPrevChild() would go on claiming it had
  // moved the focus.
  form_->suppressFocusMoves = false;
}

// Takes units that are tab stops and have a widget, hidden and disabled ones included; callers
// skip those themselves. With A, B, C stored in that order and tab orders 1, 0, 1, the cycle is B,
// C, A.
std::vector<QWidget*> WindowUnit::TabCycle() const {
  struct Entry {
    int32_t tabOrder;
    size_t stored;
    QWidget* widget;
  };
  std::vector<Entry> entries;
  const auto& units = Window().StoredOrder();
  for (size_t i = 0; i < units.size(); ++i)
    if (units[i]->Record().tabStop && units[i]->Widget())
      entries.push_back({units[i]->Record().tabOrder, i, units[i]->Widget()});
  // Ascending tab order; among equals the unit stored last comes first.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // The stored index settles ties, which std::sort would otherwise leave in an unspecified
    // order.
    return a.tabOrder != b.tabOrder ? a.tabOrder < b.tabOrder : a.stored > b.stored;
  });
  std::vector<QWidget*> cycle;
  for (const Entry& e : entries) cycle.push_back(e.widget);
  return cycle;
}

QWidget* WindowUnit::InitialFocus() const {
  for (QWidget* w : TabCycle())
    if (w->isVisibleTo(form_) && w->isEnabled()) return w;
  return nullptr;
}

}  // namespace quellor::platform
