// Program entry: the bar window is the start-up form; unloading it ends the program.
#include "platform/save_failure_report.h"
#include "window/frm_bar.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGHUP (the session ending) unload the bar as a close would: the floating
// position is saved and the topmost band left.
void watchTerminationSignals(qxbar::frmBar* bar) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, bar);
    QObject::connect(notifier, &QSocketNotifier::activated, bar, [bar] { bar->EndProgram(); });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("qxbar"));
    app.setQuitOnLastWindowClosed(false);
    qxbar::InstallSaveFailureReport();
    qxbar::frmBar bar(app.arguments().mid(1));
    watchTerminationSignals(&bar);
    if (!bar.Form_Load())
        return 0;
    return app.exec();
}
