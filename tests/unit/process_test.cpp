// Command-line splitting, PATH lookup and detached spawning with real child processes.
#include "platform/system/process.h"

#include "platform/system/byte_text.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qxbar;

namespace {

using qxtest::readRecords;
using qxtest::waitForRecords;

// A missing field or one that is no array gives an empty list, so a bad record fails the
// comparison in the test and does not stop the program.
QStringList strings(const QJsonValue& array) {
    QStringList list;
    for (const QJsonValue& v : array.toArray())
        list << v.toString();
    return list;
}

using qxtest::childProcesses;

// The listing may itself hold a descriptor open while it counts, so a single result means little;
// compare two counts taken the same way. QDir::System is needed because links to pipes and sockets
// do not resolve to ordinary files.
int openDescriptorCount() {
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Gives each test its own record file, into which the recorder helper, run as a real child
// process, writes what it was started with.
class SpawnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_record = m_dir.filePath("record.jsonl");
        // Children inherit the environment, and that is how the recorder learns where to write.
        qputenv("QXBAR_RECORD", m_record.toUtf8());
    }
    void TearDown() override {
        qunsetenv("QXBAR_RECORD");
        // Runs the event loop for up to 10 seconds until the children are reaped. Tests here
        // expect exact child counts, so one left over would disturb the next test.
        QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000);
    }
    // The arguments are passed whole, argv[0] included, so the first element is the name the child
    // sees for itself and not its first real argument.
    SpawnResult spawn(const QStringList& args, const QString& dir = QString(),
                      const QByteArray& id = QByteArray()) {
        return SpawnDetached({qxtest::helperPath("recorder"), args, dir, id});
    }
    QTemporaryDir m_dir;
    QString m_record;
};

} // namespace

// Shell operators, substitutions and wildcards come out as plain text: "prog ; rm -rf ~" is five
// arguments. Quoted and bare pieces that touch join into one, so 'it''s' gives its. Within double
// quotes a backslash goes only before a quote, backslash, dollar or backtick; before n it stays.
TEST(SplitCommandLine, SplitsLikeAShellWithoutExpanding) {
    struct {
        const char16_t* line;
        QStringList arguments;
    } cases[] = {
        {u"prog a  b\tc\n", {"prog", "a", "b", "c"}},
        {u"  ", {}},
        {u"'a b' \"c d\" e\\ f", {"a b", "c d", "e f"}},
        {u"'it''s' x'y'z", {"its", "xyz"}},
        {u"'' \"\"", {"", ""}},
        {u"\"a\\\"b\\\\c\\$d\\`e\\n\"", {"a\"b\\c$d`e\\n"}},
        {u"'\\n \"x\"'", {"\\n \"x\""}},
        {u"\\'lone", {"'lone"}},
        {u"prog ; rm -rf ~", {"prog", ";", "rm", "-rf", "~"}},
        {u"prog $(id) `id` $HOME *.c a|b a>b &",
         {"prog", "$(id)", "`id`", "$HOME", "*.c", "a|b", "a>b", "&"}},
        {u"prog \"$(id)\"", {"prog", "$(id)"}},
        {u"Ünïcødé 'ö ä'", {"Ünïcødé", "ö ä"}},
    };
    for (const auto& c : cases) {
        const CommandSplit split = SplitCommandLine(QStringView(c.line));
        // A line of blanks is valid and gives no arguments, so an empty list alone does not tell
        // failure; ok() does.
        EXPECT_TRUE(split.ok()) << QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(split.arguments, c.arguments) << QString::fromUtf16(c.line).toStdString();
    }
}

TEST(SplitCommandLine, TellsWhichArgumentsWereWrittenQuoted) {
    struct {
        const char* line;
        std::vector<bool> quoted;
    } cases[] = {
        {"sh -c \"cat %f\" %f", {false, false, true, false}},
        {"a 'b' c\\ d e\"\"f '' ~", {false, true, true, true, true, false}},
        {"", {}},
        {"a \"open", {}},
    };
    for (const auto& c : cases) {
        QList<bool> quoted{true}; // cleared, whatever it held
        const CommandSplit split = SplitCommandLine(QString::fromUtf8(c.line), Tilde::Keep, quoted);
        // Compared as a vector: QList's own == hands memcmp a null pointer for empty lists.
        EXPECT_EQ(std::vector<bool>(quoted.begin(), quoted.end()), c.quoted) << c.line;
        // Flags and arguments are read by the same index, so their lengths must agree even after a
        // failed split, where both are empty.
        EXPECT_EQ(quoted.size(), split.arguments.size()) << c.line;
        EXPECT_EQ(split.arguments, SplitCommandLine(QString::fromUtf8(c.line)).arguments) << c.line;
    }
}

// In the third line the backslash escapes the last quote, so the string is still open at the end.
// Arguments already split off, such as prog, are dropped as well, so no caller can run half a
// command.
TEST(SplitCommandLine, RejectsUnbalancedQuotesAndTrailingBackslash) {
    for (const char16_t* line :
         {u"prog 'open", u"prog \"open", u"prog \"a\\\"", u"prog a\\", u"'", u"\""}) {
        const CommandSplit split = SplitCommandLine(QStringView(line));
        EXPECT_FALSE(split.ok()) << QString::fromUtf16(line).toStdString();
        EXPECT_TRUE(split.arguments.isEmpty());
    }
}

TEST(SplitCommandLine, QuoteArgumentRoundTrips) {
    const QStringList nasty = {"plain", "with blank", "it's", "\"dq\"",    "back\\slash",
                               "$(x)",  "`y`",        "",     "tab\there", "new\nline",
                               "'",     "a'b'c",      "ü"};
    // Text that needs no quoting comes back unchanged.
    EXPECT_EQ(QuoteArgument("plain/path-1.txt"), "plain/path-1.txt");
    const QString line = "prog " + [&] {
        QStringList quoted;
        for (const QString& n : nasty)
            quoted << QuoteArgument(n);
        return quoted.join(' ');
    }();
    const CommandSplit split = SplitCommandLine(line);
    ASSERT_TRUE(split.ok());
    // Thirteen awkward texts and the program name must give exactly fourteen arguments; an empty
    // text that was not quoted would vanish and shift the rest.
    EXPECT_EQ(split.arguments, QStringList{"prog"} + nasty);
}

// Home directory of a user from the password database, as a shell's ~user gives it.
static QString passwdHome(const char* user) {
    // getpwnam returns storage that a later call may overwrite, so the path is copied out at once.
    // An unknown user gives a null string.
    const struct passwd* entry = ::getpwnam(user);
    return entry ? QString::fromUtf8(entry->pw_dir) : QString();
}

// A tilde counts only as the first character of an argument, and only if nothing up to the first
// slash is quoted. So ~'root' stays as it is, while ~/'a b' expands because its quotes come after
// the slash. An unknown user's tilde is left alone.
TEST(SplitCommandLine, ExpandsALeadingUnquotedTildeAsAShellDoes) {
    qxtest::TempHome home; // HOME points at a temporary directory
    const QString h = home.path();
    const QString root = passwdHome("root");
    ASSERT_FALSE(root.isEmpty());
    struct {
        QString line;
        QStringList arguments;
    } cases[] = {
        {"prog ~", {"prog", h}},
        {"prog ~/x ~/", {"prog", h + "/x", h + "/"}},
        {"~/bin/tool", {h + "/bin/tool"}},
        {"prog ~root ~root/x", {"prog", root, root + "/x"}},
        {"prog ~qxbar-no-such-user/x", {"prog", "~qxbar-no-such-user/x"}},
        {"prog '~' \"~\" \\~ '~'/x", {"prog", "~", "~", "~", "~/x"}},
        {"prog ~'root' ~\"x\"/y", {"prog", "~root", "~x/y"}},
        {"prog a~ --dir=~ x/~", {"prog", "a~", "--dir=~", "x/~"}},
        {"prog ~/'a b'", {"prog", h + "/a b"}},
    };
    for (const auto& c : cases) {
        const CommandSplit split = SplitCommandLine(c.line, Tilde::Expand);
        EXPECT_TRUE(split.ok()) << c.line.toStdString();
        EXPECT_EQ(split.arguments, c.arguments) << c.line.toStdString();
    }
    EXPECT_EQ(SplitCommandLine(u"prog ~/x").arguments, (QStringList{"prog", "~/x"}))
        << "kept unless asked for";
    // ExpandTilde takes plain text, not a command line: blanks have no meaning in it, and only a
    // tilde at the very start is replaced.
    EXPECT_EQ(ExpandTilde("~"), h);
    EXPECT_EQ(ExpandTilde("~/a b"), h + "/a b");
    EXPECT_EQ(ExpandTilde("~root/x"), root + "/x");
    EXPECT_EQ(ExpandTilde("~qxbar-no-such-user"), "~qxbar-no-such-user");
    EXPECT_EQ(ExpandTilde("/a/~"), "/a/~");
    EXPECT_EQ(ExpandTilde(""), "");
    // Without $HOME the password database names the home directory, as in a shell.
    qunsetenv("HOME");
    const struct passwd* self = ::getpwuid(::getuid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(ExpandTilde("~/x"), QString::fromUtf8(self->pw_dir) + "/x");
    EXPECT_EQ(HomeDirectory(), QString::fromUtf8(self->pw_dir));
}

// A start directory that is empty, missing, not a directory or not expandable gives way to the
// home directory, and that to the root. The child then starts somewhere, and a bad setting does
// not stop the launch.
TEST(ChildDirectory, TheStartDirectoryElseHomeElseRoot) {
    qxtest::TempHome home;
    const QString real = home.file("real dir");
    QDir().mkpath(real);
    QDir().mkpath(home.file("x"));
    // Exists but cannot be entered, so a check for mere existence would wrongly accept it.
    const QString file = qxtest::writeFile(home.file("a-file"), "x");
    struct {
        QString startDir;
        QString expected;
    } cases[] = {
        {real, real},
        {"~", home.path()},
        {"~/x", home.file("x")},
        {"", home.path()},
        {home.file("missing"), home.path()},
        {file, home.path()},
        {"~qxbar-no-such-user", home.path()},
        {home.path() + "/" + TextFromBytes("\xef\xbf\xbd dir"), home.path()}, // not made yet
        {home.path() + "/" + TextFromBytes("\xe9 dir"), home.path()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChildDirectory(c.startDir), c.expected) << c.startDir.toStdString();
    // A directory whose name holds a real U+FFFD is entered; one of bytes that are not
    // UTF-8 is not, even when the U+FFFD one is there.
    const QString replacement = home.path() + "/" + TextFromBytes("\xef\xbf\xbd dir");
    QDir().mkpath(replacement);
    EXPECT_EQ(ChildDirectory(replacement), replacement);
    EXPECT_EQ(ChildDirectory(home.path() + "/" + TextFromBytes("\xe9 dir")), home.path());
    // A home directory that does not exist: the root, which always can be entered.
    qputenv("HOME", home.file("gone").toUtf8());
    EXPECT_EQ(ChildDirectory(""), "/");
    EXPECT_EQ(ChildDirectory("~/x"), "/");
    EXPECT_EQ(ChildDirectory(real), real);
}

// The result is the reason for refusal, empty when the arguments can be passed on. A U+FFFD that
// was really in the text is accepted, while text made from bytes that are not UTF-8 is refused,
// although both may look alike on screen.
TEST(ArgumentTextProblem, RefusesZeroCharactersAndBrokenText) {
    EXPECT_EQ(ArgumentTextProblem({"prog", "ü €", ""}), "");
    EXPECT_EQ(ArgumentTextProblem({"prog", QString::fromUtf8("caf\xef\xbf\xbd")}), "");
    const QString zero = ArgumentTextProblem({"prog", QStringLiteral("a") + QChar(0) + "b"});
    EXPECT_TRUE(zero.contains("zero character")) << zero.toStdString();
    const QString fromBytes = TextFromBytes("caf\xe9");
    // 0xD800 is half of a surrogate pair; followed by x it is no character and has no UTF-8 form.
    for (const QString& bad : {fromBytes, QString(QChar(0xD800)) + "x"}) {
        const QString why = ArgumentTextProblem({"prog", bad});
        EXPECT_TRUE(why.contains("not valid UTF-8")) << why.toStdString();
    }
}

TEST(FindProgram, SearchesPathLikeExecvp) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first"), second = dir.filePath("second");
    QDir().mkpath(first);
    QDir().mkpath(second);
    qxtest::writeFile(first + "/qxtool", "not executable");
    qxtest::writeFile(second + "/qxtool", "#!/bin/sh\n");
    ::chmod(QFile::encodeName(second + "/qxtool").constData(), 0755);
    qxtest::writeFile(first + "/qxdoc", "not executable");
    QDir().mkpath(first + "/qxdir");
    const QByteArray savedPath = qgetenv("PATH");
    // PATH holds just these two directories, so no installed program can answer for the test
    // names. It is put back at the end for the tests that follow.
    qputenv("PATH", (first + ":" + second).toUtf8());

    EXPECT_EQ(FindProgram("qxtool").path, second + "/qxtool"); // skips the non-executable one
    // A file was found but may not be run, which is told apart from nothing found at all. A
    // directory of the right name, as qxdir, counts as nothing found.
    EXPECT_EQ(FindProgram("qxdoc").error, EACCES);
    EXPECT_EQ(FindProgram("qxdir").error, ENOENT);
    EXPECT_EQ(FindProgram("qxnothing").error, ENOENT);
    EXPECT_EQ(FindProgram("").error, ENOENT);
    // A name with a slash is never looked up on PATH; it is relative to the directory.
    EXPECT_EQ(FindProgram("second/qxtool", dir.path()).path, second + "/qxtool");
    // This file has no execute bit and its path is still returned: with a slash in the name the
    // file is not checked for that here, and starting it would report the error.
    EXPECT_EQ(FindProgram("./qxtool", first).path, first + "/qxtool");
    // A trailing slash asks for a directory, so the regular file of that name does not match.
    EXPECT_EQ(FindProgram("qxtool/", dir.path()).error, ENOENT);
    EXPECT_EQ(FindProgram("/nonexistent/qxtool").error, ENOENT);
    qputenv("PATH", savedPath);
}

TEST_F(SpawnTest, ChildGetsArgumentsDirectoryEnvironmentAndNothingElse) {
    // Descriptors without close-on-exec and an ignored signal must not reach the child.
    const int leaky = ::open("/dev/null", O_RDONLY);
    // 0, 1 and 2 must already be taken, or the leaky descriptor would pass for one of the child's
    // standard three.
    ASSERT_GE(leaky, 3);
    // A second copy at a high number shows that closing only the first few descriptors is not
    // enough. dup2 never carries over close-on-exec, so this copy would survive exec too.
    const int leakyDup = ::dup2(leaky, 200);
    // An ignored signal stays ignored across exec, unlike a handler, which exec resets. In the
    // mask read below signal n is bit n - 1, so SIGPIPE, 13, would show as 0x1000.
    auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    qputenv("DESKTOP_STARTUP_ID", "stale-id");

    const QString work = m_dir.filePath("work dir");
    QDir().mkpath(work);
    const QStringList args = {"recorder", "a b", "'q'", "$(x)", "", "ü"};
    const SpawnResult result = spawn(args, work, "qxbar-test_TIME0");
    ASSERT_TRUE(result.ok()) << ErrorText(result.error).toStdString();

    // The child has its own signal settings, environment and descriptors by now, so undoing the
    // parent's cannot change what it records.
    std::signal(SIGPIPE, oldPipe);
    qunsetenv("DESKTOP_STARTUP_ID");
    ::close(leaky);
    ::close(leakyDup);

    const QList<QJsonObject> records = waitForRecords(m_record, 1);
    ASSERT_EQ(records.size(), 1);
    const QJsonObject& r = records[0];
    EXPECT_EQ(r["pid"].toInteger(), result.pid);
    // The child is a direct one, with no process in between, so this process must reap it itself.
    EXPECT_EQ(r["ppid"].toInteger(), ::getpid());
    // A session whose id equals the child's pid means the child leads it, so it is cut off from
    // the bar's terminal and its signals.
    EXPECT_EQ(r["sid"].toInteger(), result.pid); // its own session
    EXPECT_EQ(strings(r["argv"]), args);
    EXPECT_EQ(r["cwd"].toString(), work);
    EXPECT_EQ(r["env"]["DESKTOP_STARTUP_ID"].toString(), "qxbar-test_TIME0");
    EXPECT_EQ(r["fds"].toArray(), (QJsonArray{0, 1, 2}));
    EXPECT_EQ(r["stdin"].toString(), "/dev/null");
    // Signals 1..31; glibc's own real-time signals above them it sets up itself.
    EXPECT_EQ(r["sigign"].toString().toULongLong(nullptr, 16) & 0x7fffffffULL, 0u);
}

// The bar's own token was for its own start: a child gets the one asked for it, or none.
TEST_F(SpawnTest, ActivationTokenIsTheChildsOwnOrNone) {
    qputenv("XDG_ACTIVATION_TOKEN", "stale-token");
    qputenv("QXBAR_RECORD_ENV", "XDG_ACTIVATION_TOKEN");
    // The second token is empty: the stale one must then be removed from the child's environment
    // and not passed on.
    const QByteArray tokens[] = {"fresh-token", QByteArray()};
    for (const QByteArray& token : tokens) {
        SpawnRequest request{qxtest::helperPath("recorder"), {"recorder"}, QString(), {}};
        request.activationToken = token;
        ASSERT_TRUE(SpawnDetached(request).ok());
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("QXBAR_RECORD_ENV");
    // The two children run side by side and may write in either order, so the values are sorted
    // before they are compared.
    QList<QJsonObject> records = waitForRecords(m_record, 2);
    ASSERT_EQ(records.size(), 2);
    QStringList seen;
    // An unset variable is kept apart from an empty one: a child given an empty token would add ""
    // here and fail the comparison.
    for (const QJsonObject& r : records)
        seen.append(r["env"]["XDG_ACTIVATION_TOKEN"].isNull()
                        ? QStringLiteral("(none)")
                        : r["env"]["XDG_ACTIVATION_TOKEN"].toString());
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"(none)", "fresh-token"}));
}

TEST_F(SpawnTest, NoStartupIdMeansNoneInherited) {
    qputenv("DESKTOP_STARTUP_ID", "stale-id");
    ASSERT_TRUE(spawn({"recorder"}).ok());
    qunsetenv("DESKTOP_STARTUP_ID");
    const QList<QJsonObject> records = waitForRecords(m_record, 1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0]["env"]["DESKTOP_STARTUP_ID"].isNull());
    // With no directory given the child stays in the parent's; falling back to the home directory
    // is ChildDirectory's work, not SpawnDetached's.
    EXPECT_EQ(records[0]["cwd"].toString(), QDir::currentPath());
}

TEST_F(SpawnTest, FailuresReportErrnoAndLeaveNoChild) {
    const QString plain = qxtest::writeFile(m_dir.filePath("plain.txt"), "text");
    // Gets the execute bit but is neither a binary nor a script with a #! line, so exec itself
    // fails with ENOEXEC. The file must not be handed to a shell instead.
    const QString garbage = qxtest::writeFile(m_dir.filePath("garbage"), "\x01\x02\x03\x04");
    ::chmod(QFile::encodeName(garbage).constData(), 0755);
    struct {
        QString program;
        QString dir;
        int error;
    } cases[] = {
        {m_dir.path(), QString(), EACCES}, // a directory
        {plain, QString(), EACCES},        // not executable
        {garbage, QString(), ENOEXEC},     // executable, but no program
        {m_dir.filePath("missing"), QString(), ENOENT},
        {qxtest::helperPath("recorder"), m_dir.filePath("missing"), ENOENT},
        {qxtest::helperPath("recorder"), plain, ENOTDIR}, // a file as working directory
        {QString(), QString(), ENOENT},
    };
    for (const auto& c : cases) {
        // Errors from the child's side, such as a failed change of directory or exec, must come
        // back in this result, and no pid may be given for a child that never ran the program.
        const SpawnResult result = SpawnDetached({c.program, {"x"}, c.dir, {}});
        EXPECT_EQ(result.error, c.error) << c.program.toStdString();
        EXPECT_EQ(result.pid, -1);
    }
    EXPECT_EQ(ErrorText(EACCES), "Permission denied");
    // No event loop runs between the failed starts and this check, so a child that could not start
    // must already be reaped when SpawnDetached returns.
    EXPECT_EQ(UnreapedChildren(), 0);
    EXPECT_EQ(childProcesses(), 0);
}

// A zero character would cut the text short and broken text would reach the child altered, so
// EILSEQ is returned before any child is made. Program, arguments and working directory are held
// to the same rule.
TEST_F(SpawnTest, TextThatWouldArriveChangedStartsNothing) {
    const QString recorder = qxtest::helperPath("recorder");
    const QString zero = QStringLiteral("a") + QChar(0) + "b";
    const QString broken = QString(QChar(0xD800)) + "x";
    const QString replaced = TextFromBytes("caf\xe9");
    // Each bad text in the program path, an argument and the working directory.
    const SpawnRequest cases[] = {
        {recorder + zero, {"recorder"}, QString(), {}},
        {recorder + broken, {"recorder"}, QString(), {}},
        {recorder, {"recorder", "ok", zero}, QString(), {}},
        {recorder, {"recorder", replaced}, QString(), {}},
        {recorder, {broken}, QString(), {}},
        {recorder, {"recorder"}, m_dir.path() + zero, {}},
        {recorder, {"recorder"}, m_dir.path() + "/" + replaced, {}},
    };
    for (const SpawnRequest& c : cases) {
        const SpawnResult result = SpawnDetached(c);
        EXPECT_EQ(result.error, EILSEQ)
            << c.program.toStdString() << " " << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.pid, -1);
    }
    EXPECT_EQ(childProcesses(), 0);
    // No record at all shows that the refused requests did not run with changed text either.
    EXPECT_TRUE(readRecords(m_record).isEmpty());
    // A real U+FFFD is text like any other and arrives as its UTF-8.
    const QString fffd = QString::fromUtf8("caf\xef\xbf\xbd");
    ASSERT_TRUE(SpawnDetached({recorder, {"recorder", fffd}, QString(), {}}).ok());
    const QList<QJsonObject> records = qxtest::waitForRecords(m_record, 1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(qxtest::argvOf(records[0]), (QStringList{"recorder", fffd}));
}

TEST_F(SpawnTest, ManyChildrenAreAllReapedWithoutLeakingDescriptors) {
    const int descriptorsBefore = openDescriptorCount();
    constexpr int kChildren = 200;
    QSet<qint64> started;
    int exited = 0;
    // ChildEvents is shared and outlives this test, while the slot refers to locals here. The
    // connection ends with context, which is declared after started and exited and so goes before
    // them.
    QObject context;
    QObject::connect(ChildEvents::instance(), &ChildEvents::childExited, &context,
                     [&](qint64 pid, int status) {
                         // The pid is entered only after spawn() has returned, so childExited has
                         // to come later from the event loop; sent from within the call, it would
                         // find the pid unknown.
                         EXPECT_TRUE(started.contains(pid));
                         EXPECT_TRUE(WIFEXITED(status));
                         ++exited;
                     });
    for (int i = 0; i < kChildren; ++i) {
        const SpawnResult result = spawn({"recorder", QString::number(i)});
        ASSERT_TRUE(result.ok());
        started.insert(result.pid);
    }
    // The loop above handles no events, so all 200 exits may be waiting here. Several exits can
    // arrive as one SIGCHLD, so every finished child must be collected, not one for each signal.
    QTRY_COMPARE_WITH_TIMEOUT(exited, kChildren, 20000);
    EXPECT_EQ(UnreapedChildren(), 0);
    EXPECT_EQ(childProcesses(), 0); // no zombie left
    // Whatever a start opens in the parent must be closed again; one descriptor left for each
    // start would make this 200 too high.
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    EXPECT_EQ(waitForRecords(m_record, kChildren).size(), kChildren);
}

TEST_F(SpawnTest, ChildrenThatOutliveTheCallAreReapedLater) {
    qputenv("QXBAR_RECORD_STAY_MS", "300");
    const SpawnResult result = spawn({"recorder"});
    // Can be unset at once, since the running child has its own copy of the environment.
    qunsetenv("QXBAR_RECORD_STAY_MS");
    ASSERT_TRUE(result.ok());
    // The child stays for 300 ms and no events have been handled yet, so it is still counted.
    // Starting a program does not wait for its end.
    EXPECT_EQ(UnreapedChildren(), 1);
    EXPECT_EQ(childProcesses(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000);
    EXPECT_EQ(childProcesses(), 0);
}

// Both names end in "my prog", so the ids must differ by something other than the name. The
// directory is dropped and the blank becomes a hyphen, which gives "-my-prog-". The part after
// _TIME is where startup notification looks for the launch time.
TEST(StartupId, IsUniqueAndCarriesTheLaunchTime) {
    const QByteArray a = NewStartupId("/usr/bin/my prog"), b = NewStartupId("my prog");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("qxbar-" + QByteArray::number(::getpid()) + '-'));
    EXPECT_TRUE(a.contains("-my-prog-"));
    EXPECT_TRUE(a.contains("_TIME"));
    EXPECT_FALSE(a.contains(' '));
}
