// The `PicBox` unit: a picture shown at its own size, stretched or centred, inside an
// optional frame.
#pragma once

#include <QImage>

#include "platform/unit.h"

namespace quellor::platform {

enum class PicBoxProperty : int32_t { Border = 8, BackColour, Picture, DisplayMode, Animation, Text13, Text14 };

namespace pic_box_mode {
constexpr int32_t OwnSize = 0;  // at the top left corner, cut off by the box
constexpr int32_t Stretched = 1;
constexpr int32_t Centred = 2;  // shrunk to fit, keeping its proportions, when larger than the box
}  // namespace pic_box_mode

class PictureWidget;

class PicBoxUnit : public WidgetUnit {
 public:
  using WidgetUnit::WidgetUnit;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;

  // The decoded picture, null when the box is empty.
  const QImage& Image() const;

 private:
  PictureWidget* box_ = nullptr;
};

}  // namespace quellor::platform
