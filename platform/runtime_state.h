// The runtime's own state; the units and the tests reach it, the handlers do not.
#pragma once

#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>
#include <vector>

#include "platform/form_template.h"
#include "platform/input_gate.h"
#include "platform/loaded_window.h"
#include "platform/program_header.h"
#include "platform/runtime.h"

namespace quellor::platform {

// The runtime of the program: an object of the program's own lifetime, made in
// RunApplication's scope after the application object and gone before it (a test makes its
// own), never a static that exit handlers would tear down after Qt's. What a unit may ask of
// it is public; the rest is for the runtime's own commands (runtime.h).
class Runtime {
 public:
  Runtime();
  // Destroys what is still loaded, then the hidden owner window.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The one that exists now; there must be one.
  static Runtime& Get();

  // The loaded window of this id that is not closing, or nullptr.
  LoadedWindow* FindLoaded(RecordId window) const;
  // The loaded window shown in this native window, or nullptr.
  LoadedWindow* FindShownIn(const QWindow* native) const;
  // A close request: the window goes at once from the loop's point of view, its widgets
  // are deleted once the current event is done.
  void Close(LoadedWindow* window);
  // Puts the innermost modal window back on top and gives it the activation.
  void RaiseModalWindow();
  // Runs the handler the record binds to `event`, while dispatch runs and the window stays.
  void Dispatch(const LoadedWindow& window, const RecordTemplate& record, int32_t event, EventArgs args);
  // The end routines are not run: the program ends on a fatal failure.
  void DropEndRoutines() { endRoutines_.clear(); }
  // The parentless window that owns modal windows and those kept off the taskbar.
  QWidget* HiddenOwner() const { return hiddenOwner_.get(); }
  // What the message loop returned.
  int QuitCode() const { return quitCode_; }

  // Stops dispatch, destroys every window, runs the end routines, notifies the libraries.
  void RunEndProcessing();

 private:
  friend int RunApplication(int, char**, const ProgramHeader&, int32_t (*)());
  friend void StartRuntime();
  friend void RegisterEndRoutine(void (*)());
  friend void LoadStartWindow(RecordId);
  friend void RunMessageLoop();
  friend int32_t LoadWindow(const UnitArgument&, std::optional<UnitArgument>, bool);
  friend void DestroyWindowOrUnit(const UnitArgument&, std::optional<bool>);

  const WindowTemplate* FindTemplate(RecordId window) const;
  bool IsLoaded(const LoadedWindow* window) const;
  LoadedWindow* LoadedWithWidget(const QWidget* widget) const;
  // Creates and shows; a modal load returns once the window has been closed (the result
  // then only tells that the load happened: do not use it). nullptr when a created handler closed it.
  LoadedWindow* Load(const WindowTemplate& form, QWidget* parent, bool modal);
  void FinishClose(LoadedWindow* window);
  void DestroyLater(LoadedWindow* window);
  void DestroyNow(LoadedWindow* window);
  static void LibraryEvent(RecordId window, RecordId unit, int32_t event, EventArgs args);

  const ProgramHeader* header_ = nullptr;
  std::vector<WindowTemplate> templates_;
  std::vector<std::unique_ptr<LoadedWindow>> windows_;
  std::vector<void (*)()> endRoutines_;
  std::unique_ptr<QWidget> hiddenOwner_;
  std::unique_ptr<InputGate> inputGate_;
  QThread* guiThread_ = nullptr;  // every handler runs here
  bool dispatching_ = false;
  bool loopRunning_ = false;
  bool ending_ = false;
  int quitCode_ = 0;
};

void SetProgramHeader(const ProgramHeader& header);

}  // namespace quellor::platform
