#include "platform/power/logind_services.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <atomic>

namespace quellor::platform {

namespace {

constexpr char kLogindService[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kManagerInterface[] = "org.freedesktop.login1.Manager";
constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";
constexpr char kPeerInterface[] = "org.freedesktop.DBus.Peer";
constexpr char kBusService[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kBusInterface[] = "org.freedesktop.DBus";

// Where libdbus looks when DBUS_SYSTEM_BUS_ADDRESS is not set.
constexpr char kDefaultSystemBusAddress[] = "unix:path=/var/run/dbus/system_bus_socket";

// logind's SD_LOGIND_ROOT_CHECK_INHIBITORS: block inhibitors hold for root too. Not in
// any installed header.
constexpr quint64 kRootCheckInhibitors = 0x01;

// Windows' LUID of SeShutdownPrivilege; any fixed value would do.
constexpr LUID kShutdownPrivilegeLuid{19, 0};

QByteArray SystemBusAddress() {
  const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  return address.isEmpty() ? QByteArray(kDefaultSystemBusAddress) : address;
}

// Qt's connect (systemBus(), connectToBus() by type or by address) waits without any
// limit for the bus to authenticate and answer Hello: libdbus polls with no timeout
// there and the calling thread waits on Qt's D-Bus thread. A bus that accepts and stays
// silent would freeze the GUI thread and every other D-Bus user in the process. So the
// same handshake is first done on a throw-away libdbus connection under a deadline, and
// Qt connects only to a bus that has just answered.
bool BusAnswers(const QByteArray& address, int timeoutMs) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(address.constData(), &error);
  dbus_error_free(&error);
  if (!connection) return false;

  bool answered = false;
  DBusMessage* hello = dbus_message_new_method_call(kBusService, kBusPath, kBusInterface, "Hello");
  DBusPendingCall* pending = nullptr;
  if (hello && dbus_connection_send_with_reply(connection, hello, &pending, timeoutMs) && pending) {
    QElapsedTimer clock;
    clock.start();
    while (!dbus_pending_call_get_completed(pending)) {
      const qint64 left = timeoutMs - clock.elapsed();
      if (left <= 0 || !dbus_connection_read_write_dispatch(connection, int(left))) break;
    }
    if (dbus_pending_call_get_completed(pending)) {
      DBusMessage* reply = dbus_pending_call_steal_reply(pending);
      answered = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
      if (reply) dbus_message_unref(reply);
    } else {
      dbus_pending_call_cancel(pending);
    }
    dbus_pending_call_unref(pending);
  }
  if (hello) dbus_message_unref(hello);
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  return answered;
}

bool Succeeded(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

QDBusMessage ManagerCall(const QString& method) {
  return QDBusMessage::createMethodCall(kLogindService, kLogindPath, kManagerInterface, method);
}

QString NewConnectionName() {
  static std::atomic<int> serial{0};
  return QStringLiteral("quellor_power_%1").arg(++serial);
}

}  // namespace

LogindServices::LogindServices() : connectionName_(NewConnectionName()) {}

LogindServices::~LogindServices() {
  // Once the application is gone Qt tears its connections down itself.
  if (QCoreApplication::instance()) Disconnect();
}

bool LogindServices::Connect() {
  if (connectionOpen_ && QDBusConnection(connectionName_).isConnected()) return true;
  Disconnect();
  const QByteArray address = SystemBusAddress();
  if (!BusAnswers(address, kLogindCallTimeoutMs)) return false;
  connectionOpen_ = true;  // even a failed connect leaves a name to release
  return QDBusConnection::connectToBus(QString::fromLocal8Bit(address), connectionName_)
      .isConnected();
}

void LogindServices::Disconnect() {
  if (!connectionOpen_) return;
  QDBusConnection::disconnectFromBus(connectionName_);
  connectionOpen_ = false;
}

QDBusMessage LogindServices::Call(const QDBusMessage& message) {
  if (!Connect()) return {};
  QDBusConnection bus(connectionName_);
  QDBusMessage reply = bus.call(message, QDBus::Block, kLogindCallTimeoutMs);
  if (!bus.isConnected()) Disconnect();  // the next call connects afresh
  return reply;
}

bool LogindServices::GetVersionExA(OSVERSIONINFOA& info) {
  info.dwPlatformId = VER_PLATFORM_WIN32_NT;
  return true;
}

HANDLE LogindServices::GetCurrentProcess() { return kCurrentProcessPseudoHandle; }

bool LogindServices::OpenProcessToken(HANDLE /*process*/, uint32_t /*desiredAccess*/, HANDLE& token) {
  if (!Connect()) return false;
  token = nextToken_++;
  tokens_.insert(token);
  return true;
}

bool LogindServices::LookupPrivilegeValueA(std::string_view systemName, std::string_view name,
                                           LUID& luid) {
  if (!systemName.empty() || name != SE_SHUTDOWN_NAME) return false;
  QDBusMessage hasOwner =
      QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, "NameHasOwner");
  hasOwner << QString::fromLatin1(kLogindService);
  const QDBusMessage reply = Call(hasOwner);
  if (!Succeeded(reply) || !reply.arguments().value(0).toBool()) return false;
  luid = kShutdownPrivilegeLuid;
  return true;
}

bool LogindServices::AdjustTokenPrivileges(HANDLE token, bool /*disableAllPrivileges*/,
                                           const TOKEN_PRIVILEGES& /*newState*/) {
  if (!tokens_.contains(token)) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  const bool answered = Succeeded(
      Call(QDBusMessage::createMethodCall(kLogindService, kLogindPath, kPeerInterface, "Ping")));
  lastError_ = answered ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED;
  return true;
}

uint32_t LogindServices::GetLastError() { return lastError_; }

// Forced: the plain method, non-interactive; logind still applies its own inhibitor and
// polkit rules, and system services are always stopped in order. Not forced: the
// WithFlags variant, so block inhibitors hold for privileged callers too.
bool LogindServices::Request(const QString& method, bool force) {
  QDBusMessage message;
  if (force) {
    message = ManagerCall(method);
    message << false;
  } else {
    message = ManagerCall(method + QLatin1String("WithFlags"));
    message << QVariant::fromValue(kRootCheckInhibitors);
  }
  return Succeeded(Call(message));
}

// logind has no forced variant of Terminate.
bool LogindServices::TerminateOwnSession() {
  QDBusMessage lookup;
  if (qEnvironmentVariableIsEmpty("XDG_SESSION_ID")) {
    lookup = ManagerCall(QStringLiteral("GetSessionByPID"));
    lookup << QVariant::fromValue(quint32(::getpid()));
  } else {
    lookup = ManagerCall(QStringLiteral("GetSession"));
    lookup << qEnvironmentVariable("XDG_SESSION_ID");
  }
  const QDBusMessage session = Call(lookup);
  if (!Succeeded(session) || session.signature() != QLatin1String("o")) return false;
  const QString path = session.arguments().constFirst().value<QDBusObjectPath>().path();
  return Succeeded(Call(QDBusMessage::createMethodCall(kLogindService, path, kSessionInterface,
                                                       QStringLiteral("Terminate"))));
}

bool LogindServices::ExitWindowsEx(uint32_t flags, uint32_t /*reason*/) {
  const bool force = flags & EWX_FORCE;
  if (flags & EWX_POWEROFF) return Request(QStringLiteral("PowerOff"), force);
  if (flags & EWX_REBOOT) return Request(QStringLiteral("Reboot"), force);
  if (flags & EWX_SHUTDOWN) return Request(QStringLiteral("Halt"), force);
  return TerminateOwnSession();
}

bool LogindServices::SetSystemPowerState(bool suspend, bool force) {
  return Request(suspend ? QStringLiteral("Suspend") : QStringLiteral("Hibernate"), force);
}

bool LogindServices::CloseHandle(HANDLE handle) { return tokens_.erase(handle) > 0; }

}  // namespace quellor::platform
