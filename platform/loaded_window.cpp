#include "platform/loaded_window.h"

#include "platform/unit_types.h"
#include "platform/units/menu_item.h"
#include "platform/units/window.h"

namespace quellor::platform {

LoadedWindow::LoadedWindow(const WindowTemplate& form) : form_(form) {}

LoadedWindow::~LoadedWindow() {
  // Units go before the window whose widget holds theirs.
  while (units_.size() > 1) units_.pop_back();
  units_.clear();
}

void LoadedWindow::CreateUnits() {
  const auto& records = form_.records;
  auto window = std::make_unique<WindowUnit>(*this, records.front());
  window_ = window.get();
  units_.push_back(std::move(window));
  window_->Create();
  std::vector<Unit*> created(records.size(), nullptr);
  // Last stored first: each unit created lies above the ones before it, so the first stored is on top.
  for (size_t i = records.size(); i-- > 1;) {
    units_.push_back(CreateUnit(*this, records[i]));
    created[i] = units_.back().get();
    created[i]->Create();
  }
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].type == DataTypeCode::Menu)
      menuItems_.push_back(static_cast<MenuItemUnit*>(created[i]));
    else if (created[i]->Widget() != nullptr)
      storedOrder_.push_back(created[i]);
  }
  for (const auto& unit : units_) unit->UnitsCreated();
}

Unit* LoadedWindow::Find(RecordId record) const {
  for (const auto& u : units_)
    if (u->Id() == record) return u.get();
  return nullptr;
}

}  // namespace quellor::platform
