// The type-in program window's rules that need no window: its heights, the start
// directory of a typed command line, the run record.
#pragma once

#include "model/settings.h"

#include <QString>
#include <QStringList>

namespace qxbar {

inline const QString kTypeProgramTitle = QStringLiteral("Enter Program to Run");
inline const QString kFileNameCaption = QStringLiteral("&File Name");

// Window heights in twips: the size fields hidden, and shown for Custom.
constexpr int kTypeProgramShortHeight = 2580;
constexpr int kTypeProgramTallHeight = 3240;

// The start directory of a typed command line: the directory of the program itself, the
// first word as launching splits it, when it is an absolute path, so a path among the
// arguments never becomes the directory. A bare name, a name relative to the current
// directory, or a line that does not split gives currentDirectory.
QString TypedStartDirectory(const QString& text, const QString& currentDirectory);

// The record OK runs: Name the whole text, CommandLine the text with an unquoted program path
// holding blanks quoted (QuoteProgramWithBlanks). boxes are txtSizePosition(0..3),
// X, Y, Width, Height in that order, taken for Custom only.
ButtonAction TypedAction(const QString& text, int mode, const QStringList& boxes,
                         const QString& currentDirectory);

} // namespace qxbar
