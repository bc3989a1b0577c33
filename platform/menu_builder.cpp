/*
 * Turns a flat list of menu records, nested only by their levels, into Qt menus and leads a choice
 * back to its record. AddChildren stores an id made from the list position in each action;
 * PostMenuCommand defers that id to the event loop, where DeliverMenuCommand turns it back into a
 * position. The list order therefore has to stay the same from building to delivery.
 */
#include "platform/menu_builder.h"

#include <QApplication>
#include <QTimer>

#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/runtime_state.h"
#include "platform/units/menu_item.h"

namespace quellor::platform {
namespace {

bool HasChildren(const std::vector<MenuItemUnit*>& items, size_t i) {
  return i + 1 < items.size() && items[i + 1]->Level() > items[i]->Level();
}

// Levels 0, 1, 2, 1, 0 with parent 0 give 4, the next record not below the parent.
size_t Skip(const std::vector<MenuItemUnit*>& items, size_t parent) {
  size_t i = parent + 1;
  while (i < items.size() && items[i]->Level() > items[parent]->Level()) ++i;
  return i;
}

void DeliverMenuCommand(RecordId window, int32_t commandId) {
  LoadedWindow* loaded = Runtime::Get().FindLoaded(window);
  // The window may have gone between posting and delivery.
  if (loaded == nullptr) return;
  const auto& items = loaded->MenuItems();
  const int32_t position = commandId - kFirstMenuCommandId;
  if (position < 0 || static_cast<size_t>(position) >= items.size()) return;
  items[static_cast<size_t>(position)]->RaiseEvent(0);
}

}  // namespace

size_t MenuBuilder::AddChildren(QMenu& menu, size_t parent) const {
  const int32_t level = items[parent]->Level();
  size_t i = parent + 1;
  while (i < items.size() && items[i]->Level() > level) {
    const MenuItemUnit& item = *items[i];
    const bool hasChildren = HasChildren(items, i);
    // Worked out before the visibility test, so a hidden item takes its whole subtree out with it.
    const size_t next = hasChildren ? Skip(items, i) : i + 1;
    if (item.visible) {
      QAction* action;
      if (hasChildren) {
        QMenu* sub = makeSubMenu(FromGbk(item.Caption()), menu);
        AddChildren(*sub, i);
        action = sub->menuAction();
        menu.addAction(action);
      } else if (item.IsSeparator()) {
        action = menu.addSeparator();
      } else {
        action = menu.addAction(FromGbk(item.Caption()));
      }
      // Hidden records still count: with record 2 hidden, record 3 keeps 20003.
      action->setData(kFirstMenuCommandId + static_cast<int32_t>(i));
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

std::optional<size_t> PopupOnlyMenu(const LoadedWindow& window) {
  const auto& items = window.MenuItems();
  std::optional<size_t> found;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->Level() != 0 || items[i]->visible || !HasChildren(items, i)) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

void PostMenuCommand(RecordId window, int32_t commandId) {
  // A popup closed without a choice passes 0 and ends here.
  if (commandId < kFirstMenuCommandId) return;
  QTimer::singleShot(0, qApp, [window, commandId] { DeliverMenuCommand(window, commandId); });
}

}  // namespace quellor::platform
