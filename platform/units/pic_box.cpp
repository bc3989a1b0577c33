/*
 * Shows a picture inside an optional frame. Create copies the design settings into a
 * PictureWidget, which holds all the state and paints from it. A picture, from the design or from
 * a later write, goes through SetPicture, which keeps the raw bytes, decodes them and asks for a
 * repaint. Painting runs from back to front: back colour, picture, frame.
 */
#include "platform/units/pic_box.h"

#include <QPainter>
#include <algorithm>
#include <qdrawutil.h>

#include "platform/colour.h"
#include "platform/picture.h"

namespace quellor::platform {

static constexpr PropertySpec kPicBoxProperties[] = {
    {8, ValueKind::Integer, "border"},        {9, ValueKind::Integer, "back colour"}, {10, ValueKind::Bytes, "picture"},
    {11, ValueKind::Integer, "display mode"}, {12, ValueKind::Integer, "animation"},  {13, ValueKind::Text, "text 13"},
    {14, ValueKind::Text, "text 14"},
};
static_assert(IndexesAscend(kPicBoxProperties, static_cast<int32_t>(PicBoxProperty::Border)));
// Indexes run from 8 to 14 without a gap, so the last index less 7 is the row count, 7.
static_assert(std::size(kPicBoxProperties) == static_cast<size_t>(PicBoxProperty::Text14) - 7);
extern const UnitTypeSpec kPicBoxType{kPicBoxProperties, {}, MakeUnit<PicBoxUnit>};

namespace {
namespace border {
constexpr int32_t None = 0, Sunken = 1, Raised = 2, ThinSunken = 3, Etched = 4, Line = 5;
}

// Pixels the frame takes on each side, by which paintEvent insets the picture. The widths must
// agree with what DrawBorder paints, or the frame would cover the picture's edge or leave a gap.
int BorderWidth(int32_t style) {
  switch (style) {
    case border::Sunken:
    case border::Raised:
    case border::Etched: return 2;
    case border::ThinSunken:
    case border::Line: return 1;
    default: return 0;
  }
}

// Greys of a classic bevel, fixed so the frame looks the same under any style or theme.
QPalette BevelPalette() {
  QPalette p;
  p.setColor(QPalette::Light, QColor(0xff, 0xff, 0xff));
  p.setColor(QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3));
  p.setColor(QPalette::Button, QColor(0xf0, 0xf0, 0xf0));
  p.setColor(QPalette::Mid, QColor(0xa0, 0xa0, 0xa0));
  p.setColor(QPalette::Dark, QColor(0x69, 0x69, 0x69));
  p.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
  return p;
}
}  // namespace

// Draws the back colour, the picture and the frame; a press goes on to the window, which
// may start a drag.
class PictureWidget : public QWidget {
 public:
  using QWidget::QWidget;

  std::string bytes;  // exactly as written
  QImage image;       // null: nothing to show
  QColor back;        // invalid: the window shows through
  int32_t borderStyle = border::None;
  int32_t mode = pic_box_mode::Stretched;

  void SetPicture(std::span<const unsigned char> picture) {
    bytes.assign(reinterpret_cast<const char*>(picture.data()), picture.size());
    image = DecodePicture({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (back.isValid()) p.fillRect(rect(), back);
    const int b = BorderWidth(borderStyle);
    // With a 2-pixel frame a 100x60 box leaves 96x56. A box too small for its frame gives an empty
    // rectangle, and then the picture is skipped but the frame is still drawn.
    const QRect inside = rect().adjusted(b, b, -b, -b);
    if (!image.isNull() && !inside.isEmpty()) {
      p.save();
      // A picture at its own size may be larger than the inside, so the clip keeps it off the
      // frame; restore lifts the clip before DrawBorder paints the edges.
      p.setClipRect(inside);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(Target(inside), image);
      p.restore();
    }
    DrawBorder(p);
  }

 private:
  QRect Target(const QRect& inside) const {
    const QSize own = image.size();
    switch (mode) {
      case pic_box_mode::OwnSize: return QRect(inside.topLeft(), own);
      case pic_box_mode::Centred: {
        // Only a picture too large in either direction is scaled, keeping its proportions; a
        // smaller one is not enlarged. For example, 200x100 in a 96x56 inside becomes 96x48 and
        // starts 4 pixels down.
        const QSize fitted = own.width() > inside.width() || own.height() > inside.height()
                                 ? own.scaled(inside.size(), Qt::KeepAspectRatio)
                                 : own;
        return QRect(QPoint(inside.left() + (inside.width() - fitted.width()) / 2,
                            inside.top() + (inside.height() - fitted.height()) / 2),
                     fitted);
      }
      // Fills the whole inside, whatever the picture's proportions.
      default: return inside;
    }
  }

  void DrawBorder(QPainter& p) const {
    const QPalette bevel = BevelPalette();
    const QRect r = rect();
    switch (borderStyle) {
      case border::Sunken: qDrawWinPanel(&p, r, bevel, true); break;
      case border::Raised: qDrawWinPanel(&p, r, bevel, false); break;
      case border::ThinSunken: qDrawShadePanel(&p, r, bevel, true, 1); break;
      // Line width 1 with no middle line makes a groove of two 1-pixel lines, matching the 2 that
      // BorderWidth gives.
      case border::Etched: qDrawShadeRect(&p, r, bevel, true, 1, 0); break;
      case border::Line: qDrawPlainRect(&p, r, bevel.color(QPalette::Dark), 1); break;
      default: break;
    }
  }
};

void PicBoxUnit::Create() {
  box_ = new PictureWidget(FormWidget());
  // Out-of-range styles go to the nearest known one: 9 becomes Line, -1 becomes None.
  box_->borderStyle = std::clamp(DesignInt(static_cast<int32_t>(PicBoxProperty::Border), border::None), 0, 5);
  const auto back = static_cast<Colour>(
      DesignInt(static_cast<int32_t>(PicBoxProperty::BackColour), static_cast<int32_t>(kDefaultColour)));
  // For the default colour, back stays invalid, and paintEvent then skips the fill.
  if (back != kDefaultColour) box_->back = ToQColor(back);
  box_->mode = std::clamp(DesignInt(static_cast<int32_t>(PicBoxProperty::DisplayMode), pic_box_mode::Stretched), 0, 2);
  const std::string design = DesignBytes(static_cast<int32_t>(PicBoxProperty::Picture));
  // The span points into the local string, which is enough because SetPicture copies the bytes
  // before it decodes.
  box_->SetPicture({reinterpret_cast<const unsigned char*>(design.data()), design.size()});
  Adopt(box_);
}

bool PicBoxUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  if (index == static_cast<int32_t>(PicBoxProperty::Picture)) {
    if (value.kind() != PropertyArg::Kind::Picture) return false;
    box_->SetPicture(value.PictureBytes());
    return true;
  }
  return WidgetUnit::WriteProperty(index, value);
}

// Refers to the widget's own image, so the next SetPicture changes what the caller sees; Create
// must have run first, as it makes the widget.
const QImage& PicBoxUnit::Image() const { return box_->image; }

}  // namespace quellor::platform
