/*
 * Turns a failure code into its Chinese text, shows it through the installed seam or else in a Qt
 * box, and ends the program. With neither a seam nor an application object nothing is shown, but
 * the program still ends.
 */
#include "platform/fatal.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/runtime.h"
#include "platform/runtime_state.h"
#include "platform/seams.h"

namespace quellor::platform {
const char* FailureText(FatalFailure failure) {
  switch (failure) {
    case FatalFailure::FormDataUnreadable: return "载入窗口模板数据段出错!";
    case FatalFailure::StartWindowNotLoaded: return "载入启动窗口失败";
    case FatalFailure::OutOfMemory: return "内存不足";
    case FatalFailure::WindowNotLoaded: return "所指定的窗口尚未被载入";
    case FatalFailure::UnitNotFound: return "所指定的窗口组件不存在";
    case FatalFailure::PropertyNotAccessible: return "所指定的属性不能被读写";
    case FatalFailure::GbkCodecMissing: return "系统缺少 GBK 字符集转换";
  }
  return "";
}

QString FatalMessage(FatalFailure failure) {
  return QString::fromUtf8("运行时出错!\n\n错误信息：") + QString::fromUtf8(FailureText(failure)) + "\n";
}

void FatalRuntimeError(FatalFailure failure) {
  const QString title = QString::fromUtf8("错误");
  const QString text = FatalMessage(failure);
  if (const Seams* seams = CurrentSeams(); seams && seams->fatalBox) {
    seams->fatalBox(title, text);
  } else if (qApp) {
    // Waited for by hand: exec() returns at once when the application has begun to quit.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    // Set before show(), since Qt ignores a change of modality on a visible window.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    while (box.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Emptied before EndProgram, so that no routine still listed can run after a fatal failure.
  Runtime::Get().DropEndRoutines();
  EndProgram(-1);
}

}  // namespace quellor::platform
