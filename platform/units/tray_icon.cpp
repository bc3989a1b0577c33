#include "platform/units/tray_icon.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/menu_builder.h"
#include "platform/picture.h"
#include "platform/support_libraries.h"
#include "platform/units/window.h"
#include "platform/x11.h"

namespace quellor::platform {

static constexpr PropertySpec kTrayIconProperties[] = {
    {8, ValueKind::Bytes, "icon"},
    {9, ValueKind::Text, "tooltip"},
    {10, ValueKind::Integer, "shown"},
};
static_assert(IndexesAscend(kTrayIconProperties, static_cast<int32_t>(TrayIconProperty::Icon)));
static_assert(std::size(kTrayIconProperties) == static_cast<size_t>(TrayIconProperty::Shown) - 7);
static constexpr int32_t kTrayIconEvents[] = {0, 1, 2, 3};
extern const UnitTypeSpec kTrayIconType{kTrayIconProperties, kTrayIconEvents, MakeUnit<TrayIconUnit>};

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The watcher's signals after which it may list our item or a host differently.
const char* const kWatcherChanges[] = {"StatusNotifierItemRegistered", "StatusNotifierItemUnregistered",
                                       "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
// Qt's own top-level window for an icon docked in an XEmbed notification area.
const QString kDockedWidgetName = QStringLiteral("QSystemTrayIconSys");

xcb_connection_t* XConnection() {
  return QGuiApplication::platformName() == QLatin1String("xcb") ? x11::Connection() : nullptr;
}

// What Qt 6.4 asks before it takes the StatusNotifierItem road, once per process: a
// watcher on the session bus that reports a registered host.
bool StatusNotifierHostPresent() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(kWatcherService))
    return false;
  QDBusMessage get =
      QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kPropertiesInterface, QStringLiteral("Get"));
  get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

int g_liveIcons = 0;

}  // namespace

// Qt's QSystemTrayIcon does the work; this adds what it lacks here:
// - Qt settles the road when the icon is built (StatusNotifierItem when a watcher with a host
//   is on the session bus, XEmbed otherwise) and never again; a watcher that turns up later
//   is not seen. So on X11 the icon is built only once a notification area of either kind
//   is there. After that Qt itself docks again when an XEmbed area comes back and
//   registers again with a watcher that restarts.
// - On XEmbed Qt reports a press (Trigger, Context) and not the release, and no mouse
//   moves; its docked window sees them, so they are read there.
// - Whether a notification area holds the icon: Qt docks a window of its own into an
//   XEmbed area while there is one, and a watcher lists the item while a StatusNotifierItem
//   host can show it.
// - The window's popup menu published as the item's D-Bus menu, for hosts that draw the
//   menu themselves instead of asking for it (ContextMenu still opens the drawn popup).
class TrayIconAgent : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  TrayIconAgent(TrayIconUnit& unit, QIcon picture) : unit_(unit), picture_(std::move(picture)) {}

  ~TrayIconAgent() override {
    StopWaiting();
    if (icon_) {
      qApp->removeEventFilter(this);
      icon_->hide();  // leaves the notification area with its unit
      icon_.reset();
      published_.reset();
      --g_liveIcons;
      // The program may end right after this without a turn of the event loop.
      if (xcb_connection_t* c = XConnection()) xcb_flush(c);
    }
  }

  void Start() {
    xcb_connection_t* c = XConnection();
    if (c == nullptr) return CreateIcon();
    selection_ = x11::TraySelection(c);
    manager_ = x11::InternAtom(c, "MANAGER");
    if (StatusNotifierHostPresent() || x11::SelectionOwned(c, selection_)) return CreateIcon();
    // Nothing to show it in yet: wait for an XEmbed area (its MANAGER broadcast on the root
    // window, which Qt listens to) or for a watcher with a host on the session bus.
    qApp->installNativeEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
      watcher_ = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForRegistration, this);
      connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &TrayIconAgent::HostRegistered);
      hostSignal_ = bus.connect(kWatcherService, kWatcherPath, kWatcherService,
                                QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(HostRegistered()));
    }
  }

  QSystemTrayIcon* Icon() const { return icon_.get(); }

  void SetShown(bool shown) {
    if (icon_) icon_->setVisible(shown);
    Report();
  }
  void SetToolTip(const QString& text) {
    if (icon_) icon_->setToolTip(text);
  }

 protected:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (m->format == 32 && m->type == manager_ && m->data.data32[1] == selection_)
      QTimer::singleShot(0, this, [this] { CreateIcon(); });
    return false;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonPress && type != QEvent::Show && type != QEvent::Hide)
      return false;
    if (!IsDockedWidget(watched)) return false;
    if (type == QEvent::Show || type == QEvent::Hide) {  // Qt docks a window while an XEmbed area is there
      docked_ = type == QEvent::Show;
      Report();
      return false;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // Qt would pop the published menu up itself at the right press; the release opens ours.
    if (type == QEvent::MouseButtonPress) return mouse->button() == Qt::RightButton && published_;
    if (type == QEvent::MouseMove) {
      const QPoint at = mouse->globalPosition().toPoint();
      Post(TrayIconEvent::MouseMove, at.x(), at.y());
    } else if (type == QEvent::MouseButtonDblClick) {
      if (mouse->button() == Qt::LeftButton) Post(TrayIconEvent::LeftDoubleClick);
    } else if (mouse->button() == Qt::LeftButton) {
      Post(TrayIconEvent::LeftButtonUp);
    } else if (mouse->button() == Qt::RightButton) {
      Post(TrayIconEvent::RightButtonUp);
    }
    return false;
  }

 private slots:
  void HostRegistered() {
    if (!icon_ && StatusNotifierHostPresent()) CreateIcon();
  }

  // Asks the watcher, without waiting, whether it has a host and lists an item of this
  // process (Qt registers the item from a bus connection of its own).
  void AskWatcher() {
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kPropertiesInterface, QStringLiteral("GetAll"));
    getAll << kWatcherService;
    const quint64 question = ++questions_;
    Ask(getAll, [this, question](const QDBusMessage& reply) {
      QStringList owners;
      if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QVariantMap values = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        if (values.value(QStringLiteral("IsStatusNotifierHostRegistered")).toBool())
          for (const QString& item : values.value(QStringLiteral("RegisteredStatusNotifierItems")).toStringList())
            owners.append(item.section(QLatin1Char('/'), 0, 0));  // "service/path" or "service"
      }
      owners.removeDuplicates();
      AskOwnerPids(question, owners);
    });
  }

 private:
  void CreateIcon() {
    if (icon_) return;
    StopWaiting();
    icon_ = std::make_unique<QSystemTrayIcon>(picture_);
    ++g_liveIcons;
    icon_->setToolTip(FromGbk(unit_.toolTip_));
    PublishMenu();  // before the item registers, so that a host reads its menu at once
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (Docked()) return;  // XEmbed: the release is read from the docked window instead
      if (reason == QSystemTrayIcon::Trigger) Post(TrayIconEvent::LeftButtonUp);
      if (reason == QSystemTrayIcon::Context) Post(TrayIconEvent::RightButtonUp);
    });
    if (XConnection() != nullptr) qApp->installEventFilter(this);
    WatchStatusNotifierHost();
    icon_->setVisible(unit_.shown_);
  }

  void PublishMenu() {
    const LoadedWindow& window = unit_.Window();
    const std::optional<size_t> popup = PopupOnlyMenu(window);
    if (!popup) return;
    published_ = std::make_unique<QMenu>();
    const MenuBuilder builder{window.MenuItems(),
                              [](const QString& title, QMenu& parent) { return new QMenu(title, &parent); }};
    builder.AddChildren(*published_, *popup);
    const RecordId target = window.Id();
    QList<QMenu*> menus = published_->findChildren<QMenu*>();
    menus.prepend(published_.get());
    for (QMenu* menu : menus)
      connect(menu, &QMenu::triggered, this, [target](QAction* chosen) {
        if (chosen->menu() == nullptr) PostMenuCommand(target, chosen->data().toInt());
      });
    icon_->setContextMenu(published_.get());
  }

  void WatchStatusNotifierHost() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* owner = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayIconAgent::AskWatcher);
    for (const char* change : kWatcherChanges)
      bus.connect(kWatcherService, kWatcherPath, kWatcherService, QString::fromLatin1(change), this,
                  SLOT(AskWatcher()));
    AskWatcher();
  }

  // Whether one of the services belongs to this process; the last answer tells.
  void AskOwnerPids(quint64 question, const QStringList& services) {
    if (question != questions_) return;  // a later question counts
    if (services.isEmpty()) {
      listed_ = false;
      return Report();
    }
    auto waiting = std::make_shared<qsizetype>(services.size());
    auto found = std::make_shared<bool>(false);
    for (const QString& service : services) {
      QDBusMessage pid = QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
      pid << service;
      Ask(pid, [this, question, waiting, found](const QDBusMessage& reply) {
        if (question != questions_) return;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().constFirst().toLongLong() == QCoreApplication::applicationPid())
          *found = true;
        if (--*waiting > 0) return;
        listed_ = *found;
        Report();
      });
    }
  }

  template <typename OnReply>
  void Ask(const QDBusMessage& call, OnReply onReply) {
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [onReply](QDBusPendingCallWatcher* done) {
      done->deleteLater();
      onReply(done->reply());
    });
  }

  void Report() { unit_.SetInNotificationArea(icon_ && unit_.shown_ && (docked_ || listed_)); }

  void StopWaiting() {
    qApp->removeNativeEventFilter(this);
    if (hostSignal_)
      QDBusConnection::sessionBus().disconnect(kWatcherService, kWatcherPath, kWatcherService,
                                               QStringLiteral("StatusNotifierHostRegistered"), this,
                                               SLOT(HostRegistered()));
    hostSignal_ = false;
    delete watcher_;
    watcher_ = nullptr;
  }

  // Handlers run from the event loop, not inside Qt's delivery of the mouse event or of the
  // D-Bus call: one may open a popup or end the program.
  void Post(TrayIconEvent event, int32_t x = 0, int32_t y = 0) {
    QTimer::singleShot(0, this, [this, event, x, y] {
      if (event == TrayIconEvent::MouseMove)
        unit_.Raise(event, {x, y});
      else
        unit_.Raise(event);
    });
  }

  bool IsDockedWidget(const QObject* object) const {
    if (!icon_ || !object->isWidgetType() || object->objectName() != kDockedWidgetName) return false;
    const auto* w = static_cast<const QWidget*>(object);
    return g_liveIcons == 1 || QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) == icon_->geometry();
  }

  bool Docked() const {
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && IsDockedWidget(w)) return true;
    return false;
  }

  TrayIconUnit& unit_;
  QIcon picture_;
  std::unique_ptr<QMenu> published_;  // the D-Bus menu of the item; outlives the icon that uses it
  std::unique_ptr<QSystemTrayIcon> icon_;
  bool docked_ = false;  // in an XEmbed notification area
  bool listed_ = false;  // by a StatusNotifierItem watcher that has a host
  quint64 questions_ = 0;
  QDBusServiceWatcher* watcher_ = nullptr;
  bool hostSignal_ = false;
  xcb_atom_t selection_ = XCB_ATOM_NONE, manager_ = XCB_ATOM_NONE;
};

TrayIconUnit::TrayIconUnit(LoadedWindow& window, const RecordTemplate& record) : Unit(window, record) {}
TrayIconUnit::~TrayIconUnit() = default;

void TrayIconUnit::Create() {
  const std::string picture = DesignBytes(static_cast<int32_t>(TrayIconProperty::Icon));
  const QImage image = DecodePicture({reinterpret_cast<const unsigned char*>(picture.data()), picture.size()});
  toolTip_ = DesignBytes(static_cast<int32_t>(TrayIconProperty::ToolTip));
  shown_ = DesignInt(static_cast<int32_t>(TrayIconProperty::Shown), 1) != 0;
  agent_ = std::make_unique<TrayIconAgent>(*this, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

// The icon publishes the window's popup menu, so it is built once the menu records exist.
void TrayIconUnit::UnitsCreated() { agent_->Start(); }

void TrayIconUnit::SetInNotificationArea(bool held) {
  if (held == inNotificationArea_) return;
  inNotificationArea_ = held;
  Window().Window().NotificationIconsChanged();
}

QSystemTrayIcon* TrayIconUnit::Icon() const { return agent_ ? agent_->Icon() : nullptr; }

void TrayIconUnit::Raise(TrayIconEvent event, std::initializer_list<int32_t> args) {
  RaiseLibraryEvent(TrayIconSupportLibrary, Window().Id(), Id(), static_cast<int32_t>(event), args);
}

bool TrayIconUnit::WriteProperty(int32_t index, const PropertyArg& value) {
  switch (static_cast<TrayIconProperty>(index)) {
    case TrayIconProperty::ToolTip:
      if (value.kind() != PropertyArg::Kind::Text) return false;
      toolTip_ = std::string(value.TextView());
      agent_->SetToolTip(FromGbk(toolTip_));
      return true;
    case TrayIconProperty::Shown:
      if (value.kind() != PropertyArg::Kind::Integer) return false;
      shown_ = value.Integer() != 0;
      agent_->SetShown(shown_);
      return true;
    default: return false;
  }
}

bool TrayIconUnit::ReadProperty(int32_t index, PropertyValue& out) const {
  switch (static_cast<TrayIconProperty>(index)) {
    case TrayIconProperty::ToolTip: out = TextValue(toolTip_); return true;
    case TrayIconProperty::Shown: out = PropertyValue(shown_ ? 1 : 0); return true;
    default: return false;
  }
}

}  // namespace quellor::platform

#include "tray_icon.moc"
