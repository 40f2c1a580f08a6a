// Where the running program is, and how it starts itself again.
#include "platform/program.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qxbar {

// Finds the running executable and derives its directory, name and restart command from that one
// path, which a stored override replaces as long as it is not empty.
static QString& overridden() {
    static QString path;
    return path;
}

QString ProgramPath() {
    if (!overridden().isEmpty())
        return overridden();
    // The link is empty when /proc cannot be read; Qt's own answer then serves.
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
}

QString ProgramDirectory() {
    return QFileInfo(ProgramPath()).path();
}
QString ProgramExeName() {
    return QFileInfo(ProgramPath()).fileName();
}
QStringList RestartCommand(const QString& iniPath) {
    return {ProgramPath(), QStringLiteral("/I"), iniPath};
}

void OverrideProgramPath(const QString& fullPath) {
    overridden() = fullPath;
}

QString SharedDataDirectory() {
    const QString installed = QStringLiteral(QXBAR_DATADIR);
    // The directory alone is not enough: it must hold qxbar.ini.
    if (QFileInfo::exists(installed + "/qxbar.ini"))
        return installed;
    return QStringLiteral(QXBAR_SOURCE_SHARE);
}

} // namespace qxbar
