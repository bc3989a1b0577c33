// ShutDownSystem on the logind services, against a private bus set up by private_bus.py
// (or none at all). Each suite needs its own bus situation and so its own process:
//   LogindMock.*    --mock answering
//   RestartedBus.*  --mock answering --restartable  (SIGUSR1 to it restarts bus and mock)
//   SilentLogind.*  --mock silent       (logind receives, never answers)
//   SilentBus.*     --silent-socket     (a socket that accepts and never talks)
//   NoBus.*         DBUS_SYSTEM_BUS_ADDRESS at a path that does not exist
// Started without a system bus address, the binary runs itself once per situation.
// The command only hands the request to the bus; what became of it is read back from what
// the services tell an outcome log.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/power/logind_services.h"
#include "platform/power/shutdown_command.h"
#include "tests/support/bus_redirect.h"

namespace quellor::platform {

void PrintTo(LogindOutcome outcome, std::ostream* out) {
  static const char* const kNames[] = {"Accepted", "Refused", "NoAnswer", "NoBus"};
  *out << kNames[static_cast<int>(outcome)];
}

namespace {

using Calls = QList<QStringList>;
using Outcomes = std::vector<LogindOutcome>;

const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/quellor1");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

// Well above kLogindCallTimeoutMs, well below libdbus' 25 s default: only a missing
// bound fails this, not a slow machine.
constexpr int kGenerousBoundMs = 10000;

QStringList ManagerCall(const QString& member, const QString& signature, const QString& arg) {
  return {kManagerPath, kManager, member, signature, arg};
}

// The mock's own interface, reached on a connection of the test's own.
class MockControl {
 public:
  // Each on a connection of its own: a named connection outlives its bus.
  MockControl()
      : bus_(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"),
                                           QStringLiteral("test_mock_control_%1").arg(++serial_))) {}
  ~MockControl() { QDBusConnection::disconnectFromBus(bus_.name()); }
  MockControl(const MockControl&) = delete;
  MockControl& operator=(const MockControl&) = delete;

  Calls WireCalls() {
    const QDBusMessage reply = Call(QStringLiteral("GetWireCalls"), {});
    Calls calls;
    if (reply.type() != QDBusMessage::ReplyMessage) {
      ADD_FAILURE() << "GetWireCalls: " << reply.errorMessage().toStdString();
      return calls;
    }
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
      QStringList call;
      array >> call;
      calls.append(call);
    }
    array.endArray();
    return calls;
  }
  void ClearWireCalls() { Call(QStringLiteral("ClearWireCalls"), {}); }
  void SetRefusing(bool refusing) { Call(QStringLiteral("SetRefusing"), {refusing}); }
  bool Connected() const { return bus_.isConnected(); }
  bool LogindThere() {
    return bus_.isConnected() && bus_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
  }

 private:
  QDBusMessage Call(const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), kManagerPath,
                                                          QStringLiteral("org.freedesktop.DBus.Mock"), method);
    message.setArguments(args);
    return bus_.call(message, QDBus::Block, 5000);
  }

  static inline int serial_ = 0;
  QDBusConnection bus_;
};

// Ends the run with a message when something blocks without limit (as Qt's own connect
// does on a silent bus), instead of leaving it to the launcher's timeout.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: still blocked after %lld s\n", static_cast<long long>(limit.count()));
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_;  // last: starts once the rest exists
};

void SetSessionId(const char* id) {
  if (id)
    qputenv("XDG_SESSION_ID", id);
  else
    qunsetenv("XDG_SESSION_ID");
}

// What became of the requests handed over so far, as the services tell it.
class OutcomeLog final : public LogindOutcomeSink {
 public:
  void Handed() override {
    std::lock_guard lock(mutex_);
    ++handed_;
  }
  void Became(LogindOutcome outcome) override {
    {
      std::lock_guard lock(mutex_);
      outcomes_.push_back(outcome);
    }
    done_.notify_all();
  }
  // Oldest first, once each has its outcome or `waitMs` has passed (then only those that have one).
  Outcomes Collected(int waitMs) const {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return outcomes_.size() == handed_; });
    return outcomes_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
  Outcomes outcomes_;
  size_t handed_ = 0;
};

// Each test with logind services of its own in place.
class LogindTest : public ::testing::Test {
 protected:
  void SetUp() override { SetShutdownServices(std::make_unique<LogindServices>(&log)); }
  void TearDown() override {
    Watchdog watchdog(std::chrono::seconds(20));  // the bus thread stops without waiting for a reply
    SetShutdownServices(nullptr);
    SetSessionId(nullptr);
  }
  Outcomes Collected() const { return log.Collected(kGenerousBoundMs); }

  OutcomeLog log;  // outlives the services, which TearDown ends
};

using LogindMock = LogindTest;
using RestartedBus = LogindTest;
using SilentLogind = LogindTest;
using SilentBus = LogindTest;
using NoBus = LogindTest;

TEST_F(LogindMock, RequestsOnTheWire) {
  struct Row {
    int32_t code;
    std::optional<bool> force;
    const char* sessionId;  // XDG_SESSION_ID, nullptr: unset
    Calls expected;
  };
  const QString pid = QString::number(::getpid());
  const QStringList terminate = {kSessionPath, kSession, QStringLiteral("Terminate"), {}};
  const Row rows[] = {
      {1, true, nullptr, {ManagerCall("PowerOff", "b", "false")}},
      {2, true, nullptr, {ManagerCall("Reboot", "b", "false")}},
      {4, true, nullptr, {ManagerCall("Suspend", "b", "false")}},
      {5, true, nullptr, {ManagerCall("Hibernate", "b", "false")}},
      {1, false, nullptr, {ManagerCall("PowerOffWithFlags", "t", "1")}},
      {1, std::nullopt, nullptr, {ManagerCall("PowerOffWithFlags", "t", "1")}},
      {2, false, nullptr, {ManagerCall("RebootWithFlags", "t", "1")}},
      {4, false, nullptr, {ManagerCall("SuspendWithFlags", "t", "1")}},
      {3, true, "quellor1", {ManagerCall("GetSession", "s", "quellor1"), terminate}},
      {3, true, nullptr, {ManagerCall("GetSessionByPID", "u", pid), terminate}},
      {3, false, nullptr, {ManagerCall("GetSessionByPID", "u", pid), terminate}},
  };
  MockControl mock;
  Outcomes expected;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "code " << row.code << ", force "
                                      << (row.force ? (*row.force ? "true" : "false") : "omitted")
                                      << ", XDG_SESSION_ID " << (row.sessionId ? row.sessionId : "unset"));
    SetSessionId(row.sessionId);
    mock.ClearWireCalls();
    EXPECT_TRUE(ShutDownSystem(row.code, row.force));
    expected.push_back(LogindOutcome::Accepted);
    EXPECT_EQ(Collected(), expected);
    EXPECT_EQ(mock.WireCalls(), row.expected);
  }
}

TEST_F(LogindMock, ARefusalIsCollectedLaterAndTheRequestIsMadeOnce) {
  MockControl mock;
  mock.ClearWireCalls();
  mock.SetRefusing(true);
  EXPECT_TRUE(ShutDownSystem(1, true));  // handed over: the refusal comes later, and silently
  EXPECT_EQ(Collected(), Outcomes{LogindOutcome::Refused});
  mock.SetRefusing(false);
  EXPECT_EQ(mock.WireCalls(), Calls{ManagerCall("PowerOff", "b", "false")});
}

TEST_F(RestartedBus, IsReachedAgainAtTheNextRequest) {
  MockControl before;
  EXPECT_TRUE(ShutDownSystem(1, true));
  ASSERT_EQ(Collected(), Outcomes{LogindOutcome::Accepted});

  ASSERT_EQ(::kill(::getppid(), SIGUSR1), 0) << "private_bus.py --restartable restarts the bus";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (before.Connected()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the bus did not go away";
    QThread::msleep(20);
  }
  std::optional<MockControl> mock;
  for (;;) {
    mock.emplace();
    if (mock->LogindThere()) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the restarted bus and mock did not come back";
    QThread::msleep(100);
  }
  mock->ClearWireCalls();
  EXPECT_TRUE(ShutDownSystem(2, true));
  EXPECT_EQ(Collected(), (Outcomes{LogindOutcome::Accepted, LogindOutcome::Accepted}));
  EXPECT_EQ(mock->WireCalls(), Calls{ManagerCall("Reboot", "b", "false")});
}

TEST_F(SilentLogind, TheCallReturnsWhileLogindKeepsItsAnswerAndTheRequestIsMadeOnce) {
  MockControl mock;
  mock.ClearWireCalls();
  {
    Watchdog watchdog(std::chrono::seconds(20));
    EXPECT_TRUE(ShutDownSystem(1, true));
  }
  EXPECT_EQ(log.Collected(0), Outcomes{}) << "the call waited for logind's answer";
  EXPECT_EQ(Collected(), Outcomes{LogindOutcome::NoAnswer});
  EXPECT_EQ(mock.WireCalls(), Calls{ManagerCall("PowerOff", "b", "false")}) << "logind got it once, never answered";
}

TEST_F(SilentBus, TheHandshakeWaitsOffTheCallerAndIsBounded) {
  for (int attempt = 0; attempt < 2; ++attempt) {  // a failed handshake leaves nothing stuck
    SCOPED_TRACE(attempt);
    {
      Watchdog watchdog(std::chrono::seconds(20));
      EXPECT_TRUE(ShutDownSystem(1, true));
    }
    EXPECT_EQ(log.Collected(0).size(), size_t(attempt)) << "the call waited for the bus";
    EXPECT_EQ(Collected(), Outcomes(attempt + 1, LogindOutcome::NoBus));
  }
}

TEST_F(NoBus, TheRequestFindsNoBus) {
  EXPECT_TRUE(ShutDownSystem(2, true));
  EXPECT_EQ(Collected(), Outcomes{LogindOutcome::NoBus});
}

}  // namespace
}  // namespace quellor::platform

namespace {

// Runs this binary once per bus situation, each suite in its own, with the arguments given.
int RunEverySituation(int argc, char** argv) {
  struct Situation {
    const char* suite;
    QStringList privateBus;  // private_bus.py's options; none: no bus at all
  };
  const Situation situations[] = {
      {"LogindMock", {"--mock", "answering"}},
      {"RestartedBus", {"--mock", "answering", "--restartable"}},
      {"SilentLogind", {"--mock", "silent"}},
      {"SilentBus", {"--silent-socket"}},
      {"NoBus", {}},
  };
  QStringList passed;
  for (int i = 1; i < argc; ++i) passed << QString::fromLocal8Bit(argv[i]);
  const QString binary = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  int failed = 0;
  for (const Situation& s : situations) {
    const QStringList args = passed + QStringList{QStringLiteral("--gtest_filter=%1.*").arg(s.suite)};
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (s.privateBus.isEmpty()) {
      env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                 QStringLiteral("unix:path=/nonexistent/quellor-power-test/bus"));
      run.setProgram(binary);
      run.setArguments(args);
    } else {
      run.setProgram(QStringLiteral("/usr/bin/python3"));
      run.setArguments(QStringList{QStringLiteral(QUELLOR_PRIVATE_BUS_SCRIPT)} + s.privateBus +
                       QStringList{QStringLiteral("--"), binary} + args);
    }
    run.setProcessEnvironment(env);
    run.start();
    // private_bus.py bounds the run itself; this only keeps a wedged start from hanging us.
    if (!run.waitForFinished(120000)) {
      std::fprintf(stderr, "test_logind_services: %s did not finish in time\n", s.suite);
      run.kill();
      run.waitForFinished();
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
      std::fprintf(stderr, "test_logind_services: %s failed\n", s.suite);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("DBUS_SESSION_BUS_ADDRESS", quellor::testing::kNoSessionBus, 1);
  // These tests ask for real power-off requests: refuse anything but a test bus.
  const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  if (address.contains("/run/dbus/")) {
    std::fprintf(stderr, "test_logind_services: DBUS_SYSTEM_BUS_ADDRESS must name a test bus\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  if (address.isEmpty()) return RunEverySituation(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();  // each test installs the services under test itself
}
