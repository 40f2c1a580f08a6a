// The tooltip of a button, built from its actions each time it is asked for.
#include "model/button_tooltips.h"

#include "model/key_chord.h"

#include <QTextDocument>

namespace qxbar {

namespace {

const char* const kMouseNames[] = {"Left", "Right", "Middle"};
const char* const kShiftPrefixes[] = {"", "Shift+", "Alt+"};

} // namespace

QStringList ButtonToolTipLines(const ActionTable& actions, int button, bool rightButtonForMenus,
                               const QString& key) {
    QStringList lines;
    for (int shift = 0; shift <= 2; ++shift) {
        for (int mouse = 1; mouse <= 3; ++mouse) {
            if (!actions.has(mouse, shift, button))
                continue;
            if (rightButtonForMenus && shift == 0 && mouse == 2)
                continue;
            const ButtonAction& action = actions(mouse, shift, button);
            const QString name = action.Name.isEmpty() ? action.CommandLine : action.Name;
            if (name.trimmed().isEmpty())
                continue;
            lines << QStringLiteral("%1%2: %3")
                         .arg(QLatin1String(kShiftPrefixes[shift]),
                              QLatin1String(kMouseNames[mouse - 1]), name);
        }
    }
    if (const KeyChordParse parse = ParseKeyChord(key); parse.Chord)
        lines << QStringLiteral("Key: %1").arg(parse.Chord->Text());
    return lines;
}

QString ButtonToolTipText(const QStringList& lines) {
    if (lines.isEmpty())
        return QString();
    // Blanks kept as no-break spaces: a rich tooltip would otherwise wrap a long line.
    return Qt::convertFromPlainText(lines.join(u'\n'), Qt::WhiteSpacePre);
}

} // namespace qxbar
