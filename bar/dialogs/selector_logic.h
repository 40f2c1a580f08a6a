// The program file selector's rules that need no window: the shortened directory, the file
// patterns and what they match, the run record of a choice.
#pragma once

#include "model/settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qxbar {

// The caption and the window's text that stand for the title.
inline const QString kSelectorTitle = QStringLiteral("Select File To Run");
inline const QString kProgramFilesPattern = QStringLiteral("*.exe;*.com;*.pif;*.bat");
inline const QString kAllFilesPattern = QStringLiteral("*.*");

// The directory as lblCurrentDir shows it: whole up to limit characters, else the first
// component, "...", and the tail from the first "/" among its last limit - 5 characters.
// Characters are counted as code points, so a multi-byte name is never cut in half.
QString ShortenPath(const QString& path, int limit = 17);

// cboExtensions position 0 is "Program Files", any other "All Files".
QString PatternForExtensionIndex(int index);

// True for a text holding "*" or "?": OK makes it the file list's pattern.
bool HasWildcard(const QString& text);

// A file list pattern: globs separated by ";". The program pattern (any letter case) also
// lists every file its owner, group or others may execute, since Linux programs carry no
// extension; "*.*" lists every file, as it did where every name had a dot.
struct FilePattern {
    QString text;
    QList<QByteArray> globs;
    bool programFiles = false;
    bool allFiles = false;
    bool valid = false; // false: the list refuses it (empty, or naming a path with "/")
};
FilePattern ParseFilePattern(const QString& text);

// True when a file of the directory listing belongs in the list. A name starting with "."
// shows only under a glob that starts with "." (hidden files, as a file manager keeps them).
bool MatchesPattern(const FilePattern& pattern, const QByteArray& name, bool executable);

// A typed command line whose program is an unquoted path holding blanks ("~/my dir/my rec -x"):
// the longest run of leading words that names an executable file (after "~", relative to
// directory) becomes one quoted word, the rest its arguments. Text whose first word already
// is a program, or that holds a quote or backslash, is returned as it stands.
QString QuoteProgramWithBlanks(const QString& text, const QString& directory);

// The command line of a choice: an existing file of directory becomes its full path,
// quoted, so blanks, quotes or a leading "-" keep it one argument; any other text is a
// command line as typed (QuoteProgramWithBlanks).
QString SelectorCommandLine(const QString& fileName, const QString& directory);

// The record OK runs. boxes are txtSizePosition(0..3) by index: the X row holds box 0,
// the Y row box 1, the Width row box 3 and the Height row box 2. Name stays empty.
ButtonAction SelectorAction(const QString& fileName, const QString& directory, int mode,
                            const QStringList& boxes);

} // namespace qxbar
