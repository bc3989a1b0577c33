/*
 * Paints a flat rectangle with an optional frame from values stored in the design. Create reads
 * them once into the widget's public fields and only then hands the widget to Adopt. Each paint
 * works from those fields alone, laying background, fill and frame over one another in that order.
 */
#include "platform/units/shape_box.h"

#include <QPainter>

#include "platform/colour.h"

namespace quellor::platform {

static constexpr PropertySpec kShapeBoxProperties[] = {
    {8, ValueKind::Integer, "back colour"},  {9, ValueKind::Integer, "shape"},
    {10, ValueKind::Integer, "3D effect"},   {11, ValueKind::Integer, "line style"},
    {12, ValueKind::Integer, "line width"},  {13, ValueKind::Integer, "line colour"},
    {14, ValueKind::Integer, "fill colour"},
};
static_assert(IndexesAscend(kShapeBoxProperties, static_cast<int32_t>(ShapeBoxProperty::BackColour)));
static_assert(std::size(kShapeBoxProperties) == static_cast<size_t>(ShapeBoxProperty::FillColour) - 7);
extern const UnitTypeSpec kShapeBoxType{kShapeBoxProperties, {}, MakeUnit<ShapeBoxUnit>};

namespace {
// Draws its outline inside its own rectangle; a press goes on to the window for a drag.
class ShapeWidget : public QWidget {
 public:
  using QWidget::QWidget;
  // An invalid colour leaves its layer unpainted.
  QColor back, fill, line;
  int lineWidth = 1;
  int lineStyle = 1;  // 0 none, 1 solid

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (back.isValid()) p.fillRect(rect(), back);
    if (fill.isValid()) p.fillRect(rect(), fill);
    if (lineStyle == 0 || lineWidth <= 0 || !line.isValid()) return;
    // Inside the rectangle: a band `lineWidth` thick along each edge.
    const int w = std::min({lineWidth, width(), height()});
    // The clamp on `w` keeps the far bands inside the box: a line width of 5 on a 100 by 3 box
    // gives 3, so the bottom band starts at row 0 and not at -2.
    p.fillRect(0, 0, width(), w, line);
    p.fillRect(0, height() - w, width(), w, line);
    p.fillRect(0, 0, w, height(), line);
    p.fillRect(width() - w, 0, w, height(), line);
  }
};
}  // namespace

void ShapeBoxUnit::Create() {
  auto colour = [this](ShapeBoxProperty p) {
    const auto c = static_cast<Colour>(DesignInt(static_cast<int32_t>(p), static_cast<int32_t>(kDefaultColour)));
    return c == kDefaultColour ? QColor() : ToQColor(c);
  };
  auto* shape = new ShapeWidget(FormWidget());
  shape->back = colour(ShapeBoxProperty::BackColour);
  shape->fill = colour(ShapeBoxProperty::FillColour);
  shape->line = ToQColor(static_cast<Colour>(DesignInt(static_cast<int32_t>(ShapeBoxProperty::LineColour), 0)));
  shape->lineWidth = DesignInt(static_cast<int32_t>(ShapeBoxProperty::LineWidth), 1);
  shape->lineStyle = DesignInt(static_cast<int32_t>(ShapeBoxProperty::LineStyle), 1);
  // The box itself receives the press. It has no mouse handler, so QWidget's default ignores the
  // event and Qt offers it to the parent.
  shape->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  Adopt(shape);
}

}  // namespace quellor::platform
