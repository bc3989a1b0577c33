#include "platform/runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/fatal.h"
#include "platform/form_data_io.h"
#include "platform/gbk.h"
#include "platform/power/logind_services.h"
#include "platform/program_font.h"
#include "platform/runtime_state.h"
#include "platform/seams.h"
#include "platform/startup_environment.h"
#include "platform/units/window.h"

namespace quellor::platform {
namespace {
const ProgramHeader* g_header = nullptr;
Runtime* g_runtime = nullptr;  // not owned: the scope that made it owns it
}  // namespace

Runtime::Runtime() {
  Q_ASSERT(g_runtime == nullptr);
  g_runtime = this;
}

Runtime::~Runtime() {
  dispatching_ = false;
  inputGate_.reset();
  windows_.clear();  // before the hidden owner, which holds some of their widgets
  templates_.clear();
  hiddenOwner_.reset();
  g_runtime = nullptr;
}

Runtime& Runtime::Get() {
  if (g_runtime == nullptr) {
    std::fputs("quellor: the runtime is used outside its lifetime\n", stderr);
    std::abort();
  }
  return *g_runtime;
}

void SetProgramHeader(const ProgramHeader& header) { g_header = &header; }

void Runtime::LibraryEvent(RecordId window, RecordId unit, int32_t event, EventArgs args) {
  Runtime& rt = Get();
  LoadedWindow* loaded = rt.FindLoaded(window);
  if (loaded == nullptr) return;
  if (Unit* target = loaded->Find(unit)) rt.Dispatch(*loaded, target->Record(), event, args);
}

const WindowTemplate* Runtime::FindTemplate(RecordId window) const {
  for (const WindowTemplate& t : templates_)
    if (t.windowId == window) return &t;
  return nullptr;
}

LoadedWindow* Runtime::FindLoaded(RecordId window) const {
  for (const auto& w : windows_)
    if (w->Id() == window && !w->closing) return w.get();
  return nullptr;
}

LoadedWindow* Runtime::FindShownIn(const QWindow* native) const {
  for (const auto& w : windows_)
    if (w->Window().Widget()->windowHandle() == native) return w.get();
  return nullptr;
}

bool Runtime::IsLoaded(const LoadedWindow* window) const {
  for (const auto& w : windows_)
    if (w.get() == window) return true;
  return false;
}

// A loaded window is known by its widget here: a guarded pointer to it turns null when the
// window goes, so a late message never reaches a newer window built at the same address.
LoadedWindow* Runtime::LoadedWithWidget(const QWidget* widget) const {
  if (widget == nullptr) return nullptr;
  for (const auto& w : windows_)
    if (w->Window().Widget() == widget) return w.get();
  return nullptr;
}

void Runtime::DestroyNow(LoadedWindow* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it)
    if (it->get() == window) {
      windows_.erase(it);
      break;
    }
  if (windows_.empty() && loopRunning_ && !ending_) QCoreApplication::exit(0);
}

// Deleted once the event that asked for the close is done with the window's widgets.
void Runtime::DestroyLater(LoadedWindow* window) {
  QTimer::singleShot(0, qApp, [widget = QPointer<QWidget>(window->Window().Widget())] {
    Runtime& rt = Get();
    if (LoadedWindow* w = rt.LoadedWithWidget(widget)) rt.DestroyNow(w);
  });
}

// The close of a window already flagged as closing: the windows a modal showing disabled
// get their former state back and the window leaves the screen, raising no event by which
// it could refuse. A modal window's nested loop ends and its load destroys it.
void Runtime::FinishClose(LoadedWindow* window) {
  for (auto& [widget, wasEnabled] : window->disabledForModal)
    if (LoadedWindow* other = LoadedWithWidget(widget)) other->Window().SetDisabled(!wasEnabled);
  window->disabledForModal.clear();
  window->Window().Widget()->hide();
  if (window->modalLoop) window->modalLoop->quit();
  window->modalLoop = nullptr;
  DestroyLater(window);
}

LoadedWindow* Runtime::Load(const WindowTemplate& form, QWidget* parent, bool modal) {
  windows_.push_back(std::make_unique<LoadedWindow>(form));
  LoadedWindow* loaded = windows_.back().get();
  WindowUnit::Placement placement;
  placement.parent = parent;
  placement.modal = modal;
  // A parentless window that is modal or kept off the taskbar belongs to the hidden owner.
  placement.owner = (parent == nullptr && header_->buildKind != 0 && (modal || !WindowUnit::ShowsInTaskbar(form)))
                        ? hiddenOwner_.get()
                        : nullptr;
  loaded->CreateUnits();
  loaded->Window().Place(placement);
  loaded->Window().RaiseLoadEvents();
  if (!IsLoaded(loaded) || loaded->closing) return nullptr;  // a created handler closed it
  if (modal) {
    for (const auto& other : windows_) {
      QWidget* w = other->Window().Widget();
      if (other.get() == loaded || w->parentWidget() != nullptr || other->closing) continue;
      loaded->disabledForModal.emplace_back(w, other->Window().TakesInput());
      other->Window().SetDisabled(true);
    }
  }
  loaded->Window().ShowAfterLoad(header_->buildKind != 0);
  if (modal && !loaded->closing) {
    // Every event of the program goes on being handled here; a close of the window ends it.
    QEventLoop loop;
    loaded->modalLoop = &loop;
    loop.exec();
    if (IsLoaded(loaded)) loaded->modalLoop = nullptr;
  }
  return loaded;
}

void Runtime::Close(LoadedWindow* window) {
  if (window == nullptr || window->closing) return;
  window->closing = true;
  FinishClose(window);
}

void Runtime::RaiseModalWindow() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->modalLoop && !(*it)->closing) {
      QWidget* modal = (*it)->Window().Widget();
      // Queued: the window manager is still busy with the activation that brought us here.
      QTimer::singleShot(0, modal, [modal] {
        modal->raise();
        modal->activateWindow();
      });
      return;
    }
}

void Runtime::Dispatch(const LoadedWindow& window, const RecordTemplate& record, int32_t event, EventArgs args) {
  Q_ASSERT(QThread::currentThread() == guiThread_);
  if (!dispatching_ || window.closing) return;
  if (const Seams* seams = CurrentSeams(); seams && seams->dispatchObserver)
    seams->dispatchObserver(window.Id(), record.id, event);
  if (const HandlerEntry* handler = record.HandlerFor(event)) handler->invoke(args);
}

void Runtime::RunEndProcessing() {
  ending_ = true;
  dispatching_ = false;
  windows_.clear();
  templates_.clear();
  auto routines = endRoutines_;
  for (auto* routine : routines) routine();
  endRoutines_.clear();
  if (header_)
    for (uint32_t i = 0; i < header_->libraryCount; ++i)
      if (header_->libraries[i]->notifyEnd) header_->libraries[i]->notifyEnd();
  hiddenOwner_.reset();
  inputGate_.reset();
  QApplication::setWindowIcon(QIcon());
}

int RunApplication(int argc, char** argv, const ProgramHeader& header, int32_t (*programEntry)()) {
  PrepareDisplayEnvironment();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  SetShutdownServices(std::make_unique<LogindServices>());
  // Every window, unit and icon of the program lives and dies inside this scope, while the
  // application object is still whole. When Qt ends the process itself (its X connection
  // broke), nothing of ours is left for the exit handlers to destroy.
  Runtime runtime;
  SetProgramHeader(header);
  programEntry();
  runtime.RunEndProcessing();
  return runtime.quitCode_;
}

void StartRuntime() {
  Runtime& rt = Runtime::Get();
  // Texts live on the process heap (malloc): nothing to take. The header next.
  rt.header_ = g_header;
  ChangeToProgramFolder();
  rt.hiddenOwner_ = std::make_unique<QWidget>(nullptr, Qt::Tool);
  rt.hiddenOwner_->winId();  // a native window, so owned windows can be transient for it
  rt.inputGate_ = std::make_unique<InputGate>();
  SetApplicationIcon();
  RegisterProgramFont();
  rt.guiThread_ = QThread::currentThread();
  SetConstantPoolBounds(rt.header_->constantPool, rt.header_->constantPoolSize);
  if (!GbkCodecAvailable()) FatalRuntimeError(FatalFailure::GbkCodecMissing);
  for (uint32_t i = 0; i < rt.header_->libraryCount; ++i)
    if (rt.header_->libraries[i]->notifyStart) rt.header_->libraries[i]->notifyStart(&Runtime::LibraryEvent);
  rt.dispatching_ = true;
  if (rt.header_->formData == nullptr || rt.header_->formDataSize == 0) return;
  // Reading binds every stored handler offset to its entry in the handler table.
  auto read = ReadFormData({static_cast<const unsigned char*>(rt.header_->formData), rt.header_->formDataSize},
                           {rt.header_->highestSerial, rt.header_->handlerBase});
  if (auto* error = std::get_if<FormDataError>(&read)) {
    std::fprintf(stderr, "quellor: form data: %s\n", error->Describe().c_str());
    FatalRuntimeError(FatalFailure::FormDataUnreadable);
  }
  rt.templates_ = std::move(std::get<std::vector<WindowTemplate>>(read));
}

void RegisterEndRoutine(void (*routine)()) {
  auto& list = Runtime::Get().endRoutines_;
  for (auto* r : list)
    if (r == routine) return;
  list.push_back(routine);
}

void LoadStartWindow(RecordId window) {
  Runtime& rt = Runtime::Get();
  const WindowTemplate* form = rt.FindTemplate(window);
  if (form == nullptr || rt.Load(*form, nullptr, false) == nullptr)
    FatalRuntimeError(FatalFailure::StartWindowNotLoaded);
}

void RunMessageLoop() {
  Runtime& rt = Runtime::Get();
  rt.loopRunning_ = true;
  if (!rt.windows_.empty()) rt.quitCode_ = QApplication::exec();
  rt.loopRunning_ = false;
}

void EndProgram(int32_t code) {
  Runtime::Get().RunEndProcessing();
  std::fflush(nullptr);
  std::_Exit(code);
}

int32_t LoadWindow(const UnitArgument& window, std::optional<UnitArgument> parent, bool modal) {
  Runtime& rt = Runtime::Get();
  const WindowTemplate* form = rt.FindTemplate(window.window);
  if (form == nullptr) return 0;
  QWidget* parentWidget = nullptr;
  if (parent) {
    LoadedWindow* owner = rt.FindLoaded(parent->window);
    if (owner == nullptr) FatalRuntimeError(FatalFailure::WindowNotLoaded);
    parentWidget = owner->Window().Widget();
  }
  LoadedWindow* loaded = rt.Load(*form, parentWidget, modal);
  if (loaded == nullptr) return 0;
  // A modal window's loop has ended: it goes now, before the caller goes on. Finishing the
  // close again changes nothing after a close, and gives the other windows back their state
  // when the loop ended otherwise (the program's end).
  if (modal && rt.IsLoaded(loaded)) {
    loaded->closing = true;
    rt.FinishClose(loaded);
    rt.DestroyNow(loaded);
  }
  return 1;
}

void DestroyWindowOrUnit(const UnitArgument& window, std::optional<bool> atOnce) {
  Runtime& rt = Runtime::Get();
  LoadedWindow* loaded = rt.FindLoaded(window.window);
  if (loaded == nullptr) return;
  if (atOnce.value_or(false)) {
    rt.Close(loaded);
    return;
  }
  // Deferred: flagged now, so nothing closes it twice, and closed by whichever loop runs next.
  loaded->closing = true;
  QTimer::singleShot(0, qApp, [widget = QPointer<QWidget>(loaded->Window().Widget())] {
    Runtime& rt = Runtime::Get();
    if (LoadedWindow* w = rt.LoadedWithWidget(widget)) rt.FinishClose(w);
  });
}

}  // namespace quellor::platform
