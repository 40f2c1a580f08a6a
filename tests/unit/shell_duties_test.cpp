// The bar as shell: system.ini matching, WIN.INI load= and run=, the start-up group.
#include "buttonbar/shell_duties.h"

#include "launching/launching.h"

#include "platform/system/process.h"
#include "platform/system/program.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar;

namespace {

// The program seems to live in <home>/bin/qxbar; recorders named rec-* stand on PATH.
struct World {
    // Must stay the first member: members are initialised in declaration order, and record is
    // built from home.
    qxtest::TempHome home;
    QString windows = qEnvironmentVariable("QXBAR_WINDOWS_DIR");
    QString record = home.file("record.jsonl");

    // Process-wide state is changed here: the program path, PATH, QXBAR_RECORD and the bar's
    // IniPath. It stays in force for every test in this program that runs later.
    World() {
        const QString bin = home.file("bin");
        QDir().mkpath(bin);
        OverrideProgramPath(bin + "/qxbar");
        // One recorder stands behind four names, so the first argument in a record tells which
        // entry was launched.
        for (const char* name : {"rec-load1", "rec-load2", "rec-run", "rec-group"})
            QFile::link(qxtest::helperPath("recorder"), bin + '/' + name);
        // bin comes first, so that a bare name such as rec-run resolves to its link there.
        qputenv("PATH", bin.toUtf8() + ":/usr/bin:/bin");
        qputenv("QXBAR_RECORD", record.toUtf8());
        config().IniPath = home.file("bar.ini");
    }
};

World& world() {
    // Built on the first call and shared from then on. Files that a test leaves behind are
    // therefore still there for the next one until SetUp removes them.
    static std::unique_ptr<World> one = std::make_unique<World>();
    return *one;
}

void writeIni(const QString& path, const QString& text) {
    // QString::replace changes the string in place, hence the copy. The text must come with bare
    // \n, since a \r\n would turn into \r\r\n.
    QString crlf = text;
    qxtest::writeFile(path, crlf.replace("\n", "\r\n").toUtf8());
}

struct Started {
    QStringList argv;
    QString cwd;
    int order; // the startup id's launch counter
};

// Waits for count records and returns them in the order they were launched.
QList<Started> waitForStarts(int count) {
    QList<Started> starts;
    // After ten seconds the records found so far are returned, possibly fewer than count, so
    // callers check the size before they index.
    QDeadlineTimer deadline(10000);
    // Captures the digits between a hyphen and _TIME: an id ending in "-12_TIME" gives 12. An id
    // without that pattern gives an empty capture, which toInt turns into 0.
    static const QRegularExpression counter("-(\\d+)_TIME");
    for (;;) {
        // Each pass reads the whole file again, so the records of the pass before must go or they
        // would be counted twice.
        starts.clear();
        for (const QByteArray& line : qxtest::readFile(world().record).split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            Started s;
            for (const QJsonValue& v : r["argv"].toArray())
                s.argv << v.toString();
            s.cwd = r["cwd"].toString();
            s.order = counter.match(r["env"]["DESKTOP_STARTUP_ID"].toString()).captured(1).toInt();
            starts << s;
        }
        // With count 0 this ends after a single read, so an empty result alone doesn't prove that
        // nothing was launched; the tests check UnreapedChildren for that.
        if (starts.size() >= count || deadline.hasExpired())
            break;
        QTest::qWait(5);
    }
    // The recorders are separate processes and may write in any order, so the order of the lines
    // says nothing about the order of the launches.
    std::sort(starts.begin(), starts.end(),
              [](const Started& a, const Started& b) { return a.order < b.order; });
    return starts;
}

QList<QStringList> argvs(const QList<Started>& starts) {
    QList<QStringList> list;
    for (const Started& s : starts)
        list << s.argv;
    return list;
}

class ShellDuties : public ::testing::Test {
  protected:
    void SetUp() override {
        // Makes sure the environment and IniPath are set before the lines below use them.
        world();
        QFile::remove(world().record);
        // Goes by the directory listing and not by fixed names, because the tests write system.ini
        // in more than one letter case.
        for (const QString& f : QDir(world().windows).entryList(QDir::Files))
            QFile::remove(world().windows + '/' + f);
        QFile::remove(config().IniPath);
    }
    // Waits until the children of this test are gone, so that a late recorder can't write into the
    // record of the next test.
    void TearDown() override { QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000); }
    void writeWinIni(const QString& load, const QString& run) {
        writeIni(world().windows + "/WIN.INI", "[windows]\nload=" + load + "\nrun=" + run + "\n");
    }
};

} // namespace

TEST_F(ShellDuties, ShellEntryNamesThisProgram) {
    const QString dir = ProgramDirectory();
    // A bare name is cut at its first dot and compared without regard to case: "QxBar.sh.old"
    // becomes "QxBar" and matches, while ".qxbar" leaves an empty name and fails. With a path, the
    // directory must match exactly too. "qx" and "qxbar2" show that sharing a beginning isn't
    // enough.
    struct {
        QString shell;
        bool matches;
    } cases[] = {
        {"qxbar", true},
        {"QXBAR.EXE", true},
        {"QxBar.sh.old", true}, // the name up to its first dot
        {dir + "/qxbar", true},
        {dir + "/qxbar.exe", true},
        {dir + "/", false},
        {"/usr/bin/qxbar", false},
        {dir.toUpper() + "/qxbar", false}, // a Linux path names one directory only
        {"progman.exe", false},
        {"qxbar2", false},
        {"qx", false},
        {"", false},
        {".qxbar", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsShellEntry(c.shell), c.matches) << c.shell.toStdString();
}

TEST_F(ShellDuties, NotTheShellDoesNothing) {
    // Both lists and the group hold startable programs, so a StartAsShell that went ahead by
    // mistake would leave children to count.
    writeWinIni("rec-load1", "rec-run");
    writeIni(config().IniPath,
             "[Options]\nStartupGroup=QXBAR\n[Startup]\n00=G,rec-group,,NORMAL\n");
    EXPECT_FALSE(StartAsShell()); // no system.ini at all
    writeIni(world().windows + "/system.ini", "[boot]\nshell=progman.exe\n");
    EXPECT_FALSE(StartAsShell());
    writeIni(world().windows + "/system.ini", "[boot]\nshell=/elsewhere/qxbar\n");
    EXPECT_FALSE(StartAsShell());
    EXPECT_EQ(UnreapedChildren(), 0); // nothing was spawned
}

TEST_F(ShellDuties, TheShellRunsLoadRunAndTheStartupGroupInOrder) {
    // The file name and the shell value are in mixed case, and another section stands before
    // [boot], so the lookup has to cope with all three.
    writeIni(world().windows + "/System.Ini", "[386Enh]\nx=1\n[boot]\nshell=QXBAR.EXE\n");
    writeWinIni("rec-load1 rec-load2", "rec-run");
    const QString dirA = world().home.file("group a"), dirB = world().home.file("group b");
    QDir().mkpath(dirA);
    QDir().mkpath(dirB);
    // Keys run in the order they stand in the file, not in their numeric order.
    writeIni(config().IniPath, "[Options]\nStartupGroup=QXBAR\n[Startup]\n"
                               "01=B,rec-group second," +
                                   dirB +
                                   ",MIN\n"
                                   "00=A,rec-group first," +
                                   dirA + ",CUSTOM,1,2,3,4\n");
    EXPECT_TRUE(StartAsShell());
    // Three starts come from WIN.INI, load= before run=, and two from the group.
    const QList<Started> starts = waitForStarts(5);
    ASSERT_EQ(starts.size(), 5);
    EXPECT_EQ(argvs(starts), (QList<QStringList>{{"rec-load1"},
                                                 {"rec-load2"},
                                                 {"rec-run"},
                                                 {"rec-group", "second"},
                                                 {"rec-group", "first"}}));
    EXPECT_EQ(starts[3].cwd, dirB);
    EXPECT_EQ(starts[4].cwd, dirA);
}

TEST_F(ShellDuties, AProgramThatCannotStartEndsItsList) {
    // The value is split at single blanks and the list stops at the first piece that can't start;
    // what was started before it keeps running.
    struct {
        QString load;
        QList<QStringList> started;
    } cases[] = {
        {"rec-load1 nosuch rec-load2", {{"rec-load1"}}},
        {"rec-load1  rec-load2", {{"rec-load1"}}}, // two blanks make an empty piece
        {"nosuch rec-load1", {}},
        {"  rec-load1 ", {{"rec-load1"}}}, // the profile trims the value
        {"rec-load1 rec-load2", {{"rec-load1"}, {"rec-load2"}}},
    };
    for (const auto& c : cases) {
        QFile::remove(world().record);
        writeWinIni(c.load, "");
        RunWinIniList("load", 2);
        // Counted before waitForStarts, whose waiting runs the event loop and may let finished
        // children be reaped.
        EXPECT_EQ(UnreapedChildren(), c.started.size()) << c.load.toStdString();
        EXPECT_EQ(argvs(waitForStarts(int(c.started.size()))), c.started) << c.load.toStdString();
        // The next row counts children from zero, so none may be left over from this one.
        QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000);
    }
    RunWinIniList("run", 1); // an empty value starts nothing
    RunWinIniList("nokey", 1);
    EXPECT_EQ(UnreapedChildren(), 0);
}

TEST_F(ShellDuties, StartupGroupRunsOnlyWhenOneIsSet) {
    const QString items = "[Startup]\n00=G,rec-group one,,NORMAL\n01=H,rec-group two,,NORMAL\n";
    // The null entry leaves the key out altogether, while the empty string writes "StartupGroup="
    // with no value. Neither may start the items, which are present in each round.
    for (const char* group : std::initializer_list<const char*>{"NONE", "none", "", nullptr}) {
        QString options = "[Options]\n";
        if (group)
            options += QStringLiteral("StartupGroup=%1\n").arg(group);
        writeIni(config().IniPath, options + items);
        RunStartupGroup();
        EXPECT_EQ(UnreapedChildren(), 0) << (group ? group : "(missing)");
    }
    // The reverse case: a group is set, but its section has no items.
    writeIni(config().IniPath, "[Options]\nStartupGroup=QXBAR\n[Startup]\n");
    RunStartupGroup();
    EXPECT_EQ(UnreapedChildren(), 0);

    // The value only switches the group on. The items still come from [Startup], not from a
    // section called "My Group".
    writeIni(config().IniPath, "[Options]\nStartupGroup=My Group\n" + items);
    RunStartupGroup();
    EXPECT_EQ(argvs(waitForStarts(2)),
              (QList<QStringList>{{"rec-group", "one"}, {"rec-group", "two"}}));
}
