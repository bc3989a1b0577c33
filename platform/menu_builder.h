// A window's menu records as Qt menus: the popup drawn at the cursor and the menu the
// notification icon publishes share the items and the command ids.
#pragma once

#include <QMenu>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"

namespace quellor::platform {

class LoadedWindow;
class MenuItemUnit;

// A popup item carries this plus the record's position among the window's menu records.
constexpr int32_t kFirstMenuCommandId = 20000;

struct MenuBuilder {
  const std::vector<MenuItemUnit*>& items;
  // Makes the menu for an item with sub-items, owned by `parent`.
  std::function<QMenu*(const QString& title, QMenu& parent)> makeSubMenu;

  // Adds the items that follow `parent` at deeper levels, leaving hidden ones out;
  // returns the position after them.
  size_t AddChildren(QMenu& menu, size_t parent) const;
};

// The position of the window's one menu that exists only as a popup (a hidden bar item
// with sub-items); none when the window has no such menu or more than one.
std::optional<size_t> PopupOnlyMenu(const LoadedWindow& window);

// A chosen item reaches the window afterwards, as a posted command: the menu record at
// that position raises its event 0 (chosen).
void PostMenuCommand(RecordId window, int32_t commandId);

}  // namespace quellor::platform
