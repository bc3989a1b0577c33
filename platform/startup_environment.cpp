#include "platform/startup_environment.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/picture.h"

namespace quellor::platform {

void PrepareDisplayEnvironment() {
  // Wayland gives clients no say over where a window stands: ask for X11 unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  // Small windows repainting a small label ten times a second: a plain image upload costs less
  // than shared memory with its completion round trip on every flush.
  if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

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

void SetApplicationIcon() {
  QFile file(":/DEFAULT_ICON");
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  const QImage icon =
      DecodePicture({reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size())});
  if (!icon.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

}  // namespace quellor::platform
