// Running one action: the table of the command words, the "/I" reload, or a launch.
#include "buttonbar/command_words.h"

#include "buttonbar/configuration.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/frm_bar.h"
#include "launching/launching.h"
#include "launching/leave_windows.h"
#include "platform/desktop/association.h"
#include "platform/desktop/help.h"
#include "platform/forms/form_support.h"
#include "platform/system/program.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace qxbar {

namespace {

void minimizeBar() {
    if (frmBar* w = BarWindow())
        w->showMinimized();
}

void closeBar(bool restart) {
    frmBar* w = BarWindow();
    if (!w)
        return;
    if (restart)
        SetTag(w, QStringLiteral("Restart"));
    w->close();
}

// Windows sent F1 to the active window, whose help context chose the page.
void showHelpOfActiveWindow() {
    ShowHelp(HelpContext(QApplication::activeWindow()));
}

// The outcome is not reported, as with the ShellExecute this replaces.
void editIniFile() {
    OpenWithDefaultApplication(config().IniPath, ProgramDirectory());
}

void moveBar(int location) {
    Settings& c = config();
    const int old = c.BarLocation;
    c.BarLocation = int16_t(location);
    if (c.BarLocation != old)
        ArrangeBar(old);
}

template <BarLocations location> void moveBarTo(const ButtonAction&) {
    moveBar(location);
}

void reload(const ButtonAction& action) {
    // The name goes on as written: upper-casing a Linux path would name another file.
    if (action.Name.toUpper().size() > 3)
        LoadConfiguration(action.Name, bar().ButtonsShown);
}

// A word is the whole name of a command word; a beginning runs inside the bar as well, with
// whatever follows it, and is no command word of the action format.
enum class Match { Word, Beginning };

struct CommandWord {
    const char* word;
    void (*run)(const ButtonAction& action);
    Match match;
};

// Every name that runs inside the bar; any other is launched. The words in the order the
// action format recognises them, the beginnings after them (a move word is found before the
// move beginning, which runs nothing).
const CommandWord kCommandWords[] = {
    // The menu opens when the button goes down; releasing it has nothing left to do.
    {"MENU", [](const ButtonAction&) {}, Match::Word},
    {"EXIT AND RUN",
     [](const ButtonAction&) { LeaveWindows(EW_EXITANDRUN, config().ConfirmWinExit); },
     Match::Word},
    {"EXIT WINDOWS",
     [](const ButtonAction&) { LeaveWindows(EW_EXITWINDOWS, config().ConfirmWinExit); },
     Match::Word},
    {"EXIT QXBAR", [](const ButtonAction&) { closeBar(false); }, Match::Word},
    {"RESTART WINDOWS",
     [](const ButtonAction&) { LeaveWindows(EW_RESTARTWINDOWS, config().ConfirmWinRestart); },
     Match::Word},
    {"RESTART QXBAR", [](const ButtonAction&) { closeBar(true); }, Match::Word},
    {"REBOOT SYSTEM", [](const ButtonAction&) { LeaveWindows(EW_REBOOTSYSTEM, true); },
     Match::Word},
    {"EDIT INI FILE", [](const ButtonAction&) { editIniFile(); }, Match::Word},
    {"ABOUT QXBAR", [](const ButtonAction&) { OpenAbout(); }, Match::Word},
    {"CONFIGURE QXBAR", [](const ButtonAction&) { OpenBarSetup(); }, Match::Word},
    {"SELECT PROGRAM", [](const ButtonAction&) { OpenSelector(); }, Match::Word},
    {"ENTER PROGRAM", [](const ButtonAction&) { OpenTypeProgram(); }, Match::Word},
    {"MINIMIZE", [](const ButtonAction&) { minimizeBar(); }, Match::Word},
    {"QXBAR HELP", [](const ButtonAction&) { showHelpOfActiveWindow(); }, Match::Word},
    {"QXBAR TUTORIAL", [](const ButtonAction&) { ShowTutorial(); }, Match::Word},
    {"MOVE QXBAR TOP", moveBarTo<LocTop>, Match::Word},
    {"MOVE QXBAR BOTTOM", moveBarTo<LocBottom>, Match::Word},
    {"MOVE QXBAR LEFT", moveBarTo<LocLeft>, Match::Word},
    {"MOVE QXBAR RIGHT", moveBarTo<LocRight>, Match::Word},
    {"MOVE QXBAR FLOAT HORIZONTAL", moveBarTo<LocFloatHorizontal>, Match::Word},
    {"MOVE QXBAR FLOAT VERTICAL", moveBarTo<LocFloatVertical>, Match::Word},
    {"MOVE QXBAR FIXED HORIZONTAL", moveBarTo<LocFixedHorizontal>, Match::Word},
    {"MOVE QXBAR FIXED VERTICAL", moveBarTo<LocFixedVertical>, Match::Word},
    {"/I", reload, Match::Beginning},
    {"MOVE QXBAR ", [](const ButtonAction&) {}, Match::Beginning},
};

// The row a name selects, compared upper-cased; null for a name to launch. Upper-casing
// changes the length of some letters (ß is SS): only ASCII text is compared letter by letter
// without being upper-cased first.
const CommandWord* commandWordOf(const QString& name) {
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QString upper = ascii ? QString() : name.toUpper();
    const QStringView text = ascii ? QStringView(name) : QStringView(upper);
    const Qt::CaseSensitivity cs = ascii ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto found = std::find_if(
        std::begin(kCommandWords), std::end(kCommandWords), [&](const CommandWord& row) {
            const QLatin1String word(row.word);
            return row.match == Match::Word ? text.compare(word, cs) == 0
                                            : text.startsWith(word, cs);
        });
    return found == std::end(kCommandWords) ? nullptr : found;
}

} // namespace

const QStringList& CommandWords() {
    static const QStringList words = [] {
        QStringList list;
        for (const CommandWord& row : kCommandWords)
            if (row.match == Match::Word)
                list << QString::fromLatin1(row.word);
        return list;
    }();
    return words;
}

bool IsCommandWord(const QString& text) {
    const CommandWord* row = commandWordOf(text);
    return row && row->match == Match::Word;
}

bool RunsInsideBar(const ButtonAction& action) {
    return commandWordOf(action.Name) != nullptr;
}

QString RunButtonAction(const ButtonAction& action) {
    if (const CommandWord* row = commandWordOf(action.Name)) {
        row->run(action);
        return QString();
    }
    return LaunchAction(action);
}

} // namespace qxbar
