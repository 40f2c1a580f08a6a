// LaunchAction with real processes: programs, documents, the viewer, messages, bad input.
#include "launching/launching.h"

#include "buttonbar/button_pictures.h"
#include "buttonbar/command_words.h"
#include "buttonbar/configuration.h"
#include "platform/system/process.h"
#include "platform/x11/launched_windows.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar;

namespace {

// One sandbox per process: GIO reads the XDG directories once. The recorder is on PATH
// as "qxrec"; *.qxtest opens in it, *.qxorphan has no application.
struct Sandbox {
    qxtest::TempHome home;
    QString record;
    // Stays false when the MIME types could not be installed; SetUp then stops the test, since no
    // document could be matched to its type.
    bool mimeReady = false;

    // Sets up files and environment before the first launch, because children inherit the
    // variables and the desktop lookups depend on the XDG directories. The orphan type is
    // registered but gets no default application, which is what the viewer and "No Association"
    // cases rely on.
    Sandbox() {
        mimeReady = qxtest::InstallMimeTypes(home, {{"application/x-qxbar-test", "*.qxtest"},
                                                    {"application/x-qxbar-orphan", "*.qxorphan"}});
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        // A document opened through this entry shows up in the record as the recorder's full path,
        // "--opened" and the file. That sets it apart from a start by name, whose first argument
        // is "qxrec".
        qxtest::writeFile(data + "/applications/qxbar-opener.desktop",
                          "[Desktop Entry]\nType=Application\nName=Opener\nExec=" +
                              qxtest::helperPath("recorder").toUtf8() +
                              " --opened %f\nMimeType=application/x-qxbar-test;\n");
        qxtest::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                          "[Default Applications]\n"
                          "application/x-qxbar-test=qxbar-opener.desktop\n");
        QDir().mkpath(home.file("bin"));
        QFile::link(qxtest::helperPath("recorder"), home.file("bin/qxrec"));
        // PATH is replaced and not extended, so the lookup of program names does not depend on the
        // user's own directories.
        qputenv("PATH", home.file("bin").toUtf8() + ":/usr/bin:/bin");
        record = home.file("record.jsonl");
        qputenv("QXBAR_RECORD", record.toUtf8());
    }
};

// Built at the first call, which SetUp makes, and then shared by all tests of the process. A test
// that changes the environment therefore has to put it back.
Sandbox& sandbox() {
    static std::unique_ptr<Sandbox> one = std::make_unique<Sandbox>();
    return *one;
}

QList<QJsonObject> readRecords() {
    return qxtest::readRecords(sandbox().record);
}
// A launch returns before its child has written anything, so a test that expects starts waits here
// for the count. A test that expects none uses readRecords.
QList<QJsonObject> waitForRecords(int count) {
    return qxtest::waitForRecords(sandbox().record, count);
}

using qxtest::argvOf;

// An empty dir means that the action names no start directory. Mode 1 is the ordinary window
// style.
ButtonAction action(const QString& command, const QString& dir = QString(), int16_t mode = 1) {
    ButtonAction a;
    a.Name = "Test";
    a.CommandLine = command;
    a.StartDir = dir;
    a.RunMode = mode;
    return a;
}

using qxtest::childProcesses;

class LaunchTest : public ::testing::Test {
  protected:
    // Each test begins with no record, an empty viewer command and the working directory at
    // m_work. That directory differs from every start directory that a test uses to prove where a
    // child ran.
    void SetUp() override {
        ASSERT_TRUE(sandbox().mimeReady) << "update-mime-database failed";
        QFile::remove(sandbox().record);
        m_work = sandbox().home.file("work");
        QDir().mkpath(m_work);
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_work);
        config().UseViewer = true;
        config().ViewerAction = ButtonAction();
    }
    // Waits until the children are reaped, so that a late one cannot write into the record of the
    // next test. The macro runs the event loop while it waits.
    void TearDown() override {
        QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000);
        QDir::setCurrent(m_saved);
    }
    QString m_work;
    QString m_saved;
};

} // namespace

// LaunchAction returns an empty string on success and the message otherwise. Most cases set a
// working viewer, "qxrec", so that a wrong fallback to it would leave a record. A missing file
// must be reported and not handed to the viewer.
TEST_F(LaunchTest, EachFailureGivesItsMessageAndStartsNothing) {
    qxtest::writeFile(m_work + "/lonely.qxorphan", "x");
    const QString garbage = qxtest::writeFile(m_work + "/garbage.bin", "\x7f\x01\x02");
    // The executable bit is set on bytes that are no program, so the file cannot simply be run.
    // The expected message is that of a document without an application.
    QFile::setPermissions(garbage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(m_work + "/folder");
    // The name of 5001 characters is cut in the middle: 150 from the front, an ellipsis, and the
    // last 149, which are 148 times y and the z, make 300.
    struct {
        QString command;
        bool useViewer;
        QString viewer;
        QString message;
    } cases[] = {
        {"", true, "", "No file specified"},
        {"qxbar-no-such-program --flag", true, "qxrec",
         "Could Not Find File: qxbar-no-such-program"},
        {"/nowhere/tool", true, "qxrec", "Could Not Find File: /nowhere/tool"},
        {"missing.qxtest", true, "qxrec", "Could Not Find File: missing.qxtest"},
        {"\"missing file.qxtest\"", true, "qxrec", "Could Not Find File: missing file.qxtest"},
        {"~/missing.qxtest", true, "qxrec",
         "Could Not Find File: " + sandbox().home.path() + "/missing.qxtest"},
        {"lonely.qxorphan", false, "qxrec",
         "No Association Exists for The Selected File: lonely.qxorphan"},
        {"garbage.bin", false, "qxrec", "No Association Exists for The Selected File: garbage.bin"},
        {"lonely.qxorphan", true, "/nowhere/viewer",
         "Couldn't start file with default file viewer. No such file or directory: "
         "/nowhere/viewer"},
        {"lonely.qxorphan", true, "",
         "Couldn't start file with default file viewer. No file viewer is set (Viewer)."},
        {"lonely.qxorphan", true, "qxrec 'unbalanced",
         "Couldn't start file with default file viewer. The command line has an unmatched "
         "quote."},
        {QString(5000, u'y') + "z", true, "qxrec",
         "Could Not Find File: " + QString(150, u'y') + QChar(0x2026) + QString(148, u'y') + "z"},
        {"folder", true, "qxrec", "Is a directory: folder"}, // with no application for folders
        {m_work, true, "qxrec", "Is a directory: " + m_work},
        {"qxrec 'unbalanced", true, "qxrec", "The command line has an unmatched quote."},
        {"qxrec trailing\\", true, "qxrec", "The command line ends with a backslash."},
    };
    for (const auto& c : cases) {
        config().UseViewer = c.useViewer;
        config().ViewerAction = action(c.viewer);
        EXPECT_EQ(LaunchAction(action(c.command, m_work)), c.message) << c.command.toStdString();
        EXPECT_EQ(UnreapedChildren(), 0) << c.command.toStdString();
    }
    EXPECT_EQ(childProcesses(), 0);
    // A child that had run and was already reaped would escape the process counts, but its line
    // would still be here.
    EXPECT_TRUE(readRecords().isEmpty());
}

// Only quotes, backslashes and an unquoted leading tilde are interpreted. Semicolons, "$(",
// backquotes, "&&", "*" and "$HOME" reach the program as plain text; a shell would have run touch
// and created the marker file.
TEST_F(LaunchTest, ArgumentsReachTheProgramLiterallyWithoutAShell) {
    const QString marker = m_work + "/shell-ran";
    // Linux limits a single argument to 128 KiB with the usual 4 KiB pages, so this one is long
    // but can still be passed.
    const QString big(100000, u'x');
    struct {
        QString command;
        QStringList argv;
    } cases[] = {
        {"qxrec a 'b c' \"d e\" f\\ g", {"qxrec", "a", "b c", "d e", "f g"}},
        {"qxrec ; rm -rf '~'", {"qxrec", ";", "rm", "-rf", "~"}},
        {"qxrec $(touch " + marker + ") `touch " + marker + "` && touch " + marker,
         {"qxrec", "$(touch", marker + ")", "`touch", marker + "`", "&&", "touch", marker}},
        {"qxrec \"$HOME\" '*' ~ \\~", {"qxrec", "$HOME", "*", sandbox().home.path(), "~"}},
        {"qxrec " + big, {"qxrec", big}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchAction(action(c.command, m_work)), "") << c.command.left(60).toStdString();
    const QList<QJsonObject> records = waitForRecords(int(std::size(cases)));
    ASSERT_EQ(records.size(), int(std::size(cases)));
    // The children run at the same time and may record in any order, so the check is for
    // membership and not for position.
    QList<QStringList> seen;
    for (const QJsonObject& r : records)
        seen << argvOf(r);
    for (const auto& c : cases)
        EXPECT_TRUE(seen.contains(c.argv)) << c.command.left(60).toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

// A start directory that is missing, is a file or names an unknown user falls back to the home
// directory, and the program still starts without a message.
TEST_F(LaunchTest, EachChildStartsInItsDirectoryAndTheBarStaysWhereItIs) {
    const QString home = sandbox().home.path();
    const QString target = home + "/target dir";
    QDir().mkpath(target);
    // Serves as a start directory and also makes the path "~/x/../target dir" resolvable, since
    // the kernel needs x to exist before it can step back out of it.
    QDir().mkpath(home + "/x");
    // The link exists only in the target directory, so "./local-tool" can start only if it is
    // resolved against the start directory and not against the bar's own.
    QFile::link(qxtest::helperPath("recorder"), target + "/local-tool");
    const QString aFile = qxtest::writeFile(m_work + "/not-a-dir", "x");
    // In this order: a launch never leaves a trace for the next one.
    struct {
        QString command;
        QString startDir;
        QString cwd;
    } cases[] = {
        {"qxrec tilde", "~", home},
        {"qxrec tilde-slash", "~/x", home + "/x"},
        {"qxrec real", target, target},
        {"qxrec empty", "", home},
        {"./local-tool relative", target, target}, // a name with a "/" is taken there
        {"qxrec missing", home + "/missing", home},
        {"qxrec file", aFile, home},
        {"qxrec no-user", "~qxbar-no-such-user", home},
        {"~/x/../target\\ dir/local-tool home-word", "", home},
        {"qxrec real-again", target, target},
    };
    for (const auto& c : cases) {
        // Clears the previous case's line, so that records[0] belongs to this launch.
        QFile::remove(sandbox().record);
        ASSERT_EQ(LaunchAction(action(c.command, c.startDir)), "") << c.command.toStdString();
        const QList<QJsonObject> records = waitForRecords(1);
        ASSERT_EQ(records.size(), 1) << c.command.toStdString();
        EXPECT_EQ(records[0]["cwd"].toString(), c.cwd) << c.command.toStdString();
        // The directory must change in the child alone. If the bar itself moved, its relative
        // paths would break from then on.
        EXPECT_EQ(QDir::currentPath(), m_work) << "after " << c.command.toStdString();
    }
}

// A press readies its release's start; what changes while the button is held counts as if
// nothing had been readied, and a readied start serves only its own command.
TEST_F(LaunchTest, APressReadiesTheStartWithoutChangingWhatStarts) {
    const QString home = sandbox().home.path();
    const QString dir = home + "/held";
    const QString tool = home + "/held-tool";
    // An empty cwd stands for the held directory. In the second case the directory vanishes after
    // the press, so the child must end up in the home directory, just as a launch that had not
    // been readied would.
    struct {
        const char* what;
        QString command;
        std::function<void()> whileHeld;
        QString cwd;
        QString message; // "" when it starts
    } cases[] = {
        {"nothing changes", "qxrec ready", [] {}, "", ""},
        {"the start directory goes", "qxrec dir-gone", [&] { QDir(dir).removeRecursively(); }, home,
         ""},
        {"the program goes", tool + " tool-gone", [&] { QFile::remove(tool); }, "",
         "Could Not Find File: " + tool},
        {"another command runs", "qxrec other",
         [] {
             // This launch comes between press and release. Its record is awaited and then
             // deleted, so that the single record read later must come from "qxrec other".
             LaunchAction(action("qxrec first", QString()));
             waitForRecords(1);
             QFile::remove(sandbox().record);
         },
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Directory and link are made anew for each case, because an earlier one may have removed
        // them.
        QDir().mkpath(dir);
        QFile::remove(tool);
        QFile::link(qxtest::helperPath("recorder"), tool);
        QFile::remove(sandbox().record);
        // Stands for the press; the LaunchAction after whileHeld stands for the release, with the
        // same command and directory.
        ReadyProgramStart(c.command, dir);
        c.whileHeld();
        EXPECT_EQ(LaunchAction(action(c.command, dir)), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(readRecords().isEmpty());
            continue;
        }
        const QList<QJsonObject> records = waitForRecords(1);
        ASSERT_EQ(records.size(), 1);
        // The text after the first blank is the one argument of these commands: "qxrec dir-gone"
        // gives "dir-gone". It proves that the readied start was not used for another command.
        EXPECT_EQ(argvOf(records[0]).last(), c.command.section(u' ', 1));
        EXPECT_EQ(records[0]["cwd"].toString(), c.cwd.isEmpty() ? dir : c.cwd);
    }
}

// Both "~" and an empty start directory lead to the home directory; when that does not exist, the
// root takes its place.
TEST_F(LaunchTest, WithoutAUsableHomeAChildStartsAtTheRoot) {
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", sandbox().home.file("no-such-home").toUtf8());
    EXPECT_EQ(LaunchAction(action("qxrec homeless", "~")), "");
    EXPECT_EQ(LaunchAction(action("qxrec homeless", "")), "");
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the wrong HOME for the tests that follow.
    qputenv("HOME", saved);
    const QList<QJsonObject> records = waitForRecords(2);
    ASSERT_EQ(records.size(), 2);
    for (const QJsonObject& r : records)
        EXPECT_EQ(r["cwd"].toString(), "/");
    EXPECT_EQ(QDir::currentPath(), m_work);
}

TEST_F(LaunchTest, ARelativePictureStillLoadsAfterLaunches) {
    QDir().mkpath(m_work + "/pics");
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(m_work + "/pics/red.png"));
    const QString elsewhere = sandbox().home.file("elsewhere");
    QDir().mkpath(elsewhere);
    // Three kinds of start directory: a given one, the home by tilde and the home by default. None
    // may move the bar away from m_work, against which "pics/red.png" is resolved.
    for (const QString& dir : {elsewhere, QString("~"), QString()})
        ASSERT_EQ(LaunchAction(action("qxrec pic", dir)), "");
    EXPECT_EQ(waitForRecords(3).size(), 3);
    QImage picture;
    EXPECT_EQ(LoadButtonPicture(picture, "pics/red.png", 0), 0);
    EXPECT_EQ(picture.pixelColor(16, 16), QColor(Qt::red));
}

// Button 1's left action is the given INI value; the table is loaded as at start.
static ButtonAction loadedAction(const QString& ini, const QByteArray& value) {
    // The value is written as raw bytes, so that tests can put invalid UTF-8 or a zero byte into
    // the file. Its commas separate name, command, start directory and run mode, and
    // "Long,qxrec,,NORMAL" leaves the directory empty.
    config().IniPath = qxtest::writeFile(
        ini, "[Options]\r\nNum_Buttons=2\r\n[Button_01]\r\nLeft=" + value + "\r\n");
    config().ButtonActions.resize(2);
    LoadButtonActions(2);
    return config().ButtonActions(1, 0, 1);
}

TEST_F(LaunchTest, LongActionsFromTheIniRunWhole) {
    for (const int length : {300, 100000}) {
        QFile::remove(sandbox().record);
        QStringList argv{"qxrec"};
        QByteArray command = "qxrec";
        // Numbered arguments fill the command to within 16 bytes of the length, and the tail adds
        // 18, so the result always exceeds it. For 300 the loop stops at 289 and the command has
        // 307 bytes. A cut would lose the final argument, and the numbers show where.
        for (int i = 0; command.size() < length - 16; ++i) {
            argv << QString::number(i) + "-arg";
            command += ' ' + argv.last().toUtf8();
        }
        argv << "--exclude=the-end";
        command += " --exclude=the-end";
        const ButtonAction a = loadedAction(m_work + "/long.ini", "Long," + command + ",,NORMAL");
        // Characters and bytes can be compared here because the command is plain ASCII.
        ASSERT_EQ(a.CommandLine.size(), command.size());
        EXPECT_EQ(RunButtonAction(a), "") << length;
        const QList<QJsonObject> records = waitForRecords(1);
        ASSERT_EQ(records.size(), 1) << length;
        EXPECT_EQ(argvOf(records[0]), argv) << length;
    }
    // One argument of 100,000 characters arrives whole as well.
    QFile::remove(sandbox().record);
    const QByteArray big(100000, 'y');
    EXPECT_EQ(RunButtonAction(loadedAction(m_work + "/big.ini", "Big,qxrec " + big + ",,NORMAL")),
              "");
    const QList<QJsonObject> records = waitForRecords(1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(argvOf(records[0]), (QStringList{"qxrec", QString::fromLatin1(big)}));
}

// The action is refused when its text could not be passed on exactly, and the message says why.
// This holds for a program's arguments as well as for the name of a document.
TEST_F(LaunchTest, TextThatWouldArriveChangedRunsNothing) {
    // The second value is built with an explicit length, because a C string would end at its inner
    // zero.
    struct {
        QByteArray value;
        QString says;
    } cases[] = {
        {"Bad,qxrec caf\xe9,,NORMAL", "not valid UTF-8"},
        {QByteArray("Nul,qxrec a\0b,,NORMAL", 22), "zero character"},
        {"Doc,caf\xe9.qxtest,,NORMAL", "not valid UTF-8"},
    };
    // If the bad byte were replaced by U+FFFD while decoding, "caf\xe9.qxtest" would name this
    // very file and open it. The file is here so that such a mix-up would show as a start.
    qxtest::writeFile(m_work + "/caf\xef\xbf\xbd.qxtest", "a document named with U+FFFD");
    for (const auto& c : cases) {
        const ButtonAction a = loadedAction(m_work + "/bad.ini", c.value);
        const QString message = RunButtonAction(a);
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
    }
    // A zero character given in the record itself is refused the same way.
    EXPECT_TRUE(LaunchAction(action(QStringLiteral("qxrec a") + QChar(0) + "b"))
                    .contains("zero character"));
    QTest::qWait(0);
    EXPECT_EQ(childProcesses(), 0);
    EXPECT_TRUE(readRecords().isEmpty());
}

// U+FFFD written in the INI file is a character like any other: the program gets it, and
// a document so named opens.
TEST_F(LaunchTest, AReplacementCharacterIsText) {
    const QString name = QString::fromUtf8("caf\xef\xbf\xbd");
    const QString document = qxtest::writeFile(m_work + "/" + name + ".qxtest", "U+FFFD");
    for (const QByteArray& value : {QByteArray("Ok,qxrec caf\xef\xbf\xbd,,NORMAL"),
                                    "Doc,caf\xef\xbf\xbd.qxtest," + m_work.toUtf8() + ",NORMAL"})
        EXPECT_EQ(RunButtonAction(loadedAction(m_work + "/fffd.ini", value)), "")
            << value.constData();
    const QList<QJsonObject> records = waitForRecords(2);
    ASSERT_EQ(records.size(), 2);
    QList<QStringList> seen;
    // The first argument is dropped because it differs by route: "qxrec" for the program, the
    // recorder's full path for the opened document.
    for (const QJsonObject& r : records)
        seen << argvOf(r).mid(1);
    EXPECT_TRUE(seen.contains(QStringList{name})) << seen.first().join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringList{"--opened", document}))
        << seen.last().join(u' ').toStdString();
}

TEST_F(LaunchTest, ADesktopEntryStartsItsApplication) {
    const QString home = sandbox().home.path();
    const QString entryDir = home + "/entry dir";
    QDir().mkpath(entryDir);
    const auto entry = [&](const QString& name, const QByteArray& body) {
        return qxtest::writeFile(m_work + "/" + name, "[Desktop Entry]\nType=Application\n" + body);
    };
    // Uses most field codes at once: %F takes all files, %i becomes "--icon qx-icon", %c the name,
    // %k the path of the entry, %% a percent sign and %u one URL. Codes without a file vanish and
    // leave no empty argument.
    const QString all =
        entry("all.desktop", "Name=All Files\nIcon=qx-icon\nPath=" + entryDir.toUtf8() +
                                 "\nExec=qxrec --all %F %i %c %k 100%% %u\n");
    // %f takes a single file, so two files mean two processes.
    entry("one.desktop", "Name=One\nExec=qxrec --one %f\n");
    entry("term.desktop", "Name=Term\nTerminal=true\nExec=qxrec --in-term \"a b\"\n");
    entry("link.desktop", "Name=Link\nType=Link\nURL=file:///\n");
    entry("gone.desktop", "Name=Gone\nTryExec=qxbar-no-such-program\nExec=qxrec --gone\n");
    // An entry with Terminal=true is started through this command, followed by "-e" and the
    // entry's own arguments. The variable may itself hold arguments.
    qputenv("TERMINAL", "qxrec --terminal");

    // Without a start directory the entry's Path is used, and no file vanishes into Exec.
    EXPECT_EQ(LaunchAction(action("all.desktop", m_work)), "");
    EXPECT_EQ(LaunchAction(action(QuoteArgument(all))), "");
    EXPECT_EQ(LaunchAction(action(QuoteArgument(all) + " /a/b '/c d'")), "");
    EXPECT_EQ(LaunchAction(action(m_work + "/one.desktop /f1 /f2")), "");
    EXPECT_EQ(LaunchAction(action("term.desktop", m_work)), "");
    EXPECT_EQ(LaunchAction(action("one.desktop -x", m_work)), ""); // a file, not an option
    // Six launches give seven records, because "one.desktop /f1 /f2" starts its program twice.
    const QList<QJsonObject> records = waitForRecords(7);
    ASSERT_EQ(records.size(), 7);
    QList<QPair<QStringList, QString>> seen;
    for (const QJsonObject& r : records)
        seen << qMakePair(argvOf(r), r["cwd"].toString());
    // The same arguments are expected from two directories: the action's own start directory wins
    // over the entry's Path, and Path applies when the action names none.
    const QStringList plain{"qxrec", "--all", "--icon", "qx-icon", "All Files", all, "100%"};
    EXPECT_TRUE(seen.contains(qMakePair(plain, m_work)));
    EXPECT_TRUE(seen.contains(qMakePair(plain, entryDir)));
    // %F passes both files as paths, while %u at the end gets only the first, as a URL.
    const QStringList withFiles{"qxrec",   "--all",     "/a/b", "/c d", "--icon",
                                "qx-icon", "All Files", all,    "100%", "file:///a/b"};
    EXPECT_TRUE(seen.contains(qMakePair(withFiles, entryDir)));
    EXPECT_TRUE(seen.contains(qMakePair(QStringList{"qxrec", "--one", "/f1"}, home)));
    EXPECT_TRUE(seen.contains(qMakePair(QStringList{"qxrec", "--one", "/f2"}, home)));
    EXPECT_TRUE(seen.contains(qMakePair(QStringList{"qxrec", "--one", m_work + "/-x"}, m_work)));
    EXPECT_TRUE(seen.contains(
        qMakePair(QStringList{"qxrec", "--terminal", "-e", "qxrec", "--in-term", "a b"}, m_work)));
    qunsetenv("TERMINAL");

    // An entry that starts nothing says so, and is not opened as a document either.
    for (const char* bad : {"link.desktop", "gone.desktop"}) {
        // Removes the seven lines from above, so that an empty record at the end means neither bad
        // entry started anything.
        QFile::remove(sandbox().record);
        const QString message = LaunchAction(action(bad, m_work));
        EXPECT_TRUE(message.contains("starts no application")) << message.toStdString();
    }
    QTest::qWait(0);
    EXPECT_TRUE(readRecords().isEmpty());
}

// The default application gets the absolute path, while the viewer gets the name as written and
// finds it through its working directory. An unquoted name with blanks is taken whole when it
// names a file.
TEST_F(LaunchTest, DocumentsOpenInTheirDefaultApplicationOrTheViewer) {
    const QString docs = sandbox().home.file("docs");
    qxtest::writeFile(docs + "/letter.qxtest", "a");
    qxtest::writeFile(docs + "/my letter.qxtest", "b");
    qxtest::writeFile(docs + "/lonely.qxorphan", "c");
    qxtest::writeFile(docs + "/two words.qxorphan", "d");
    config().ViewerAction = action("qxrec --viewer");

    EXPECT_EQ(LaunchAction(action("letter.qxtest", docs)), "");
    EXPECT_EQ(LaunchAction(action("my letter.qxtest", docs)), "");     // blanks in the name
    EXPECT_EQ(LaunchAction(action("\"my letter.qxtest\"", docs)), ""); // a quoted name
    EXPECT_EQ(LaunchAction(action("lonely.qxorphan", docs)), "");
    EXPECT_EQ(LaunchAction(action("two words.qxorphan", docs)), "");
    const QList<QJsonObject> records = waitForRecords(5);
    ASSERT_EQ(records.size(), 5);
    QList<QStringList> seen;
    for (const QJsonObject& r : records) {
        seen << argvOf(r);
        EXPECT_EQ(r["cwd"].toString(), docs);
        // Every child gets a startup ID in its environment, whether it is the default application
        // or the viewer.
        EXPECT_FALSE(r["env"]["DESKTOP_STARTUP_ID"].toString().isEmpty());
    }
    const QString opener = qxtest::helperPath("recorder");
    EXPECT_EQ(seen.count({opener, "--opened", docs + "/letter.qxtest"}), 1);
    // Twice, because the quoted and the unquoted command name the same file.
    EXPECT_EQ(seen.count({opener, "--opened", docs + "/my letter.qxtest"}), 2);
    EXPECT_EQ(seen.count({"qxrec", "--viewer", "lonely.qxorphan"}), 1);
    EXPECT_EQ(seen.count({"qxrec", "--viewer", "two words.qxorphan"}), 1);
}

// Modes 0 and 9 lie outside the known ones and must still start the program. Position and size are
// set as well, yet without X11 there is no window to wait for, so no wait may stay pending.
TEST_F(LaunchTest, RunModesStartTheProgramAndWaitForNothingOffX11) {
    for (const int16_t mode : std::initializer_list<int16_t>{1, 2, 3, 4, 0, 9}) {
        ButtonAction a = action("qxrec mode" + QString::number(mode), m_work, mode);
        a.X = 10, a.Y = 20, a.Width = 300, a.Height = 200;
        EXPECT_EQ(LaunchAction(a), "");
    }
    EXPECT_EQ(waitForRecords(6).size(), 6);
    EXPECT_EQ(PendingWindowWaits(), 0);
    EXPECT_EQ(WindowStyleFor(2), 2);
    EXPECT_EQ(WindowStyleFor(3), 3);
    // Of the modes tried, just 2 and 3 keep a style of their own; the others, 4 and negative ones
    // included, fall back to 1.
    for (int mode : {0, 1, 4, 5, -1})
        EXPECT_EQ(WindowStyleFor(mode), 1) << mode;
}

TEST_F(LaunchTest, ManyLaunchesLeaveNoZombieAndNoDescriptor) {
    const auto descriptors = [] {
        // The directory holds one link for each open descriptor. Many lead to pipes or sockets and
        // not to ordinary files, and QDir leaves such entries out without the System flag. The
        // listing's own descriptor is counted both times and cancels out.
        return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size();
    };
    const qsizetype before = descriptors();
    constexpr int kLaunches = 150;
    qxtest::writeFile(m_work + "/doc.qxtest", "x");
    // Every third launch opens the document, so 50 of the 150 go through the default application
    // and 100 start the program directly. Both routes have to clean up.
    for (int i = 0; i < kLaunches; ++i)
        ASSERT_EQ(
            LaunchAction(action(i % 3 ? "qxrec " + QString::number(i) : "doc.qxtest", m_work)), "");
    const QList<QJsonObject> records = waitForRecords(kLaunches);
    ASSERT_EQ(records.size(), kLaunches);
    // A child may hold just the three standard streams; any further number would be a descriptor
    // inherited from the bar.
    for (const QJsonObject& r : records)
        EXPECT_EQ(r["fds"].toArray(), (QJsonArray{0, 1, 2}));
    QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 20000);
    EXPECT_EQ(childProcesses(), 0);
    // Compared only after the children are reaped, so that nothing held for a running child is
    // mistaken for a leak.
    EXPECT_EQ(descriptors(), before);
}
