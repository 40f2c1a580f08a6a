// Which windows count for which button's program: by the start's pid and startup id, by
// WM_CLASS, by the desktop-entry id.
#include "model/running_match.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// The arguments are in the member order of WindowIdentity, because the braces fill it by position:
// pid, startup id, WM_CLASS instance, WM_CLASS class, application id. A pid of -1 or an empty
// string stands for a property the window does not have, so each row can set just the clue it is
// about.
WindowIdentity window(qint64 pid, const char* startupId, const char* instance, const char* klass,
                      const char* desktopId = "") {
    return WindowIdentity{pid, startupId, instance, klass, desktopId};
}

} // namespace

TEST(RunningMatch, ProgramOfACommandLine) {
    struct Case {
        const char* commandLine;
        const char* word;
        const char* name;
        const char* desktopId;
        // Rows that leave this out pass an empty icon, so their id can come from the command line
        // alone.
        const char* iconFile = "";
    } cases[] = {
        {"xterm -e top", "xterm", "xterm", ""},
        {"/usr/bin/GIMP-2.10 picture.png", "/usr/bin/GIMP-2.10", "gimp-2.10", ""},
        {"\"/opt/My Tool/tool\" --x", "/opt/My Tool/tool", "tool", ""},
        {"org.gnome.Nautilus.desktop ~/Pictures", "org.gnome.Nautilus.desktop", "nautilus",
         "org.gnome.nautilus"},
        {"/usr/share/applications/firefox-esr.desktop",
         "/usr/share/applications/firefox-esr.desktop", "firefox-esr", "firefox-esr"},
        {".desktop", ".desktop", ".desktop", ""}, // no id before the suffix: a plain name
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"'unbalanced", "", "", ""},
        // The icon of an imported menu entry is named after the entry's id.
        {"gnome-text-editor", "gnome-text-editor", "gnome-text-editor", "org.gnome.texteditor",
         "/usr/share/icons/hicolor/scalable/apps/org.gnome.TextEditor.svg"},
        {"gnome-terminal", "gnome-terminal", "gnome-terminal", "org.gnome.terminal",
         "org.gnome.Terminal"},
        {"xterm", "xterm", "xterm", "", "/usr/share/pixmaps/xterm-color_48x48.xpm"},
        {"tool", "tool", "tool", "", "/home/me/icons/my.tool.png"},
        {"", "", "", "", "org.gnome.Terminal"}, // no program: no id either
    };
    for (const Case& c : cases) {
        const ButtonProgram p =
            ButtonProgramOf(QString::fromUtf8(c.commandLine), QString::fromUtf8(c.iconFile));
        EXPECT_EQ(p.word, QString::fromUtf8(c.word)) << c.commandLine;
        EXPECT_EQ(p.name, QString::fromUtf8(c.name)) << c.commandLine;
        // An icon supplies the id when its base name looks like a reverse-domain entry id, with or
        // without a directory and suffix: org.gnome.TextEditor.svg gives org.gnome.texteditor. The
        // icons xterm-color_48x48.xpm and my.tool.png must give none, or ordinary pictures would
        // tie buttons to unrelated windows.
        EXPECT_EQ(p.desktopId, QString::fromUtf8(c.desktopId)) << c.commandLine;
    }
}

// A window counts either through a recorded start of the same command line or through names that
// agree. Pid 4242 ties the python3 window to ~/bin/notes.sh although its class says nothing of the
// script, yet the same window does not count for xterm. Starts are compared by the whole command
// line with outer blanks dropped: " editor --new " finds its record, but "x-terminal-emulator -e
// editor" does not find the one of plain x-terminal-emulator. The 11 row keeps the text after the
// dot in python3.11 from being taken for the last part of an id.
TEST(RunningMatch, WindowsAgainstButtonPrograms) {
    // What the bar started: a script whose window's class says nothing of it, and a program
    // whose process has ended (its id may be another program's by now).
    const std::vector<StartedProgram> started = {
        {"~/bin/notes.sh", 4242, "qxbar-notes-1_TIME5"},
        {"editor --new", -1, "qxbar-editor-2_TIME6"},
        {"x-terminal-emulator", 31, "qxbar-x-terminal-emulator-3_TIME7"},
    };
    struct Case {
        const char* commandLine;
        WindowIdentity window;
        bool counts;
        // Printed when the row fails, since several rows share a command line and differ only in
        // the window.
        const char* why;
    } cases[] = {
        {"~/bin/notes.sh", window(4242, "", "python3", "Python3"), true, "pid of a start"},
        {"~/bin/notes.sh", window(77, "qxbar-notes-1_TIME5", "tk", "Tk"), true,
         "startup id of a start (a forked child)"},
        {"~/bin/notes.sh", window(4243, "qxbar-notes-9_TIME9", "tk", "Tk"), false,
         "another pid and startup id"},
        {"xterm", window(4242, "qxbar-notes-1_TIME5", "tk", "Tk"), false,
         "a start of another button's program"},
        {" editor --new ", window(-1, "qxbar-editor-2_TIME6", "", ""), true,
         "startup id of a start whose process ended"},
        {"editor --new", window(5, "", "", ""), false, "nothing in common"},
        {"x-terminal-emulator", window(31, "", "xterm", "XTerm"), true,
         "pid of a start whose window has another class"},
        {"x-terminal-emulator -e editor", window(31, "", "xterm", "XTerm"), false,
         "another command line of the same program started nothing"},
        {"xterm -e top", window(9, "", "xterm", "XTerm"), true, "WM_CLASS instance"},
        {"/usr/bin/Thunar", window(9, "", "thunar", "Thunar"), true, "WM_CLASS, case aside"},
        {"firefox", window(9, "", "Navigator", "firefox"), true, "WM_CLASS class"},
        {"xterm", window(9, "", "xclock", "XClock"), false, "another class"},
        {"nautilus", window(9, "", "", "", "org.gnome.Nautilus"), true,
         "application id's last part"},
        {"org.gnome.Nautilus.desktop", window(9, "", "", "", "org.gnome.Nautilus"), true,
         "application id is the entry's id"},
        {"org.gnome.Nautilus.desktop", window(9, "", "org.gnome.Nautilus", "org.gnome.Nautilus"),
         true, "WM_CLASS is the entry's id"},
        {"konsole.desktop", window(9, "", "", "", "org.kde.konsole"), true,
         "KDE desktop file's last part"},
        {"app", window(9, "", "", "", "org.example.Other"), false, "another id"},
        {"gnome-terminal",
         window(9, "", "gnome-terminal-server", "Gnome-terminal", "org.gnome.Terminal"), true,
         "class names the program"},
        {"11", window(9, "", "python3.11", "Python3.11"), false, "a version is no id's part"},
        {"", window(9, "", "", ""), false, "an empty program matches nothing"},
        {"xterm", window(-1, "", "", ""), false, "an empty window matches nothing"},
    };
    // No icon is passed here, so an id can only come from a .desktop command line. The list of
    // starts is the same for each row, which is what lets the negative rows show that a start is
    // not credited to another button.
    for (const Case& c : cases)
        EXPECT_EQ(
            WindowCountsFor(c.window, ButtonProgramOf(QString::fromUtf8(c.commandLine)), started),
            c.counts)
            << c.why << ": " << c.commandLine;
}

// The icon's id is the only link in the rows that match: gedit-wrapper shares no name with the
// editor window, and adding the org.gnome.TextEditor icon makes it count. The same commands
// without an icon must fail, which shows that the match does not come from the program's name.
TEST(RunningMatch, ImportedButtonByItsIconsDesktopId) {
    const WindowIdentity editor =
        window(9, "", "gnome-text-editor", "Gnome-text-editor", "org.gnome.TextEditor");
    // Both WM_CLASS strings end in -server, so the name gnome-terminal equals neither of them and
    // the application id has to decide. In the table of the test above the class was
    // Gnome-terminal, which matched by name without an icon.
    const WindowIdentity terminal =
        window(9, "", "gnome-terminal-server", "Gnome-terminal-server", "org.gnome.Terminal");
    struct Case {
        const char* commandLine;
        const char* iconFile;
        // A reference to one of the two locals above, which outlive the table.
        const WindowIdentity& window;
        bool counts;
    } cases[] = {
        // The program's name says nothing of the id's last part: the icon tells it.
        {"gedit-wrapper", "/usr/share/icons/hicolor/scalable/apps/org.gnome.TextEditor.svg", editor,
         true},
        {"gedit-wrapper", "", editor, false},
        {"gedit-wrapper", "/usr/share/icons/hicolor/48x48/apps/accessories-text-editor.png", editor,
         false},
        {"gnome-terminal --tab", "org.gnome.Terminal", terminal, true},
        {"gnome-terminal --tab", "", terminal, false},
        {"gnome-terminal --tab", "org.gnome.Terminal", editor, false},
    };
    // The list of starts is empty, so neither pid 9 nor a startup id can make a row pass.
    for (const Case& c : cases)
        EXPECT_EQ(WindowCountsFor(c.window,
                                  ButtonProgramOf(QString::fromUtf8(c.commandLine),
                                                  QString::fromUtf8(c.iconFile)),
                                  {}),
                  c.counts)
            << c.commandLine << " " << c.iconFile;
}
