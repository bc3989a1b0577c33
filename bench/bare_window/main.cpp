// A bare Qt Widgets window of Quellor's size with one label rewritten every 100 ms.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setFixedSize(237, 123);
    QLabel label(&window);
    label.setGeometry(80, 94, 48, 24);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &label, [&label] {
        label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    });
    tick.start(100);
    window.show();
    return app.exec();
}
