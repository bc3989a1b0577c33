/*
 * Shows a drop-down list in a flat style and ties it to the unit's properties and its one event.
 * Create builds the box from the design values, fills it, sets the selection, connects the user's
 * choice to the event and ends with Adopt for the common settings. Later reads of the selection
 * and the shown text are answered here, as are writes of the selection; the rest goes to
 * WidgetUnit. Texts are GBK in the record and in property values, and are converted on their way
 * into and out of the widget.
 */
#include "platform/units/combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>

#include "platform/colour.h"
#include "platform/gbk.h"

namespace quellor::platform {

// The numbering has a gap from 11 to 13, so a row must be found by its index value, not by its
// position.
static constexpr PropertySpec kComboBoxProperties[] = {
    {8, ValueKind::Integer, "type"},
    {9, ValueKind::Text, "content"},
    {10, ValueKind::Integer, "maximum text length"},
    {14, ValueKind::Integer, "sorted"},
    {15, ValueKind::Integer, "extra line spacing"},
    {16, ValueKind::Integer, "text colour"},
    {17, ValueKind::Integer, "back colour"},
    {18, ValueKind::Font, "font"},
    {19, ValueKind::Integer, "current selection"},
    {20, ValueKind::TextList, "items"},
    {21, ValueKind::TextList, "item values"},
};
// Together these checks stop the build if a row is out of order or repeated, or if the table's
// ends no longer agree with the enum.
static_assert(IndexesAscend(kComboBoxProperties, static_cast<int32_t>(ComboBoxProperty::Type)));
static_assert(kComboBoxProperties[std::size(kComboBoxProperties) - 1].index ==
              static_cast<int32_t>(ComboBoxProperty::ItemValues));
static constexpr int32_t kComboBoxEvents[] = {0};
// A const at namespace scope is local to its file by default; extern lets the type table refer to
// this one.
extern const UnitTypeSpec kComboBoxType{kComboBoxProperties, kComboBoxEvents, MakeUnit<ComboBoxUnit>};

namespace {
// Each list item as high as the font needs plus the stored extra spacing.
class SpacedItemDelegate : public QStyledItemDelegate {
 public:
  SpacedItemDelegate(QObject* parent, int extra) : QStyledItemDelegate(parent), extra_(extra) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height grows: a row of 16 pixels with a stored spacing of 4 becomes 20 high.
    return {size.width(), size.height() + extra_};
  }

 private:
  int extra_;
};
// The list drops below the box instead of opening over it around the current item.
class DropDownStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // This one hint is answered here; the others go to the underlying style, so the rest of the
    // look is unchanged.
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// A flat box: thin border, the current item's text, a small chevron; the list drops below.
class FlatComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel line is centred on its path, so the half-pixel inset keeps it on whole pixels
    // and antialiasing does not blur it. In a box 100 wide the edges run at 0.5 and 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(QPen(hasFocus() ? QColor(0x3c, 0x8a, 0xd8) : QColor(0xab, 0xad, 0xb3), 1));
    p.drawRect(box);
    const int arrowWidth = 12;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    // Text starts 4 pixels in and stops 12 before the right edge, which keeps it clear of most of
    // the chevron's area.
    p.drawText(rect().adjusted(4, 0, -arrowWidth, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               currentText());
    // In a box 100 wide the centre lies at 100 - 6 - 2 = 92, and the chevron spans 89 to 95.
    const QPointF c(width() - arrowWidth / 2.0 - 2, height() / 2.0);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({c + QPointF(-3, -1.5), c + QPointF(0, 1.5), c + QPointF(3, -1.5)}));
  }
};

}  // namespace

void ComboBoxUnit::Create() {
  auto prop = [this](ComboBoxProperty p, int32_t fallback) { return DesignInt(static_cast<int32_t>(p), fallback); };
  combo_ = new FlatComboBox(FormWidget());
  combo_->setEditable(false);  // type 2: the user can only choose
  combo_->setFont(ToQFont(DesignFont(static_cast<int32_t>(ComboBoxProperty::Font))));
  // The box is the delegate's parent and so deletes it.
  combo_->setItemDelegate(new SpacedItemDelegate(combo_, prop(ComboBoxProperty::ExtraLineSpacing, 0)));
  const QColor text = ToQColor(static_cast<Colour>(prop(ComboBoxProperty::TextColour, 0)));
  const QColor back = ToQColor(static_cast<Colour>(prop(ComboBoxProperty::BackColour, 0xffffff)), Qt::white);
  QPalette palette = combo_->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    palette.setColor(role, text);
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) palette.setColor(role, back);
  palette.setColor(QPalette::Highlight, QColor(0x33, 0x99, 0xff));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  // paintEvent takes the background and the text colour from this palette, so design colours have
  // no effect on the box until it is set.
  combo_->setPalette(palette);
  // The list is a widget of its own, so it is given the same colours explicitly.
  combo_->view()->setPalette(palette);
  auto* style = new DropDownStyle;
  // setStyle does not take ownership; without a parent the style would outlive the box and leak.
  style->setParent(combo_);  // goes with the box
  combo_->setStyle(style);
  if (const StoredValue* items = Record().Property(static_cast<int32_t>(ComboBoxProperty::Items)))
    for (const std::string& item : items->list) combo_->addItem(FromGbk(item));
  // The dropped-down list shows every item, as the themed list does.
  combo_->setMaxVisibleItems(std::max(1, static_cast<int>(combo_->count())));
  // Set by the program: raises nothing.
  combo_->setCurrentIndex(prop(ComboBoxProperty::CurrentSelection, -1));
  // The choice is raised from a posted message, once the list is done with it.
  QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) {
    // Queued, so the handler runs from the event loop after the box has finished with the signal,
    // and may close the window. With the box as context, a pending call is dropped if the box is
    // deleted first. The activated signal comes from the user's choice, not from setCurrentIndex,
    // and also when the same item is chosen again.
    QMetaObject::invokeMethod(
        combo_, [this] { RaiseEvent(0); }, Qt::QueuedConnection);
  });
  // Comes last because it may make the box visible, which by now has its items, colours and
  // selection.
  Adopt(combo_);
}

bool ComboBoxUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  if (index == static_cast<int32_t>(ComboBoxProperty::CurrentSelection)) {
    if (value.kind() != PropertyArg::Kind::Integer) return false;
    // Anything outside the list clears the selection instead of failing: with 3 items, 2 selects
    // the last one, while 3 and -7 both become -1.
    combo_->setCurrentIndex(value.Integer() >= combo_->count() ? -1 : std::max(-1, value.Integer()));
    return true;
  }
  return WidgetUnit::WriteProperty(index, value);
}

bool ComboBoxUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (static_cast<ComboBoxProperty>(index)) {
    case ComboBoxProperty::CurrentSelection:
      // Reads -1 while nothing is selected.
      out = PropertyValue(static_cast<int32_t>(combo_->currentIndex()));
      return true;
    // Can be read but not written: WriteProperty does not handle the content, and WidgetUnit
    // refuses its index.
    case ComboBoxProperty::Content: out = TextValue(ToGbk(combo_->currentText())); return true;
    default: return WidgetUnit::ReadProperty(index, out);
  }
}

}  // namespace quellor::platform
