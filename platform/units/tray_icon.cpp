#include "platform/units/tray_icon.h"

#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/picture.h"
#include "platform/support_libraries.h"

namespace quellor::platform {

static constexpr PropertySpec kTrayIconProperties[] = {
    {8, ValueKind::Bytes, "icon"},
    {9, ValueKind::Text, "tooltip"},
    {10, ValueKind::Integer, "shown"},
};
static_assert(IndexesAscend(kTrayIconProperties, static_cast<int32_t>(TrayIconProperty::Icon)));
static_assert(std::size(kTrayIconProperties) == static_cast<size_t>(TrayIconProperty::Shown) - 7);
static constexpr int32_t kTrayIconEvents[] = {0, 1, 2, 3};
extern const UnitTypeInfo kTrayIconType{DataTypeCode::TrayIcon, "TrayIcon", kTrayIconProperties, kTrayIconEvents};

TrayIconUnit::~TrayIconUnit() {
  if (icon_) icon_->hide();  // leaves the notification area with its unit
}

void TrayIconUnit::Create() {
  icon_ = std::make_unique<QSystemTrayIcon>();
  const std::string picture = DesignBytes(static_cast<int32_t>(TrayIconProperty::Icon));
  const QImage image = DecodePicture({reinterpret_cast<const unsigned char*>(picture.data()), picture.size()});
  if (!image.isNull()) icon_->setIcon(QIcon(QPixmap::fromImage(image)));
  toolTip_ = DesignBytes(static_cast<int32_t>(TrayIconProperty::ToolTip));
  icon_->setToolTip(FromGbk(toolTip_));
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     switch (reason) {
                       case QSystemTrayIcon::Trigger: Raise(TrayIconEvent::LeftButtonUp); break;
                       case QSystemTrayIcon::DoubleClick: Raise(TrayIconEvent::LeftDoubleClick); break;
                       case QSystemTrayIcon::Context: Raise(TrayIconEvent::RightButtonUp); break;
                       default: break;
                     }
                   });
  if (DesignInt(static_cast<int32_t>(TrayIconProperty::Shown), 1) != 0) icon_->show();
}

void TrayIconUnit::Raise(TrayIconEvent event, std::initializer_list<int32_t> args) {
  RaiseLibraryEvent(TrayIconSupportLibrary, Window().Id(), Id(), static_cast<int32_t>(event), args);
}

bool TrayIconUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  switch (static_cast<TrayIconProperty>(index)) {
    case TrayIconProperty::ToolTip:
      if (value.kind() != PropertyArg::Kind::Text) return false;
      toolTip_ = std::string(value.TextView());
      icon_->setToolTip(FromGbk(toolTip_));
      return true;
    case TrayIconProperty::Shown:
      if (value.kind() != PropertyArg::Kind::Integer) return false;
      icon_->setVisible(value.Integer() != 0);
      return true;
    default: return false;
  }
}

bool TrayIconUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (static_cast<TrayIconProperty>(index)) {
    case TrayIconProperty::ToolTip: out = TextValue(toolTip_); return true;
    case TrayIconProperty::Shown: out = PropertyValue(icon_->isVisible() ? 1 : 0); return true;
    default: return false;
  }
}

}  // namespace quellor::platform
