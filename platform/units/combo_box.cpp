#include "platform/units/combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyledItemDelegate>

#include "platform/colour.h"
#include "platform/gbk.h"

namespace quellor::platform {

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
static_assert(IndexesAscend(kComboBoxProperties, static_cast<int32_t>(ComboBoxProperty::Type)));
static_assert(kComboBoxProperties[std::size(kComboBoxProperties) - 1].index ==
              static_cast<int32_t>(ComboBoxProperty::ItemValues));
static constexpr int32_t kComboBoxEvents[] = {0};
extern const UnitTypeInfo kComboBoxType{DataTypeCode::ComboBox, "ComboBox", kComboBoxProperties, kComboBoxEvents};

namespace {
// Each list item as high as the font needs plus the stored extra spacing.
class SpacedItemDelegate : public QStyledItemDelegate {
 public:
  SpacedItemDelegate(QObject* parent, int extra) : QStyledItemDelegate(parent), extra_(extra) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width(), size.height() + extra_};
  }

 private:
  int extra_;
};
}  // namespace

void ComboBoxUnit::Create() {
  auto prop = [this](ComboBoxProperty p, int32_t fallback) { return DesignInt(static_cast<int32_t>(p), fallback); };
  combo_ = new QComboBox(FormWidget());
  combo_->setEditable(false);  // type 2: the user can only choose
  combo_->setFont(ToQFont(DesignFont(static_cast<int32_t>(ComboBoxProperty::Font))));
  combo_->setItemDelegate(new SpacedItemDelegate(combo_, prop(ComboBoxProperty::ExtraLineSpacing, 0)));
  const QColor text = ToQColor(static_cast<Colour>(prop(ComboBoxProperty::TextColour, 0)));
  const QColor back = ToQColor(static_cast<Colour>(prop(ComboBoxProperty::BackColour, 0xffffff)), Qt::white);
  combo_->setStyleSheet(QString("QComboBox { color: %1; background: %2; border: 1px solid #abadb3; padding: 0 2px; "
                                "combobox-popup: 0; }"
                                "QComboBox:focus { border-color: #3c8ad8; }"
                                "QComboBox::drop-down { border: none; width: 14px; }"
                                "QComboBox QAbstractItemView { color: %1; background: %2; border: 1px solid #abadb3;"
                                " selection-background-color: #3399ff; selection-color: white; outline: 0; }")
                            .arg(text.name(), back.name()));
  if (const StoredValue* items = Record().Property(static_cast<int32_t>(ComboBoxProperty::Items)))
    for (const std::string& item : items->list) combo_->addItem(FromGbk(item));
  // The dropped-down list shows every item, as the themed list does.
  combo_->setMaxVisibleItems(std::max(1, static_cast<int>(combo_->count())));
  // Set by the program: raises nothing.
  combo_->setCurrentIndex(prop(ComboBoxProperty::CurrentSelection, -1));
  // The choice is raised from a posted message, once the list is done with it.
  QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) {
    QMetaObject::invokeMethod(combo_, [this] { RaiseEvent(0); }, Qt::QueuedConnection);
  });
  Adopt(combo_);
}

bool ComboBoxUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  if (index == static_cast<int32_t>(ComboBoxProperty::CurrentSelection)) {
    if (value.kind() != PropertyArg::Kind::Integer) return false;
    combo_->setCurrentIndex(value.Integer() >= combo_->count() ? -1 : std::max(-1, value.Integer()));
    return true;
  }
  return WidgetUnit::WriteProperty(index, value);
}

bool ComboBoxUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (static_cast<ComboBoxProperty>(index)) {
    case ComboBoxProperty::CurrentSelection: out = PropertyValue(static_cast<int32_t>(combo_->currentIndex())); return true;
    case ComboBoxProperty::Content: out = TextValue(ToGbk(combo_->currentText())); return true;
    default: return WidgetUnit::ReadProperty(index, out);
  }
}

}  // namespace quellor::platform
