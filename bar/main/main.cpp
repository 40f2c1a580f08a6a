// Program entry: the bar window is the start-up form; unloading it ends the program.
#include "buttonbar/frm_bar.h"
#include "dialogs/dialog_openers.h"
#include "dialogs/dialog_warm_up.h"
#include "platform/desktop/bar_surface.h"
#include "platform/desktop/save_failure_report.h"
#include "platform/system/instance.h"
#include "platform/system/startup_trace.h"

#include <QAccessible>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Answers the command-line options that need no window, or else builds the bar and runs Qt's event
// loop until the program ends. The order in main matters: options first, then the platform choice,
// then the application with the session bus variable set around its making, then the bar, the
// signal handlers and the load. Termination signals reach the bar through a pipe that the event
// loop watches, because a signal handler may not call Qt. The exit status comes from the option,
// the failed load or the event loop.
const char kUsage[] = R"(Usage: qxbar [/I INI-FILE]
       qxbar --raise | --button N
       qxbar --help | -h | -? | --version

QX's Button Bar: a strip of picture buttons that start programs and documents.

  /I INI-FILE  read the settings and buttons from INI-FILE ("/I" in any letter case;
               a name that does not exist as given is looked for in the program's
               directory). With "/I" in capitals a second bar may run beside one
               that runs already on the display.
  --raise      bring the running bar back (shown and raised) and end
  --button N   run button N's plain (left click) action in the running bar and
               end; buttons count from 0 at the bar's start
               Both talk to the display's default bar, the one started without
               "/I"; they fail with a message when no such bar runs or it refuses.
               A desktop's own key bindings can run them (see the help's keys
               page), which Wayland needs: it gives no program a global key.
  --help, -h, -?
               show this text and end
  --version    show the version and end

Without "/I" the bar reads qxbar.ini beside the program, else
$XDG_CONFIG_HOME/qxbar/qxbar.ini, made from the shipped default the first time.
One bar runs per user and display: starting it again brings the running bar
back (shown and raised) and ends. When the bar is the session's shell, a
command line that does not begin with "/I" is started as a program.

Environment:
  QXBAR_WINDOWS_DIR       the Windows directory with system.ini and WIN.INI
                          (default $XDG_CONFIG_HOME/qxbar/windows)
  QXBAR_EXIT_COMMAND      command that ends the session for EXIT WINDOWS
                          (default loginctl terminate-session $XDG_SESSION_ID;
                          under sway, swaymsg exit)
  QXBAR_RESTART_COMMAND   command for RESTART WINDOWS (default: a new bar with
                          the same INI file replaces this one)
  QXBAR_REBOOT_COMMAND    command for REBOOT SYSTEM (default systemctl reboot)
  QXBAR_EXITRUN_COMMAND   command for EXIT AND RUN, given the program and its
                          parameters (default: they run in x-terminal-emulator)
                          A command set but empty turns that way of ending off.
  QXBAR_CLOSE_TIMEOUT_MS  how long other applications get to close (default 5000)
  QXBAR_CONTROL_PATH      directories (colon separated) searched first for
                          custom-control libraries such as libspinner.so
  QXBAR_SESSION, QXBAR_SESSION_RUNFILE
                          set by qxbar-session(1): end the session by exit status
  QXBAR_MESSAGE_LOG       a file to which every message box's text is appended
  QXBAR_STARTUP_TRACE     print the start-up's steps with their times to stderr
  TERMINAL                the terminal for desktop entries with Terminal=true
                          (else x-terminal-emulator, else xterm)
  HOME                    what a leading ~ in a command line or start directory
                          means, and where a program starts without one
  WAYLAND_DISPLAY         a Wayland compositor with the layer shell: the bar is its
                          panel (without the layer shell: through XWayland)
  SWAYSOCK                sway's socket, through which MIN and CUSTOM windows are
                          placed on Wayland
  XCURSOR_THEME, XCURSOR_SIZE
                          the pointer's look over the bar on Wayland
  XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_DATA_DIRS, XDG_RUNTIME_DIR,
  XDG_SESSION_ID, XDG_CURRENT_DESKTOP, USER, PATH, DISPLAY
                          as usual on the desktop

See qxbar(1) and the help pages (F1 on the bar).
)";

// --raise and --button N: a request to the running bar, whose answer is the exit status.
int sendRequest(const char* option, const QByteArray& request) {
    // Asked first, so that a missing bar gets a message naming the display searched rather than a
    // failed request.
    if (!qxbar::InstanceRunsOnDisplay()) {
        std::fprintf(stderr, "qxbar: %s: no bar runs on this display (%s) for this user\n", option,
                     qPrintable(qxbar::InstanceDisplayName()));
        return 1;
    }
    QString why;
    // Only Done counts as success; for any other answer the reason in why goes to stderr and the
    // status is 1.
    if (qxbar::SendInstanceRequest(request, &why) == qxbar::InstanceAnswer::Done)
        return 0;
    std::fprintf(stderr, "qxbar: %s: %s\n", option, qUtf8Printable(why));
    return 1;
}

// Answered before Qt starts, so that they work without a display. Only the first argument
// is an option: the rest of a command line is the shell's program and its arguments.
bool answeredOption(int argc, char** argv, int* status) {
    // A start without arguments is the ordinary one and goes on to the bar.
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "--raise") == 0 || std::strcmp(argv[1], "--button") == 0) {
        // The third character tells the two apart: "--raise" has 'r' there, "--button" has 'b'.
        const bool raise = argv[1][2] == 'r';
        // argc counts the program name, so --raise needs exactly 2 and --button 3. A wrong count
        // gives status 2, which scripts can tell from the 1 of a request that failed.
        if (argc != (raise ? 2 : 3)) {
            std::fprintf(stderr, "qxbar: %s\n",
                         raise ? "--raise takes no argument" : "--button takes one button number");
            *status = 2;
            return true;
        }
        *status =
            sendRequest(argv[1], raise ? QByteArray("show")
                                       : qxbar::ButtonRequestLine(QString::fromLocal8Bit(argv[2])));
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "-?") == 0) {
        // Neither help nor version touches *status, so the 0 that main put there becomes the exit
        // status.
        std::fputs(kUsage, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("qxbar %s\n", QXBAR_VERSION);
        return true;
    }
    // Everything else, "/I" and its file included, is left for the bar to read.
    return false;
}

// Index 0 is the end the event loop reads, index 1 the end the handler writes. Both are global
// because a signal handler receives no context of its own.
int g_signalPipe[2] = {-1, -1};

// Runs in the middle of whatever the signal interrupted, so it does nothing but write(), which is
// allowed there. The byte's value carries no meaning. A failed write may be ignored: if the pipe
// is full, a wake-up is already waiting in it.
void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGHUP (the session ending) unload the bar as a close would: the floating
// position is saved and the topmost band left.
void watchTerminationSignals(qxbar::frmBar* bar) {
    // The pipe must exist before the handlers that write to it. Without one, the signals keep the
    // handling they had. O_NONBLOCK keeps the handler from ever hanging on a full pipe, and
    // O_CLOEXEC keeps both ends out of the programs the bar starts.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, bar);
    // This runs from the event loop, not in the handler, so the bar can do its full unloading
    // here. As the bar is the notifier's parent, the notifier goes when the bar does.
    QObject::connect(notifier, &QSocketNotifier::activated, bar, [bar] { bar->EndProgram(); });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR in code that does not expect it.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// Without a session bus, Qt's accessibility bridge would autolaunch one (dbus-launch, and a
// dbus-daemon for the display) before the first window shows; no assistive technology is
// reachable without a bus. The bar starts no bus of its own: the bridge is made while the
// address names none, and the variable is gone again before any program starts.
const char kBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";

bool withoutSessionBus() {
    // A variable that is set, even to an empty value, belongs to the environment and is left
    // alone.
    if (qEnvironmentVariableIsSet(kBusVariable))
        return false;
    ::setenv(kBusVariable, "disabled:", 1);
    // The result must reach makeAccessibilityBridge, which removes only a value that was put in
    // here.
    return true;
}

void makeAccessibilityBridge(bool withoutBus) {
    // With a real address in the environment there is nothing to undo, and clearing it would cut
    // started programs off from the session bus.
    if (!withoutBus)
        return;
    QAccessible::isActive(); // the first question makes the bridge
    ::unsetenv(kBusVariable);
}

} // namespace

int main(int argc, char** argv) {
    int status = 0;
    // An answered option ends the program here, before a platform is chosen or a QApplication
    // made.
    if (answeredOption(argc, argv, &status))
        return status;
    qxbar::StartupMark("main");
    const qxbar::BarPlatformChoice platform = qxbar::ChooseBarPlatform();
    // The message is printed for a usable platform as well; only Usable decides whether the start
    // goes on.
    if (!platform.Message.isEmpty())
        std::fprintf(stderr, "qxbar: %s\n", qUtf8Printable(platform.Message));
    if (!platform.Usable)
        return 1;
    // Must come before QApplication is made, and makeAccessibilityBridge right after it, so that
    // the placeholder address is gone before the bar can start a program.
    const bool withoutBus = withoutSessionBus();
    QApplication app(argc, argv);
    makeAccessibilityBridge(withoutBus);
    qxbar::StartupMark("application made");
    app.setApplicationName(QStringLiteral("qxbar"));
    // Otherwise Qt would end the loop once the last visible window closes, for example a dialog
    // closed while the bar is hidden.
    app.setQuitOnLastWindowClosed(false);
    // This and the dialog openers are in place before the bar is made, so its construction and
    // load can already rely on them.
    qxbar::InstallSaveFailureReport();
    qxbar::InstallDialogOpeners();
    // QApplication has taken out the options it knows itself; mid(1) drops the program name. As
    // bar is declared after app, it is destroyed first, while the application still exists.
    qxbar::frmBar bar(app.arguments().mid(1));
    // In place before the load, so a signal that arrives during Form_Load is not lost: its byte
    // waits in the pipe until an event loop runs.
    watchTerminationSignals(&bar);
    qxbar::StartupMark("bar window made");
    // When the load says no, the event loop never starts and the bar supplies the exit status.
    if (!bar.Form_Load())
        return bar.LoadExitStatus();
    qxbar::ScheduleDialogWarmUp(&bar);
    return app.exec();
}
