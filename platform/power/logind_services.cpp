#include "platform/power/logind_services.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace quellor::platform {

namespace {

constexpr char kLogindService[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kManagerInterface[] = "org.freedesktop.login1.Manager";
constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";

// Where libdbus looks when DBUS_SYSTEM_BUS_ADDRESS is not set.
constexpr char kDefaultSystemBusAddress[] = "unix:path=/var/run/dbus/system_bus_socket";

// logind's SD_LOGIND_ROOT_CHECK_INHIBITORS: block inhibitors hold for root too. Not in
// any installed header.
constexpr uint64_t kRootCheckInhibitors = 0x01;

// The LUID handed out for the shutdown privilege; any fixed value would do.
constexpr LUID kShutdownPrivilegeLuid{19, 0};

// The longest the bus thread sits in one read, so that it notices a stop soon.
constexpr int kReadSliceMs = 100;

using Clock = std::chrono::steady_clock;

std::string SystemBusAddress() {
  const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  return address && *address ? address : kDefaultSystemBusAddress;
}

struct MessageRef {
  DBusMessage* message = nullptr;
  explicit MessageRef(DBusMessage* m = nullptr) : message(m) {}
  ~MessageRef() {
    if (message) dbus_message_unref(message);
  }
  MessageRef(const MessageRef&) = delete;
  MessageRef& operator=(const MessageRef&) = delete;
  MessageRef(MessageRef&& other) noexcept : message(std::exchange(other.message, nullptr)) {}
  int Type() const { return message ? dbus_message_get_type(message) : DBUS_MESSAGE_TYPE_INVALID; }
};

}  // namespace

// One request as the bus thread makes it.
struct LogindServices::Request {
  std::string address;              // the system bus when the request was made
  std::string method;               // a Manager method, or empty: terminate the own session
  std::optional<bool> interactive;  // the (b) argument
  std::optional<uint64_t> flags;    // the (t) argument
  std::string sessionId;            // log off: XDG_SESSION_ID at the request, empty: by pid
};

// Owns the connection to the system bus; only its own thread touches it. Every wait has
// a deadline and breaks off when the thread is asked to stop.
class LogindServices::BusThread {
 public:
  explicit BusThread(LogindOutcomeSink* sink) : sink_(sink) {
    dbus_threads_init_default();  // before libdbus is used on a second thread
    thread_ = std::thread([this] { Run(); });
  }
  ~BusThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    Disconnect();
  }

  void Hand(Request request) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(request));
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    for (;;) {
      Request request;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        request = std::move(queue_.front());
        queue_.pop_front();
      }
      const LogindOutcome outcome = Perform(request);
      if (sink_) sink_->Became(outcome);
    }
  }

  bool Stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  LogindOutcome Perform(const Request& request) {
    if (!Connect(request.address)) return LogindOutcome::NoBus;
    if (!request.method.empty()) {
      MessageRef call(
          dbus_message_new_method_call(kLogindService, kLogindPath, kManagerInterface, request.method.c_str()));
      if (!call.message) return LogindOutcome::NoBus;
      if (request.interactive) {
        dbus_bool_t interactive = *request.interactive;
        dbus_message_append_args(call.message, DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID);
      } else if (request.flags) {
        dbus_uint64_t flags = *request.flags;
        dbus_message_append_args(call.message, DBUS_TYPE_UINT64, &flags, DBUS_TYPE_INVALID);
      }
      return OutcomeOf(Call(call));
    }
    return TerminateOwnSession(request.sessionId);
  }

  // logind has no forced variant of Terminate.
  LogindOutcome TerminateOwnSession(const std::string& sessionId) {
    MessageRef lookup(dbus_message_new_method_call(kLogindService, kLogindPath, kManagerInterface,
                                                   sessionId.empty() ? "GetSessionByPID" : "GetSession"));
    if (!lookup.message) return LogindOutcome::NoBus;
    if (sessionId.empty()) {
      dbus_uint32_t pid = static_cast<dbus_uint32_t>(::getpid());
      dbus_message_append_args(lookup.message, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
    } else {
      const char* id = sessionId.c_str();
      dbus_message_append_args(lookup.message, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID);
    }
    const MessageRef session = Call(lookup);
    const char* path = nullptr;
    if (session.Type() != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_get_args(session.message, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID))
      return OutcomeOf(session);
    MessageRef terminate(dbus_message_new_method_call(kLogindService, path, kSessionInterface, "Terminate"));
    if (!terminate.message) return LogindOutcome::NoBus;
    return OutcomeOf(Call(terminate));
  }

  LogindOutcome OutcomeOf(const MessageRef& reply) const {
    switch (reply.Type()) {
      case DBUS_MESSAGE_TYPE_METHOD_RETURN: return LogindOutcome::Accepted;
      case DBUS_MESSAGE_TYPE_ERROR: return LogindOutcome::Refused;
      default: return connection_ ? LogindOutcome::NoAnswer : LogindOutcome::NoBus;
    }
  }

  // A connection that has greeted the bus: the one held, while it is still up, else a new one.
  bool Connect(const std::string& address) {
    if (connection_) {
      dbus_connection_read_write(connection_, 0);  // notices a bus that has gone meanwhile
      if (dbus_connection_get_is_connected(connection_) && address == address_) return true;
      Disconnect();
    }
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!connection_) return false;
    dbus_connection_set_exit_on_disconnect(connection_, false);
    address_ = address;
    // The bus answers its greeting with our unique name; until then it takes no call.
    MessageRef hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    const MessageRef reply = Call(hello);
    const char* name = nullptr;
    if (reply.Type() != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) ||
        !dbus_bus_set_unique_name(connection_, name)) {
      Disconnect();
      return false;
    }
    return true;
  }

  void Disconnect() {
    if (!connection_) return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
    connection_ = nullptr;
  }

  // Sends once and waits for the reply on this thread; none when the deadline passes, the
  // connection drops or the thread is stopped. A connection that drops is let go.
  MessageRef Call(const MessageRef& message) {
    if (!message.message || !connection_) return MessageRef();
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(connection_, message.message, &pending, kLogindCallTimeoutMs) || !pending) {
      Disconnect();
      return MessageRef();
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(kLogindCallTimeoutMs);
    bool connected = true;
    while (!dbus_pending_call_get_completed(pending) && connected && !Stopping()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      connected =
          dbus_connection_read_write_dispatch(connection_, static_cast<int>(std::min<long>(left, kReadSliceMs)));
    }
    MessageRef reply(dbus_pending_call_get_completed(pending) ? dbus_pending_call_steal_reply(pending) : nullptr);
    if (!reply.message) dbus_pending_call_cancel(pending);  // a late reply is dropped
    dbus_pending_call_unref(pending);
    if (!connected || !dbus_connection_get_is_connected(connection_)) Disconnect();
    return reply;
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  bool stopping_ = false;
  DBusConnection* connection_ = nullptr;
  std::string address_;
  LogindOutcomeSink* const sink_;
  std::thread thread_;
};

LogindServices::LogindServices(LogindOutcomeSink* sink) : sink_(sink) {}

LogindServices::~LogindServices() = default;

void LogindServices::Hand(Request request) {
  request.address = SystemBusAddress();
  if (!bus_) bus_ = std::make_unique<BusThread>(sink_);
  if (sink_) sink_->Handed();
  bus_->Hand(std::move(request));
}

bool LogindServices::GetVersionExA(OSVERSIONINFOA& info) {
  info.dwPlatformId = VER_PLATFORM_WIN32_NT;
  return true;
}

HANDLE LogindServices::GetCurrentProcess() { return kCurrentProcessPseudoHandle; }

bool LogindServices::OpenProcessToken(HANDLE process, uint32_t /*desiredAccess*/, HANDLE& token) {
  if (process != kCurrentProcessPseudoHandle) return false;
  token = nextToken_++;
  tokens_.insert(token);
  return true;
}

bool LogindServices::LookupPrivilegeValueA(std::string_view systemName, std::string_view name, LUID& luid) {
  if (!systemName.empty() || name != SE_SHUTDOWN_NAME) return false;
  luid = kShutdownPrivilegeLuid;
  return true;
}

bool LogindServices::AdjustTokenPrivileges(HANDLE token, bool /*disableAllPrivileges*/,
                                           const TOKEN_PRIVILEGES& /*newState*/) {
  if (!tokens_.contains(token)) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  lastError_ = ERROR_SUCCESS;
  return true;
}

uint32_t LogindServices::GetLastError() { return lastError_; }

// Forced: the plain method, non-interactive; logind still applies its own inhibitor and
// polkit rules, and system services are always stopped in order. Not forced: the
// WithFlags variant, so block inhibitors hold for privileged callers too.
void LogindServices::RequestPower(const char* method, bool force) {
  Request request;
  request.method = method;
  if (force)
    request.interactive = false;
  else {
    request.method += "WithFlags";
    request.flags = kRootCheckInhibitors;
  }
  Hand(std::move(request));
}

bool LogindServices::ExitWindowsEx(uint32_t flags, uint32_t /*reason*/) {
  const bool force = flags & EWX_FORCE;
  if (flags & EWX_POWEROFF)
    RequestPower("PowerOff", force);
  else if (flags & EWX_REBOOT)
    RequestPower("Reboot", force);
  else if (flags & EWX_SHUTDOWN)
    RequestPower("Halt", force);
  else {
    Request logOff;
    if (const char* id = std::getenv("XDG_SESSION_ID")) logOff.sessionId = id;
    Hand(std::move(logOff));
  }
  return true;
}

bool LogindServices::SetSystemPowerState(bool suspend, bool force) {
  RequestPower(suspend ? "Suspend" : "Hibernate", force);
  return true;
}

bool LogindServices::CloseHandle(HANDLE handle) { return tokens_.erase(handle) > 0; }

}  // namespace quellor::platform
