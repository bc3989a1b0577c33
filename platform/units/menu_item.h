// A menu record: a caption at a level, hidden, disabled or checked; event 0 when chosen.
#pragma once

#include "platform/unit.h"

namespace quellor::platform {

enum class MenuItemProperty : int32_t { Caption = 0, Checked = 1, Disabled = 2, Visible = 3 };

class MenuItemUnit : public Unit {
 public:
  using Unit::Unit;
  void Create() override;
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

  int32_t Level() const { return Record().menuLevel; }
  const std::string& Caption() const { return caption_; }
  bool IsSeparator() const { return caption_ == "-"; }
  bool checked = false, disabled = false, visible = true;

 private:
  std::string caption_;
};

}  // namespace quellor::platform
