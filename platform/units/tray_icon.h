// The `TrayIcon` unit: the program's icon in the notification area.
#pragma once

#include <memory>

#include "platform/unit.h"

#include <QSystemTrayIcon>

namespace quellor::platform {

enum class TrayIconProperty : int32_t { Icon = 8, ToolTip, Shown };

enum class TrayIconEvent : int32_t { LeftButtonUp = 0, LeftDoubleClick = 1, RightButtonUp = 2, MouseMove = 3 };

class TrayIconUnit : public Unit {
 public:
  using Unit::Unit;
  ~TrayIconUnit() override;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;
  QSystemTrayIcon* Icon() const { return icon_.get(); }

 private:
  void Raise(TrayIconEvent event, std::initializer_list<int32_t> args = {});
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::string toolTip_;
};

}  // namespace quellor::platform
