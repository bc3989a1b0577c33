// The runtime's own state; the units and the tests reach it, the handlers do not.
#pragma once

#include <QPointer>
#include <QThread>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/form_template.h"
#include "platform/input_gate.h"
#include "platform/loaded_window.h"
#include "platform/program_header.h"

namespace quellor::platform {

// The runtime of the program: an object of the program's own lifetime, made in
// RunApplication's scope after the application object and gone before it (a test makes its
// own), never a static that exit handlers would tear down after Qt's.
class Runtime {
 public:
  Runtime();
  // Destroys what is still loaded, then the hidden owner window.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The one that exists now; there must be one.
  static Runtime& Get();

  const ProgramHeader* header = nullptr;
  std::vector<WindowTemplate> templates;
  std::vector<std::unique_ptr<LoadedWindow>> windows;
  std::vector<void (*)()> endRoutines;
  std::unique_ptr<QWidget> hiddenOwner;
  std::unique_ptr<InputGate> inputGate;
  QThread* guiThread = nullptr;  // every handler runs here
  bool dispatching = false;
  bool loopRunning = false;
  bool ending = false;
  int quitCode = 0;

  const WindowTemplate* FindTemplate(RecordId window) const;
  LoadedWindow* FindLoaded(RecordId window) const;
  bool IsLoaded(const LoadedWindow* window) const;
  // Creates and shows; a modal load returns once the window has been closed (the result
  // then only tells that the load happened: do not use it). nullptr when a created handler closed it.
  LoadedWindow* Load(const WindowTemplate& form, QWidget* parent, bool modal);
  // A close request: the window goes at once from the loop's point of view, its widgets
  // are deleted once the current event is done.
  void Close(LoadedWindow* window);
  // Puts the innermost modal window back on top and gives it the activation.
  void RaiseModalWindow();
  void Dispatch(const LoadedWindow& window, const RecordTemplate& record, int32_t event, EventArgs args);
  // Tests: told of every event raised while dispatch runs, bound or not.
  std::function<void(RecordId window, RecordId unit, int32_t event)> dispatchObserver;

  // Stops dispatch, destroys every window, runs the end routines, notifies the libraries.
  void RunEndProcessing();
};

void SetProgramHeader(const ProgramHeader& header);

}  // namespace quellor::platform
