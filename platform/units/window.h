// The `window` unit: a frameless-capable top-level window built from its own record.
#pragma once

#include <QWidget>
#include <chrono>

#include "platform/unit.h"

class QTimer;

namespace quellor::platform {

enum class WindowProperty : int32_t {
  Title = 8,
  Border,
  BackColour,
  BackgroundPicture,
  PictureMode,
  Music,
  PlayCount,
  ControlBox,
  MaximiseButton,
  MinimiseButton,
  Position,
  Movable,
  Icon,
  EnterMovesFocus,
  EscCloses,
  F1Help,
  HelpFile,
  HelpContext,
  ShowInTaskbar,
  DragAnywhere,
  Shape,
  AlwaysOnTop,
  KeepCaptionActive,
  ClassName,
};

enum class WindowEvent : int32_t { Created = 0, Moved = 1, Resized = 2 };

namespace window_position {
constexpr int32_t Normal = 0, Centred = 1, Minimised = 2, Maximised = 3;
}

class FormWindow;

class WindowUnit : public Unit {
 public:
  using Unit::Unit;
  ~WindowUnit() override;

  struct Placement {
    QWidget* parent = nullptr;
    QWidget* owner = nullptr;  // the hidden owner window, for windows kept off the taskbar
    bool modal = false;
  };

  static bool ShowsInTaskbar(const WindowTemplate& form);
  // The window unit whose top-level widget this is, or nullptr.
  static const WindowUnit* OfWidget(const QWidget* topLevel);

  void Create() override;
  QWidget* Widget() const override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

  void Place(const Placement& placement);
  void RaiseLoadEvents();
  // Shows the window at the end of its load; `positionRules` is the header's build-kind switch.
  void ShowAfterLoad(bool positionRules);

  // Enables or disables a unit's widget without the focus moving off it.
  void SetEnabledKeepingFocus(QWidget* widget, bool enabled);
  // A disabled window takes no input and refuses close requests; its units look as they did.
  bool TakesInput() const { return !disabled_; }
  void SetDisabled(bool disabled) { disabled_ = disabled; }

  // One of the window's notification icons came into a notification area or left it.
  void NotificationIconsChanged();

  // The units in the order Tab walks them.
  std::vector<QWidget*> TabCycle() const;
  QWidget* InitialFocus() const;

 private:
  void Hide();
  void Show();
  void ShowAsPositionSays();
  void ShowNormally();
  bool HasNotificationIcons() const;
  bool IconInNotificationArea() const;

  FormWindow* form_ = nullptr;
  std::string title_;
  int32_t position_ = window_position::Centred;
  bool firstShowPending_ = false;
  bool hiddenToIcon_ = false;               // hidden by a write, to come back through a notification icon
  QTimer* notificationAreaWait_ = nullptr;  // while hidden with no notification area holding an icon
  bool disabled_ = false;
};

// How long a hidden window waits for a notification area to come back before it shows itself.
inline constexpr std::chrono::milliseconds kNotificationAreaWait{5000};

}  // namespace quellor::platform
