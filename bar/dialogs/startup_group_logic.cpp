// The start-up group's lines without a window.
#include "dialogs/startup_group_logic.h"

#include "model/shared_routines.h"
#include "platform/ini/profile.h"

#include <algorithm>
#include <limits>

namespace qxbar {

namespace {
// Turns the keys of one INI section into a vector of ButtonAction, edits that vector, and writes
// it back. Loading parses each value and appends a blank entry; adding and removing change the
// vector together with the caller's index; saving formats the entries and numbers them anew, so
// the key names read are not kept. No state stays here between calls: the caller holds the lines,
// the index and the INI path.
const QString kSection = QStringLiteral("Startup");
}

QString LineNumberText(int line) {
    // Two is a minimum width: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'));
}

std::vector<ButtonAction> LoadStartupLines(const QString& iniPath) {
    // The list comes back cut to the buffer; grow it until the whole list fits.
    QString keys;
    for (int size = 4096;; size *= 4) {
        keys = GetPrivateProfileString(kSection, QString(), QString(""), size, iniPath);
        // A result shorter than size - 2 was not cut: up to 4093 characters pass at 4096, else the
        // next try has 16384. The second test ends the growth at 1 << 28, before size could
        // overflow an int.
        if (keys.size() < size - 2 || size > (1 << 26))
            break;
    }
    QStringList names = keys.isEmpty() ? QStringList() : keys.split(QChar(0));
    // A list ending in a separator splits into one empty piece too many, which would show as a
    // second blank line.
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    names << QString(); // the empty line to add to
    std::vector<ButtonAction> lines;
    for (const QString& name : names) {
        ButtonAction line;
        // Whole values as well: the save writes back what was read.
        ParseButtonAction(name.isEmpty()
                              ? QString()
                              : GetPrivateProfileString(kSection, name, QString(""),
                                                        std::numeric_limits<int>::max(), iniPath),
                          line);
        lines.push_back(line);
    }
    return lines;
}

void AddStartupLine(std::vector<ButtonAction>& lines, int& current) {
    // The vector must hold at least one line, or the upper bound falls below 0. Loading and
    // removing both leave one.
    current = std::clamp(current, 0, int(lines.size()) - 1);
    ButtonAction empty;
    ParseButtonAction(QString(), empty);
    lines.insert(lines.begin() + current + 1, empty);
    ++current;
}

void RemoveStartupLine(std::vector<ButtonAction>& lines, int& current) {
    if (lines.size() > 1 && current >= 0 && current < int(lines.size()))
        lines.erase(lines.begin() + current);
    // With three lines and current 2, current becomes 1; at 0 it stays and now means the former
    // second line.
    if (current > 0)
        --current;
    current = std::clamp(current, 0, int(lines.size()) - 1);
}

bool SaveStartupLines(std::vector<ButtonAction> lines, const QString& iniPath) {
    ProfileBatch batch(iniPath);
    // A null key deletes the whole section, so high numbers of a longer earlier list do not
    // survive.
    WritePrivateProfileString(kSection, QString(), QString(), iniPath);
    int k = 0;
    for (ButtonAction& line : lines) {
        const QString value = FormatButtonAction(line);
        // k advances only for a line that is written: A, blank, B become 00 and 01.
        if (!value.isEmpty())
            WritePrivateProfileString(kSection, LineNumberText(k++), value, iniPath);
    }
    return batch.commit().ok;
}

} // namespace qxbar
