// Reading the Program Manager's replies for the import window.
#include "dialogs/pm_import_reply.h"

#include "platform/desktop/progman.h"

#include <algorithm>

namespace qxbar {

QStringList SplitReplyLines(const QString& reply) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype cr = reply.indexOf(QLatin1Char('\r')); cr >= 0;
         cr = reply.indexOf(QLatin1Char('\r'), start)) {
        lines << reply.mid(start, cr - start).trimmed();
        start = cr + 1;
        if (start < reply.size() && reply[start] == QLatin1Char('\n'))
            ++start;
    }
    return lines;
}

// Leading decimal digits after an optional sign, as Basic's Val read an icon number.
static int16_t leadingNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
    const qsizetype digitsFrom = i;
    while (i < t.size() && i - digitsFrom < 5 && t[i].isDigit())
        ++i;
    const int value = t.left(i).toInt();
    return int16_t(std::clamp(value, -32768, 32767));
}

void ParseImportLine(const QString& line, ButtonAction& action, ButtonIcon& icon) {
    const QStringList fields = SplitReplyFields(line, 10);
    action = ButtonAction{};
    action.Name = fields[0];
    action.CommandLine = fields[1];
    action.StartDir = fields[2];
    action.RunMode = fields[8] == QLatin1String("1") ? RunMinimized : RunNormal;
    icon.IconFile = fields[3];
    icon.IconIndex = leadingNumber(fields[6]);
}

QString ImportReceiverCaption(const QString& tag) {
    if (tag == QLatin1String("FileViewer"))
        return kBarSetupCaption;
    if (tag == QLatin1String("StartUpGroup"))
        return kStartUpGroupCaption;
    return kButtonSetupCaption;
}

} // namespace qxbar
