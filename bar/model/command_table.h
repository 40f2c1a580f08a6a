// The names that run inside the bar: the 23 command words and the two beginnings ("/I",
// "MOVE QXBAR "), each with what it runs. The bar's runners (buttonbar/command_words) are
// keyed by that, so a word and its runner cannot drift apart.
#pragma once

#include <QString>
#include <QStringList>

namespace qxbar {

enum class Command {
    Menu,
    ExitAndRun,
    ExitWindows,
    ExitBar,
    RestartWindows,
    RestartBar,
    RebootSystem,
    EditIniFile,
    About,
    ConfigureBar,
    SelectProgram,
    EnterProgram,
    Minimize,
    Help,
    Tutorial,
    MoveTop,
    MoveBottom,
    MoveLeft,
    MoveRight,
    MoveFloatHorizontal,
    MoveFloatVertical,
    MoveFixedHorizontal,
    MoveFixedVertical,
    Reload,  // "/I name"
    MoveWord // "MOVE QXBAR " and no known location: runs nothing
};

// A word is the whole name of a command word; a beginning runs inside the bar as well, with
// whatever follows it, and is no command word of the action format.
enum class Match { Word, Beginning };

struct CommandWordRow {
    const char* word;
    Command command;
    Match match;
};

// The row a name selects, compared upper-cased; null for a name to launch.
const CommandWordRow* FindCommandWord(const QString& name);

// The 23 command words, in the order the action format recognises them.
const QStringList& CommandWords();
// True when text is one of them, compared upper-cased.
bool IsCommandWord(const QString& text);

} // namespace qxbar
