// PopupTrayMenu: a menu record's sub-items popped up at the cursor, tray style.
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"
#include "platform/units/menu_item.h"
#include "platform/units/supper_menu.h"
#include "platform/units/window.h"

namespace quellor::platform {
namespace {

constexpr int32_t kFirstCommandId = 20000;
constexpr int kCursorOffset = 5;  // the popup's top-right corner lies this far left of and above the cursor

// Items are chosen with the left button or the keyboard; the right button chooses nothing.
class TrayPopup : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton) return event->accept();
    QMenu::mouseReleaseEvent(event);
  }
};

struct Builder {
  const std::vector<MenuItemUnit*>& items;
  QStyle* style;
  QFont font;

  void Prepare(QMenu& menu) const {
    if (style) menu.setStyle(style);
    menu.setFont(font);
  }

  // Adds the items that follow `parent` at deeper levels; returns the position after them.
  size_t AddChildren(QMenu& menu, size_t parent) const {
    const int32_t level = items[parent]->Level();
    size_t i = parent + 1;
    while (i < items.size() && items[i]->Level() > level) {
      const MenuItemUnit& item = *items[i];
      const bool hasChildren = i + 1 < items.size() && items[i + 1]->Level() > item.Level();
      const size_t next = hasChildren ? Skip(i) : i + 1;
      if (item.visible) {
        QAction* action;
        if (hasChildren) {
          QMenu* sub = new TrayPopup(FromGbk(item.Caption()), &menu);
          Prepare(*sub);
          AddChildren(*sub, i);
          action = sub->menuAction();
        } else if (item.IsSeparator()) {
          action = menu.addSeparator();
        } else {
          action = menu.addAction(FromGbk(item.Caption()));
        }
        if (hasChildren) menu.addAction(action);
        action->setData(kFirstCommandId + static_cast<int32_t>(i));
        action->setEnabled(!item.disabled);
        if (item.checked) {
          action->setCheckable(true);
          action->setChecked(true);
        }
      }
      i = next;
    }
    return i;
  }

  size_t Skip(size_t parent) const {
    size_t i = parent + 1;
    while (i < items.size() && items[i]->Level() > items[parent]->Level()) ++i;
    return i;
  }
};

// What the window does with a command id that reaches it: the menu record at that position
// raises its event 0 (chosen).
void DeliverMenuCommand(RecordId window, int32_t commandId) {
  LoadedWindow* loaded = Runtime::Get().FindLoaded(window);
  if (loaded == nullptr) return;
  const auto& items = loaded->MenuItems();
  const int32_t position = commandId - kFirstCommandId;
  if (position < 0 || static_cast<size_t>(position) >= items.size()) return;
  items[static_cast<size_t>(position)]->RaiseEvent(0);
}

SupperMenuUnit* SupperMenuOf(const LoadedWindow& window) {
  for (const RecordTemplate& r : window.Form().records)
    if (r.type == DataTypeCode::SupperMenu) return static_cast<SupperMenuUnit*>(window.Find(r.id));
  return nullptr;
}

}  // namespace

void PopupTrayMenu(const UnitArgument& window, const UnitArgument& menu) {
  // One popup at a time: a call from an event handled while one is open does nothing.
  static bool tracking = false;
  if (tracking) return;
  Runtime& rt = Runtime::Get();
  LoadedWindow* loaded = rt.FindLoaded(window.window);
  // 1. A menu record of this window whose next record lies deeper: it has sub-items.
  if (loaded == nullptr || menu.window != window.window || menu.type != DataTypeCode::Menu) return;
  const auto& items = loaded->MenuItems();
  size_t at = 0;
  while (at < items.size() && items[at]->Id() != menu.unit) ++at;
  if (at + 1 >= items.size() || items[at + 1]->Level() <= items[at]->Level()) return;

  // 2. The window to the foreground. X11 activates only a mapped, non-minimised window (asking
  // the window manager to activate a minimised one would restore it); the popup grabs the
  // keyboard and the pointer itself, so it takes the keys and closes on a click elsewhere
  // whatever the window shows.
  QWidget* owner = loaded->Window().Widget();
  if (owner->isVisible() && !owner->isMinimized()) {
    owner->raise();
    owner->activateWindow();
  }

  // 3. The cursor.
  const QPoint cursor = QCursor::pos();

  // 4. The popup, measured and drawn by the window's menu drawer when it has one. The popup
  // and its style belong to this call, whatever happens to the window while it is open.
  std::unique_ptr<QStyle> style;
  QFont font = QApplication::font();
  if (const SupperMenuUnit* drawer = SupperMenuOf(*loaded)) {
    style = drawer->CreateMenuStyle();
    font = drawer->ItemFont();
  }
  const Builder builder{items, style.get(), font};
  auto popup = std::make_unique<TrayPopup>();
  builder.Prepare(*popup);
  builder.AddChildren(*popup, at);

  // 5. Right-aligned at the cursor, then tracked until it closes; timers and other events go on.
  const QSize size = popup->sizeHint();
  const QPoint topLeft(cursor.x() - kCursorOffset - size.width(), cursor.y() - kCursorOffset);
  tracking = true;
  QAction* chosen = popup->exec(topLeft);
  tracking = false;
  const int32_t commandId = chosen ? chosen->data().toInt() : 0;

  // 6. Gone before this returns.
  popup.reset();

  // 7. A choice reaches the window afterwards, as a posted command.
  if (commandId >= kFirstCommandId) {
    const RecordId target = window.window;
    QTimer::singleShot(0, qApp, [target, commandId] { DeliverMenuCommand(target, commandId); });
  }
}

}  // namespace quellor::platform
