// The `window` unit: a frameless-capable top-level window built from its own record.
#pragma once

#include <QWidget>

#include "platform/unit.h"

namespace quellor::platform {

enum class WindowProperty : int32_t {
  Title = 8, Border, BackColour, BackgroundPicture, PictureMode, Music, PlayCount, ControlBox,
  MaximiseButton, MinimiseButton, Position, Movable, Icon, EnterMovesFocus, EscCloses, F1Help,
  HelpFile, HelpContext, ShowInTaskbar, DragAnywhere, Shape, AlwaysOnTop, KeepCaptionActive, ClassName,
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
  void DisableForModal();
  void EnableAfterModal(bool enabled);

  // The units in the order Tab walks them.
  std::vector<QWidget*> TabCycle() const;
  QWidget* InitialFocus() const;

 private:
  void ShowAsPositionSays();
  void ShowNormally();

  FormWindow* form_ = nullptr;
  std::string title_;
  int32_t position_ = window_position::Centred;
  bool firstShowPending_ = false;
  QWidget* focusBeforeModal_ = nullptr;
};

}  // namespace quellor::platform
