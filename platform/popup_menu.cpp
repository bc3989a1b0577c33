// PopupTrayMenu: a menu record's sub-items popped up at the cursor, tray style.
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

#include "platform/loaded_window.h"
#include "platform/menu_builder.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"
#include "platform/units/menu_item.h"
#include "platform/units/supper_menu.h"
#include "platform/units/window.h"

namespace quellor::platform {
namespace {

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
  auto prepare = [&style, &font](QMenu& menu) {
    if (style) menu.setStyle(style.get());
    menu.setFont(font);
  };
  const MenuBuilder builder{items, [&prepare](const QString& title, QMenu& parent) {
                              QMenu* sub = new TrayPopup(title, &parent);
                              prepare(*sub);
                              return sub;
                            }};
  auto popup = std::make_unique<TrayPopup>();
  prepare(*popup);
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
  PostMenuCommand(window.window, commandId);
}

}  // namespace quellor::platform
