/*
 * Gives each test a fresh runtime and ways to read and drive the loaded main window. SetUp
 * installs the clock and the fatal box before it starts the runtime, then loads the window.
 * TearDown stops the dialog timer and destroys the runtime before it clears the hooks, which refer
 * to the fixture. Reads and writes name a unit by record id and go through its properties, while
 * Click sends a mouse event through the window system. The power fixture adds a recording service
 * around the same steps.
 */
#include "tests/support/runtime_fixture.h"

#include <QPointer>
#include <QTimer>

#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/units/edit_box.h"
#include "platform/units/window.h"
#include "program/program_header.h"
#include "scheduler/handlers.h"

namespace quellor::testing {

void RuntimeFixture::SetUp() {
  using namespace platform;
  runtime.reset();
  runtime.emplace();
  clock.Install();
  // A fatal box fails the test at once and is also noted in fatalBoxes, so a test that expects one
  // has to install its own hook after SetUp.
  SetFatalBoxForTesting([this](const QString&, const QString& text) {
    fatalBoxes.push_back(text.toStdString());
    ADD_FAILURE() << "fatal runtime error: " << text.toStdString();
  });
  SetProgramHeader(program::ProgramHeader());
  StartRuntime();
  RegisterEndRoutine(scheduler::FreeMessageTextAtExit);
  LoadStartWindow(forms::MainWindow);
}

void RuntimeFixture::TearDown() {
  dialogAnswerer.reset();  // its handler refers to this fixture
  runtime.reset();
  platform::SetClockForTesting({});
  platform::SetFatalBoxForTesting({});
  platform::SetDispatchObserverForTesting({});
}

platform::LoadedWindow& RuntimeFixture::Main() const {
  platform::LoadedWindow* w = platform::Runtime::Get().FindLoaded(forms::MainWindow);
  EXPECT_NE(w, nullptr);
  return *w;
}

QWidget* RuntimeFixture::WidgetOf(RecordId unit) const {
  platform::Unit* u = Main().Find(unit);
  return u ? u->Widget() : nullptr;
}

std::string RuntimeFixture::TextOf(RecordId window, RecordId unit, int32_t property) const {
  platform::Text t = platform::ReadUnitProperty(window, unit, property, kWholeValue).TakeText();
  return std::string(t.View());
}

int32_t RuntimeFixture::IntOf(RecordId unit, int32_t property) const {
  return platform::ReadUnitProperty(forms::MainWindow, unit, property, kWholeValue).Integer();
}

void RuntimeFixture::EnterTime(const char* hour, const char* minute) {
  using platform::EditBoxProperty;
  platform::WriteUnitProperty(forms::MainWindow, forms::main_window::Quellor小时, EditBoxProperty::Content, kWholeValue,
                              hour);
  platform::WriteUnitProperty(forms::MainWindow, forms::main_window::Quellor分钟, EditBoxProperty::Content, kWholeValue,
                              minute);
}

void RuntimeFixture::ScheduleTime(const char* hour, const char* minute) {
  EnterTime(hour, minute);
  scheduler::OnConfirmClicked();
}

void PowerFixture::SetUp() {
  RuntimeFixture::SetUp();
  power = &platform::InstallRecordingServices();
}

void PowerFixture::TearDown() {
  platform::SetShutdownServices(nullptr);
  RuntimeFixture::TearDown();
}

std::vector<platform::RecordedCall> PowerFixture::Requests() const {
  std::vector<platform::RecordedCall> out;
  for (const platform::RecordedCall& c : power->Calls())
    if (c.name == "ExitWindowsEx" || c.name == "SetSystemPowerState") out.push_back(c);
  return out;
}

void RuntimeFixture::Click(RecordId unit) {
  QWidget* widget = WidgetOf(unit);
  QWidget* window = Main().Window().Widget();
  // The event goes to the top-level window at the unit's centre, and Qt picks the widget under
  // that point, so a covered unit would not get the click.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(window, widget->rect().center()));
}

void RuntimeFixture::AnswerDialogs() {
  dialogAnswerer = std::make_unique<QTimer>();
  QObject::connect(dialogAnswerer.get(), &QTimer::timeout, [this, answered = QPointer<QWidget>()]() mutable {
    platform::LoadedWindow* dialog = platform::Runtime::Get().FindLoaded(forms::MessageDialog);
    // The timer may fire again while the same dialog is still loaded; `answered` keeps it from
    // being confirmed twice. As a QPointer it turns null once that widget is deleted, so a later
    // dialog at the same address still counts as new.
    if (dialog == nullptr || dialog->Window().Widget() == answered) return;
    answered = dialog->Window().Widget();
    dialogTexts.push_back(TextOf(forms::MessageDialog, forms::message_dialog::标签1, 8));
    scheduler::OnDialogConfirmClicked();
  });
  dialogAnswerer->start(5);
}

std::string Gbk(const char* utf8) { return platform::Utf8ToGbkStrict(utf8); }

}  // namespace quellor::testing
