// The `Label` unit: a caption drawn on one line, or wrapped.
#pragma once

#include <QStringList>

#include "platform/unit.h"

namespace quellor::platform {

enum class LabelProperty : int32_t {
  Caption = 8,
  Effect = 9,
  Border = 10,
  Font = 15,
  TextColour = 16,
  BackColour = 17,
  BackgroundPicture = 18,
  Gradient = 20,
  HorizontalAlignment = 24,
  WordWrap = 25,
  VerticalAlignment = 26,
};

class LabelWidget;

class LabelUnit : public WidgetUnit {
 public:
  using WidgetUnit::WidgetUnit;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

  // The caption's lines as drawn, from the top; with word wrap off, the caption on one line.
  QStringList Lines() const;

 private:
  LabelWidget* label_ = nullptr;
};

}  // namespace quellor::platform
