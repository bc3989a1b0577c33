// The `TrayIcon` unit: the program's icon in the notification area.
#pragma once

#include <memory>
#include <string>

#include "platform/unit.h"

class QSystemTrayIcon;

namespace quellor::platform {

enum class TrayIconProperty : int32_t { Icon = 8, ToolTip, Shown };

enum class TrayIconEvent : int32_t { LeftButtonUp = 0, LeftDoubleClick = 1, RightButtonUp = 2, MouseMove = 3 };

class TrayIconAgent;

class TrayIconUnit : public Unit {
 public:
  TrayIconUnit(LoadedWindow& window, const RecordTemplate& record);
  ~TrayIconUnit() override;
  void Create() override;
  void UnitsCreated() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;
  // Null while no notification area has been there since the unit was created (X11).
  QSystemTrayIcon* Icon() const;
  // True while a notification area holds the icon.
  bool InNotificationArea() const { return inNotificationArea_; }
  // Told by the icon's own watch on the notification areas (tests stand in for a host here).
  void SetInNotificationArea(bool held);

 private:
  friend class TrayIconAgent;
  void Raise(TrayIconEvent event, std::initializer_list<int32_t> args = {});
  std::unique_ptr<TrayIconAgent> agent_;
  std::string toolTip_;
  bool shown_ = true;
  bool inNotificationArea_ = false;
};

}  // namespace quellor::platform
