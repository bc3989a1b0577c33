#include "platform/units/edit_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QValidator>
#include <algorithm>

#include "platform/colour.h"
#include "platform/gbk.h"

namespace quellor::platform {

static constexpr PropertySpec kEditBoxProperties[] = {
    {8, ValueKind::Text, "content"},
    {9, ValueKind::Integer, "border"},
    {10, ValueKind::Integer, "text colour"},
    {11, ValueKind::Integer, "back colour"},
    {12, ValueKind::Font, "font"},
    {13, ValueKind::Integer, "hide selection"},
    {14, ValueKind::Integer, "maximum length"},
    {15, ValueKind::Integer, "multi-line"},
    {16, ValueKind::Integer, "scroll bars"},
    {17, ValueKind::Integer, "alignment"},
    {18, ValueKind::Integer, "input mode"},
    {19, ValueKind::Integer, "password character"},
    {20, ValueKind::Integer, "case conversion"},
    {21, ValueKind::Integer, "spin buttons"},
    {22, ValueKind::Integer, "lower limit"},
    {23, ValueKind::Integer, "upper limit"},
    {24, ValueKind::Integer, "selection start"},
    {25, ValueKind::Integer, "selection length"},
};
static_assert(IndexesAscend(kEditBoxProperties, static_cast<int32_t>(EditBoxProperty::Content)));
static_assert(std::size(kEditBoxProperties) == static_cast<size_t>(EditBoxProperty::SelectionLength) - 7);
static constexpr int32_t kEditBoxEvents[] = {0};
extern const UnitTypeSpec kEditBoxType{kEditBoxProperties, kEditBoxEvents, MakeUnit<EditBoxUnit>};

namespace {

size_t GbkLength(QStringView text) { return ToGbk(text).size(); }

const QColor kBorder(0xab, 0xad, 0xb3), kFocusBorder(0x3c, 0x8a, 0xd8), kDisabledBack(0xf4, 0xf4, 0xf4);

// The box's own panel: filled with its back colour, in a one-pixel border that turns blue
// while it has the focus and is enabled; the text sits 2 pixels inside the border.
class EditBoxStyle : public QProxyStyle {
 public:
  explicit EditBoxStyle(bool border) : border_(border) {}
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_PanelLineEdit) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->fillRect(option->rect, option->palette.base());
    if (!border_) return;
    const bool focused = (option->state & State_HasFocus) && (option->state & State_Enabled);
    painter->setPen(focused ? kFocusBorder : kBorder);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
  }

 private:
  bool border_;
};

// Keeps the content within the byte limit: of what an edit inserts, as much as fits
// goes in, whole characters only; characters GBK cannot hold go in as "?". Only the
// characters that can fit are looked at, so a huge paste costs no more than a short one.
class ByteLimitValidator : public QValidator {
 public:
  // `committed` is the content before the edit: the line edit already holds the new one here.
  ByteLimitValidator(QObject* parent, const QString* committed, int limit)
      : QValidator(parent), committed_(committed), limit_(limit) {}

  State validate(QString& input, int& pos) const override {
    if (limit_ <= 0) {
      const QString fitted = FromGbk(ToGbk(input));  // "?" for what GBK cannot hold
      if (fitted != input) input = fitted;
      return Acceptable;
    }
    // The committed content fits, so the edit is an inserted run between the common prefix
    // and the common suffix, which both lie within the committed content.
    const QString& before = *committed_;
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < input.size() && before[prefix] == input[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < input.size() - prefix &&
           before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix])
      ++suffix;
    const QStringView head = QStringView(input).left(prefix), tail = QStringView(input).right(suffix);
    const QStringView run = QStringView(input).mid(prefix, input.size() - prefix - suffix);
    const size_t used = GbkLength(head) + GbkLength(tail);
    const size_t room = static_cast<size_t>(limit_) - std::min<size_t>(limit_, used);
    // Whole characters from the run's start while they fit, each in its GBK form.
    QString inserted;
    size_t bytes = 0;
    qsizetype taken = 0;
    while (taken < run.size()) {
      const qsizetype width = run[taken].isHighSurrogate() && taken + 1 < run.size() ? 2 : 1;
      const std::string gbk = ToGbk(run.mid(taken, width));
      if (bytes + gbk.size() > room) break;
      bytes += gbk.size();
      inserted += FromGbk(gbk);
      taken += width;
    }
    const QString result = head.toString() + inserted + tail.toString();
    if (taken == run.size()) {  // all of it fits
      if (result != input) input = result;
      return Acceptable;
    }
    if (result == before || used > static_cast<size_t>(limit_)) return Invalid;
    input = result;
    pos = static_cast<int>(prefix + inserted.size());
    return Acceptable;
  }

 private:
  const QString* committed_;
  int limit_;
};

// Of the printable characters only the digits and '-'; control codes (Backspace, Ctrl+C,
// Ctrl+V, Delete's 0x7f) are editing, not typing.
bool PassesDigitFilter(QChar c) { return !c.isPrint() || c == '-' || (c >= '0' && c <= '9'); }

}  // namespace

// The line edit: typed characters filtered by the input mode; event 0 after every change
// the user makes, and once inside a program write.
class GbkLineEdit : public QLineEdit {
 public:
  GbkLineEdit(QWidget* parent, EditBoxUnit& unit) : QLineEdit(parent), unit_(unit) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
      committed = text;
      if (!programWrite) unit_.RaiseEvent(0);
    });
  }

  int inputMode = input_mode::Normal;
  bool programWrite = false;
  QString committed;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString typed = event->text();
    if (inputMode == input_mode::Digits && TypesText(*event) &&
        !std::all_of(typed.begin(), typed.end(), PassesDigitFilter))
      return;  // discarded
    QLineEdit::keyPressEvent(event);
  }
  void inputMethodEvent(QInputMethodEvent* event) override {
    const QString commit = event->commitString();
    if (inputMode == input_mode::Digits && !std::all_of(commit.begin(), commit.end(), PassesDigitFilter))
      event->setCommitString(QString());
    QLineEdit::inputMethodEvent(event);
  }

 private:
  // Ctrl and Ctrl+Shift type nothing here (the line edit takes them as its shortcuts: select
  // all, copy, paste, cut, undo); with any other modifier, Alt included, a key types its text.
  static bool TypesText(const QKeyEvent& e) {
    const Qt::KeyboardModifiers held = e.modifiers() & ~Qt::KeypadModifier;
    return held != Qt::ControlModifier && held != (Qt::ControlModifier | Qt::ShiftModifier);
  }
  EditBoxUnit& unit_;
};

void EditBoxUnit::Create() {
  auto prop = [this](EditBoxProperty p, int32_t fallback) { return DesignInt(static_cast<int32_t>(p), fallback); };
  edit_ = new GbkLineEdit(FormWidget(), *this);
  edit_->programWrite = true;
  edit_->setFont(ToQFont(DesignFont(static_cast<int32_t>(EditBoxProperty::Font))));
  edit_->inputMode = prop(EditBoxProperty::InputMode, input_mode::Normal);
  edit_->setValidator(new ByteLimitValidator(edit_, &edit_->committed, prop(EditBoxProperty::MaximumLength, 0)));
  edit_->setText(FromGbk(DesignBytes(static_cast<int32_t>(EditBoxProperty::Content))));
  edit_->programWrite = false;
  const QColor text = ToQColor(static_cast<Colour>(prop(EditBoxProperty::TextColour, 0)));
  const QColor back = ToQColor(static_cast<Colour>(prop(EditBoxProperty::BackColour, 0xffffff)), Qt::white);
  const bool border = prop(EditBoxProperty::Border, 1) != 0;
  QPalette palette = edit_->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Base, group == QPalette::Disabled ? kDisabledBack : back);
    palette.setColor(group, QPalette::Highlight, QColor(0x33, 0x99, 0xff));
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  edit_->setPalette(palette);
  auto* style = new EditBoxStyle(border);
  style->setParent(edit_);  // goes with the box
  edit_->setStyle(style);
  edit_->setFrame(false);
  const int inset = border ? 1 : 0;
  edit_->setTextMargins(inset + 2, inset, inset + 2, inset);
  const int align = prop(EditBoxProperty::Alignment, 0);
  edit_->setAlignment((align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  selectionStart_ = prop(EditBoxProperty::SelectionStart, 0);
  Adopt(edit_);
}

bool EditBoxUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  if (index == common_property::Disabled) {
    if (!WidgetUnit::WriteProperty(index, value)) return false;
    edit_->setReadOnly(value.Integer() != 0);  // a disabled box may keep the focus; it shows no caret then
    return true;
  }
  switch (static_cast<EditBoxProperty>(index)) {
    case EditBoxProperty::Content:
      if (value.kind() != PropertyArg::Kind::Text) return false;
      // The replacement raises nothing by itself; the box raises its event once it holds the new text.
      edit_->programWrite = true;
      edit_->setText(FromGbk(value.TextView()));
      edit_->programWrite = false;
      RaiseEvent(0);
      return true;
    case EditBoxProperty::SelectionStart:
      if (value.kind() != PropertyArg::Kind::Integer) return false;
      selectionStart_ = std::max(0, value.Integer());
      return true;
    case EditBoxProperty::SelectionLength: {
      if (value.kind() != PropertyArg::Kind::Integer) return false;
      const int start = std::min<int>(selectionStart_, static_cast<int>(edit_->text().size()));
      const int length = std::clamp<int>(value.Integer(), 0, static_cast<int>(edit_->text().size()) - start);
      edit_->setSelection(start, length);  // leaves the caret at the selection's end, in view
      return true;
    }
    default: return WidgetUnit::WriteProperty(index, value);
  }
}

bool EditBoxUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (static_cast<EditBoxProperty>(index)) {
    case EditBoxProperty::Content: out = TextValue(ToGbk(edit_->text())); return true;
    case EditBoxProperty::SelectionStart: out = PropertyValue(selectionStart_); return true;
    case EditBoxProperty::SelectionLength:
      out = PropertyValue(static_cast<int32_t>(edit_->selectedText().size()));
      return true;
    default: return WidgetUnit::ReadProperty(index, out);
  }
}

}  // namespace quellor::platform
