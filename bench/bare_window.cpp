// The yardstick: a bare Qt window of the bar's shape, twenty picture labels in a row.
//   bare_window ICON COUNT SIZE
#include "platform/system/startup_trace.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

int main(int argc, char** argv) {
    qxbar::StartupMark("main");
    QApplication app(argc, argv);
    qxbar::StartupMark("application made");
    const QString icon = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int count = argc > 2 ? atoi(argv[2]) : 20;
    const int size = argc > 3 ? atoi(argv[3]) : 32;
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Bare Qt Bar"));
    window.setStyleSheet(QStringLiteral("background: black"));
    window.setGeometry(0, 0, count * size + 2, size + 2);
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(&window);
        label->setGeometry(i * size, 0, size, size);
        label->setScaledContents(true);
        label->setPixmap(QPixmap(icon));
    }
    window.show();
    qxbar::StartupMark("bar shown");
    return app.exec();
}
