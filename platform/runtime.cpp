#include "platform/runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/form_data_io.h"
#include "platform/gbk.h"
#include "platform/picture.h"
#include "platform/power/logind_services.h"
#include "platform/program_font.h"
#include "platform/runtime_state.h"
#include "platform/units/window.h"

namespace quellor::platform {
namespace {
const ProgramHeader* g_header = nullptr;
Runtime* g_runtime = nullptr;  // not owned: the scope that made it owns it

void ChangeToProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = '\0';
  if (char* slash = strrchr(path, '/')) {
    *slash = '\0';
    if (chdir(*path ? path : "/") != 0) std::perror("chdir");
  }
}

void LibraryEventCallback(RecordId window, RecordId unit, int32_t event, EventArgs args) {
  Runtime& rt = Runtime::Get();
  LoadedWindow* loaded = rt.FindLoaded(window);
  if (loaded == nullptr) return;
  if (Unit* target = loaded->Find(unit)) rt.Dispatch(*loaded, target->Record(), event, args);
}

// The program's icon, a resource named DEFAULT_ICON, serves every window and the taskbar.
void SetApplicationIcon() {
  QFile file(":/DEFAULT_ICON");
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  const QImage icon = DecodePicture({reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     static_cast<size_t>(bytes.size())});
  if (!icon.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

LoadedWindow& LoadedOrFatal(RecordId window) {
  LoadedWindow* loaded = Runtime::Get().FindLoaded(window);
  if (loaded == nullptr) FatalRuntimeError(FatalFailure::WindowNotLoaded);
  return *loaded;
}

Unit& UnitOrFatal(RecordId window, RecordId unit) {
  Unit* found = LoadedOrFatal(window).Find(unit);
  if (found == nullptr) FatalRuntimeError(FatalFailure::UnitNotFound);
  return *found;
}

// A loaded window is known by its widget here: a guarded pointer to it turns null when the
// window goes, so a late message never reaches a newer window built at the same address.
LoadedWindow* LoadedWithWidget(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  for (const auto& w : Runtime::Get().windows)
    if (w->Window().Widget() == widget) return w.get();
  return nullptr;
}

void DestroyNow(LoadedWindow* window) {
  Runtime& rt = Runtime::Get();
  for (auto it = rt.windows.begin(); it != rt.windows.end(); ++it)
    if (it->get() == window) {
      rt.windows.erase(it);
      break;
    }
  if (rt.windows.empty() && rt.loopRunning && !rt.ending) QCoreApplication::exit(0);
}

// Deleted once the event that asked for the close is done with the window's widgets.
void DestroyLater(LoadedWindow* window) {
  QTimer::singleShot(0, qApp, [widget = QPointer<QWidget>(window->Window().Widget())] {
    if (LoadedWindow* w = LoadedWithWidget(widget)) DestroyNow(w);
  });
}

// The close of a window already flagged as closing: the windows a modal showing disabled
// get their former state back and the window leaves the screen, raising no event by which
// it could refuse. A modal window's nested loop ends and its load destroys it.
void FinishClose(LoadedWindow* window) {
  for (auto& [widget, wasEnabled] : window->disabledForModal)
    if (LoadedWindow* other = LoadedWithWidget(widget)) other->Window().SetDisabled(!wasEnabled);
  window->disabledForModal.clear();
  window->Window().Widget()->hide();
  if (window->modalLoop) window->modalLoop->quit();
  window->modalLoop = nullptr;
  DestroyLater(window);
}
}  // namespace

Runtime::Runtime() {
  Q_ASSERT(g_runtime == nullptr);
  g_runtime = this;
}

Runtime::~Runtime() {
  dispatching = false;
  inputGate.reset();
  windows.clear();  // before the hidden owner, which holds some of their widgets
  templates.clear();
  hiddenOwner.reset();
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

const WindowTemplate* Runtime::FindTemplate(RecordId window) const {
  for (const WindowTemplate& t : templates)
    if (t.windowId == window) return &t;
  return nullptr;
}

LoadedWindow* Runtime::FindLoaded(RecordId window) const {
  for (const auto& w : windows)
    if (w->Id() == window && !w->closing) return w.get();
  return nullptr;
}

bool Runtime::IsLoaded(const LoadedWindow* window) const {
  for (const auto& w : windows)
    if (w.get() == window) return true;
  return false;
}

LoadedWindow* Runtime::Load(const WindowTemplate& form, QWidget* parent, bool modal) {
  windows.push_back(std::make_unique<LoadedWindow>(form));
  LoadedWindow* loaded = windows.back().get();
  WindowUnit::Placement placement;
  placement.parent = parent;
  placement.modal = modal;
  // A parentless window that is modal or kept off the taskbar belongs to the hidden owner.
  placement.owner = (parent == nullptr && header->buildKind != 0 && (modal || !WindowUnit::ShowsInTaskbar(form)))
                        ? hiddenOwner.get()
                        : nullptr;
  loaded->CreateUnits();
  loaded->Window().Place(placement);
  loaded->Window().RaiseLoadEvents();
  if (!IsLoaded(loaded) || loaded->closing) return nullptr;  // a created handler closed it
  if (modal) {
    for (const auto& other : windows) {
      QWidget* w = other->Window().Widget();
      if (other.get() == loaded || w->parentWidget() != nullptr || other->closing) continue;
      loaded->disabledForModal.emplace_back(w, other->Window().TakesInput());
      other->Window().SetDisabled(true);
    }
  }
  loaded->Window().ShowAfterLoad(header->buildKind != 0);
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
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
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
  Q_ASSERT(QThread::currentThread() == guiThread);
  if (!dispatching || window.closing) return;
  if (dispatchObserver) dispatchObserver(window.Id(), record.id, event);
  if (const HandlerEntry* handler = record.HandlerFor(event)) handler->invoke(args);
}

void Runtime::RunEndProcessing() {
  ending = true;
  dispatching = false;
  windows.clear();
  templates.clear();
  auto routines = endRoutines;
  for (auto* routine : routines) routine();
  endRoutines.clear();
  if (header)
    for (uint32_t i = 0; i < header->libraryCount; ++i)
      if (header->libraries[i]->notifyEnd) header->libraries[i]->notifyEnd();
  hiddenOwner.reset();
  inputGate.reset();
  QApplication::setWindowIcon(QIcon());
}

int RunApplication(int argc, char** argv, const ProgramHeader& header, int32_t (*programEntry)()) {
  // Wayland gives clients no say over where a window stands: ask for X11 unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  // Small windows repainting a small label ten times a second: a plain image upload costs less
  // than shared memory with its completion round trip on every flush.
  if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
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
  return runtime.quitCode;
}

void StartRuntime() {
  Runtime& rt = Runtime::Get();
  // Texts live on the process heap (malloc): nothing to take. The header next; there is no
  // OLE on Linux to initialise.
  rt.header = g_header;
  ChangeToProgramFolder();
  rt.hiddenOwner = std::make_unique<QWidget>(nullptr, Qt::Tool);
  rt.hiddenOwner->winId();  // a native window, so owned windows can be transient for it
  rt.inputGate = std::make_unique<InputGate>();
  SetApplicationIcon();
  RegisterProgramFont();
  rt.guiThread = QThread::currentThread();
  SetConstantPoolBounds(rt.header->constantPool, rt.header->constantPoolSize);
  if (!GbkCodecAvailable()) FatalRuntimeError(FatalFailure::GbkCodecMissing);
  for (uint32_t i = 0; i < rt.header->libraryCount; ++i)
    if (rt.header->libraries[i]->notifyStart) rt.header->libraries[i]->notifyStart(&LibraryEventCallback);
  rt.dispatching = true;
  if (rt.header->formData == nullptr || rt.header->formDataSize == 0) return;
  // Reading binds every stored handler offset to its entry in the handler table.
  auto read = ReadFormData({static_cast<const unsigned char*>(rt.header->formData), rt.header->formDataSize},
                           {rt.header->highestSerial, rt.header->handlerBase});
  if (auto* error = std::get_if<FormDataError>(&read)) {
    std::fprintf(stderr, "quellor: form data: %s\n", error->Describe().c_str());
    FatalRuntimeError(FatalFailure::FormDataUnreadable);
  }
  rt.templates = std::move(std::get<std::vector<WindowTemplate>>(read));
}

void RegisterEndRoutine(void (*routine)()) {
  auto& list = Runtime::Get().endRoutines;
  for (auto* r : list)
    if (r == routine) return;
  list.push_back(routine);
}

void LoadStartWindow(RecordId window) {
  Runtime& rt = Runtime::Get();
  const WindowTemplate* form = rt.FindTemplate(window);
  if (form == nullptr || rt.Load(*form, nullptr, false) == nullptr) FatalRuntimeError(FatalFailure::StartWindowNotLoaded);
}

void RunMessageLoop() {
  Runtime& rt = Runtime::Get();
  rt.loopRunning = true;
  if (!rt.windows.empty()) rt.quitCode = QApplication::exec();
  rt.loopRunning = false;
}

void EndProgram(int32_t code) {
  Runtime::Get().RunEndProcessing();
  std::fflush(nullptr);
  std::_Exit(code);
}

PropertyValue ReadUnitProperty(RecordId window, RecordId unit, int32_t property, int32_t subIndex) {
  PropertyValue value;
  if (subIndex != kWholeValue || !UnitOrFatal(window, unit).ReadProperty(property, value))
    FatalRuntimeError(FatalFailure::PropertyNotAccessible);
  return value;
}

void WriteUnitProperty(RecordId window, RecordId unit, int32_t property, int32_t subIndex, const PropertyArg& value) {
  if (subIndex != kWholeValue || !UnitOrFatal(window, unit).WriteProperty(property, value))
    FatalRuntimeError(FatalFailure::PropertyNotAccessible);
}

void SetUnitFocus(const UnitArgument& target) {
  Unit& unit = UnitOrFatal(target.window, target.unit);
  if (QWidget* w = unit.Widget()) w->setFocus(Qt::OtherFocusReason);
}

int32_t LoadWindow(const UnitArgument& window, std::optional<UnitArgument> parent, bool modal) {
  Runtime& rt = Runtime::Get();
  const WindowTemplate* form = rt.FindTemplate(window.window);
  if (form == nullptr) return 0;
  QWidget* parentWidget = nullptr;
  if (parent) parentWidget = LoadedOrFatal(parent->window).Window().Widget();
  LoadedWindow* loaded = rt.Load(*form, parentWidget, modal);
  if (loaded == nullptr) return 0;
  // A modal window's loop has ended: it goes now, before the caller goes on. Finishing the
  // close again changes nothing after a close, and gives the other windows back their state
  // when the loop ended otherwise (the program's end).
  if (modal && rt.IsLoaded(loaded)) {
    loaded->closing = true;
    FinishClose(loaded);
    DestroyNow(loaded);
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
    if (LoadedWindow* w = LoadedWithWidget(widget)) FinishClose(w);
  });
}

}  // namespace quellor::platform
