// Opening a document with the default application of its MIME type (GIO), our own spawn.
// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include "platform/gio_library.h"

#include "platform/association.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>

namespace qxbar {

// The file codes take paths (%f %F) or file:// URIs (%u %U) of the given files.
struct ExecFiles {
    // Both lists keep the order of the given files, so the same index means the same file in each.
    QStringList paths;
    QStringList uris;
};

static ExecFiles execFiles(const QStringList& paths) {
    ExecFiles files{paths, {}};
    for (const QString& path : paths)
        files.uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return files;
}

// Expands the field codes inside one argument into out (none, one or several arguments):
// %F and %U standing alone give every file, any other file code the first one; a file
// code alone with no file, or a deprecated or unknown code alone, gives no argument.
static void expandArgument(const QString& arg, const ExecFiles& files, const QString& name,
                           const QString& desktopFile, QStringList& out, bool& usedFile) {
    // Only an argument that is exactly one file code can become several arguments or none; a code
    // inside a longer word is handled by the loop below.
    if (arg.size() == 2 && arg[0] == u'%' && QStringView(u"fFuU").contains(arg[1])) {
        usedFile = true;
        const QStringList& all = arg[1] == u'f' || arg[1] == u'F' ? files.paths : files.uris;
        // With no files both branches give an empty list, so the argument disappears instead of
        // becoming an empty string.
        out << (arg[1].isUpper() ? all : all.mid(0, 1));
        return;
    }
    QString word;
    const qsizetype n = arg.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A percent sign at the very end has no code after it and is kept as an ordinary
        // character.
        if (arg[i] != u'%' || i + 1 >= n) {
            word += arg[i];
            continue;
        }
        const QChar code = arg[++i];
        switch (code.unicode()) {
        case u'%':
            word += u'%';
            break;
        case u'f':
        case u'F':
            // Inside a word only the first file fits. Without files value(0) is an empty string,
            // so "--open=%f" still goes out as "--open=".
            word += files.paths.value(0);
            usedFile = true;
            break;
        case u'u':
        case u'U':
            word += files.uris.value(0);
            usedFile = true;
            break;
        case u'c':
            word += name;
            break;
        case u'k':
            word += desktopFile;
            break;
        default: // %d %D %n %N %v %m and unknown codes expand to nothing
            // The argument is nothing but this code, so it is left out: "%d" gives no argument,
            // but "x%d" gives "x".
            if (n == 2)
                return;
            break;
        }
    }
    out << word;
}

// Exec is split into arguments before any code is expanded, so blanks or quotes in a file name
// cannot split an argument: "view %f" with "/tmp/a b" gives "view" and "/tmp/a b".
CommandSplit ExpandDesktopExec(QStringView exec, const QStringList& files, const QString& name,
                               const QString& icon, const QString& desktopFile,
                               UnusedFiles unused) {
    // Exec knows no "~": the entry's own quoting is all there is.
    CommandSplit split = SplitCommandLine(exec);
    if (!split.ok())
        return split;
    const ExecFiles expandedFiles = execFiles(files);
    QStringList expanded;
    bool usedFile = false;
    for (const QString& arg : std::as_const(split.arguments)) {
        // Handled here because it gives two arguments, or none without an icon. Inside a longer
        // word %i reaches expandArgument's default case and vanishes.
        if (arg == QLatin1String("%i")) {
            if (!icon.isEmpty())
                expanded << QStringLiteral("--icon") << icon;
            continue;
        }
        expandArgument(arg, expandedFiles, name, desktopFile, expanded, usedFile);
    }
    // The files are not appended to an empty list, because the first file would then stand in the
    // program's place.
    if (!usedFile && !expanded.isEmpty() && unused == UnusedFiles::Append)
        expanded << files;
    // This happens when each argument vanished, as with an Exec of just "%f" and no file. The
    // error matters to spawnApplication, which takes the first argument without checking that
    // there is one.
    if (expanded.isEmpty())
        split.error = QStringLiteral("The application's command line is empty.");
    split.arguments = expanded;
    return split;
}

CommandSplit ExpandDesktopExec(QStringView exec, const QString& path, const QString& name,
                               const QString& icon, const QString& desktopFile) {
    return ExpandDesktopExec(exec, QStringList{path}, name, icon, desktopFile, UnusedFiles::Append);
}

// Tries $TERMINAL, which may carry its own arguments, then x-terminal-emulator. A $TERMINAL that
// does not split or whose program is not found is passed over silently. The last choice, xterm, is
// returned without a lookup; spawnApplication finds out whether it exists.
QStringList TerminalCommand() {
    const QString chosen = qEnvironmentVariable("TERMINAL");
    if (!chosen.trimmed().isEmpty()) {
        const CommandSplit split = SplitCommandLine(chosen, Tilde::Expand);
        if (split.ok() && !split.arguments.isEmpty() && FindProgram(split.arguments[0]).ok())
            return split.arguments;
    }
    if (FindProgram(QStringLiteral("x-terminal-emulator")).ok())
        return {QStringLiteral("x-terminal-emulator")};
    return {QStringLiteral("xterm")};
}

// Spawns one expanded command line of an application in directory.
static OpenResult spawnApplication(QStringList arguments, bool terminal, const QString& directory) {
    OpenResult result;
    // This comes before the lookup, so the program looked up and spawned is the terminal: "vim",
    // "/a" becomes "xterm", "-e", "vim", "/a". An application missing behind "-e" is therefore not
    // noticed by FindProgram here.
    if (terminal)
        arguments = TerminalCommand() + QStringList{QStringLiteral("-e")} + arguments;
    const ProgramLookup program = FindProgram(arguments.first(), directory);
    if (!program.ok()) {
        result.error = program.error;
        return result;
    }
    SpawnRequest request;
    request.program = program.path;
    // The arguments keep the program's name as it was written, while request.program holds the
    // path the lookup found.
    request.arguments = arguments;
    request.workingDirectory = directory;
    request.startupId = NewStartupId(arguments.first());
    const SpawnResult spawned = SpawnDetached(request);
    result.error = spawned.error;
    if (spawned.ok()) {
        result.status = OpenResult::Started;
        result.pid = spawned.pid;
        result.startupId = request.startupId;
    }
    return result;
}

namespace {

// What a desktop entry gives for starting it.
struct EntryFacts {
    QString exec, name, icon, desktopFile, path;
    bool terminal = false;
};

// GIO keeps ownership of the command line, name and file name, but desktop_app_info_get_string
// returns a new string that the caller must free; hence FromGString for the former and TakeGString
// for the latter.
EntryFacts entryFacts(const GioLibrary& gio, GAppInfo* app) {
    EntryFacts facts;
    facts.exec = FromGString(gio.app_info_get_commandline(app));
    facts.name = FromGString(gio.app_info_get_name(app));
    // The cast below is valid only for a desktop entry. For another kind of GAppInfo the icon,
    // path and desktop file stay empty and terminal stays false.
    if (gio.type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(app),
                                     gio.desktop_app_info_get_type())) {
        auto* desktop = reinterpret_cast<GDesktopAppInfo*>(app);
        facts.icon = TakeGString(gio.desktop_app_info_get_string(desktop, "Icon"));
        facts.path = TakeGString(gio.desktop_app_info_get_string(desktop, "Path"));
        facts.desktopFile = FromGString(gio.desktop_app_info_get_filename(desktop));
        facts.terminal = gio.desktop_app_info_get_boolean(desktop, "Terminal");
    }
    return facts;
}

// What GIO's query answers for a document it cannot tell the type of: the errors it maps
// from stat(2), and no association for a document that is there.
OpenResult withoutContentType(const QString& path) {
    OpenResult result;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        result.status = OpenResult::NoAssociation;
        return result;
    }
    result.status = errno == ENOENT ? OpenResult::NotFound : OpenResult::Failed;
    // Status and error are set apart: a path that runs through a regular file (ENOTDIR) is Failed,
    // yet carries ENOENT.
    result.error = errno == EACCES ? EACCES : ENOENT;
    return result;
}

} // namespace

static OpenResult startApplication(const GioLibrary& gio, GAppInfo* app, const QString& path,
                                   const QString& directory) {
    const EntryFacts facts = entryFacts(gio, app);
    const CommandSplit command =
        ExpandDesktopExec(facts.exec, path, facts.name, facts.icon, facts.desktopFile);
    // Any fault in the command line is reported as ENOEXEC; the text in command.error is not
    // passed on.
    if (!command.ok()) {
        OpenResult result;
        result.error = ENOEXEC;
        return result;
    }
    return spawnApplication(command.arguments, facts.terminal, directory);
}

OpenResult StartDesktopEntry(const QString& desktopFile, const QStringList& files,
                             const QString& startDir) {
    OpenResult result;
    const GioLibrary* gio = Gio();
    // The pointer is null both when GIO is not available and when GIO rejects the entry, so one
    // message answers both.
    const GObjectPtr<GDesktopAppInfo> info(
        gio ? gio->desktop_app_info_new_from_filename(QFile::encodeName(desktopFile).constData())
            : nullptr);
    if (!info) {
        result.message = QStringLiteral("%1 starts no application (no Exec, not of type "
                                        "Application, or its TryExec program is missing).")
                             .arg(desktopFile);
        return result;
    }
    const EntryFacts facts = entryFacts(*gio, reinterpret_cast<GAppInfo*>(info.get()));
    // A startDir from the caller wins over the entry's own Path.
    const QString directory = ChildDirectory(startDir.isEmpty() ? facts.path : startDir);
    // A program that takes one file at a time is started once for each, as GIO does.
    const bool oneAtATime = files.size() > 1 && !facts.exec.contains(QLatin1String("%F")) &&
                            !facts.exec.contains(QLatin1String("%U"));
    // Each round is one start of the program. Three files with "%f" give three rounds, with "%F"
    // one round of three; an empty list gives one round without files, so the program still starts
    // once.
    QList<QStringList> rounds;
    if (oneAtATime)
        for (const QString& file : files)
            rounds << QStringList{file};
    else
        rounds << files;
    for (const QStringList& round : rounds) {
        const CommandSplit command = ExpandDesktopExec(facts.exec, round, facts.name, facts.icon,
                                                       facts.desktopFile, UnusedFiles::Drop);
        if (!command.ok()) {
            result.message = desktopFile + QStringLiteral(": ") + command.error;
            return result;
        }
        if (const QString problem = ArgumentTextProblem(command.arguments); !problem.isEmpty()) {
            result.message = problem;
            return result;
        }
        const OpenResult started = spawnApplication(command.arguments, facts.terminal, directory);
        // A failure ends the loop and replaces the result of the first start; programs from
        // earlier rounds keep running.
        if (started.status != OpenResult::Started) {
            result = started;
            result.message = ErrorText(started.error);
            return result;
        }
        if (result.status != OpenResult::Started)
            result = started; // the first one's window is the one placed
    }
    return result;
}

OpenResult OpenWithDefaultApplication(const QString& document, const QString& directory) {
    OpenResult result;
    if (document.isEmpty()) {
        result.status = OpenResult::NotFound;
        return result;
    }
    const QString base = directory.isEmpty() ? QDir::currentPath() : directory;
    // An absolute document ignores base. Otherwise "../b/x.txt" in "/home/a" becomes
    // "/home/b/x.txt".
    const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(document));
    const GioLibrary* gio = Gio();
    // Without GIO no application can be chosen, so this path can only tell a missing or unreadable
    // document from one without an association.
    if (!gio)
        return withoutContentType(path);
    const GObjectPtr<GFile> file(gio->file_new_for_path(QFile::encodeName(path).constData()));
    GError* error = nullptr;
    const GObjectPtr<GFileInfo> info(gio->file_query_info(file.get(),
                                                          G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                          G_FILE_QUERY_INFO_NONE, nullptr, &error));
    if (!info) {
        const GQuark domain = gio->io_error_quark();
        // The same mapping as in withoutContentType: only "not found" gives NotFound, and any
        // error but a denied permission is reported as ENOENT.
        result.status = g_error_matches(error, domain, G_IO_ERROR_NOT_FOUND) ? OpenResult::NotFound
                                                                             : OpenResult::Failed;
        result.error =
            g_error_matches(error, domain, G_IO_ERROR_PERMISSION_DENIED) ? EACCES : ENOENT;
        g_clear_error(&error);
        return result;
    }
    // The string belongs to info, which lives until the function returns, so type can still be
    // used for the lookup below.
    const char* type = gio->file_info_get_content_type(info.get());
    result.contentType = FromGString(type);
    // FALSE also accepts applications that take only paths and no URIs.
    const GObjectPtr<GAppInfo> app(type ? gio->app_info_get_default_for_type(type, FALSE)
                                        : nullptr);
    if (!app) {
        result.status = OpenResult::NoAssociation;
        return result;
    }
    OpenResult started = startApplication(*gio, app.get(), path, directory);
    // startApplication builds a fresh result that knows nothing of the type, so it is copied over,
    // for failed starts too.
    started.contentType = result.contentType;
    return started;
}

} // namespace qxbar
