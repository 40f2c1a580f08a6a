// Opening a document with the default application of its MIME type (GIO), our own spawn.
// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include "platform/system/gio_library.h"

#include "platform/desktop/association.h"

#include "platform/desktop/bar_surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>

namespace qxbar {

namespace {

// What the field codes of one Exec line stand for. The file codes take paths (%f %F) or
// file:// URIs (%u %U) of the files.
struct ExecValues {
    QStringList paths, uris;
    QString name, icon, desktopFile;
    bool usedFile = false;  // a file code stood in the line
    bool everyFile = false; // a %F or %U gave every file, not the first alone
};

// Where a POSIX shell reading a script is at one point of it: outside quotes, inside '...'
// or inside "...". A value put there is quoted so the shell reads back exactly the value.
class ShellQuoting {
  public:
    // Follows one character of the script's own text.
    void pass(QChar c) {
        if (m_escaped) {
            m_escaped = false;
        } else if (m_state == State::Single) {
            if (c == u'\'')
                m_state = State::Outside;
        } else if (c == u'\\') {
            m_escaped = true;
        } else if (c == u'"') {
            m_state = m_state == State::Double ? State::Outside : State::Double;
        } else if (c == u'\'' && m_state == State::Outside) {
            m_state = State::Single;
        }
    }

    QString quoted(const QString& value) const {
        QString text = value;
        switch (m_state) {
        case State::Outside:
            return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
        case State::Single: // closed, an escaped quote, opened again
            return text.replace(u'\'', QStringLiteral("'\\''"));
        case State::Double:
            for (qsizetype i = text.size() - 1; i >= 0; --i)
                if (QStringView(u"$`\"\\").contains(text[i]))
                    text.insert(i, u'\\');
            return text;
        }
        return text;
    }

  private:
    enum class State { Outside, Single, Double };
    State m_state = State::Outside;
    bool m_escaped = false; // the character before was a backslash that quotes this one
};

// The values a field code stands for, each a word of its own: %f %u the first file or
// none, %F %U every file, %i "--icon" and the icon or none, %c the name, %k the desktop
// file or none; the deprecated and unknown codes stand for nothing.
QStringList codeValues(QChar code, ExecValues& values) {
    switch (code.unicode()) {
    case u'f':
    case u'F':
    case u'u':
    case u'U': {
        values.usedFile = true;
        const QStringList& all = code == u'f' || code == u'F' ? values.paths : values.uris;
        return code.isUpper() ? all : all.mid(0, 1);
    }
    case u'i':
        return values.icon.isEmpty() ? QStringList() : QStringList{"--icon", values.icon};
    case u'c':
        return {values.name};
    case u'k':
        return values.desktopFile.isEmpty() ? QStringList() : QStringList{values.desktopFile};
    default: // %d %D %n %N %v %m and unknown codes
        return {};
    }
}

// Expands the field codes of one argument of Exec into out (none, one or several
// arguments). A code standing alone, as the desktop-entry rules write them, gives its
// values as arguments. Inside a longer argument written plainly (--file=%f) the values
// join its text as they are, a file code giving one file. An argument written with quotes
// or backslashes is what a shell reads (sh -c "cat %f"): each value is quoted for that
// shell where the code stands in its script, so a name can hold ; $() ` quotes or line
// breaks and still be one word, and the script's own words stay as they were.
void expandArgument(const QString& arg, bool writtenQuoted, ExecValues& values, QStringList& out) {
    if (!writtenQuoted && arg.size() == 2 && arg[0] == u'%') {
        out << (arg[1] == u'%' ? QStringList{"%"} : codeValues(arg[1], values));
        values.everyFile |= arg[1] == u'F' || arg[1] == u'U';
        return;
    }
    ShellQuoting shell;
    QString word;
    const qsizetype n = arg.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (arg[i] != u'%' || i + 1 >= n) {
            word += arg[i];
            shell.pass(arg[i]);
            continue;
        }
        const QChar code = arg[++i];
        if (code == u'%') {
            word += u'%';
            continue;
        }
        QStringList words = codeValues(code, values);
        if (code == u'F' || code == u'U') {
            if (writtenQuoted)
                values.everyFile = true;
            else
                words = words.mid(0, 1); // several files only where a shell splits them again
        }
        if (writtenQuoted)
            for (QString& each : words)
                each = shell.quoted(each);
        word += words.join(u' ');
    }
    out << word;
}

// The Exec line expanded, with what its field codes took.
CommandSplit expandExec(QStringView exec, ExecValues& values, UnusedFiles unused) {
    // Exec knows no "~": the entry's own quoting is all there is.
    QList<bool> writtenQuoted;
    CommandSplit split = SplitCommandLine(exec, Tilde::Keep, writtenQuoted);
    if (!split.ok())
        return split;
    const QStringList& files = values.paths;
    for (const QString& path : files)
        values.uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QStringList expanded;
    for (qsizetype i = 0; i < split.arguments.size(); ++i)
        expandArgument(split.arguments[i], writtenQuoted[i], values, expanded);
    if (!values.usedFile && !expanded.isEmpty() && unused == UnusedFiles::Append)
        expanded << files;
    if (expanded.isEmpty())
        split.error = QStringLiteral("The application's command line is empty.");
    split.arguments = expanded;
    return split;
}

} // namespace

CommandSplit ExpandDesktopExec(QStringView exec, const QStringList& files, const QString& name,
                               const QString& icon, const QString& desktopFile,
                               UnusedFiles unused) {
    ExecValues values{files, {}, name, icon, desktopFile};
    return expandExec(exec, values, unused);
}

bool ExecTakesEveryFile(QStringView exec) {
    ExecValues values{{QStringLiteral("/a"), QStringLiteral("/b")}, {}, {}, {}, {}};
    return expandExec(exec, values, UnusedFiles::Drop).ok() && values.everyFile;
}

CommandSplit ExpandDesktopExec(QStringView exec, const QString& path, const QString& name,
                               const QString& icon, const QString& desktopFile) {
    return ExpandDesktopExec(exec, QStringList{path}, name, icon, desktopFile, UnusedFiles::Append);
}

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
    if (terminal)
        arguments = TerminalCommand() + QStringList{QStringLiteral("-e")} + arguments;
    const ProgramLookup program = FindProgram(arguments.first(), directory);
    if (!program.ok()) {
        result.error = program.error;
        return result;
    }
    SpawnRequest request;
    request.program = program.path;
    request.arguments = arguments;
    request.workingDirectory = directory;
    request.startupId = NewStartupId(arguments.first());
    request.activationToken = NewActivationToken();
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

EntryFacts entryFacts(const GioLibrary& gio, GAppInfo* app) {
    EntryFacts facts;
    facts.exec = FromGString(gio.app_info_get_commandline(app));
    facts.name = FromGString(gio.app_info_get_name(app));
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
    result.error = errno == EACCES ? EACCES : ENOENT;
    return result;
}

} // namespace

static OpenResult startApplication(const GioLibrary& gio, GAppInfo* app, const QString& path,
                                   const QString& directory) {
    const EntryFacts facts = entryFacts(gio, app);
    const CommandSplit command =
        ExpandDesktopExec(facts.exec, path, facts.name, facts.icon, facts.desktopFile);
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
    const QString directory = ChildDirectory(startDir.isEmpty() ? facts.path : startDir);
    // A program that takes one file at a time is started once for each, as GIO does.
    const bool oneAtATime = files.size() > 1 && !ExecTakesEveryFile(facts.exec);
    // Taken in the start directory, where the entry itself was found, not in its Path;
    // made absolute, a name such as "-x" stays a file rather than an option.
    const QString filesDirectory = startDir.isEmpty() ? ChildDirectory(QString()) : directory;
    QStringList paths;
    for (const QString& file : files)
        paths << QDir::cleanPath(QDir(filesDirectory).absoluteFilePath(file));
    QList<QStringList> rounds;
    if (oneAtATime)
        for (const QString& path : paths)
            rounds << QStringList{path};
    else
        rounds << paths;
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
        if (started.status != OpenResult::Started) {
            result = started;
            result.message =
                ErrorText(started.error) + QStringLiteral(": ") + command.arguments.first();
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
    const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(document));
    const GioLibrary* gio = Gio();
    if (!gio)
        return withoutContentType(path);
    const GObjectPtr<GFile> file(gio->file_new_for_path(QFile::encodeName(path).constData()));
    GError* error = nullptr;
    const GObjectPtr<GFileInfo> info(gio->file_query_info(file.get(),
                                                          G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                          G_FILE_QUERY_INFO_NONE, nullptr, &error));
    if (!info) {
        const GQuark domain = gio->io_error_quark();
        result.status = g_error_matches(error, domain, G_IO_ERROR_NOT_FOUND) ? OpenResult::NotFound
                                                                             : OpenResult::Failed;
        result.error =
            g_error_matches(error, domain, G_IO_ERROR_PERMISSION_DENIED) ? EACCES : ENOENT;
        g_clear_error(&error);
        return result;
    }
    const char* type = gio->file_info_get_content_type(info.get());
    result.contentType = FromGString(type);
    const GObjectPtr<GAppInfo> app(type ? gio->app_info_get_default_for_type(type, FALSE)
                                        : nullptr);
    if (!app) {
        result.status = OpenResult::NoAssociation;
        return result;
    }
    OpenResult started = startApplication(*gio, app.get(), path, directory);
    started.contentType = result.contentType;
    return started;
}

} // namespace qxbar
