// The `ShapeBox` unit: a rectangle outline, here the windows' one-pixel frame lines.
#pragma once

#include "platform/unit.h"

namespace quellor::platform {

enum class ShapeBoxProperty : int32_t { BackColour = 8, Shape, ThreeD, LineStyle, LineWidth, LineColour, FillColour };

class ShapeBoxUnit : public WidgetUnit {
 public:
  using WidgetUnit::WidgetUnit;
  void Create() override;
};

}  // namespace quellor::platform
