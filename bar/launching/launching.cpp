// Starting what an action names: programs, documents, the file viewer; the shell duties.
#include "launching/launching.h"

#include "model/shared_routines.h"
#include "platform/desktop/association.h"
#include "platform/desktop/bar_surface.h"
#include "platform/desktop/sway_windows.h"
#include "platform/ini/profile.h"
#include "platform/system/instance.h"
#include "platform/system/process.h"
#include "platform/system/program.h"
#include "platform/x11/launched_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace qxbar {

namespace {

// The last few launches, so that a placement finds the startup id of its pid.
struct RecentLaunch {
    qint64 pid = -1;
    QByteArray startupId;
};
std::array<RecentLaunch, 8> g_recent;
std::size_t g_recentNext = 0;

ProgramStartedHook g_startedHook;

void remember(const QString& commandLine, qint64 pid, const QByteArray& startupId) {
    g_recent[g_recentNext++ % g_recent.size()] = {pid, startupId};
    if (g_startedHook)
        g_startedHook(commandLine, pid, startupId);
}

QByteArray startupIdOf(qint64 pid) {
    for (const RecentLaunch& launch : g_recent)
        if (launch.pid == pid)
            return launch.startupId;
    return QByteArray();
}

// True for a regular file that nobody may execute: a document, not a broken program.
bool isPlainDocument(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0;
}

} // namespace

int WindowStyleFor(int runMode) {
    return runMode == RunMinimized || runMode == RunMaximized ? runMode : RunNormal;
}

// The desktop entry file a command line's first word names in directory, or "".
static QString desktopEntryOf(const QString& word, const QString& directory) {
    if (!word.endsWith(QLatin1String(".desktop")))
        return QString();
    const QString path = QDir::cleanPath(QDir(directory).absoluteFilePath(word));
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) ? path
                                                                                        : QString();
}

void SetProgramStartedHook(ProgramStartedHook hook) {
    g_startedHook = std::move(hook);
}

// The window manager's way on X11, sway's IPC on Wayland, where the panel also lets the
// keyboard go to the new window.
static void watchWindow(const LaunchedWindowRequest& request) {
    WatchLaunchedWindow(request);
    WatchSwayWindow(request);
    LetStartedWindowHaveKeys();
}

static ProgramStart started(const QString& commandLine, qint64 pid, const QByteArray& startupId,
                            int windowStyle) {
    ProgramStart start;
    start.pid = pid;
    remember(commandLine, pid, startupId);
    watchWindow({pid, startupId, windowStyle, false, QRect()});
    return start;
}

namespace {

// A command line taken apart for its start, each step only when the one before allowed it:
// the words, the refusal of their text, the child's directory, and then the desktop entry
// the first word names or else the program it finds.
struct StartPlan {
    CommandSplit split;
    QString problem, directory, entry;
    ProgramLookup program{QString(), ENOENT};
};

StartPlan planStart(const QString& commandLine, const QString& startDir) {
    StartPlan plan;
    plan.split = SplitCommandLine(commandLine, Tilde::Expand);
    if (!plan.split.ok() || plan.split.arguments.isEmpty())
        return plan;
    plan.problem = ArgumentTextProblem(plan.split.arguments);
    if (!plan.problem.isEmpty())
        return plan;
    plan.directory = ChildDirectory(startDir);
    plan.entry = desktopEntryOf(plan.split.arguments.first(), plan.directory);
    if (plan.entry.isEmpty())
        plan.program = FindProgram(plan.split.arguments.first(), plan.directory);
    return plan;
}

// What a press readied for its release: the command line looked up, split and made into a
// spawn while the button is held rather than between the release and the exec.
struct ReadyStart {
    QString commandLine, startDir;
    std::unique_ptr<PreparedSpawn> spawn;
    std::chrono::steady_clock::time_point when;
};
std::optional<ReadyStart> g_ready;
constexpr std::chrono::seconds kReadyFor{5};

} // namespace

void ReadyProgramStart(const QString& commandLine, const QString& startDir) {
    g_ready.reset();
    const StartPlan plan = planStart(commandLine, startDir);
    if (!plan.program.ok())
        return;
    int error = 0;
    std::unique_ptr<PreparedSpawn> spawn =
        PreparedSpawn::Prepare({plan.program.path, plan.split.arguments, plan.directory,
                                NewStartupId(plan.split.arguments.first()), NewActivationToken()},
                               error);
    if (spawn)
        g_ready =
            ReadyStart{commandLine, startDir, std::move(spawn), std::chrono::steady_clock::now()};
}

// A message about a file or program: the text first, then the name; a name too long for a
// pop-up or a line of stderr keeps its beginning and its end.
static QString naming(const QString& text, const QString& name) {
    constexpr qsizetype kLongest = 300;
    const QString shown = name.size() <= kLongest ? name
                                                  : name.left(kLongest / 2) + QChar(0x2026) +
                                                        name.right(kLongest / 2 - 1);
    return text + QStringLiteral(": ") + shown;
}

static ProgramStart refusal(const QString& message) {
    ProgramStart start;
    start.refused = true;
    start.message = message;
    return start;
}

ProgramStart StartProgram(const QString& commandLine, int windowStyle, const QString& startDir) {
    if (std::optional<ReadyStart> ready = std::exchange(g_ready, std::nullopt);
        ready && ready->commandLine == commandLine && ready->startDir == startDir &&
        std::chrono::steady_clock::now() - ready->when < kReadyFor) {
        const SpawnResult spawned = ready->spawn->Run();
        if (spawned.ok())
            return started(commandLine, spawned.pid, ready->spawn->StartupId(), windowStyle);
        // Something changed while the button was held: all again, as without the press.
    }
    ProgramStart start;
    const StartPlan plan = planStart(commandLine, startDir);
    const CommandSplit& split = plan.split;
    if (!split.ok()) {
        start.message = split.error;
        return start;
    }
    if (split.arguments.isEmpty()) {
        start.error = ENOENT;
        start.notAProgram = true;
        return start;
    }
    if (!plan.problem.isEmpty())
        return refusal(plan.problem);
    start.program = split.arguments.first();
    const QString& directory = plan.directory;
    if (!plan.entry.isEmpty()) {
        const OpenResult opened = StartDesktopEntry(plan.entry, split.arguments.mid(1), startDir);
        if (opened.status == OpenResult::Started)
            return started(commandLine, opened.pid, opened.startupId, windowStyle);
        ProgramStart refused = refusal(opened.message);
        refused.program = start.program;
        return refused;
    }
    const ProgramLookup& program = plan.program;
    SpawnResult spawned;
    SpawnRequest request;
    if (program.ok()) {
        request.program = program.path;
        request.arguments = split.arguments;
        request.workingDirectory = directory;
        request.startupId = NewStartupId(split.arguments.first());
        request.activationToken = NewActivationToken();
        spawned = SpawnDetached(request);
    } else {
        spawned.error = program.error;
    }
    if (spawned.ok())
        return started(commandLine, spawned.pid, request.startupId, windowStyle);
    start.error = spawned.error;
    const QString named =
        program.ok() ? program.path : QDir(directory).absoluteFilePath(split.arguments.first());
    if (QFileInfo(named).isDir())
        start.error = EISDIR; // clearer than the EACCES or ENOENT that exec and PATH give
    // Windows reported a document or a missing file differently from a broken program;
    // these are the errors that say "this is no program".
    start.notAProgram = start.error == ENOENT || start.error == ENOEXEC ||
                        (start.error == EACCES && isPlainDocument(named));
    start.message = naming(ErrorText(start.error), start.program);
    return start;
}

// The document a command line names in directory: the whole text when such a file exists
// (its name may hold blanks), else the one argument of a quoted name.
static QString documentOf(const QString& commandLine, const QString& directory) {
    if (QFileInfo::exists(QDir(directory).absoluteFilePath(commandLine)))
        return commandLine;
    const CommandSplit split = SplitCommandLine(commandLine, Tilde::Expand);
    return split.ok() && split.arguments.size() == 1 ? split.arguments.first() : commandLine;
}

QString LaunchAction(const ButtonAction& action) {
    if (action.CommandLine.isEmpty())
        return QStringLiteral("No file specified");
    const int style = WindowStyleFor(action.RunMode);
    // The bar's own directory never changes: the child enters its directory itself.
    const ProgramStart start = StartProgram(action.CommandLine, style, action.StartDir);
    if (start.ok()) {
        if (action.RunMode == RunCustom)
            PlaceLaunchedWindow(start.pid, action.X, action.Y, action.Width, action.Height);
        return QString();
    }
    if (start.refused)
        return start.message;

    const QString directory = ChildDirectory(action.StartDir);
    const QString document = documentOf(action.CommandLine, directory);
    const OpenResult opened = OpenWithDefaultApplication(document, directory);
    if (opened.status == OpenResult::Started) {
        remember(action.CommandLine, opened.pid, opened.startupId);
        watchWindow({opened.pid, opened.startupId, style, false, QRect()});
        if (action.RunMode == RunCustom)
            PlaceLaunchedWindow(opened.pid, action.X, action.Y, action.Width, action.Height);
        return QString();
    }
    if (!start.notAProgram)
        return start.message;
    // A command line of several words names the program it was first taken for.
    if (!FileExists(QDir(directory).absoluteFilePath(document)))
        return naming(QStringLiteral("Could Not Find File"),
                      start.program.isEmpty() ? document : start.program);
    if (!config().UseViewer)
        return naming(QStringLiteral("No Association Exists for The Selected File"), document);

    const ButtonAction& viewer = config().ViewerAction;
    // The document stays one argument however many blanks its name holds.
    const ProgramStart viewed =
        viewer.CommandLine.trimmed().isEmpty()
            ? ProgramStart()
            : StartProgram(viewer.CommandLine + u' ' + QuoteArgument(document),
                           WindowStyleFor(viewer.RunMode), action.StartDir);
    if (!viewed.ok())
        return QStringLiteral("Couldn't start file with default file viewer. ") +
               (viewer.CommandLine.trimmed().isEmpty()
                    ? QStringLiteral("No file viewer is set (Viewer).")
                    : viewed.message);
    if (viewer.RunMode == RunCustom)
        PlaceLaunchedWindow(viewed.pid, viewer.X, viewer.Y, viewer.Width, viewer.Height);
    return QString();
}

void PlaceLaunchedWindow(qint64 instance, int x, int y, int width, int height) {
    watchWindow({instance, startupIdOf(instance), RunNormal, true, QRect(x, y, width, height)});
}

} // namespace qxbar
