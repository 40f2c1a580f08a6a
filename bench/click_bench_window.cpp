// The yardstick for click latency: a bare Qt window that starts a program when the left
// button is released over it.
//   click_bench_window [--qprocess] X Y PROGRAM [ARGS...]
// By default it starts the program with posix_spawn (the least a launcher can do); with
// --qprocess through QProcess::startDetached, the way a plain Qt program would.
#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QWidget>
#include <csignal>
#include <spawn.h>
#include <vector>

extern char** environ;

namespace {

class SpawnOnRelease : public QWidget {
  public:
    SpawnOnRelease(bool qprocess, QString program, QStringList arguments)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_qprocess(qprocess),
          m_program(std::move(program)), m_arguments(std::move(arguments)) {
        setWindowTitle(QStringLiteral("Bare Click Window"));
        setStyleSheet(QStringLiteral("background: #0080ff"));
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (m_qprocess) {
            QProcess::startDetached(m_program, m_arguments);
            return;
        }
        std::vector<QByteArray> bytes{m_program.toLocal8Bit()};
        for (const QString& a : m_arguments)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        pid_t pid;
        posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
    }

  private:
    bool m_qprocess;
    QString m_program;
    QStringList m_arguments;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool qprocess = !args.isEmpty() && args.first() == QLatin1String("--qprocess");
    if (qprocess)
        args.removeFirst();
    if (args.size() < 3)
        return 2;
    const int x = args.takeFirst().toInt(), y = args.takeFirst().toInt();
    const QString program = args.takeFirst();
    std::signal(SIGCHLD, SIG_IGN); // children are reaped by the kernel
    SpawnOnRelease window(qprocess, program, args);
    window.setWindowTitle(window.windowTitle() + (qprocess ? " QProcess" : " spawn"));
    window.setGeometry(x, y, 130, 34);
    window.show();
    return app.exec();
}
