// The Program Manager service on a temporary desktop: groups and items from desktop entries, the
// reply layout, field codes, the icon theme, and reply fields holding commas and quotes.
#include "platform/desktop/progman.h"

#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// A desktop of its own: system entries under sys/, the user's under XDG_DATA_HOME, icons in
// the hicolor theme, and the programs the entries name in bin/ (a menu leaves out an entry
// whose program is not installed). XDG_DATA_DIRS and PATH are its own while it lives.
class TempDesktop {
  public:
    // Members are built in the order they are declared, so home exists and both old values are
    // saved before this body overwrites the variables.
    TempDesktop() : m_savedDirs(qgetenv("XDG_DATA_DIRS")), m_savedPath(qgetenv("PATH")) {
        qputenv("XDG_DATA_DIRS", home.file("sys").toUtf8());
        // The temporary bin/ goes in front of the old PATH, so these programs win over installed
        // ones of the same name while the rest of the system's programs can still be found.
        qputenv("PATH", home.file("bin").toUtf8() + ":" + m_savedPath);
        for (const char* name : {"qx-edit", "qx-calc", "qx-secret", "qx-old", "a", "x", "sh"})
            program(name);
    }
    // This body runs before the members are destroyed, so both variables are restored while home
    // and the saved values still exist.
    ~TempDesktop() {
        qputenv("XDG_DATA_DIRS", m_savedDirs);
        qputenv("PATH", m_savedPath);
    }
    // A program that does nothing; never started by these tests.
    QString program(const QString& name) {
        const QString path = qxtest::writeFile(home.file("bin/" + name), "#!/bin/sh\nexit 0\n");
        // setPermissions replaces the whole set, so read and write are listed beside the execute
        // bit. Without that bit the entries naming these programs would be left out of the menu,
        // as the qx-plain case below shows.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The body follows a ready header, so its keys land in the desktop group. A body may repeat a
    // key of the header, as link.desktop does with Type.
    QString system(const QString& name, const QByteArray& body) {
        return qxtest::writeFile(home.file("sys/applications/" + name),
                                 "[Desktop Entry]\nType=Application\n" + body);
    }
    // A file of the same name as one written by system() has the same ID and takes its place.
    QString user(const QString& name, const QByteArray& body) {
        return qxtest::writeFile(home.file("data/applications/" + name),
                                 "[Desktop Entry]\nType=Application\n" + body);
    }
    QString icon(const QString& name) {
        // Just the eight signature bytes and no image data, since the tests compare the icon's
        // path and not its picture.
        return qxtest::writeFile(home.file("sys/icons/hicolor/32x32/apps/" + name + ".png"),
                                 QByteArray("\x89PNG\r\n\x1a\n", 8));
    }
    // Declared first because the constructor body and the saved values depend on the order: home
    // is built before them and destroyed after them.
    qxtest::TempHome home;

  private:
    QByteArray m_savedDirs;
    QByteArray m_savedPath;
};

// Splits a reply into its lines. "Games\r\n" splits into "Games" and an empty piece, and that last
// piece is checked and dropped. Split gives at least one piece even for an empty reply, so last()
// has something to read. The check is an EXPECT because an ASSERT cannot be used in a function
// that returns a value.
QStringList replyLines(const QString& reply) {
    QStringList lines = reply.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.last(), QString()) << "every line ends in CR LF";
    lines.removeLast();
    return lines;
}

} // namespace

TEST(Progman, GroupsAndItemsFromTheMenuEntries) {
    TempDesktop desktop;
    const QString editorIcon = desktop.icon("qx-editor");
    desktop.system("editor.desktop", "Name=Text, Editor\nExec=qx-edit --new %F\nIcon=qx-editor\n"
                                     "Path=/Work/Dir\nCategories=Utility;TextEditor;\n");
    desktop.system("calc.desktop", "Name=Calc\nExec=qx-calc %u\nCategories=Office;\n");
    desktop.system("secret.desktop", "Name=Secret\nExec=qx-secret\nNoDisplay=true\n"
                                     "Categories=Office;\n");
    desktop.system("mine.desktop", "Name=System copy\nExec=qx-old\nCategories=Office;\n");
    // The space in the file name forces the Exec line to quote the program, which tests that the
    // quotes survive into the reply while %%x turns into %x and %i disappears.
    const QString mine = desktop.program("my tools");
    desktop.user("mine.desktop", "Name=Mine\nExec=\"" + mine.toUtf8() + "\" %%x %i\n");

    const auto service = ProgmanService::FromDesktop();
    const auto groups = service->Request("groups");
    ASSERT_TRUE(groups);
    // Utility gives Accessories. The user's entry has no Categories, so it lands in Other, and it
    // makes the Personal group as well.
    EXPECT_EQ(replyLines(*groups), (QStringList{"Accessories", "Office", "Other", "Personal"}));

    const auto accessories = service->Request("Accessories");
    ASSERT_TRUE(accessories);
    const QStringList lines = replyLines(*accessories);
    ASSERT_EQ(lines.size(), 2) << "the description line, then one item";
    EXPECT_EQ(lines[1],
              "\"Text, Editor\",\"qx-edit --new\",/Work/Dir," + editorIcon + ",0,0,0,0,0");
    // The line has nine fields and ten are asked for, so the last one comes back as empty padding;
    // index 8 is the last real field.
    const QStringList fields = SplitReplyFields(lines[1], 10);
    EXPECT_EQ(fields.mid(0, 4),
              (QStringList{"Text, Editor", "qx-edit --new", "/Work/Dir", editorIcon}));
    EXPECT_EQ(fields[8], "0");

    // Two lines mean the description and Calc. Secret, or the system copy of mine.desktop, would
    // add a third if either got through.
    const QStringList office = replyLines(*service->Request("Office"));
    EXPECT_EQ(office.size(), 2) << "the hidden entry is left out: "
                                << office.join('|').toStdString();
    EXPECT_TRUE(office[1].startsWith("\"Calc\",\"qx-calc\","));

    // The user's entry hides the system one of the same ID and is in the personal group too.
    const QStringList personal = replyLines(*service->Request("Personal"));
    ASSERT_EQ(personal.size(), 2);
    EXPECT_EQ(SplitReplyFields(personal[1], 10).mid(0, 2),
              (QStringList{"Mine", "\"" + mine + "\" %x"}));
    EXPECT_EQ(replyLines(*service->Request("Other")).size(), 2);

    // An unknown group gives no value at all, which differs from a reply without items.
    EXPECT_FALSE(service->Request("No Such Group"));
}

TEST(Progman, OnlyWhileStartedDoesItAnswer) {
    TempDesktop desktop;
    desktop.system("a.desktop", "Name=A\nExec=a\nCategories=Game;\n");
    // The started service is shared by the whole process, so close it first in case an earlier
    // test left one running. With none running this call must do no harm.
    CloseProgman();
    EXPECT_EQ(FindProgman(), nullptr);
    EXPECT_FALSE(DdeRequest("Progman|Progman", "groups"));
    ASSERT_NE(StartProgman(), nullptr);
    EXPECT_EQ(DdeRequest("Progman|Progman", "groups"), QString("Games\r\n"));
    EXPECT_FALSE(DdeRequest("Other|Topic", "groups"));
    // Closed again so that no service built on this temporary desktop outlives the test.
    CloseProgman();
    EXPECT_EQ(FindProgman(), nullptr);
}

TEST(Progman, BrokenAndHostileEntriesShowWhatIsValid) {
    TempDesktop desktop;
    desktop.system("noexec.desktop", "Name=No Exec\n");
    desktop.system("noname.desktop", "Exec=x\n");
    desktop.system("link.desktop", "Name=Link\nExec=x\nType=Link\n");
    // Written directly, because system() would put a valid header in front of the garbage.
    qxtest::writeFile(desktop.home.file("sys/applications/garbage.desktop"), "\x01\xff[[[\n=");
    desktop.system("codes.desktop", "Name=Only codes\nExec=%f %U\n");
    // Two characters and 99998 more make 100000, the size expected below, so a long command must
    // not be cut.
    const QByteArray longExec = "x " + QByteArray(99998, 'y');
    desktop.system("long.desktop", "Name=Long\nExec=" + longExec + "\nCategories=Game;\n");
    // The doubled backslashes put the escapes \t and \n into the file as text. Decoded, they would
    // be a tab and a line break inside a reply line, so the name is expected with spaces in their
    // place.
    desktop.system("meta.desktop",
                   "Name=Tab\\tand\\nbreak \"q\"\nExec=sh -c 'rm -rf ~; echo $HOME' "
                   "; touch /tmp/qxbar-never\nCategories=Game;\n");
    const auto service = ProgmanService::FromDesktop();
    // The rejected entries have no Categories, so any of them that got through would add the group
    // Other and fail here.
    EXPECT_EQ(service->Groups(), QStringList{"Games"});
    const QStringList lines = replyLines(*service->Request("Games"));
    ASSERT_EQ(lines.size(), 3);
    QStringList names;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = SplitReplyFields(line, 10);
        names << fields[0];
        if (fields[0] == "Long")
            EXPECT_EQ(fields[1].size(), 100000);
        else
            EXPECT_EQ(fields[1], "sh -c 'rm -rf ~; echo $HOME' ; touch /tmp/qxbar-never");
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"Long", "Tab and break \"q\""}));
    // The command is carried as plain text; this file would appear if building the reply had run
    // it.
    EXPECT_FALSE(QFile::exists("/tmp/qxbar-never"));
}

TEST(Progman, FieldCodesRemoved) {
    // A code standing alone goes together with its space, so "app %i %c %k run" becomes "app run",
    // while one inside a word leaves the rest, as in "--file=". A doubled percent sign becomes
    // one, and an unknown code or a lone sign at the end stays as written.
    const QList<QPair<QString, QString>> cases = {
        {"gedit %U", "gedit"},
        {"app --file=%f --x", "app --file= --x"},
        {"app %i %c %k run", "app run"},
        {"printf 100%%", "printf 100%"},
        {"app %d %D %n %N %v %m", "app"},
        {"app %q %", "app %q %"},
        {"", ""},
    };
    for (const auto& [exec, want] : cases)
        EXPECT_EQ(RemoveFieldCodes(exec), want) << exec.toStdString();
}

TEST(Progman, ReplyFieldsRoundTrip) {
    const QList<QStringList> rows = {
        {"Plain", "cmd", "/dir", "/icon.png"},
        {"A, B", "sh -c \"a,b\"", "/dir, with comma", "/i\"x.png"},
        {"\"", "\"\"", "", " lead"},
        {"", "", "", ""},
    };
    for (const QStringList& row : rows) {
        // The flag is true for the name and command, which are quoted even when plain. With false,
        // a value such as "/dir, with comma" must still come back whole from the split.
        const QString line = QStringList{QuoteReplyField(row[0], true),
                                         QuoteReplyField(row[1], true),
                                         QuoteReplyField(row[2], false),
                                         QuoteReplyField(row[3], false),
                                         "0",
                                         "0",
                                         "7",
                                         "0",
                                         "1"}
                                 .join(',');
        const QStringList fields = SplitReplyFields(line, 10);
        ASSERT_EQ(fields.size(), 10) << line.toStdString();
        EXPECT_EQ(fields.mid(0, 4), row) << line.toStdString();
        EXPECT_EQ(fields[6], "7");
        EXPECT_EQ(fields[8], "1");
    }
    // A line of the Program Manager's own, unquoted where it has no need.
    EXPECT_EQ(SplitReplyFields("\"Clock\",\"CLOCK.EXE\",C:\\WINDOWS,C:\\WINDOWS\\CLOCK.EXE,"
                               "195,24,0,0,1",
                               10)
                  .mid(0, 9),
              (QStringList{"Clock", "CLOCK.EXE", "C:\\WINDOWS", "C:\\WINDOWS\\CLOCK.EXE", "195",
                           "24", "0", "0", "1"}));
    // An unclosed quote takes the rest of the line, and a short line is padded.
    EXPECT_EQ(SplitReplyFields("\"open, end", 3), (QStringList{"open, end", "", ""}));
}

TEST(Progman, DeletedEntriesLeftOutAndItemsInTheOrderOfTheirNames) {
    TempDesktop desktop;
    // File names in another order than the names shown; letter case does not order them.
    desktop.system("a.desktop", "Name=Zeta\nExec=a\nCategories=Office;\n");
    desktop.system("b.desktop", "Name=beta\nExec=x\nCategories=Office;\n");
    desktop.system("c.desktop", "Name=Alpha\nExec=sh\nCategories=Office;\n");
    desktop.system("deleted.desktop", "Name=Deleted\nExec=a\nHidden=true\nCategories=Office;\n");
    desktop.system("removed.desktop", "Name=Removed by the user\nExec=a\nCategories=Office;\n");
    // The user deleted the system entry of that ID, in the way the format says.
    desktop.user("removed.desktop", "Name=Removed by the user\nExec=a\nHidden=true\n");

    const auto service = ProgmanService::FromDesktop();
    QStringList names;
    for (const QString& line : replyLines(*service->Request("Office")).mid(1))
        names << SplitReplyFields(line, 10).first();
    // Sorting by file name would give Zeta, beta, Alpha, and comparing raw characters would put
    // Zeta before beta, because capitals come first there.
    EXPECT_EQ(names, (QStringList{"Alpha", "beta", "Zeta"}));
    EXPECT_EQ(replyLines(*service->Request("groups")), QStringList{"Office"})
        << "a user's deleted entry makes no personal group";
}

TEST(Progman, TheRulesOfAMenuDecideWhichEntriesShow) {
    TempDesktop desktop;
    // Restored by hand at the end, so the checks in between are EXPECTs: an ASSERT would leave the
    // test early and skip that step.
    const QByteArray savedDesktops = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "Qx:Openbox");
    qxtest::writeFile(desktop.home.file("bin/qx-plain"), "not executable");
    QDir().mkpath(desktop.home.file("bin/qx-folder"));
    // The current desktops are tried in order, Qx and then Openbox. With OnlyShowIn=Openbox and
    // NotShowIn=Qx, Qx is met first and hides the entry, though Openbox would have allowed it.
    struct {
        const char* body;
        bool shown;
    } cases[] = {
        {"Exec=a", true},
        {"TryExec=qx-edit\nExec=a", true},
        {"TryExec=qx-missing\nExec=a", false},
        {"TryExec=\nExec=a", true}, // an empty TryExec asks for nothing
        {"Exec=qx-missing --x", false},
        {"Exec=qx-plain", false},  // there, but no program
        {"Exec=qx-folder", false}, // a folder of that name on PATH
        {"Exec=/bin/sh -c true", true},
        {"Exec=./qx-edit", false}, // relative to the bar's folder, not PATH
        {"Exec=\"unclosed", false},
        {"Exec=\"qx edit\"", false},
        {"OnlyShowIn=Openbox;\nExec=a", true},
        {"OnlyShowIn=Other;\nExec=a", false},
        {"NotShowIn=Qx;\nExec=a", false},
        {"NotShowIn=Other;\nExec=a", true},
        // The first current desktop that either list names decides.
        {"OnlyShowIn=Openbox;\nNotShowIn=Qx;\nExec=a", false},
        {"OnlyShowIn=Qx;\nNotShowIn=Openbox;\nExec=a", true},
        {"NoDisplay=false\nExec=a", true},
        {"Hidden=false\nExec=a", true},
    };
    // Everything but the body is the same valid entry, so the body alone decides the result.
    for (const auto& c : cases) {
        const QByteArray entry =
            "[Desktop Entry]\nType=Application\nName=N\n" + QByteArray(c.body) + "\n";
        EXPECT_EQ(ParseDesktopEntry(entry).has_value(), c.shown) << c.body;
    }
    // Another group before the desktop group: no desktop entry.
    EXPECT_FALSE(ParseDesktopEntry("[Other]\nA=b\n[Desktop Entry]\nType=Application\nName=N\n"
                                   "Exec=a\n"));
    qputenv("XDG_CURRENT_DESKTOP", "");
    EXPECT_FALSE(ParseDesktopEntry("[Desktop Entry]\nType=Application\nName=N\nOnlyShowIn=Qx;\n"
                                   "Exec=a\n"))
        << "no current desktop: shown nowhere in particular";
    qputenv("XDG_CURRENT_DESKTOP", savedDesktops);
}

TEST(Progman, ALocalNameLeadsTheGivenName) {
    TempDesktop desktop;
    const QByteArray savedLanguage = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "de");
    desktop.system("n.desktop", "Name=Editor\nName[de]=Bearbeiter\nExec=a\nCategories=Office;\n");
    const auto service = ProgmanService::FromDesktop();
    // Restored before the request, yet the German name is expected below: the name is chosen while
    // the service is built, not when it answers.
    qputenv("LANGUAGE", savedLanguage);
    const QStringList office = replyLines(*service->Request("Office"));
    ASSERT_EQ(office.size(), 2);
    EXPECT_EQ(SplitReplyFields(office[1], 10).first(), "Bearbeiter");
}
