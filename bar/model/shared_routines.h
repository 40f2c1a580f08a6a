// Small routines every window calls: INI access with the program's conventions, the
// action text format, string and path splitting, message and file dialogs, form placement.
#pragma once

#include "model/settings.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class QPainter;
class QLineEdit;

namespace qxbar {

// The value of key in section of IniPath read whole, "" when absent. The design cut values at 249
// characters; a dialog writes longer ones (an icon path, a command line), and a value cut on
// reading would name another file or run without its last words.
QString GetIniString(const QString& section, const QString& key);
// The same, for action values.
QString GetIniAction(const QString& section, const QString& key);
// True when the [Options] value (or the default text when absent), upper-cased, is "YES".
bool IniFlag(const QString& key, const QString& defaultText);
void WriteIniFlag(const QString& key, bool flag);
// Writes a number into [Options] as decimal text without a leading blank.
void WriteIniNumber(const QString& key, int value);

// Normalises the action in place and returns its INI text.
QString FormatButtonAction(ButtonAction& action);
// Blanks around each field are ignored: "Term, xterm, /tmp, MAX" is xterm maximised in /tmp.
void ParseButtonAction(const QString& text, ButtonAction& action);

// A typed field as ParseButtonAction will read it back: the blanks at both ends taken away, with
// the zero and end-of-file characters the INI reader takes for blanks.
QString TrimActionField(const QString& field);

// Why a field of an action would not read back as itself once written.
enum class FieldFault { None, Comma, LineEnd, OtherCharacter, Blank };
// Field indices: 0 Name, 1 CommandLine, 2 StartDir (as the text boxes are numbered).
struct ActionFieldFault {
    int Field = 0;
    FieldFault Fault = FieldFault::None;
};
// The first field of action (as FormatButtonAction normalises it) that the INI text cannot hold,
// with the reason; nothing when the text, written and read back as the bar reads it, gives the
// action again.
std::optional<ActionFieldFault> FieldThatDoesNotReadBack(const ButtonAction& action);

// Decimal text as a 16-bit number, blanks around it ignored; nothing for anything that is not a
// whole number from -32768 to 32767 ("12abc", "", "40000").
std::optional<int16_t> SixteenBitNumber(const QString& text);
// A field of an INI value or a size box as a 16-bit number: 0 where SixteenBitNumber has none.
int16_t FieldNumber(const QString& field);
// Splits text at separator into parts (0..n, at least 0..minUpper); returns n.
int SplitString(const QString& text, const QString& separator, int minUpper, QStringList& parts);
// Splits at the last "/": "/usr/bin/ed" gives "/usr/bin" and "ed"; "/ed" gives "/" and "ed".
void SplitPath(const QString& fullPath, QString& dirOut, QString& fileOut);
// Appends "/" unless the path already ends in one; "" gives "/". Case is kept: on Linux
// lower-casing would change which file a path names.
QString AddBackslash(const QString& path);
// True for an existing regular file, or a wildcard pattern that matches one.
bool FileExists(const QString& path);
// "Left", "Shift-Right", "Alt-Middle" ...; empty for a shift state outside 0..2.
QString ActionKeyName(int shift, int mouse);

void ShowMessage(const QString& text, int style, const QString& title);
int AskMessage(const QString& text, int style, const QString& title);
QString InputText(const QString& prompt, const QString& title, const QString& defaultText);
// filter: "Description|pattern;pattern|..."; "All Files|*|" is put in front, so the
// caller's first pair is index 2. Patterns match in any letter case; "Program Files" also lists
// executable files, "Picture Files" the image kinds the pictures layer reads. Returns the chosen
// file with its letter case, "" when cancelled (SetFileDialogHook answers it in tests).
QString AskFileName(const QString& filter, int filterIndex, const QString& title,
                    const QString& defaultExt);

// Left = (screen width - form width) / 2, top = (screen height - form height) / divisor.
void PlaceForm(QWidget* form, int divisor);
// Draws a sunken one-pixel frame round every child whose tag contains "3D".
void Paint3DFrames(QWidget* form, QPainter& painter);
void SelectAllText(QLineEdit* textBox);

// "Button_" + the number with at least two digits.
QString ButtonSection(int button);

} // namespace qxbar
