// A bare Qt Widgets window of Quellor's size with one label rewritten every 100 ms.
// With --text-at-start the label holds the time before the window shows, so that its first
// frame draws text too (and so pays for the font database, as any window with text must).
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare window"));
  window.setFixedSize(237, 123);
  QLabel label(&window);
  label.setGeometry(80, 94, 48, 24);
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &label,
                   [&label] { label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
  tick.start(100);
  if (QCoreApplication::arguments().contains(QStringLiteral("--text-at-start")))
    label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  window.show();
  return app.exec();
}
