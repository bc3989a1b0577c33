/*
 * Supplies a Qt style that measures and paints menu items in the unit's stored colours.
 * CreateMenuStyle resolves the colours, with fallbacks, into a MenuLook that the style copies, so
 * a finished style no longer depends on the unit. Qt asks the style for an item's size first and
 * has it drawn later, so sizeFromContents and drawControl must agree on the column constants and
 * on splitting the text at the tab. Panel, empty area and items share one background routine,
 * which keeps the side bar unbroken down the menu.
 */
#include "platform/units/supper_menu.h"

#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "platform/colour.h"
#include "platform/loaded_window.h"
#include "platform/units/window.h"

namespace quellor::platform {

static constexpr PropertySpec kSupperMenuProperties[] = {
    {8, ValueKind::Integer, "style"},
    {9, ValueKind::Integer, "menu back colour"},
    {10, ValueKind::Integer, "text colour"},
    {11, ValueKind::Integer, "disabled text colour"},
    {12, ValueKind::Integer, "highlight text colour"},
    {13, ValueKind::Integer, "side bar colour"},
    {14, ValueKind::Integer, "side bar edge colour"},
    {15, ValueKind::Integer, "highlight back colour"},
    {16, ValueKind::Integer, "highlight border colour"},
    {17, ValueKind::Integer, "check colour"},
    {18, ValueKind::Integer, "border colour"},
    {19, ValueKind::Bytes, "item id table"},
    {20, ValueKind::Bytes, "images"},
    {21, ValueKind::Integer, "separator colour"},
    {23, ValueKind::Font, "font"},
};
static_assert(IndexesAscend(kSupperMenuProperties, static_cast<int32_t>(SupperMenuProperty::Style)));
// Index 22 has no row, so a count check like "last index less 7" would give 16 for these 15 rows.
// Comparing the last row's index with Font works despite the gap.
static_assert(kSupperMenuProperties[std::size(kSupperMenuProperties) - 1].index ==
              static_cast<int32_t>(SupperMenuProperty::Font));
extern const UnitTypeSpec kSupperMenuType{kSupperMenuProperties, {}, MakeUnit<SupperMenuUnit>};

namespace {

struct MenuLook {
  QColor back, text, disabledText, highlightText, sideBar, sideBarEdge, highlightBack, highlightBorder, check, border,
      separator;
};

// Light, flat items: a narrow side bar for the check marks, the highlighted item framed.
class SupperMenuStyle : public QProxyStyle {
 public:
  // The proxy takes ownership of the Fusion style. Naming the base keeps whatever is not
  // overridden here the same under any desktop theme.
  explicit SupperMenuStyle(const MenuLook& look) : QProxyStyle(QStyleFactory::create("Fusion")), look_(look) {}

  static constexpr int kSideBar = 24;       // check column
  static constexpr int kTextGap = 10;       // side bar to caption
  static constexpr int kRightPadding = 28;  // caption to right edge, room for a sub-menu arrow
  static constexpr int kSeparatorHeight = 7;
  static constexpr int kMinimumWidth = 110;

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      // FillBackground counts on this value: the literal 1 in its `menuLeft` is this panel width,
      // so the two must change together.
      case PM_MenuPanelWidth: return 1;
      case PM_MenuHMargin: return 1;
      case PM_MenuVMargin: return 2;
      case PM_SubMenuOverlap: return 0;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type != CT_MenuItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr) return size;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) return {kMinimumWidth, kSeparatorHeight};
    const QFontMetrics metrics(item->font);
    QString text = item->text;
    const int tab = text.indexOf(u'\t');
    // A caption 60 pixels wide gives 24 + 10 + 60 + 28 = 122. A shortcut of 40 pixels after a tab
    // adds 40 + 10, making 172. Anything below 110 is raised to 110.
    int width = kSideBar + kTextGap + metrics.horizontalAdvance(text.left(tab < 0 ? text.size() : tab)) + kRightPadding;
    if (tab >= 0) width += metrics.horizontalAdvance(text.mid(tab + 1)) + kTextGap;
    return {std::max(width, kMinimumWidth), std::max(metrics.height() + 10, 24)};
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    switch (element) {
      case PE_PanelMenu: FillBackground(painter, option->rect); return;
      case PE_FrameMenu:
        painter->save();
        painter->setPen(look_.border);
        // Without a brush the frame leaves the panel background inside it untouched.
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
      default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // Painted like the items, so the side bar goes on through space that no item fills.
    if (element == CE_MenuEmptyArea) {
      FillBackground(painter, option->rect);
      return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || item == nullptr) return QProxyStyle::drawControl(element, option, painter, widget);
    painter->save();
    const QRect r = item->rect;
    FillBackground(painter, r);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
      painter->setPen(look_.separator);
      const int y = r.top() + r.height() / 2;
      // Starts 24 + 10 - 4 = 30 pixels from the item's left edge, clear of the side bar and
      // slightly before the captions.
      painter->drawLine(r.left() + kSideBar + kTextGap - 4, y, r.right() - 4, y);
      painter->restore();
      return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled item under the pointer gets no highlight and keeps its disabled text colour.
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
      painter->setPen(look_.highlightBorder);
      painter->setBrush(look_.highlightBack);
      // The outline adds a pixel to the right and bottom: in an item 100 wide it covers columns 1
      // to 98, and it fills the full height.
      painter->drawRect(r.adjusted(1, 0, -2, -1));
    }
    // Comes after the highlight, which also covers the side bar and would otherwise hide the tick.
    if (item->checked) DrawCheck(painter, QRect(r.left(), r.top(), kSideBar, r.height()), enabled);
    const QColor ink = !enabled ? look_.disabledText : selected ? look_.highlightText : look_.text;
    painter->setPen(ink);
    painter->setFont(item->font);
    QString text = item->text;
    // The part after the tab is the shortcut, set against the right end of the same rectangle:
    // "Open\tCtrl+O" puts "Open" on the left and "Ctrl+O" on the right.
    const int tab = text.indexOf(u'\t');
    const QRect textRect = r.adjusted(kSideBar + kTextGap, 0, -kRightPadding, 0);
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    painter->drawText(textRect, flags | Qt::AlignLeft, tab < 0 ? text : text.left(tab));
    if (tab >= 0) painter->drawText(textRect, flags | Qt::AlignRight, text.mid(tab + 1));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
      // A copy, because the caller's option is const and the arrow needs its own rectangle and
      // palette. Both text roles get the ink, so the arrow matches the caption whichever of them
      // the base style draws with.
      QStyleOption arrow = *item;
      // Lies within the right padding: in an item spanning columns 0 to 149 the arrow takes 131 to
      // 140, while the text ends at 121.
      arrow.rect = QRect(r.right() - 18, r.top() + (r.height() - 10) / 2, 10, 10);
      arrow.palette.setColor(QPalette::ButtonText, ink);
      arrow.palette.setColor(QPalette::WindowText, ink);
      QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Menu_FlashTriggeredItem) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  // The item background with the side bar on its left, so items and margins line up.
  void FillBackground(QPainter* painter, const QRect& r) const {
    painter->fillRect(r, look_.back);
    // Measured from the menu's edge and not from `r`. Here `menuLeft` is 2 and `barRight` 26, so a
    // panel starting at column 0 and an item starting at column 2 both end the bar at column 25
    // and put its edge line at 26.
    const int menuLeft = 1 + pixelMetric(PM_MenuHMargin, nullptr, nullptr);
    const int barRight = menuLeft + kSideBar;
    // A rectangle wholly to the right of the bar, such as an item in a second column, gets the
    // plain background only.
    if (r.left() < barRight) {
      painter->fillRect(QRect(QPoint(r.left(), r.top()), QPoint(std::min(barRight - 1, r.right()), r.bottom())),
                        look_.sideBar);
      // A strip that ends inside the bar has no edge line to draw.
      if (r.right() >= barRight) painter->fillRect(QRect(barRight, r.top(), 1, r.height()), look_.sideBarEdge);
    }
  }

  void DrawCheck(QPainter* painter, const QRect& box, bool enabled) const {
    // Keeps the antialiasing and the thick pen away from the caption drawn next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(enabled ? look_.check : look_.disabledText, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    const QPointF c = QRectF(box).center();
    QPainterPath tick;
    // Offsets from the centre of the check column: for a 24 by 24 box at (2, 2) the centre is (14,
    // 14) and the tick runs (9.5, 14), (12.5, 17), (18.5, 10.5).
    tick.moveTo(c.x() - 4.5, c.y());
    tick.lineTo(c.x() - 1.5, c.y() + 3);
    tick.lineTo(c.x() + 4.5, c.y() - 3.5);
    painter->drawPath(tick);
    painter->restore();
  }

  MenuLook look_;
};

}  // namespace

// Nothing to build: being a unit of the window attaches it, and the window's popups ask
// the window for its drawer.
void SupperMenuUnit::Create() {}

Colour SupperMenuUnit::ColourOf(SupperMenuProperty property) const {
  return static_cast<Colour>(DesignInt(static_cast<int32_t>(property), static_cast<int32_t>(kDefaultColour)));
}

const FontSpec* SupperMenuUnit::MenuFont() const { return DesignFont(static_cast<int32_t>(SupperMenuProperty::Font)); }

QFont SupperMenuUnit::ItemFont() const { return ToQFont(MenuFont()); }

std::unique_ptr<QStyle> SupperMenuUnit::CreateMenuStyle() const {
  using P = SupperMenuProperty;
  auto colour = [this](P p, QColor fallback) { return ToQColor(ColourOf(p), fallback); };
  MenuLook look;
  look.back = colour(P::MenuBackColour, Qt::white);
  look.text = colour(P::TextColour, Qt::black);
  look.disabledText = colour(P::DisabledTextColour, Qt::gray);
  look.highlightText = colour(P::HighlightTextColour, Qt::black);
  // Order matters from here on, as later fallbacks use colours already resolved. With only the
  // menu background stored, the bar and its edge take that colour too and blend into the menu.
  look.sideBar = colour(P::SideBarColour, look.back);
  look.sideBarEdge = colour(P::SideBarEdgeColour, look.sideBar);
  look.highlightBack = colour(P::HighlightBackColour, QColor(0xff, 0xf4, 0xcc));
  // Divides the brightness by 1.2, so the default highlight goes from 255 to about 212 and gets a
  // visible frame.
  look.highlightBorder = colour(P::HighlightBorderColour, look.highlightBack.darker(120));
  look.check = colour(P::CheckColour, look.text);
  look.border = colour(P::BorderColour, Qt::gray);
  look.separator = colour(P::SeparatorColour, Qt::lightGray);
  return std::make_unique<SupperMenuStyle>(look);
}

}  // namespace quellor::platform
