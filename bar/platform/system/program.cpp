// Where the running program is, and how it starts itself again.
#include "platform/system/program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qxbar {

// Finds the running executable and derives its directory, file name, restart command and shared
// data places from that one path. Two function-local static strings hold the overrides; they are
// consulted on each call, so setting or emptying one takes effect at the next lookup.
static QString& overridden() {
    static QString path;
    return path;
}

QString ProgramPath() {
    if (!overridden().isEmpty())
        return overridden();
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // The link target is empty when /proc cannot be read, and Qt's own idea of the path then
    // serves instead.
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

static QString& overriddenData() {
    static QString directory;
    return directory;
}

QStringList SharedDataCandidates() {
    const QString here = ProgramDirectory();
    return {here + QStringLiteral("/share/qxbar"),
            QDir::cleanPath(here + u'/' + QStringLiteral(QXBAR_DATA_RELDIR))};
}

QString SharedDataDirectory() {
    if (!overriddenData().isEmpty())
        return overriddenData();
    const QStringList candidates = SharedDataCandidates();
    for (const QString& directory : candidates)
        if (QFileInfo(directory + QStringLiteral("/qxbar.ini")).isFile())
            return directory;
    // Returned without a check, so the order of the candidates matters and the directory may not
    // exist.
    return candidates.last();
}

void OverrideSharedDataDirectory(const QString& directory) {
    overriddenData() = directory;
}

} // namespace qxbar
