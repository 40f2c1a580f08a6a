// The program file selector's rules that need no window.
#include "dialogs/selector_logic.h"

#include "model/shared_routines.h"
#include "platform/system/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fnmatch.h>

namespace qxbar {

namespace {

QString fromCodePoints(const QList<uint>& points, qsizetype from, qsizetype count = -1) {
    const QList<uint> part = points.mid(from, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

} // namespace

QString ShortenPath(const QString& path, int limit) {
    const QList<uint> points = path.toUcs4();
    const qsizetype length = points.size();
    if (length <= limit)
        return path;
    // The first component stands where the drive stood: "/home/" for "c:\".
    const qsizetype second = points.indexOf(uint('/'), 1);
    if (!path.startsWith(u'/') || second < 0)
        return path;
    const QString head = fromCodePoints(points, 0, second + 1) + QStringLiteral("...");
    const qsizetype tailFrom = std::max<qsizetype>(second, length - (limit - 6) - 1);
    const qsizetype slash = points.indexOf(uint('/'), tailFrom);
    const QString shown = slash < 0 ? head : head + fromCodePoints(points, slash);
    // A long first component can make the short form the longer one.
    return shown.toUcs4().size() < length ? shown : path;
}

QString PatternForExtensionIndex(int index) {
    return index == 0 ? kProgramFilesPattern : kAllFilesPattern;
}

bool HasWildcard(const QString& text) {
    return text.contains(u'*') || text.contains(u'?');
}

FilePattern ParseFilePattern(const QString& text) {
    FilePattern pattern;
    pattern.text = text;
    pattern.programFiles = text.compare(kProgramFilesPattern, Qt::CaseInsensitive) == 0;
    for (const QString& glob : text.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = glob.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.contains(u'/'))
            return pattern; // a path, not a pattern of this directory
        if (trimmed == kAllFilesPattern || trimmed == QLatin1String("*"))
            pattern.allFiles = true;
        pattern.globs << QFile::encodeName(pattern.programFiles ? trimmed.toLower() : trimmed);
    }
    pattern.valid = !pattern.globs.isEmpty();
    return pattern;
}

bool MatchesPattern(const FilePattern& pattern, const QByteArray& name, bool executable) {
    if (!pattern.valid || name.isEmpty())
        return false;
    const bool hidden = name.startsWith('.');
    if (pattern.allFiles && !hidden)
        return true;
    if (pattern.programFiles && executable && !hidden)
        return true;
    const QByteArray candidate = pattern.programFiles ? name.toLower() : name;
    for (const QByteArray& glob : pattern.globs)
        if (::fnmatch(glob.constData(), candidate.constData(), FNM_PERIOD) == 0)
            return true;
    return false;
}

QString QuoteProgramWithBlanks(const QString& text, const QString& directory) {
    const QString line = text.trimmed();
    if (!line.contains(u' ') || line.contains(u'\'') || line.contains(u'"') || line.contains(u'\\'))
        return text;
    const CommandSplit words = SplitCommandLine(line, Tilde::Expand);
    if (!words.ok() || words.arguments.isEmpty() ||
        FindProgram(words.arguments.first(), directory).ok())
        return text;
    for (qsizetype end = line.size(); end > 0; end = line.lastIndexOf(u' ', end - 1)) {
        const QString candidate = line.left(end).trimmed();
        if (!candidate.contains(u' ') || !candidate.contains(u'/'))
            break;
        QString path = ExpandTilde(candidate);
        if (!path.startsWith(u'/'))
            path = QDir(directory.isEmpty() ? QDir::currentPath() : directory).filePath(path);
        const QFileInfo file(path);
        if (file.isFile() && file.isExecutable())
            return QuoteArgument(path) + line.mid(candidate.size());
    }
    return text;
}

QString SelectorCommandLine(const QString& fileName, const QString& directory) {
    if (!fileName.isEmpty() && !fileName.contains(u'/') && !directory.isEmpty()) {
        const QString full =
            directory.endsWith(u'/') ? directory + fileName : directory + u'/' + fileName;
        if (QFileInfo(full).isFile())
            return QuoteArgument(full);
    }
    return QuoteProgramWithBlanks(fileName, directory);
}

ButtonAction SelectorAction(const QString& fileName, const QString& directory, int mode,
                            const QStringList& boxes) {
    ButtonAction action;
    action.CommandLine = SelectorCommandLine(fileName, directory);
    action.StartDir = directory;
    action.RunMode = int16_t(mode);
    if (mode == RunCustom && boxes.size() == 4) {
        action.X = FieldNumber(boxes[0]);
        action.Y = FieldNumber(boxes[1]);
        action.Width = FieldNumber(boxes[3]);
        action.Height = FieldNumber(boxes[2]);
    }
    return action;
}

} // namespace qxbar
