// One loaded window of the program: its window unit, its units and its menu records.
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "platform/form_template.h"
#include "platform/unit.h"

class QEventLoop;

namespace quellor::platform {

class WindowUnit;
class MenuItemUnit;

class LoadedWindow {
 public:
  explicit LoadedWindow(const WindowTemplate& form);
  ~LoadedWindow();

  // Creates the window, then its units from the last stored to the first.
  void CreateUnits();

  const WindowTemplate& Form() const { return form_; }
  RecordId Id() const { return form_.windowId; }
  WindowUnit& Window() const { return *window_; }
  // The window's own record names the window unit.
  Unit* Find(RecordId record) const;
  // Units with a widget, in stored order.
  const std::vector<Unit*>& StoredOrder() const { return storedOrder_; }
  // The window's menu records in stored order; an item's command id is 20000 + its position here.
  const std::vector<MenuItemUnit*>& MenuItems() const { return menuItems_; }

  // Set while the window is being closed, so that nothing closes it twice.
  bool closing = false;
  // The nested loop of a modal showing, and the windows it disabled with their former state.
  QEventLoop* modalLoop = nullptr;
  std::vector<std::pair<QPointer<QWidget>, bool>> disabledForModal;

 private:
  const WindowTemplate& form_;
  WindowUnit* window_ = nullptr;
  std::vector<std::unique_ptr<Unit>> units_;  // the window unit first
  std::vector<Unit*> storedOrder_;
  std::vector<MenuItemUnit*> menuItems_;
};

}  // namespace quellor::platform
