// The names that run inside the bar, and how a name is matched against them.
#include "model/command_table.h"

#include <algorithm>
#include <iterator>

namespace qxbar {

namespace {

// The words in the order the action format recognises them, the beginnings after them (a
// move word is found before the move beginning, which runs nothing).
const CommandWordRow kCommandWords[] = {
    {"MENU", Command::Menu, Match::Word},
    {"EXIT AND RUN", Command::ExitAndRun, Match::Word},
    {"EXIT WINDOWS", Command::ExitWindows, Match::Word},
    {"EXIT QXBAR", Command::ExitBar, Match::Word},
    {"RESTART WINDOWS", Command::RestartWindows, Match::Word},
    {"RESTART QXBAR", Command::RestartBar, Match::Word},
    {"REBOOT SYSTEM", Command::RebootSystem, Match::Word},
    {"EDIT INI FILE", Command::EditIniFile, Match::Word},
    {"ABOUT QXBAR", Command::About, Match::Word},
    {"CONFIGURE QXBAR", Command::ConfigureBar, Match::Word},
    {"SELECT PROGRAM", Command::SelectProgram, Match::Word},
    {"ENTER PROGRAM", Command::EnterProgram, Match::Word},
    {"MINIMIZE", Command::Minimize, Match::Word},
    {"QXBAR HELP", Command::Help, Match::Word},
    {"QXBAR TUTORIAL", Command::Tutorial, Match::Word},
    {"MOVE QXBAR TOP", Command::MoveTop, Match::Word},
    {"MOVE QXBAR BOTTOM", Command::MoveBottom, Match::Word},
    {"MOVE QXBAR LEFT", Command::MoveLeft, Match::Word},
    {"MOVE QXBAR RIGHT", Command::MoveRight, Match::Word},
    {"MOVE QXBAR FLOAT HORIZONTAL", Command::MoveFloatHorizontal, Match::Word},
    {"MOVE QXBAR FLOAT VERTICAL", Command::MoveFloatVertical, Match::Word},
    {"MOVE QXBAR FIXED HORIZONTAL", Command::MoveFixedHorizontal, Match::Word},
    {"MOVE QXBAR FIXED VERTICAL", Command::MoveFixedVertical, Match::Word},
    {"/I", Command::Reload, Match::Beginning},
    {"MOVE QXBAR ", Command::MoveWord, Match::Beginning},
};

} // namespace

// Upper-casing changes the length of some letters (ß is SS): only ASCII text is compared
// letter by letter without being upper-cased first.
const CommandWordRow* FindCommandWord(const QString& name) {
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QString upper = ascii ? QString() : name.toUpper();
    const QStringView text = ascii ? QStringView(name) : QStringView(upper);
    const Qt::CaseSensitivity cs = ascii ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto found = std::find_if(
        std::begin(kCommandWords), std::end(kCommandWords), [&](const CommandWordRow& row) {
            const QLatin1String word(row.word);
            return row.match == Match::Word ? text.compare(word, cs) == 0
                                            : text.startsWith(word, cs);
        });
    return found == std::end(kCommandWords) ? nullptr : found;
}

const QStringList& CommandWords() {
    static const QStringList words = [] {
        QStringList list;
        for (const CommandWordRow& row : kCommandWords)
            if (row.match == Match::Word)
                list << QString::fromLatin1(row.word);
        return list;
    }();
    return words;
}

bool IsCommandWord(const QString& text) {
    const CommandWordRow* row = FindCommandWord(text);
    return row && row->match == Match::Word;
}

} // namespace qxbar
