// Which of the session's windows belong to which button: the bar started the window's
// program from it, or the window's class or desktop entry names the button's program.
#include "model/running_match.h"

#include "platform/system/process.h"

namespace qxbar {

namespace {

// A reverse-DNS id's last part: "org.gnome.Nautilus" gives "nautilus". A name with fewer than
// two dots ("python3.11", "xterm") is no such id and gives nothing.
QString lastPart(const QString& id) {
    return id.count(u'.') >= 2 ? id.mid(id.lastIndexOf(u'.') + 1) : QString();
}

QString lowered(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toLower();
}

bool startedBy(const WindowIdentity& window, const ButtonProgram& program,
               const std::vector<StartedProgram>& started) {
    for (const StartedProgram& start : started) {
        if (start.commandLine != program.commandLine)
            continue;
        if (start.pid > 0 && window.pid == start.pid)
            return true;
        if (!start.startupId.isEmpty() && window.startupId == start.startupId)
            return true;
    }
    return false;
}

} // namespace

ButtonProgram ButtonProgramOf(const QString& commandLine, const QString& iconFile) {
    const CommandSplit split = SplitCommandLine(commandLine, Tilde::Expand);
    ButtonProgram program;
    if (!split.ok() || split.arguments.isEmpty() || split.arguments.first().isEmpty())
        return program;
    program.commandLine = commandLine.trimmed();
    program.word = split.arguments.first();
    const QString file = program.word.mid(program.word.lastIndexOf(u'/') + 1).toLower();
    if (file.endsWith(QLatin1String(".desktop")) && file.size() > 8) {
        program.desktopId = file.chopped(8);
        program.name = lastPart(program.desktopId);
        if (program.name.isEmpty())
            program.name = program.desktopId;
    } else {
        program.name = file;
        // An entry of the application menu names its icon after its id: a button imported
        // from one keeps that icon's file ("/usr/share/icons/.../org.gnome.TextEditor.svg").
        QString icon = iconFile.mid(iconFile.lastIndexOf(u'/') + 1).toLower();
        for (const char* ending : {".png", ".svg", ".xpm"})
            if (icon.endsWith(QLatin1String(ending)))
                icon.chop(4);
        if (!lastPart(icon).isEmpty())
            program.desktopId = icon;
    }
    return program;
}

bool WindowCountsFor(const WindowIdentity& window, const ButtonProgram& program,
                     const std::vector<StartedProgram>& started) {
    if (program.empty())
        return false;
    if (startedBy(window, program, started))
        return true;
    for (const QByteArray& bytes : {window.instanceName, window.className, window.desktopId}) {
        const QString name = lowered(bytes);
        if (name.isEmpty())
            continue;
        const QString part = lastPart(name);
        for (const QString& wanted : {program.name, program.desktopId})
            if (!wanted.isEmpty() && (name == wanted || part == wanted))
                return true;
    }
    return false;
}

} // namespace qxbar
