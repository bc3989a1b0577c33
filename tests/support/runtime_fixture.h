// Starts the runtime with the program's own header and loads the main window, without
// running the message loop: tests pump events themselves.
#pragma once

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/ids.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/power/recording_services.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"
#include "tests/support/seams.h"

namespace quellor::testing {

// A clock the test sets; it answers every reading with the same moment.
struct FakeClock {
  platform::DateTime now{2026, 12, 18, 9, 5, 30};
  void Install() {
    platform::SetClockForTesting([this] { return now; });
  }
  void Set(int hour, int minute, int second = 0) { now.hour = hour, now.minute = minute, now.second = second; }
};

class RuntimeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Pumps events for `ms` milliseconds.
  static void Pump(int ms) { QTest::qWait(ms); }
  platform::LoadedWindow& Main() const;
  QWidget* WidgetOf(RecordId unit) const;
  // The GBK text of a text property, "" when it reads as no text.
  std::string TextOf(RecordId window, RecordId unit, int32_t property) const;
  std::string TextOf(RecordId unit, int32_t property) const { return TextOf(forms::MainWindow, unit, property); }
  int32_t IntOf(RecordId unit, int32_t property) const;
  // Writes the two time boxes as the program would (each write raises the box's event).
  void EnterTime(const char* hour, const char* minute);
  // EnterTime, then the confirm button's handler.
  void ScheduleTime(const char* hour, const char* minute);
  // A real left click on a unit of the main window, through the window system.
  void Click(RecordId unit);
  // From now on every message dialog that opens is answered with its confirm button,
  // its text noted in `dialogTexts`.
  void AnswerDialogs();

  std::optional<platform::Runtime> runtime;  // the test's own, made afresh by each SetUp
  FakeClock clock;
  std::vector<std::string> fatalBoxes;
  std::vector<std::string> dialogTexts;

 private:
  std::unique_ptr<QTimer> dialogAnswerer;  // while AnswerDialogs() holds; stopped by TearDown
};

// With the recording power layer in place of logind.
class PowerFixture : public RuntimeFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The requests among the recorded calls: the exit and power-state requests.
  std::vector<platform::RecordedCall> Requests() const;

  platform::RecordingServices* power = nullptr;
};

// GBK bytes of a UTF-8 literal, for comparisons.
std::string Gbk(const char* utf8);

}  // namespace quellor::testing
