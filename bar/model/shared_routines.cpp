// Small routines every window calls: INI access, the action text format, splitting, dialogs.
#include "model/shared_routines.h"

#include "model/command_table.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form.h"
#include "platform/forms/form_support.h"
#include "platform/ini/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <limits>
#include <sys/stat.h>

namespace qxbar {

// Reads and writes settings in the INI file that config().IniPath names, turns a ButtonAction into
// one line of text and back, and wraps path, dialog and form chores. FormatButtonAction and
// ParseButtonAction are the two directions of one comma-separated format, so a change to one needs
// the same change in the other. FieldThatDoesNotReadBack runs both in turn to find a field that
// the file could not keep. The INI routines look up the path at each call, so it must be set
// before them.
QString GetIniString(const QString& section, const QString& key) {
    return GetIniAction(section, key);
}

QString GetIniAction(const QString& section, const QString& key) {
    // The size limit is the largest int, so that it does not cut a long action line.
    return GetPrivateProfileString(section, key, QString(""), std::numeric_limits<int>::max(),
                                   config().IniPath);
}

// Only "YES" in any letter case is true; "1" or "TRUE" counts as false. The default is text as
// well and passes the same test.
bool IniFlag(const QString& key, const QString& defaultText) {
    return GetPrivateProfileString("Options", key, defaultText, 250, config().IniPath).toUpper() ==
           QLatin1String("YES");
}

void WriteIniFlag(const QString& key, bool flag) {
    WritePrivateProfileString("Options", key, flag ? "YES" : "NO", config().IniPath);
}

void WriteIniNumber(const QString& key, int value) {
    WritePrivateProfileString("Options", key, QString::number(value), config().IniPath);
}

// Makes the name the whole command. X, Y, Width and Height stay as they are; FormatButtonAction
// zeroes them later because the mode is no longer RunCustom.
static void clearCommand(ButtonAction& action) {
    action.CommandLine = action.Name;
    action.StartDir.clear();
    action.RunMode = RunNormal;
}

// Matches "/I " or "/i " at the start, blank included, so "/i" alone does not count. The size test
// comes first because the characters are then read by index.
static bool isReloadName(const QString& name) {
    return name.size() >= 3 && name[0] == u'/' && name[2] == u' ' &&
           name.left(3).toUpper() == QLatin1String("/I ");
}

// Changes the action as well as returning its text: afterwards the action holds what the text
// stands for. Name "Edit", command "vi", directory "/tmp" and RunCustom at 10, 20 with size 300 by
// 200 give "Edit,vi,/tmp,CUSTOM,10,20,300,200". Commas inside a field are not escaped.
QString FormatButtonAction(ButtonAction& action) {
    if (IsCommandWord(action.Name) || isReloadName(action.Name))
        clearCommand(action);
    QString text;
    // Without a command there is nothing to run, so the name is dropped too and the text is empty.
    if (action.CommandLine.isEmpty()) {
        action.Name.clear();
        action.StartDir.clear();
        action.RunMode = RunNormal;
    } else if (IsCommandWord(action.CommandLine)) {
        // A command word is written alone, without commas; ParseButtonAction finds it in the first
        // field and fills the rest from it.
        text = action.CommandLine;
        action.Name = action.CommandLine;
        action.StartDir.clear();
        action.RunMode = RunNormal;
    } else {
        QString mode;
        switch (action.RunMode) {
        case RunMaximized:
            mode = "MAX";
            break;
        case RunMinimized:
            mode = "MIN";
            break;
        case RunCustom:
            mode = QStringLiteral("CUSTOM,%1,%2,%3,%4")
                       .arg(action.X)
                       .arg(action.Y)
                       .arg(action.Width)
                       .arg(action.Height);
            break;
        default:
            mode = "NORMAL";
            break;
        }
        text = action.Name + ',' + action.CommandLine + ',' + action.StartDir + ',' + mode;
    }
    // Only CUSTOM writes the four numbers. Zeroing them in the other modes lets the action compare
    // equal to one read back into a fresh ButtonAction.
    if (action.RunMode != RunCustom)
        action.X = action.Y = action.Width = action.Height = 0;
    return text;
}

std::optional<int16_t> SixteenBitNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The range is tested before the cast, which would turn 40000 into -25536. Empty text fails in
    // toInt already.
    if (!ok || value < INT16_MIN || value > INT16_MAX)
        return std::nullopt;
    return int16_t(value);
}

// A missing, malformed or too large number becomes 0, so a damaged CUSTOM entry still parses.
int16_t FieldNumber(const QString& field) {
    return SixteenBitNumber(field).value_or(0);
}

namespace {

// The INI reader's blanks at either end of a value.
bool isProfileBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\0' || c == u'\x1a';
}

// Wider than the INI reader's set: isSpace adds line ends and the no-break space, while the zero
// character and 0x1a come from isProfileBlank.
bool isFieldBlank(QChar c) {
    return c.isSpace() || isProfileBlank(c);
}

// The value text as the profile functions hand it back: trimmed, one pair of quotes taken off.
QString asProfileReadsIt(QString text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isProfileBlank(text[from]))
        ++from;
    while (to > from && isProfileBlank(text[to - 1]))
        --to;
    text = text.mid(from, to - from);
    // At least two characters are required, so that a lone quote is not taken as its own partner.
    // Blanks inside the quotes stay, since trimming is already done.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    return text;
}

// The order decides what is reported when several faults meet: a field with both a line end and a
// comma gives LineEnd.
FieldFault faultOf(const QString& field) {
    if (field.contains(u'\r') || field.contains(u'\n'))
        return FieldFault::LineEnd;
    if (field.contains(u','))
        return FieldFault::Comma;
    if (field.contains(u'\0'))
        return FieldFault::OtherCharacter; // the file functions end a value there
    if (!field.isEmpty() && (isFieldBlank(field.front()) || isFieldBlank(field.back())))
        return FieldFault::Blank;
    return FieldFault::OtherCharacter;
}

} // namespace

namespace {
// Returns a view into the given characters, so their owner must outlive the result. A field of
// blanks alone gives an empty view.
QStringView trimmedField(QStringView field) {
    qsizetype from = 0, to = field.size();
    while (from < to && isFieldBlank(field[from]))
        ++from;
    while (to > from && isFieldBlank(field[to - 1]))
        --to;
    return field.sliced(from, to - from);
}
} // namespace

// When nothing was trimmed the given string itself is returned, which shares its data instead of
// building a new one.
QString TrimActionField(const QString& field) {
    const QStringView trimmed = trimmedField(field);
    return trimmed.size() == field.size() ? field : trimmed.toString();
}

// Gives nothing when the action survives a write and a read, else the field's index (0 name, 1
// command line, 2 start directory) and the reason. A directory "/a,b" reads back as "/a" with "b"
// in the mode's place, and the result is field 2 with Comma.
std::optional<ActionFieldFault> FieldThatDoesNotReadBack(const ButtonAction& action) {
    // A copy, because FormatButtonAction alters its argument. The comparisons below use this
    // altered form, not the caller's.
    ButtonAction written = action;
    const QString text = FormatButtonAction(written);
    ButtonAction read;
    // A line break or a zero character never reaches the file whole, whatever the parse says.
    if (!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'\0')) {
        ParseButtonAction(asProfileReadsIt(text), read);
        if (read == written)
            return std::nullopt;
    }
    const QString fields[] = {written.Name, written.CommandLine, written.StartDir};
    const QString back[] = {read.Name, read.CommandLine, read.StartDir};
    // The field that holds what cannot be stored; else the first that reads back otherwise.
    for (int i = 0; i < 3; ++i)
        if (fields[i].contains(u',') || fields[i].contains(u'\r') || fields[i].contains(u'\n') ||
            fields[i].contains(u'\0'))
            return ActionFieldFault{i, faultOf(fields[i])};
    // Reached without commas, line ends or zero characters in the fields: a name " Edit" comes
    // back as "Edit" and is reported as field 0 with Blank.
    for (int i = 0; i < 3; ++i)
        if (fields[i] != back[i])
            return ActionFieldFault{i, faultOf(fields[i])};
    // All three texts agree although the actions differ, so the command line is named as a
    // fallback.
    return ActionFieldFault{1, FieldFault::OtherCharacter};
}

void ParseButtonAction(const QString& text, ButtonAction& action) {
    // The first eight comma-separated fields, trimmed; missing ones are empty, later ones unused.
    QStringView parts[8];
    const QStringView all(text);
    // start may equal the size, which yields the empty field after a final comma. After the last
    // field start is size + 1 and the loop ends.
    for (qsizetype start = 0, i = 0; i < 8 && start <= all.size(); ++i) {
        qsizetype at = all.indexOf(u',', start);
        if (at < 0)
            at = all.size();
        parts[i] = trimmedField(all.sliced(start, at - start));
        start = at + 1;
    }
    action.Name = parts[0].toString();
    action.CommandLine = parts[1].toString();
    // A command word settles the whole action, so any later fields are ignored.
    if (IsCommandWord(action.Name)) {
        clearCommand(action);
        return;
    }
    // The name replaces whatever the second field held, but the directory and mode are still read.
    if (isReloadName(action.Name))
        action.CommandLine = action.Name;
    action.StartDir = parts[2].toString();
    const QStringView mode = parts[3];
    // The mode words are compared with case: "max" falls through to RunNormal, as does a missing
    // field.
    if (mode == u"MAX") {
        action.RunMode = RunMaximized;
    } else if (mode == u"MIN") {
        action.RunMode = RunMinimized;
    } else if (mode == u"CUSTOM") {
        action.RunMode = RunCustom;
        action.X = FieldNumber(parts[4].toString());
        action.Y = FieldNumber(parts[5].toString());
        action.Width = FieldNumber(parts[6].toString());
        action.Height = FieldNumber(parts[7].toString());
    } else {
        action.RunMode = RunNormal;
    }
}

// Returns the index of the last part, not the count. "a//b" split at "/" gives "a", "" and "b" and
// returns 2. There is at least one part even for empty text, and empty parts are added until index
// minUpper exists.
int SplitString(const QString& text, const QString& separator, int minUpper, QStringList& parts) {
    parts.clear();
    if (separator.isEmpty()) {
        parts.append(text);
    } else {
        qsizetype start = 0;
        for (qsizetype at; (at = text.indexOf(separator, start)) >= 0;
             start = at + separator.size())
            parts.append(text.mid(start, at - start));
        parts.append(text.mid(start));
    }
    while (parts.size() - 1 < minUpper)
        parts.append(QString());
    return int(parts.size() - 1);
}

// "/usr/bin/vi" gives "/usr/bin" and "vi", a bare "vi" an empty directory, and "/usr/" an empty
// file name.
void SplitPath(const QString& fullPath, QString& dirOut, QString& fileOut) {
    QStringList parts;
    const int upper = SplitString(fullPath, "/", 0, parts);
    fileOut = parts[upper];
    if (upper == 0) {
        dirOut.clear();
        return;
    }
    parts.removeLast();
    dirOut = parts.join('/');
    if (dirOut.isEmpty())
        dirOut = "/"; // the root, as a bare drive was on Windows
}

// Appends a forward slash unless one ends the path already; an empty path becomes "/".
QString AddBackslash(const QString& path) {
    return path.endsWith('/') ? path : path + '/';
}

bool FileExists(const QString& path) {
    if (path.isEmpty() || path.endsWith('/'))
        return false;
    // Wildcards work in the last path component only; the directory before it is taken literally.
    // Hidden files count as matches.
    if (path.contains('*') || path.contains('?')) {
        const QFileInfo info(path);
        return !QDir(info.path())
                    .entryList({info.fileName()}, QDir::Files | QDir::Hidden)
                    .isEmpty();
    }
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a dangling link, a
    // directory or a device does not.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The shift comes first here, the reverse of ActionTable's order: (2, 1) is "Alt-Left".
QString ActionKeyName(int shift, int mouse) {
    // A load asks for all nine names of every button: made once.
    static const QString names[3][3] = {{"Left", "Right", "Middle"},
                                        {"Shift-Left", "Shift-Right", "Shift-Middle"},
                                        {"Alt-Left", "Alt-Right", "Alt-Middle"}};
    if (shift >= 0 && shift <= 2 && mouse >= 1 && mouse <= 3)
        return names[shift][mouse - 1];
    // Outside the table a mouse value other than 1 or 2 counts as the middle button, and an
    // unknown shift gives an empty name.
    const QString button = mouse == 2 ? "Right" : mouse == 1 ? "Left" : "Middle";
    switch (shift) {
    case 0:
        return button;
    case 1:
        return "Shift-" + button;
    case 2:
        return "Alt-" + button;
    default:
        return QString();
    }
}

void ShowMessage(const QString& text, int style, const QString& title) {
    MessageBox(text, style, title);
}

int AskMessage(const QString& text, int style, const QString& title) {
    return MessageBox(text, style, title);
}

QString InputText(const QString& prompt, const QString& title, const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancel gives an empty string, so a caller testing isEmpty cannot tell it from OK on an empty
    // field.
    return ok ? text : QString();
}

QString AskFileName(const QString& filter, int filterIndex, const QString& title,
                    const QString& defaultExt) {
    // "All Files" goes in front, so the caller's own filters each stand one place later in this
    // list than in the text passed in.
    QList<FileFilter> filters = ParseFileFilters("All Files|*|" + filter);
    for (FileFilter& f : filters) {
        // A Linux program rarely has an ending: it is one by its execute permission.
        if (f.Description == QLatin1String("Program Files"))
            f.Executables = true;
        // The pictures the bar reads besides ICO, BMP, WMF, RLE and program files.
        if (f.Description == QLatin1String("Picture Files"))
            f.Patterns << "*.PNG"
                       << "*.SVG"
                       << "*.XPM"
                       << "*.JPG"
                       << "*.JPEG"
                       << "*.DESKTOP";
    }
    return OpenFileDialog(filter, filters, filterIndex, title, defaultExt);
}

// The divisor sets the height: 2 centres the form, larger values move it up. On a screen 1080
// high, a form of 480 with divisor 3 has 200 pixels above it.
void PlaceForm(QWidget* form, int divisor) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!form || !screen || divisor == 0)
        return;
    const QRect s = screen->geometry();
    const QSize f = form->frameGeometry().size();
    // The screen's own origin is added because the primary screen need not start at 0, 0.
    form->move(s.x() + (s.width() - f.width()) / 2, s.y() + (s.height() - f.height()) / divisor);
}

void Paint3DFrames(QWidget* form, QPainter& painter) {
    Draw3DFrames(form, painter);
}

void SelectAllText(QLineEdit* textBox) {
    if (!textBox)
        return;
    textBox->setFocus();
    textBox->selectAll();
}

// Two digits are the minimum, padded with zeros: 7 gives "Button_07", 123 gives "Button_123".
QString ButtonSection(int button) {
    return QStringLiteral("Button_%1").arg(button, 2, 10, QLatin1Char('0'));
}

} // namespace qxbar
