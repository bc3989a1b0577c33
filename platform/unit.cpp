/*
 * Implements what units share: passing events to the runtime's dispatch, typed reads of design
 * values, and the common properties of units that have a widget. A derived unit builds its widget
 * and hands it to Adopt, which applies the record's settings and starts watching for key releases.
 * From then on the common properties are read from and written to the live widget, not the record;
 * the tag is kept in the unit itself.
 */
#include "platform/unit.h"

#include <QCursor>
#include <QKeyEvent>
#include <array>

#include "platform/input_gate.h"
#include "platform/key_codes.h"
#include "platform/loaded_window.h"
#include "platform/runtime_state.h"
#include "platform/units/window.h"

namespace quellor::platform {

// Both are held by reference, so the window and the record must outlive the unit.
Unit::Unit(LoadedWindow& window, const RecordTemplate& record) : window_(window), record_(record) {}
Unit::~Unit() = default;

// The base accepts no property; overrides handle their own indexes and pass the rest down until
// this refusal is reached.
bool Unit::WriteProperty(int32_t, const PropertyArg&) { return false; }
bool Unit::ReadProperty(int32_t, PropertyValue&) const { return false; }

void Unit::RaiseEvent(int32_t event, std::initializer_list<int32_t> args) const {
  std::array<int32_t, 4> values{};
  size_t n = 0;
  for (int32_t a : args)
    if (n < values.size()) values[n++] = a;
  Runtime::Get().Dispatch(window_, record_, event, EventArgs(values.data(), n));
}

int32_t Unit::DesignInt(int32_t index, int32_t fallback) const {
  const StoredValue* v = record_.Property(index);
  // A value that is missing and one of another kind are treated alike: both give the fallback.
  return v && v->kind == ValueKind::Integer ? v->integer : fallback;
}

std::string Unit::DesignBytes(int32_t index) const {
  const StoredValue* v = record_.Property(index);
  return v && (v->kind == ValueKind::Text || v->kind == ValueKind::Bytes) ? v->bytes : std::string();
}

const FontSpec* Unit::DesignFont(int32_t index) const {
  const StoredValue* v = record_.Property(index);
  // The pointer leads into the record's stored value and is valid only as long as the record is.
  return v && v->kind == ValueKind::Font ? &v->font : nullptr;
}

// The guarded pointer is null if Qt has already deleted the widget with its parent, so the widget
// is not deleted twice.
WidgetUnit::~WidgetUnit() { delete widget_.data(); }

QWidget* WidgetUnit::FormWidget() const { return Window().Window().Widget(); }

void WidgetUnit::Adopt(QWidget* widget) {
  widget_ = widget;
  const RecordTemplate& r = Record();
  widget->setGeometry(r.left, r.top, r.width, r.height);
  widget->setEnabled(!r.disabled);
  widget->setCursor(r.cursor == kSystemCursorHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The policy is only ever taken away: without a tab stop neither Tab nor a click gives focus,
  // otherwise the widget's own default stays.
  if (!r.tabStop) widget->setFocusPolicy(Qt::NoFocus);
  widget->setVisible(r.visible);
  widget->installEventFilter(this);
}

bool WidgetUnit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A key held down is let go of once.
    if (!InputGate::IsRepeat(*key))
      RaiseEvent(kKeyReleasedEvent, {VirtualKeyCode(*key), ModifierState(key->modifiers())});
  }
  // The event is only observed; returning true would keep the key release from the widget.
  return false;
}

bool WidgetUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  if (value.kind() == PropertyArg::Kind::Picture) return false;
  QWidget* w = widget_;
  const bool isText = value.kind() == PropertyArg::Kind::Text;
  // The tag is handled before the widget check, so it can be written even after the widget is
  // gone. It is the one common property that takes text.
  if (index == common_property::Tag) {
    if (!isText) return false;
    tag_ = std::string(value.TextView());
    return true;
  }
  if (isText || w == nullptr) return false;
  const int32_t v = value.Integer();
  switch (index) {
    case common_property::Left: w->move(v, w->y()); return true;
    case common_property::Top: w->move(w->x(), v); return true;
    // Negative sizes are clamped: writing -5 gives a width of 0 and still counts as success.
    case common_property::Width: w->resize(std::max(0, v), w->height()); return true;
    case common_property::Height: w->resize(w->width(), std::max(0, v)); return true;
    case common_property::Visible: w->setVisible(v != 0); return true;
    // The property is the inverse of Qt's enabled flag: 0 enables, any other value disables. The
    // change goes through the window's unit, not straight to the widget.
    case common_property::Disabled: Window().Window().SetEnabledKeepingFocus(w, v == 0); return true;
    case common_property::Cursor:
      w->setCursor(v == kSystemCursorHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
      return true;
    default: return false;
  }
}

bool WidgetUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  const QWidget* w = widget_;
  if (w == nullptr) return false;
  switch (index) {
    case common_property::Left: out = PropertyValue(w->x()); return true;
    case common_property::Top: out = PropertyValue(w->y()); return true;
    case common_property::Width: out = PropertyValue(w->width()); return true;
    case common_property::Height: out = PropertyValue(w->height()); return true;
    case common_property::Tag: out = TextValue(tag_); return true;
    // Asks whether the widget would show if its parent did; isVisible would report 0 for each unit
    // while the window itself is hidden.
    case common_property::Visible: out = PropertyValue(w->isVisibleTo(w->parentWidget()) ? 1 : 0); return true;
    case common_property::Disabled: out = PropertyValue(w->isEnabled() ? 0 : 1); return true;
    case common_property::Cursor:
      // Any shape other than the hand reads back as 0.
      out = PropertyValue(w->cursor().shape() == Qt::PointingHandCursor ? kSystemCursorHand : 0);
      return true;
    default: return false;
  }
}

}  // namespace quellor::platform
