#include "platform/units/label.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "platform/colour.h"
#include "platform/gbk.h"

namespace quellor::platform {

static constexpr PropertySpec kLabelProperties[] = {
    {8, ValueKind::Text, "caption"},
    {9, ValueKind::Integer, "text effect"},
    {10, ValueKind::Integer, "border"},
    {15, ValueKind::Font, "font"},
    {16, ValueKind::Integer, "text colour"},
    {17, ValueKind::Integer, "back colour"},
    {18, ValueKind::Bytes, "background picture"},
    {20, ValueKind::Integer, "gradient background"},
    {24, ValueKind::Integer, "horizontal alignment"},
    {25, ValueKind::Integer, "word wrap"},
    {26, ValueKind::Integer, "vertical alignment"},
};
static_assert(IndexesAscend(kLabelProperties, static_cast<int32_t>(LabelProperty::Caption)));
static_assert(kLabelProperties[std::size(kLabelProperties) - 1].index ==
              static_cast<int32_t>(LabelProperty::VerticalAlignment));
extern const UnitTypeSpec kLabelType{kLabelProperties, {}, MakeUnit<LabelUnit>};

namespace {
struct WrappedLine {
  QString text;
  qreal top;
  qreal width;
};

// From the top edge down: a new line at each line break and wherever the next character
// would pass the right edge; a line that starts below the bottom edge is not laid out.
std::vector<WrappedLine> LayOutWrapped(const QString& shown, const QFont& font, int width, int height) {
  std::vector<WrappedLine> lines;
  if (shown.isEmpty()) return lines;
  const qreal spacing = QFontMetricsF(font).height();
  qreal top = 0;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : shown.split('\n')) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && top < height; line = layout.createLine()) {
      line.setLineWidth(width);
      lines.push_back({paragraph.mid(line.textStart(), line.textLength()), top, line.naturalTextWidth()});
      top += spacing;
    }
    layout.endLayout();
    if (top >= height) break;
  }
  return lines;
}
}  // namespace

// Draws the caption; a press goes on to the window, which may start a drag.
class LabelWidget : public QWidget {
 public:
  using QWidget::QWidget;

  std::string caption;  // GBK, exactly as written
  QString shown;
  QColor textColour = Qt::black;
  QColor backColour;   // invalid: transparent
  int horizontal = 0;  // 0 left, 1 centred, 2 right
  int vertical = 1;    // 0 top, 1 centred, 2 bottom
  bool wordWrap = false;

  std::vector<WrappedLine> Wrapped() const { return LayOutWrapped(shown, font(), width(), height()); }

 protected:
  // The clock label is repainted ten times a second, mostly with the same text: the drawn
  // caption is kept as a picture and only drawn anew when what it shows has changed.
  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatioF();
    const Look look{shown, textColour, backColour, font(), size(), horizontal, vertical, wordWrap, ratio};
    if (!(look == drawn_) || drawing_.isNull()) {
      drawing_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
      drawing_.setDevicePixelRatio(ratio);
      drawing_.fill(backColour.isValid() ? backColour : QColor(Qt::transparent));
      QPainter p(&drawing_);
      p.setPen(textColour);
      p.setFont(font());
      if (wordWrap)
        PaintWrapped(p);
      else
        PaintLine(p);
      drawn_ = look;
    }
    QPainter(this).drawImage(QPoint(0, 0), drawing_);
  }

 private:
  struct Look {
    QString text;
    QColor colour, back;
    QFont font;
    QSize size;
    int horizontal, vertical;
    bool wrap;
    qreal ratio;
    bool operator==(const Look&) const = default;
  };

  // One line, clipped to the label, aligned as the label says.
  void PaintLine(QPainter& p) const {
    Qt::Alignment align = horizontal == 1 ? Qt::AlignHCenter : horizontal == 2 ? Qt::AlignRight : Qt::AlignLeft;
    align |= vertical == 0 ? Qt::AlignTop : vertical == 2 ? Qt::AlignBottom : Qt::AlignVCenter;
    p.drawText(rect(), static_cast<int>(align | Qt::TextSingleLine), shown);
  }

  // The vertical alignment has no say here: wrapped lines always start at the top edge.
  void PaintWrapped(QPainter& p) const {
    const qreal ascent = QFontMetricsF(font()).ascent();
    for (const WrappedLine& line : Wrapped()) {
      const qreal x = horizontal == 1 ? (width() - line.width) / 2 : horizontal == 2 ? width() - line.width : 0;
      p.drawText(QPointF(x, line.top + ascent), line.text);
    }
  }

  Look drawn_{};
  QImage drawing_;
};

void LabelUnit::Create() {
  label_ = new LabelWidget(FormWidget());
  label_->caption = DesignBytes(static_cast<int32_t>(LabelProperty::Caption));
  label_->shown = FromGbk(label_->caption).replace("\r\n", "\n");
  label_->textColour = ToQColor(static_cast<Colour>(DesignInt(static_cast<int32_t>(LabelProperty::TextColour), 0)));
  const auto back = static_cast<Colour>(DesignInt(static_cast<int32_t>(LabelProperty::BackColour), kDefaultColour));
  if (back != kDefaultColour) {
    label_->backColour = ToQColor(back);
    label_->setAttribute(Qt::WA_OpaquePaintEvent);  // it fills itself: nothing below needs painting
  }
  label_->horizontal = DesignInt(static_cast<int32_t>(LabelProperty::HorizontalAlignment), 0);
  label_->vertical = DesignInt(static_cast<int32_t>(LabelProperty::VerticalAlignment), 1);
  label_->wordWrap = DesignInt(static_cast<int32_t>(LabelProperty::WordWrap), 0) != 0;
  label_->setFont(ToQFont(DesignFont(static_cast<int32_t>(LabelProperty::Font))));
  Adopt(label_);
}

bool LabelUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  switch (static_cast<LabelProperty>(index)) {
    case LabelProperty::Caption:
      if (value.kind() != PropertyArg::Kind::Text) return false;
      // The clock writes the same caption ten times a second: what shows no change is not drawn again.
      if (label_->caption == value.TextView()) return true;
      label_->caption = std::string(value.TextView());
      label_->shown = FromGbk(label_->caption).replace("\r\n", "\n");
      label_->update();
      return true;
    case LabelProperty::TextColour: {
      if (value.kind() != PropertyArg::Kind::Integer) return false;
      const QColor colour = ToQColor(static_cast<Colour>(value.Integer()));
      if (colour == label_->textColour) return true;
      label_->textColour = colour;
      label_->update();
      return true;
    }
    default: return WidgetUnit::WriteProperty(index, value);
  }
}

QStringList LabelUnit::Lines() const {
  if (!label_->wordWrap) return label_->shown.isEmpty() ? QStringList() : QStringList{label_->shown};
  QStringList lines;
  for (const WrappedLine& line : label_->Wrapped()) lines << line.text;
  return lines;
}

bool LabelUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (static_cast<LabelProperty>(index)) {
    case LabelProperty::Caption: out = TextValue(label_->caption); return true;
    case LabelProperty::TextColour: {
      const QColor c = label_->textColour;
      out = PropertyValue(static_cast<int32_t>(c.red() | (c.green() << 8) | (c.blue() << 16)));
      return true;
    }
    default: return WidgetUnit::ReadProperty(index, out);
  }
}

}  // namespace quellor::platform
