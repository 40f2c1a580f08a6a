// Reading the Program Manager's replies for the import window: lines, and an item's fields.
#pragma once

#include "model/settings.h"

#include <QString>
#include <QStringList>

namespace qxbar {

// The reply's lines: each part before a carriage return, blanks removed at its ends; text after
// the last carriage return is dropped (a reply's lines all end in CR LF).
QStringList SplitReplyLines(const QString& reply);

// An item line: name, command line, start directory, run mode (Minimized when the minimize flag
// is "1", else Normal), icon file and number. A comma or quote inside a quoted field is text.
void ParseImportLine(const QString& line, ButtonAction& action, ButtonIcon& icon);

// The captions of the three windows that take an imported item, by the import window's tag.
inline const QString kButtonSetupCaption = QStringLiteral("Configure Button");
inline const QString kStartUpGroupCaption = QStringLiteral("Edit QXBar StartUp Group");
inline const QString kBarSetupCaption = QStringLiteral("Configure QXBar");
QString ImportReceiverCaption(const QString& tag);

} // namespace qxbar
