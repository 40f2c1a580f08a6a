// Opening a document with the default application of its MIME type (GIO), our own spawn.
// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/association.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qxbar {

static QString utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// Expands the field codes inside one argument; returns false for a deprecated or unknown
// code standing alone, which drops the argument.
static bool expandArgument(const QString& arg, const QString& path, const QString& uri,
                           const QString& name, const QString& desktopFile, QString& out,
                           bool& usedFile) {
    out.clear();
    const qsizetype n = arg.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (arg[i] != u'%' || i + 1 >= n) {
            out += arg[i];
            continue;
        }
        const QChar code = arg[++i];
        switch (code.unicode()) {
        case u'%':
            out += u'%';
            break;
        case u'f':
        case u'F':
            out += path;
            usedFile = true;
            break;
        case u'u':
        case u'U':
            out += uri;
            usedFile = true;
            break;
        case u'c':
            out += name;
            break;
        case u'k':
            out += desktopFile;
            break;
        default: // %d %D %n %N %v %m and unknown codes expand to nothing
            if (n == 2)
                return false;
            break;
        }
    }
    return true;
}

CommandSplit ExpandDesktopExec(QStringView exec, const QString& path, const QString& name,
                               const QString& icon, const QString& desktopFile) {
    CommandSplit split = SplitCommandLine(exec);
    if (!split.ok())
        return split;
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QStringList expanded;
    bool usedFile = false;
    for (const QString& arg : std::as_const(split.arguments)) {
        if (arg == QLatin1String("%i")) {
            if (!icon.isEmpty())
                expanded << QStringLiteral("--icon") << icon;
            continue;
        }
        QString out;
        if (expandArgument(arg, path, uri, name, desktopFile, out, usedFile))
            expanded << out;
    }
    if (!usedFile && !expanded.isEmpty())
        expanded << path;
    if (expanded.isEmpty())
        split.error = QStringLiteral("The application's command line is empty.");
    split.arguments = expanded;
    return split;
}

static OpenResult startApplication(GAppInfo* app, const QString& path, const QString& directory) {
    OpenResult result;
    QString icon, desktopFile;
    bool terminal = false;
    if (G_IS_DESKTOP_APP_INFO(app)) {
        GDesktopAppInfo* desktop = G_DESKTOP_APP_INFO(app);
        g_autofree char* iconName = g_desktop_app_info_get_string(desktop, "Icon");
        icon = utf8(iconName);
        desktopFile = utf8(g_desktop_app_info_get_filename(desktop));
        terminal = g_desktop_app_info_get_boolean(desktop, "Terminal");
    }
    const QString name = utf8(g_app_info_get_name(app));
    CommandSplit command =
        ExpandDesktopExec(utf8(g_app_info_get_commandline(app)), path, name, icon, desktopFile);
    if (!command.ok()) {
        result.error = ENOEXEC;
        return result;
    }
    if (terminal)
        command.arguments =
            QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} +
            command.arguments;
    const ProgramLookup program = FindProgram(command.arguments.first(), directory);
    if (!program.ok()) {
        result.error = program.error;
        return result;
    }
    SpawnRequest request;
    request.program = program.path;
    request.arguments = command.arguments;
    request.workingDirectory = directory;
    request.startupId = NewStartupId(command.arguments.first());
    const SpawnResult spawned = SpawnDetached(request);
    result.error = spawned.error;
    if (spawned.ok()) {
        result.status = OpenResult::Started;
        result.pid = spawned.pid;
        result.startupId = request.startupId;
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
    g_autoptr(GFile) file = g_file_new_for_path(QFile::encodeName(path).constData());
    g_autoptr(GError) error = nullptr;
    g_autoptr(GFileInfo) info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                  G_FILE_QUERY_INFO_NONE, nullptr, &error);
    if (!info) {
        result.status = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)
                            ? OpenResult::NotFound
                            : OpenResult::Failed;
        result.error =
            g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) ? EACCES : ENOENT;
        return result;
    }
    const char* type = g_file_info_get_content_type(info);
    result.contentType = utf8(type);
    g_autoptr(GAppInfo) app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
    if (!app) {
        result.status = OpenResult::NoAssociation;
        return result;
    }
    OpenResult started = startApplication(app, path, directory);
    started.contentType = result.contentType;
    return started;
}

} // namespace qxbar
