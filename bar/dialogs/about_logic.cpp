// The About window's rules that need no window.
#include "dialogs/about_logic.h"

#include <QRegularExpression>
#include <algorithm>

namespace qxbar {

int FrameForTick(int tick) {
    switch (tick) {
    case 1:
    case 9:
        return 0;
    case 2:
    case 8:
        return 1;
    case 3:
    case 7:
        return 2;
    case 4:
        return 3;
    default:
        return -1;
    }
}

QString GroupThousands(int64_t value) {
    value = std::max<int64_t>(value, 0); // a figure read from the system is never negative
    QString digits = QString::number(value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

QString ResourceText(const ResourceFigures& figures) {
    const QString lineBreak = QStringLiteral("\n");
    return QString::number(figures.xResourcesFree) + QStringLiteral(" %  Free") + lineBreak +
           QString::number(figures.memoryHeadroom) + QStringLiteral(" %  Free") + lineBreak +
           lineBreak + GroupThousands(figures.memoryAvailable / 1024) + QStringLiteral(" KB Free");
}

QString SystemLine(const QString& kernelRelease, const QString& machine,
                   const QString& windowSystem) {
    static const QRegularExpression version(QStringLiteral("^(\\d+)(\\.\\d+)?"));
    const QRegularExpressionMatch match = version.match(kernelRelease);
    const QString release = match.hasMatch() ? match.captured(0) : kernelRelease;
    return QStringLiteral("Linux ") + release + QStringLiteral(", ") + machine +
           QStringLiteral(", ") + windowSystem + QStringLiteral(" Mode");
}

} // namespace qxbar
