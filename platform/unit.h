// A live window, unit or menu item, created from its record when its window loads.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <string>

#include "platform/form_template.h"
#include "platform/property_value.h"
#include "platform/unit_types.h"

namespace quellor::platform {

class LoadedWindow;

class Unit {
 public:
  Unit(LoadedWindow& window, const RecordTemplate& record);
  virtual ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  // Builds what the unit shows and applies its design values; runs right after construction.
  virtual void Create() = 0;
  // Runs once every unit and menu record of the window exists.
  virtual void UnitsCreated() {}

  RecordId Id() const { return record_.id; }
  DataTypeCode Type() const { return record_.type; }
  const RecordTemplate& Record() const { return record_; }
  LoadedWindow& Window() const { return window_; }
  virtual QWidget* Widget() const { return nullptr; }

  // False when the type has no such property or the value does not fit it.
  virtual bool WriteProperty(int32_t index, const PropertyArg& value);
  virtual bool ReadProperty(int32_t index, PropertyValue& out) const;

  // Hands the event to the handler bound in the form, if any.
  void RaiseEvent(int32_t event, std::initializer_list<int32_t> args = {}) const;

 protected:
  // Design value helpers.
  int32_t DesignInt(int32_t index, int32_t fallback = 0) const;
  std::string DesignBytes(int32_t index) const;
  const FontSpec* DesignFont(int32_t index) const;

 private:
  LoadedWindow& window_;
  const RecordTemplate& record_;
};

// A unit with a widget of its own on the window: the common properties 0 to 7 and
// the key-released event.
class WidgetUnit : public Unit, public QObject {
 public:
  using Unit::Unit;
  ~WidgetUnit() override;
  QWidget* Widget() const override { return widget_; }
  bool WriteProperty(int32_t index, const PropertyArg& value) override;
  bool ReadProperty(int32_t index, PropertyValue& out) const override;

 protected:
  // The window's widget, which holds the units' widgets.
  QWidget* FormWidget() const;
  // Places the widget on the window with the record's place, flags and cursor.
  void Adopt(QWidget* widget);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> widget_;
  std::string tag_;
};

}  // namespace quellor::platform
