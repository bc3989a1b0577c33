#include "platform/units/timer.h"

namespace quellor::platform {

static constexpr PropertySpec kTimerProperties[] = {{8, ValueKind::Integer, "interval"}};
static_assert(IndexesAscend(kTimerProperties, static_cast<int32_t>(TimerProperty::Interval)));
static constexpr int32_t kTimerEvents[] = {0};
extern const UnitTypeSpec kTimerType{kTimerProperties, kTimerEvents, MakeUnit<TimerUnit>};

void TimerUnit::Create() {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { RaiseEvent(0); });
  SetInterval(DesignInt(static_cast<int32_t>(TimerProperty::Interval), 0));
}

// A negative value counts as 0; the value already held changes nothing; any other value
// stops the running period and, above 0, starts a new one.
void TimerUnit::SetInterval(int32_t ms) {
  ms = std::max(0, ms);
  if (ms == interval_) return;
  interval_ = ms;
  timer_.stop();
  if (ms > 0) timer_.start(ms);
}

bool TimerUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  if (index != static_cast<int32_t>(TimerProperty::Interval) || value.kind() != PropertyArg::Kind::Integer)
    return false;
  SetInterval(value.Integer());
  return true;
}

bool TimerUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  if (index != static_cast<int32_t>(TimerProperty::Interval)) return false;
  out = PropertyValue(interval_);
  return true;
}

}  // namespace quellor::platform
