/*
 * Draws a push button entirely by hand and turns its clicks into library event 0. Create fills the
 * widget's public fields from the design, and paintEvent picks colours and picture afresh from the
 * hover, focus, pressed and enabled states. The caption is held twice, as GBK bytes for reading
 * back and as converted text for drawing, so both have to change together. Create has to run
 * before a caption is read or written, because both go through the widget pointer.
 */
#include "platform/units/super_btn.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include "platform/colour.h"
#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/picture.h"
#include "platform/support_libraries.h"

namespace quellor::platform {

static constexpr PropertySpec kSuperBtnProperties[] = {
    {8, ValueKind::Integer, "BtnStyle"},
    {9, ValueKind::Integer, "CheckBox"},
    {10, ValueKind::Integer, "Checked"},
    {11, ValueKind::Bytes, "PicOut"},
    {12, ValueKind::Bytes, "PicIn"},
    {13, ValueKind::Bytes, "PicDisabled"},
    {14, ValueKind::Integer, "TransColorOut"},
    {15, ValueKind::Integer, "TransColorIn"},
    {16, ValueKind::Integer, "TransColorDisabled"},
    {17, ValueKind::Integer, "AlignStyle"},
    {18, ValueKind::Integer, "PressStyle"},
    {19, ValueKind::Integer, "DrawBorder"},
    {20, ValueKind::Integer, "DrawFocus"},
    {21, ValueKind::Font, "font"},
    {22, ValueKind::Text, "caption"},
    {23, ValueKind::Integer, "DefaultColor"},
    {24, ValueKind::Integer, "FgColorOut"},
    {25, ValueKind::Integer, "BkColorOut"},
    {26, ValueKind::Integer, "FgColorIn"},
    {27, ValueKind::Integer, "BkColorIn"},
    {28, ValueKind::Integer, "FgColorFocus"},
    {29, ValueKind::Integer, "BkColorFocus"},
    {30, ValueKind::Integer, "StandardSound"},
    {31, ValueKind::Bytes, "OverSound"},
    {32, ValueKind::Bytes, "ClickSound"},
    {33, ValueKind::Text, "ToolTip"},
    {34, ValueKind::Integer, "DefaultStyle"},
};
static_assert(IndexesAscend(kSuperBtnProperties, static_cast<int32_t>(SuperBtnProperty::BtnStyle)));
// The indexes run from 8 without a gap, so the row count is the last index less 7: 34 - 7 = 27.
static_assert(std::size(kSuperBtnProperties) == static_cast<size_t>(SuperBtnProperty::DefaultStyle) - 7);
// The same number that the click handler in Create raises.
static constexpr int32_t kSuperBtnEvents[] = {0};
extern const UnitTypeSpec kSuperBtnType{kSuperBtnProperties, kSuperBtnEvents, MakeUnit<SuperBtnUnit>};

// Flat colours and pictures for three looks; the content shifts by a pixel while pressed.
class SuperButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

  // Either colour may be invalid: without `bk` the face is not filled, without `fg` the border is
  // left out and the text takes the palette's button colour.
  struct Look {
    QColor fg, bk;
  } out, in, focus;
  QImage picOut, picIn;
  std::string caption;  // GBK, exactly as written
  int pressStyle = press_style::LeftToRight;
  bool drawBorder = false, drawFocus = false;

 protected:
  // The hover look follows the pointer over the button as the input gate lets it through:
  // a window behind a modal one does not light up under the pointer.
  bool event(QEvent* e) override {
    // Hover events arrive only because Create sets WA_Hover. The base class still gets each event
    // afterwards, as its own press and focus handling depends on it.
    switch (e->type()) {
      case QEvent::HoverEnter:
      case QEvent::HoverMove: SetHovered(true); break;
      case QEvent::HoverLeave:
      case QEvent::Leave: SetHovered(false); break;
      default: break;
    }
    return QAbstractButton::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool hover = hovered_ && isEnabled();
    // Hover wins over focus, so a focused button under the pointer shows `in` and returns to
    // `focus` when the pointer leaves.
    const Look& look = hover ? in : hasFocus() ? focus : out;
    QColor bk = look.bk, fg = look.fg;
    // Mixes 55% of a light grey into the plain background: a channel of 255 becomes about 234, and
    // one of 0 about 119. With no background colour the result is the grey itself, so a disabled
    // face is always filled.
    if (!isEnabled()) bk = Blend(out.bk, QColor(0xd9, 0xd9, 0xd9), 0.55);
    if (bk.isValid()) p.fillRect(rect(), bk);
    // The border edges the face; a picture lies over both, so one as large as the button hides it.
    if (drawBorder && fg.isValid()) {
      p.setPen(fg);
      // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the -1: at
      // 80 by 20 the outline covers columns 0 to 79 and rows 0 to 19.
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // Only picture and caption move, down for TopToBottom and right for any other style; the face
    // and both outlines stay put.
    const QPoint shift = isDown() ? (pressStyle == press_style::TopToBottom ? QPoint(0, 1) : QPoint(1, 0)) : QPoint();
    // Without a hover picture the plain one stays up under the pointer. The chosen picture is
    // stretched to the size of the button.
    const QImage& pic = hover && !picIn.isNull() ? picIn : picOut;
    if (!pic.isNull()) p.drawImage(rect().translated(shift), pic);
    if (!text().isEmpty()) {
      p.setPen(fg.isValid() ? fg : palette().buttonText().color());
      p.setFont(font());
      p.drawText(rect().translated(shift), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (drawFocus && hasFocus()) {
      QPen pen(fg.isValid() ? fg : Qt::black, 1, Qt::DotLine);
      p.setPen(pen);
      // Leaves two pixels free on each side: at 80 wide the dotted line runs from column 2 to
      // column 77.
      p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
  }

 private:
  void SetHovered(bool hovered) {
    // HoverMove comes with each pointer movement, so an unchanged state must not cause a repaint.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    update();
  }
  static QColor Blend(QColor a, QColor b, double t) {
    if (!a.isValid()) return b;
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t);
  }
  bool hovered_ = false;
};

namespace {
QImage PictureOf(const std::string& bytes) {
  return DecodePicture({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}
}  // namespace

void SuperBtnUnit::Create() {
  auto colour = [this](SuperBtnProperty p) {
    const auto c = static_cast<Colour>(DesignInt(static_cast<int32_t>(p), static_cast<int32_t>(kDefaultColour)));
    // The default colour becomes an invalid QColor, which paintEvent reads as "not set".
    return c == kDefaultColour ? QColor() : ToQColor(c);
  };
  button_ = new SuperButton(FormWidget());
  button_->out = {colour(SuperBtnProperty::FgColorOut), colour(SuperBtnProperty::BkColorOut)};
  button_->in = {colour(SuperBtnProperty::FgColorIn), colour(SuperBtnProperty::BkColorIn)};
  button_->focus = {colour(SuperBtnProperty::FgColorFocus), colour(SuperBtnProperty::BkColorFocus)};
  button_->picOut = PictureOf(DesignBytes(static_cast<int32_t>(SuperBtnProperty::PicOut)));
  button_->picIn = PictureOf(DesignBytes(static_cast<int32_t>(SuperBtnProperty::PicIn)));
  button_->pressStyle = DesignInt(static_cast<int32_t>(SuperBtnProperty::PressStyle), press_style::LeftToRight);
  button_->drawBorder = DesignInt(static_cast<int32_t>(SuperBtnProperty::DrawBorder), 0) != 0;
  button_->drawFocus = DesignInt(static_cast<int32_t>(SuperBtnProperty::DrawFocus), 0) != 0;
  button_->setFont(ToQFont(DesignFont(static_cast<int32_t>(SuperBtnProperty::Font))));
  button_->caption = DesignBytes(static_cast<int32_t>(SuperBtnProperty::Caption));
  button_->setText(FromGbk(button_->caption));
  // Takes focus by click as well as by Tab, so a clicked button keeps the `focus` look once the
  // pointer has left.
  button_->setFocusPolicy(Qt::StrongFocus);
  button_->setAttribute(Qt::WA_Hover);
  // The button is the context object, so the connection ends with it. The lambda holds the unit by
  // plain pointer, so the unit must be alive whenever a click can arrive.
  QObject::connect(button_, &QAbstractButton::clicked, button_,
                   [this] { RaiseLibraryEvent(ExtendedUiSupportLibrary, Window().Id(), Id(), 0); });
  Adopt(button_);
}

bool SuperBtnUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  if (index == static_cast<int32_t>(SuperBtnProperty::Caption)) {
    // A value of another kind is refused before anything changes, so the old caption stays.
    if (value.kind() != PropertyArg::Kind::Text) return false;
    button_->caption = std::string(value.TextView());
    button_->setText(FromGbk(button_->caption));
    button_->update();
    return true;
  }
  return WidgetUnit::WriteProperty(index, value);
}

bool SuperBtnUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  if (index == static_cast<int32_t>(SuperBtnProperty::Caption)) {
    // Returns the stored bytes and not the widget's text, so a caption reads back as written even
    // where the conversion from GBK loses something.
    out = TextValue(button_->caption);
    return true;
  }
  return WidgetUnit::ReadProperty(index, out);
}

}  // namespace quellor::platform
