// The `Timer` unit: event 0 once per period while the interval is above 0.
#pragma once

#include <QTimer>

#include "platform/unit.h"

namespace quellor::platform {

enum class TimerProperty : int32_t { Interval = 8 };

class TimerUnit : public Unit {
 public:
  using Unit::Unit;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

 private:
  void SetInterval(int32_t ms);
  QTimer timer_;
  int32_t interval_ = 0;
};

}  // namespace quellor::platform
