// The session service: which command ends the session for each way, what qxbar-session is
// told, and, on a private X server, the other applications asked to close first.
#include "launching/leave_windows.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/session.h"
#include "platform/system/program.h"
#include "platform/x11/windows.h"
#include "session_recording.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar;
using qxtest::SessionRecording;

namespace {

struct Message {
    QString text;
    int style;
    QString title;
};

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            m_messages.append({text, style, title});
            return IDOK;
        });
    }
    void TearDown() override { SetMessageHandler({}); }

    // A directory of programs that stand in for the desktop's own (loginctl, systemctl,
    // terminals), each the recorder under that name; PATH then holds only this directory.
    void fakeDesktopPrograms() {
        const QString bin = m_home.file("fakebin");
        QDir().mkpath(bin);
        for (const char* name : {"loginctl", "systemctl", "x-terminal-emulator", "xterm"})
            QFile::link(SessionRecording::recorder(), bin + '/' + name);
        m_rec.set("PATH", bin);
        for (const char* way : {"EXIT", "RESTART", "REBOOT", "EXITRUN"})
            m_rec.unset(QByteArray("QXBAR_") + way + "_COMMAND");
    }

    qxtest::TempHome m_home;
    SessionRecording m_rec{m_home.path()};
    QList<Message> m_messages;
};

} // namespace

TEST_F(SessionTest, EachWayRunsItsCommand) {
    struct {
        int code;
        QStringList call;
    } cases[] = {
        {EW_EXITWINDOWS, {"exit"}},
        {EW_RESTARTWINDOWS, {"restart"}},
        {EW_REBOOTSYSTEM, {"reboot"}},
        {7, {"exit"}}, // any other code exits, as ExitWindows did
    };
    for (const auto& c : cases) {
        m_rec.clear();
        EXPECT_EQ(ExitWindows(c.code), 1);
        EXPECT_EQ(m_rec.waitCalls(1), QList<QStringList>{c.call}) << c.code;
    }
    EXPECT_FALSE(SessionEnding());
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SessionTest, ExitAndRunGetsProgramAndParametersLiterally) {
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_home.path()); // where a shell would have made its files
    const QString program = "/opt/dos tools/run me";
    EXPECT_EQ(ExitWindowsExec(program, "-a 'b c' ; rm -rf ~ $(touch PWNED) `touch PWNED2` > out"),
              1);
    EXPECT_EQ(m_rec.waitCalls(1),
              (QList<QStringList>{{"exitrun", program, "-a", "b c", ";", "rm", "-rf", "~",
                                   "$(touch", "PWNED)", "`touch", "PWNED2`", ">", "out"}}));
    m_rec.settledCalls();
    EXPECT_FALSE(QFileInfo::exists(m_home.file("PWNED")));
    EXPECT_FALSE(QFileInfo::exists(m_home.file("out")));
    m_rec.clear();
    EXPECT_EQ(ExitWindowsExec("/bin/prog", ""), 1);
    EXPECT_EQ(m_rec.waitCalls(1), (QList<QStringList>{{"exitrun", "/bin/prog"}}));
    QDir::setCurrent(before);
}

TEST_F(SessionTest, BadCommandsAreReportedAndNothingEnds) {
    struct {
        QByteArray setting;
        QString value;
        int code;
        QString shown; // part of the message text
    } cases[] = {
        {"QXBAR_REBOOT_COMMAND", "/nonexistent/reboot-now", EW_REBOOTSYSTEM,
         "QXBAR_REBOOT_COMMAND: /nonexistent/reboot-now: No such file or directory"},
        {"QXBAR_EXIT_COMMAND", "logout 'unclosed", EW_EXITWINDOWS, "unmatched quote"},
        {"QXBAR_RESTART_COMMAND", QDir::tempPath(), EW_RESTARTWINDOWS, "Permission denied"},
    };
    for (const auto& c : cases) {
        m_messages.clear();
        m_rec.set(c.setting, c.value);
        EXPECT_EQ(ExitWindows(c.code), 1) << c.setting.constData();
        ASSERT_EQ(m_messages.size(), 1) << c.setting.constData();
        EXPECT_TRUE(m_messages[0].text.startsWith("Could not end the session: "));
        EXPECT_TRUE(m_messages[0].text.contains(c.shown)) << m_messages[0].text.toStdString();
        EXPECT_EQ(m_messages[0].style, 16);
        EXPECT_EQ(m_messages[0].title, "Error Exiting Windows");
    }
    m_messages.clear();
    EXPECT_EQ(ExitWindowsExec("/bin/prog", "\"half"), 1);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].text.contains("unmatched quote"));
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
}

TEST_F(SessionTest, AnEmptySettingTurnsThatWayOff) {
    m_rec.set("QXBAR_EXIT_COMMAND", "  ");
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 1);
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
    EXPECT_TRUE(m_messages.isEmpty());
}

// The tests run on the offscreen platform: a bar that is shown on no display must not end
// the desktop session it happens to be started from.
TEST_F(SessionTest, DefaultsAreNotUsedWithoutADisplay) {
    ASSERT_FALSE(OnX11());
    fakeDesktopPrograms();
    OverrideProgramPath(SessionRecording::recorder());
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 1);
    EXPECT_EQ(ExitWindows(EW_REBOOTSYSTEM), 1);
    EXPECT_EQ(ExitWindows(EW_RESTARTWINDOWS), 1);
    EXPECT_EQ(ExitWindowsExec("/bin/prog", "x"), 1);
    OverrideProgramPath(QString());
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
    EXPECT_FALSE(SessionEnding());
}

// ---- under qxbar-session: the bar's event loop ends with the status for the script ----

// Runs in a child process started by the test below (it ends the event loop it runs).
TEST(SessionScriptChild, EndsTheEventLoop) {
    const QByteArray code = qgetenv("QXBAR_TEST_CHILD_CODE");
    if (code.isEmpty())
        GTEST_SKIP() << "runs as a child of SessionScriptMode.StatusAndRunFile";
    // The program above hands over how it unloads; ending the session must use it.
    int unloads = 0;
    SessionProgram program;
    program.endProgram = [&unloads] { ++unloads; };
    SetSessionProgram(std::move(program));
    QTimer::singleShot(0, [&] {
        const int c = code.toInt(nullptr, 0);
        if (c == EW_EXITANDRUN)
            ExitWindowsExec("/usr/local/bin/dos prog", "-x 'two words' $HOME");
        else
            ExitWindows(c);
    });
    const int status = qApp->exec();
    SetSessionProgram({});
    printf("status=%d ending=%d unloads=%d\n", status, SessionEnding() ? 1 : 0, unloads);
}

QByteArray zeroTerminated(const QList<QByteArray>& words) {
    QByteArray bytes;
    for (const QByteArray& w : words)
        bytes += w + '\0';
    return bytes;
}

TEST(SessionScriptMode, StatusAndRunFile) {
    qxtest::TempHome home;
    SessionRecording rec(home.path());
    const QString runFile = home.file("runtime/qxbar-session.run");
    struct {
        int code;
        int status;
        QByteArray run; // the run file afterwards; empty: not written
    } cases[] = {
        {EW_EXITWINDOWS, 0, {}},
        {EW_RESTARTWINDOWS, 10, {}},
        {EW_REBOOTSYSTEM, 11, {}},
        {EW_EXITANDRUN, 12,
         zeroTerminated({"/usr/local/bin/dos prog", "-x", "two words", "$HOME"})},
    };
    for (const auto& c : cases) {
        QFile::remove(runFile);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QXBAR_SESSION", "1");
        env.insert("QXBAR_SESSION_RUNFILE", runFile);
        env.insert("QXBAR_TEST_CHILD_CODE", QString::number(c.code));
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(home.path());
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SessionScriptChild.EndsTheEventLoop"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out =
            QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("status=%1 ending=1 unloads=1").arg(c.status)))
            << c.code << out.toStdString();
        EXPECT_EQ(qxtest::readFile(runFile), c.run) << c.code;
    }
    EXPECT_TRUE(rec.settledCalls().isEmpty()); // the script does the ending, not a command
}

// ---- on a private X server (run by tests/e2e/exit_windows_test.sh) ---------------------

namespace {

// One stubborn_client process; killed when the object goes.
class Client {
  public:
    Client(const QString& dir, const QString& name, const QStringList& options) {
        m_ready = dir + '/' + name + ".ready";
        m_log = dir + '/' + name + ".log";
        m_process.start(qxtest::helperPath("stubborn_client"),
                        options + QStringList{"--title", name, "--ready", m_ready, "--log", m_log});
    }
    ~Client() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The window id once the window is mapped, 0 when it did not map in 10 s.
    quint32 window() {
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(m_ready) && !deadline.hasExpired())
            m_process.waitForFinished(20);
        return qxtest::readFile(m_ready).trimmed().toUInt();
    }
    int requests() const { return int(qxtest::readFile(m_log).count("delete\n")); }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool waitGone() {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000);
    }
    void kill() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

  private:
    QProcess m_process;
    QString m_ready, m_log;
};

// The window manager's client list, read by xprop rather than by the code under test.
QList<quint32> clientList() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST"});
    xprop.waitForFinished(5000);
    QList<quint32> ids;
    static const QRegularExpression hex("0x[0-9a-fA-F]+");
    for (const auto& m : hex.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())))
        ids << m.captured().toUInt(nullptr, 16);
    return ids;
}

bool waitListed(const QList<quint32>& windows) {
    const QDeadlineTimer deadline(10000);
    auto listed = [&] {
        const QList<quint32> list = clientList();
        return std::all_of(windows.begin(), windows.end(),
                           [&](quint32 w) { return list.contains(w); });
    };
    while (!listed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return listed();
}

bool waitForClients(int count) {
    const QDeadlineTimer deadline(10000);
    while (OtherClientWindows().size() != count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return OtherClientWindows().size() == count;
}

class SessionOnX11 : public SessionTest {
  protected:
    void SetUp() override {
        if (!OnX11() || qgetenv("QXBAR_X11_SESSION_TESTS") != "1")
            GTEST_SKIP() << "needs the private X server of e2e.exit_windows_test";
        // Never ask the windows of somebody's desktop to close. The clients of the test before
        // may still be leaving the window manager's list on a busy machine.
        if (!waitForClients(0))
            GTEST_SKIP() << "the display has other clients: not a private server";
        SessionTest::SetUp();
        // The bar's own window is neither asked nor waited for.
        m_own.setWindowTitle("own window");
        m_own.resize(100, 40);
        m_own.show();
    }
    std::unique_ptr<Client> client(const QString& name, const QStringList& options = {}) {
        return std::make_unique<Client>(m_home.path(), name, options);
    }

    quint32 ownWindow() const { return quint32(m_own.winId()); }

    QWidget m_own;
};

} // namespace

TEST_F(SessionOnX11, RefusingApplicationKeepsTheSession) {
    auto closer = client("closer", {"--close"});
    auto stubborn = client("stubborn");
    ASSERT_NE(closer->window(), 0u);
    ASSERT_NE(stubborn->window(), 0u);
    ASSERT_TRUE(waitForClients(2));
    ASSERT_TRUE(waitListed({closer->window(), stubborn->window(), ownWindow()}));

    bool ticked = false; // the bar handles its events while it waits
    QTimer::singleShot(300, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 0);
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(closer->waitGone());
    EXPECT_EQ(closer->requests(), 1);
    EXPECT_EQ(stubborn->requests(), 1);
    EXPECT_TRUE(stubborn->running());
    EXPECT_TRUE(m_own.isVisible());
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());

    // Once the stubborn one has gone the next request ends the session at once.
    stubborn->kill();
    ASSERT_TRUE(waitForClients(0));
    clock.restart();
    EXPECT_EQ(ExitWindows(EW_REBOOTSYSTEM), 1);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(m_rec.waitCalls(1), QList<QStringList>{{"reboot"}});
    EXPECT_TRUE(m_own.isVisible());
    EXPECT_TRUE(clientList().contains(ownWindow()));
}

TEST_F(SessionOnX11, AllClosingApplicationsLetTheSessionEnd) {
    auto a = client("first", {"--close"});
    auto b = client("second", {"--close"});
    ASSERT_NE(a->window(), 0u);
    ASSERT_NE(b->window(), 0u);
    ASSERT_TRUE(waitForClients(2));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ExitWindowsExec("/usr/bin/mc", "-a"), 1);
    EXPECT_LT(clock.elapsed(), 1400); // done when the last one went, not at the time-out
    EXPECT_TRUE(a->waitGone());
    EXPECT_TRUE(b->waitGone());
    EXPECT_EQ(m_rec.waitCalls(1), (QList<QStringList>{{"exitrun", "/usr/bin/mc", "-a"}}));
}

TEST_F(SessionOnX11, LeaveWindowsReportsTheRefusal) {
    auto stubborn = client("stubborn");
    ASSERT_NE(stubborn->window(), 0u);
    ASSERT_TRUE(waitForClients(1));
    int questions = 0;
    SetMessageHandler([&](const QString& text, int style, const QString& title) {
        if (style & 4)
            ++questions;
        m_messages.append({text, style, title});
        return IDYES;
    });
    // A second request while the first waits does nothing.
    QTimer::singleShot(300, [] { LeaveWindows(EW_REBOOTSYSTEM, true); });
    LeaveWindows(EW_RESTARTWINDOWS, false);
    EXPECT_EQ(questions, 0);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].text, "One (or more) application(s) refused to terminate.");
    EXPECT_EQ(m_messages[0].style, 16);
    EXPECT_EQ(m_messages[0].title, "Error Exiting Windows");
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
}

TEST_F(SessionOnX11, DocksAreLeftAloneAndDeafWindowsCountAsRefusing) {
    auto dock = client("dock", {"--dock"});
    ASSERT_NE(dock->window(), 0u);
    ASSERT_TRUE(waitListed({dock->window(), ownWindow()}));
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 1);
    EXPECT_EQ(m_rec.waitCalls(1), QList<QStringList>{{"exit"}});
    EXPECT_EQ(dock->requests(), 0);

    auto deaf = client("deaf", {"--no-protocols", "--close"});
    ASSERT_NE(deaf->window(), 0u);
    ASSERT_TRUE(waitListed({deaf->window()}));
    ASSERT_TRUE(waitForClients(1));
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 0);
    EXPECT_EQ(deaf->requests(), 0); // never sent what it does not take
    EXPECT_TRUE(deaf->running());   // and never killed
    EXPECT_EQ(m_rec.settledCalls().size(), 1);
}

TEST_F(SessionOnX11, AWayTurnedOffClosesNothing) {
    auto closer = client("closer", {"--close"});
    ASSERT_NE(closer->window(), 0u);
    ASSERT_TRUE(waitForClients(1));
    m_rec.set("QXBAR_EXIT_COMMAND", "");
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 1);
    EXPECT_EQ(ExitWindows(EW_REBOOTSYSTEM), 1); // the reboot's command still runs
    EXPECT_EQ(m_rec.waitCalls(1), QList<QStringList>{{"reboot"}});
    EXPECT_EQ(closer->requests(), 1); // asked once, by the reboot alone
}

TEST_F(SessionOnX11, DefaultCommandsOfADesktop) {
    fakeDesktopPrograms();
    m_rec.set("XDG_SESSION_ID", "c42");
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 1);
    m_rec.unset("XDG_SESSION_ID");
    m_rec.set("USER", "tester");
    EXPECT_EQ(ExitWindows(EW_EXITWINDOWS), 1);
    EXPECT_EQ(ExitWindows(EW_REBOOTSYSTEM), 1);
    EXPECT_EQ(ExitWindowsExec("/opt/prog", "one 'two three'"), 1);
    auto calls = m_rec.waitCalls(4);
    ASSERT_EQ(calls.size(), 4);
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (QList<QStringList>{{"-e", "/opt/prog", "one", "two three"},
                                         {"reboot"},
                                         {"terminate-session", "c42"},
                                         {"terminate-user", "tester"}}));
    // Which program got which: the terminal is x-terminal-emulator, found first.
    for (const QStringList& full : m_rec.fullCalls()) {
        if (full.value(1) == "-e") {
            EXPECT_EQ(QFileInfo(full[0]).fileName(), "x-terminal-emulator");
        }
    }
}
