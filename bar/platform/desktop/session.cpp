// Windows ended its session by asking every application to close and then leaving; here
// the applications are the other X clients and the session is the desktop's or qxbar-session's.
#include "platform/desktop/session.h"

#include "platform/desktop/bar_surface.h"
#include "platform/desktop/messagebox.h"
#include "platform/system/process.h"
#include "platform/x11/windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

constexpr int kDefaultCloseTimeoutMs = 5000;
constexpr int kPollIntervalMs = 100;
const QString kErrorTitle = QStringLiteral("Error Exiting Windows");

bool s_ending = false;

SessionProgram& sessionProgram() {
    static SessionProgram program;
    return program;
}

// ---- the X side -----------------------------------------------------------------------

struct Atoms {
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeDock = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    xcb_window_t root = XCB_WINDOW_NONE;
    bool ok = false;
};

// Interned once per connection, every request sent before the first reply is awaited; Qt
// keeps its connection for the life of the application.
Atoms* atoms(xcb_connection_t* c) {
    static Atoms a;
    static xcb_connection_t* forConnection = nullptr;
    if (forConnection == c)
        return a.ok ? &a : nullptr;
    forConnection = c;
    a = Atoms{};
    const std::pair<xcb_atom_t*, const char*> names[] = {
        {&a.clientList, "_NET_CLIENT_LIST"},
        {&a.windowType, "_NET_WM_WINDOW_TYPE"},
        {&a.typeDock, "_NET_WM_WINDOW_TYPE_DOCK"},
        {&a.typeDesktop, "_NET_WM_WINDOW_TYPE_DESKTOP"},
        {&a.protocols, "WM_PROTOCOLS"},
        {&a.deleteWindow, "WM_DELETE_WINDOW"}};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [atom, name] : names)
        cookies.push_back(xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name));
    a.ok = true;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        *names[i].first = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        a.ok = a.ok && reply && reply->atom != XCB_ATOM_NONE;
        std::free(reply);
    }
    a.root = XRootWindow(c);
    return a.ok ? &a : nullptr;
}

QSet<xcb_window_t> ownWindows() {
    QSet<xcb_window_t> own;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle())
            own.insert(xcb_window_t(w->winId()));
    return own;
}

// Asks for a whole list property of 32-bit values (atoms, windows) of the given type.
xcb_get_property_cookie_t askList(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                  xcb_atom_t type) {
    return xcb_get_property(c, 0, w, property, type, 0, UINT32_MAX);
}

// The list asked for; nothing when the property is missing or not of that type and format.
std::optional<std::vector<uint32_t>> listReply(xcb_connection_t* c,
                                               xcb_get_property_cookie_t cookie, xcb_atom_t type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::optional<std::vector<uint32_t>> values;
    if (reply && reply->type == type && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Panels, docks and the desktop belong to the session itself, not to an application
// with work to save, so they are neither asked nor waited for.
bool isSessionFurniture(const Atoms& a, const std::optional<std::vector<uint32_t>>& types) {
    if (!types)
        return false;
    return std::any_of(types->begin(), types->end(),
                       [&](uint32_t type) { return type == a.typeDock || type == a.typeDesktop; });
}

// Without a window manager there is no client list: the mapped children of the root
// that a window manager would manage stand in for it.
QList<xcb_window_t> rootChildren(xcb_connection_t* c, xcb_window_t root) {
    QList<xcb_window_t> result;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_window_attributes_reply_t* attr =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), &error);
        std::free(error);
        if (attr && attr->map_state == XCB_MAP_STATE_VIEWABLE && !attr->override_redirect &&
            attr->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            result.append(children[i]);
        std::free(attr);
    }
    std::free(tree);
    return result;
}

QList<xcb_window_t> clientWindows(xcb_connection_t* c, const Atoms& a) {
    const auto list =
        listReply(c, askList(c, a.root, a.clientList, XCB_ATOM_WINDOW), XCB_ATOM_WINDOW);
    if (!list)
        return rootChildren(c, a.root);
    return QList<xcb_window_t>(list->begin(), list->end());
}

QList<xcb_window_t> otherClients(xcb_connection_t* c, const Atoms& a) {
    const QSet<xcb_window_t> own = ownWindows();
    QList<xcb_window_t> candidates;
    std::vector<xcb_get_property_cookie_t> types;
    for (xcb_window_t w : clientWindows(c, a)) {
        if (own.contains(w))
            continue;
        candidates.append(w);
        types.push_back(askList(c, w, a.windowType, XCB_ATOM_ATOM));
    }
    QList<xcb_window_t> others;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (!isSessionFurniture(a, listReply(c, types[std::size_t(i)], XCB_ATOM_ATOM)))
            others.append(candidates[i]);
    return others;
}

bool takesDeleteWindow(xcb_connection_t* c, const Atoms& a, xcb_window_t w) {
    const auto protocols = listReply(c, askList(c, w, a.protocols, XCB_ATOM_ATOM), XCB_ATOM_ATOM);
    return protocols &&
           std::find(protocols->begin(), protocols->end(), a.deleteWindow) != protocols->end();
}

// A window that does not take the request cannot be asked; it stays, as an application
// that refuses does. Nothing is ever killed.
void askToClose(xcb_connection_t* c, const Atoms& a, xcb_window_t w) {
    if (!takesDeleteWindow(c, a, w))
        return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = a.protocols;
    ev.data.data32[0] = a.deleteWindow;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t cookie = xcb_send_event_checked(c, 0, w, XCB_EVENT_MASK_NO_EVENT,
                                                            reinterpret_cast<const char*>(&ev));
    std::free(xcb_request_check(c, cookie)); // a window gone meanwhile is no error here
}

int closeTimeoutMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QXBAR_CLOSE_TIMEOUT_MS", &ok);
    return ok && ms >= 0 ? std::min(ms, 600000) : kDefaultCloseTimeoutMs;
}

// True when every other client window has gone. The wait runs the bar's event loop, so
// the bar keeps painting and answering while the applications close.
bool closeOtherApplications() {
    xcb_connection_t* c = XConnection();
    Atoms* a = c ? atoms(c) : nullptr;
    if (!a)
        return true; // no X display: no application windows to close
    for (xcb_window_t w : otherClients(c, *a))
        askToClose(c, *a, w);
    xcb_flush(c);
    if (otherClients(c, *a).isEmpty())
        return true;

    const QDeadlineTimer deadline(closeTimeoutMs());
    bool closed = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (otherClients(c, *a).isEmpty()) {
            closed = true;
            loop.quit();
        } else if (deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return closed;
}

// ---- ending -----------------------------------------------------------------------------

bool underSessionScript() {
    return qgetenv("QXBAR_SESSION") == "1";
}

void reportFailure(const QString& what, const QString& why) {
    MessageBox(QStringLiteral("Could not end the session: %1: %2").arg(what, why), 16, kErrorTitle);
}

// What ending the session will do; worked out before anything is closed, so that a bad
// setting never closes the user's applications for nothing.
struct Plan {
    enum Kind { Nothing, Status, Command, RestartBar } kind = Nothing;
    int status = 0;
    QStringList argv;    // Command and RestartBar: what to start (argv[0] a full path)
    QStringList runFile; // Status of exit-and-run: the program and its parameters
};

// The words of a command with its program looked up on PATH.
std::optional<QStringList> resolve(const QStringList& words, const QString& what) {
    const ProgramLookup found = FindProgram(words.first());
    if (!found.ok()) {
        reportFailure(what, words.first() + QStringLiteral(": ") + ErrorText(found.error));
        return std::nullopt;
    }
    QStringList argv = words;
    argv.first() = found.path;
    return argv;
}

std::optional<QStringList> split(const QString& text, const QString& what) {
    const CommandSplit s = SplitCommandLine(text);
    if (!s.ok()) {
        reportFailure(what, s.error);
        return std::nullopt;
    }
    return s.arguments;
}

// The bar is shown in a desktop session: on an X display or as a panel of a Wayland
// compositor.
bool onADesktop() {
    return OnX11() || BarOnWaylandPanel();
}

// A setting's command (set but empty: nothing runs), else the default, which is used only
// in a session the bar is shown in: never end a session the bar is not part of.
std::optional<Plan> commandPlan(const char* setting, const QStringList& defaultWords,
                                const QStringList& extra) {
    Plan plan;
    const QString what = QString::fromLatin1(setting);
    QStringList words;
    if (qEnvironmentVariableIsSet(setting)) {
        const auto parts = split(qEnvironmentVariable(setting), what);
        if (!parts)
            return std::nullopt;
        if (parts->isEmpty())
            return plan;
        words = *parts + extra;
    } else if (onADesktop()) {
        words = defaultWords + extra;
    }
    if (words.isEmpty())
        return plan;
    const auto argv = resolve(words, what);
    if (!argv)
        return std::nullopt;
    plan.kind = Plan::Command;
    plan.argv = *argv;
    return plan;
}

QStringList defaultExitCommand() {
    // Under sway the session is the compositor, which ends itself cleanly on request; logind
    // would end the whole login session, or every session of the user without a session id.
    if (BarOnWaylandPanel() && !qEnvironmentVariable("SWAYSOCK").isEmpty())
        return {QStringLiteral("swaymsg"), QStringLiteral("exit")};
    const QString session = qEnvironmentVariable("XDG_SESSION_ID");
    if (!session.isEmpty())
        return {QStringLiteral("loginctl"), QStringLiteral("terminate-session"), session};
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QString::number(getuid());
    return {QStringLiteral("loginctl"), QStringLiteral("terminate-user"), user};
}

// The terminal an exit-and-run program runs in: "TERMINAL -e program parameters".
QStringList terminalPrefix() {
    for (const char* name : {"x-terminal-emulator", "xterm"})
        if (FindProgram(QString::fromLatin1(name)).ok())
            return {QString::fromLatin1(name), QStringLiteral("-e")};
    return {};
}

std::optional<Plan> planFor(int code, const QStringList& run) {
    if (underSessionScript()) {
        Plan plan;
        plan.kind = Plan::Status;
        plan.runFile = run;
        plan.status = code == EW_RESTARTWINDOWS ? SessionRestart
                      : code == EW_REBOOTSYSTEM ? SessionReboot
                      : code == EW_EXITANDRUN   ? SessionExitAndRun
                                                : SessionEnd;
        return plan;
    }
    switch (code) {
    case EW_RESTARTWINDOWS:
        if (!qEnvironmentVariableIsSet("QXBAR_RESTART_COMMAND") && onADesktop() &&
            sessionProgram().restartCommand) {
            // No desktop restarts its session on request: the nearest is what a restart
            // leaves behind, every application closed and a freshly started bar.
            Plan plan;
            plan.argv = sessionProgram().restartCommand();
            if (!plan.argv.isEmpty())
                plan.kind = Plan::RestartBar;
            return plan;
        }
        return commandPlan("QXBAR_RESTART_COMMAND", {}, {});
    case EW_REBOOTSYSTEM:
        return commandPlan("QXBAR_REBOOT_COMMAND",
                           {QStringLiteral("systemctl"), QStringLiteral("reboot")}, {});
    case EW_EXITANDRUN:
        return commandPlan("QXBAR_EXITRUN_COMMAND", terminalPrefix(), run);
    default:
        return commandPlan("QXBAR_EXIT_COMMAND", defaultExitCommand(), {});
    }
}

bool writeRunFile(const QStringList& run) {
    const QString path = qEnvironmentVariable("QXBAR_SESSION_RUNFILE");
    if (path.isEmpty()) {
        reportFailure(QStringLiteral("QXBAR_SESSION_RUNFILE"), QStringLiteral("not set"));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportFailure(path, file.errorString());
        return false;
    }
    for (const QString& word : run) {
        file.write(QFile::encodeName(word));
        file.write("", 1);
    }
    if (!file.commit()) {
        reportFailure(path, file.errorString());
        return false;
    }
    return true;
}

bool start(const QStringList& argv, const QString& what) {
    SpawnRequest request;
    request.program = argv.first();
    request.arguments = argv;
    const SpawnResult result = SpawnDetached(request);
    if (!result.ok())
        reportFailure(what, argv.first() + QStringLiteral(": ") + ErrorText(result.error));
    return result.ok();
}

// As when Windows ended: the bar unloads (saving a floating position), then the program
// ends with the status; the later exit call decides the event loop's result.
void endThisBar(int status) {
    s_ending = true;
    if (sessionProgram().endProgram)
        sessionProgram().endProgram();
    QCoreApplication::exit(status);
}

int leave(int code, const QStringList& run) {
    const std::optional<Plan> plan = planFor(code, run);
    if (!plan)
        return 1; // the reason has been shown; nothing was closed
    if (plan->kind == Plan::Nothing)
        return 1; // this way of ending is off: the applications are not closed for nothing
    if (sessionProgram().settleUnsavedWork && !sessionProgram().settleUnsavedWork(code))
        return 1; // the user keeps the bar's own unsaved work: nothing was closed
    if (!closeOtherApplications())
        return 0;
    switch (plan->kind) {
    case Plan::Nothing:
        break;
    case Plan::Status:
        if (plan->status != SessionExitAndRun || writeRunFile(plan->runFile))
            endThisBar(plan->status);
        break;
    case Plan::Command:
        start(plan->argv, plan->argv.first());
        break;
    case Plan::RestartBar:
        if (start(plan->argv, plan->argv.first()))
            endThisBar(0);
        break;
    }
    return 1;
}

} // namespace

int ExitWindows(int code) {
    if (code != EW_RESTARTWINDOWS && code != EW_REBOOTSYSTEM)
        code = EW_EXITWINDOWS;
    return leave(code, {});
}

int ExitWindowsExec(const QString& program, const QString& parameters) {
    const std::optional<QStringList> words = split(parameters, program);
    if (!words)
        return 1;
    return leave(EW_EXITANDRUN, QStringList{program} + *words);
}

void SetSessionProgram(SessionProgram program) {
    sessionProgram() = std::move(program);
}

bool SessionEnding() {
    return s_ending;
}

QList<quint32> OtherClientWindows() {
    QList<quint32> result;
    xcb_connection_t* c = XConnection();
    Atoms* a = c ? atoms(c) : nullptr;
    if (a)
        for (xcb_window_t w : otherClients(c, *a))
            result.append(w);
    return result;
}

} // namespace qxbar
