// The bar window's close request, restart hand-over and resize rule, on a real frmBar.
#include "buttonbar/frm_bar.h"

#include "model/button_tooltips.h"
#include "model/settings.h"
#include "platform/desktop/help.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form_support.h"
#include "platform/system/process.h"
#include "platform/system/program.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

using namespace qxbar;

namespace {

// Drives a real frmBar without a user. SetUp resets the shared settings, replaces the message box
// by a recording handler and replaces the program by the recorder. Each test then closes a bar and
// checks three traces: the questions in m_asked, the tag left in m_tagAfter and the start records
// in m_record.
class frmBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // config() and bar() are shared by the whole process, so both are reset here or a value
        // from one test would reach the next. IniPath is set after the reset because the reset
        // would wipe it.
        config() = Settings{};
        config().IniPath = qxtest::writeFile(m_home.file("qxbar.ini"), "[Options]\r\n");
        bar() = BarState{};
        m_record = m_home.file("record.jsonl");
        // Set in this process's environment so that a started child inherits it; records() reads
        // the same path.
        qputenv("QXBAR_RECORD", m_record.toUtf8());
        // A restart starts "the program": here the recorder stands in for it.
        OverrideProgramPath(qxtest::helperPath("recorder"));
        // Notes each message as title|style|text and returns m_answer as it stands at that moment,
        // so a test can change its answer between two closes.
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            m_asked << QStringLiteral("%1|%2|%3").arg(title).arg(style).arg(text);
            return m_answer;
        });
    }
    void TearDown() override {
        // The handler captured this fixture, so it has to be out before the fixture is destroyed.
        SetMessageHandler({});
        OverrideProgramPath(QString());
        qunsetenv("QXBAR_RECORD");
    }
    // Closes a fresh bar the way the program's own code does; true when it went.
    bool closeBar(const QString& tag = QString()) {
        frmBar window({});
        window.show();
        // The tag must be in place before close(): the close request reads it, and "Restart" turns
        // a quit into a restart.
        SetTag(&window, tag);
        window.close();
        // The window is a local and is gone once this returns, so the tag is copied out for the
        // test to check.
        m_tagAfter = Tag(&window);
        return window.lastCloseAccepted();
    }
    // A restarted program runs as its own process and may write its record after close() has
    // returned, hence the wait of up to five seconds.
    QList<QJsonObject> records(int atLeast) {
        return qxtest::waitForRecords(m_record, atLeast, 5000);
    }

    qxtest::TempHome m_home;
    QString m_record;
    QStringList m_asked;
    int m_answer = IDYES;
    QString m_tagAfter;
};

} // namespace

// Three closes in turn: no question, a refused question, an accepted one. The tag "Something" is
// not "Restart", so it still takes the quit path, and the refusal clears it as well.
TEST_F(frmBarTest, QuitAsksOnlyWhenConfigured) {
    config().ConfirmBarExit = false;
    EXPECT_TRUE(closeBar());
    EXPECT_TRUE(m_asked.isEmpty());

    config().ConfirmBarExit = true;
    m_answer = IDNO;
    EXPECT_FALSE(closeBar("Something"));
    // One entry, though two bars were closed: the first close asked nothing. The 20 in the middle
    // is the style number the handler was given.
    EXPECT_EQ(m_asked, QStringList{"EXIT QXBAR|20|Do you really want to \r\nquit QXBar"});
    EXPECT_EQ(m_tagAfter, "");
    m_answer = IDYES;
    EXPECT_TRUE(closeBar());
    EXPECT_TRUE(records(0).isEmpty()) << "a plain quit starts nothing";
}

TEST_F(frmBarTest, RestartHandsOverToANewInstance) {
    config().ConfirmBarRestart = true;
    m_answer = IDNO;
    EXPECT_FALSE(closeBar("Restart"));
    EXPECT_EQ(m_asked, QStringList{"EXIT QXBAR|20|Do you really want to \r\nRESTART QXBAR"});
    EXPECT_EQ(m_tagAfter, "") << "a refused restart clears the tag";

    // Emptied so that the isEmpty() check below speaks of the second close alone.
    m_asked.clear();
    config().ConfirmBarRestart = false;
    config().ConfirmBarExit = true; // a restart is no quit: no quit question
    EXPECT_TRUE(closeBar("Restart"));
    EXPECT_TRUE(m_asked.isEmpty());
    const QList<QJsonObject> started = records(1);
    ASSERT_EQ(started.size(), 1);
    const QJsonArray argv = started[0]["argv"].toArray();
    // Three entries: the program itself, the switch and the path as a single argument.
    ASSERT_EQ(argv.size(), 3);
    EXPECT_EQ(argv[1].toString(), "/I");
    EXPECT_EQ(argv[2].toString(), config().IniPath);
}

// The path holds a space, an apostrophe and double quotes, each of which would break it up or
// change it if it went through an unquoted command line. mid(1) drops the program's own name.
TEST_F(frmBarTest, RestartPassesTheIniPathAsOneArgument) {
    config().ConfirmBarRestart = false;
    config().IniPath = qxtest::writeFile(m_home.file("dir x/it's \"b\".ini"), "[Options]\r\n");
    EXPECT_TRUE(closeBar("Restart"));
    const QList<QJsonObject> started = records(1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(qxtest::argvOf(started[0]).mid(1), (QStringList{"/I", config().IniPath}));
}

// A bar that cannot start its successor stays: closing would leave no bar at all.
TEST_F(frmBarTest, ARestartThatCannotStartKeepsTheBar) {
    config().ConfirmBarRestart = false;
    // The folder "gone" is not created, so the start has to fail.
    OverrideProgramPath(m_home.file("gone/qxbar"));
    EXPECT_FALSE(closeBar("Restart"));
    ASSERT_EQ(m_asked.size(), 1);
    // The message goes on with a reason after the last colon, so just its beginning is compared.
    EXPECT_TRUE(m_asked[0].startsWith(
        "EXIT QXBAR|16|Could not start QXBar again: " + m_home.file("gone/qxbar") + ": "))
        << m_asked[0].toStdString();
    EXPECT_EQ(m_tagAfter, "");
}

// As the shell, the bar answers a restart by reading its file again in place: the close is
// refused, no question is needed and the new count shows in config().
TEST_F(frmBarTest, AsTheShellARestartReloadsTheSameFile) {
    const QString ini = qxtest::writeFile(m_home.file("dir x/b.ini"),
                                          "[Options]\r\nNum_Buttons=3\r\nUse_HotKey=NO\r\n");
    // A decoy: a path cut at its space would name this file and give 5 buttons, so the 3 below
    // shows that the whole path was read.
    qxtest::writeFile(m_home.file("dir"), "[Options]\r\nNum_Buttons=5\r\n");
    config().IniPath = ini;
    bar().bShellAtStart = true;
    EXPECT_FALSE(closeBar("Restart"));
    bar().bShellAtStart = false;
    EXPECT_EQ(config().IniPath, ini);
    EXPECT_EQ(config().NumButtons, 3);
    EXPECT_EQ(m_tagAfter, "");
}

TEST_F(frmBarTest, TheCommandLineKeepsEachArgument) {
    const QStringList arguments{"/I", "dir x/it's.ini", "--x"};
    frmBar window(arguments);
    EXPECT_EQ(window.Arguments(), arguments);
    // A round trip: CommandLine() joins the arguments into one string and SplitCommandLine must
    // give back the same list, blank and apostrophe included.
    EXPECT_EQ(SplitCommandLine(window.CommandLine()).arguments, arguments);
}

TEST(ButtonToolTips, NamesEachSetActionWithItsClick) {
    ActionTable actions;
    // Two entries, for buttons 0 and 1, which is why button 2 below has no lines. The indices are
    // mouse button (1 left, 2 right, 3 middle), shift state (0 none, 1 Shift, 2 Alt) and bar
    // button.
    actions.resize(2);
    actions(1, 0, 1).Name = "Terminal";
    actions(2, 0, 1).Name = "Files";
    actions(3, 0, 1).CommandLine = "gedit"; // no name: the command line
    actions(1, 1, 1).Name = "XTerm";
    actions(3, 2, 1).Name = "<b>Top</b> & co";
    actions(2, 1, 1).Name = "  "; // blank: not set
    struct {
        int button;
        bool rightForMenus;
        QStringList lines;
    } cases[] = {
        {1,
         false,
         {"Left: Terminal", "Right: Files", "Middle: gedit", "Shift+Left: XTerm",
          "Alt+Middle: <b>Top</b> & co"}},
        // The plain right click opens the menu then: it runs no action.
        {1,
         true,
         {"Left: Terminal", "Middle: gedit", "Shift+Left: XTerm", "Alt+Middle: <b>Top</b> & co"}},
        {0, false, {}},
        {2, false, {}}, // no entry
        {-1, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ButtonToolTipLines(actions, c.button, c.rightForMenus), c.lines) << c.button;
    // The button's key comes last, as the chord's canonical text; a value naming none is left out.
    const QStringList withKey = ButtonToolTipLines(actions, 1, false, " ctrl+alt+1 ");
    // Five action lines and the key line.
    EXPECT_EQ(withKey.size(), 6);
    EXPECT_EQ(withKey.back(), "Key: Ctrl+Alt+1");
    EXPECT_EQ(ButtonToolTipLines(actions, 0, false, "Meta+T"), QStringList{"Key: Meta+T"});
    EXPECT_EQ(ButtonToolTipLines(actions, 1, false, "Ctrl+Banana"), cases[0].lines);

    QTextDocument shown;
    shown.setHtml(ButtonToolTipText({"Left: a  b", "Alt+Left: <i>x</i>"}));
    // Non-breaking blanks are turned into plain ones first. What counts is that the double blank
    // and the angle brackets survive the trip through HTML.
    EXPECT_EQ(shown.toPlainText().replace(QChar::Nbsp, ' '), "Left: a  b\nAlt+Left: <i>x</i>");
    EXPECT_EQ(ButtonToolTipText({}), "");
}

// What a hovered button shows, asked of the real button element, before and after the
// tables change as a reload changes them.
TEST_F(frmBarTest, AHoveredButtonShowsItsActions) {
    config().NumButtons = 3;
    config().ButtonActions.resize(3);
    config().ButtonActions(1, 0, 1).Name = "Terminal";
    config().ButtonActions(1, 1, 1).Name = "XTerm";
    frmBar window({});
    window.CreateButtons(3);
    EXPECT_TRUE(window.testAttribute(Qt::WA_AlwaysShowToolTips));
    // Sends the tooltip event straight to the button and reads the text it leaves. The text is
    // made when the event arrives, so a changed table shows at the next hover.
    auto hover = [&](int index) {
        QWidget* button = window.imgButton(index);
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(button, &event);
        QTextDocument shown;
        shown.setHtml(button->toolTip());
        return shown.toPlainText().replace(QChar::Nbsp, ' ');
    };
    EXPECT_EQ(hover(1), "Left: Terminal\nShift+Left: XTerm");
    EXPECT_EQ(hover(2), "");
    // Entries are indexed by button number: the first belongs to button 0, and button 2 has none.
    config().ButtonKeys = {"", "Ctrl+Alt+1"};
    EXPECT_EQ(hover(1), "Left: Terminal\nShift+Left: XTerm\nKey: Ctrl+Alt+1");
    EXPECT_EQ(hover(2), "") << "no key of its own";
    config().ButtonActions(1, 0, 2).Name = "Files";
    config().ButtonKeys = {"", "Ctrl+Alt+1", "ctrl+alt+1"};
    EXPECT_EQ(hover(2), "Left: Files") << "button 1 keeps the chord both name";
    EXPECT_EQ(hover(1), "Left: Terminal\nShift+Left: XTerm\nKey: Ctrl+Alt+1");
    config().ButtonKeys.clear();
    // Resizing to the same size empties the table: Terminal, XTerm and Files are gone below.
    config().ButtonActions.resize(3);
    config().ButtonActions(3, 2, 2).Name = "Editor";
    EXPECT_EQ(hover(1), "");
    EXPECT_EQ(hover(2), "Alt+Middle: Editor");
}

TEST_F(frmBarTest, F1OnTheBarOpensTheContents) {
    frmBar window({});
    window.show();
    window.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &window);
    // A help window left open earlier would satisfy the checks below without F1 doing anything.
    if (HelpWindow())
        HelpWindow()->close();
    // Goes in through Qt's platform layer as a real key would. Synchronous delivery means the help
    // window must exist by the next line.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            window.windowHandle(), type, Qt::Key_F1, Qt::NoModifier);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_EQ(HelpWindow()->findChild<QTextBrowser*>()->source().fileName(), "index.html");
    EXPECT_EQ(HelpContext(&window), 0);
    HelpWindow()->close();
}

TEST_F(frmBarTest, AsTheShellClosingLeavesTheSessionInstead) {
    bar().bShellAtStart = true;
    config().ConfirmWinExit = true;
    // The answer has to be No: the question is about ending the session, not about closing one
    // window.
    m_answer = IDNO;
    EXPECT_FALSE(closeBar());
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_TRUE(m_asked[0].startsWith("EXIT WINDOWS|20|Do you really want to end "))
        << m_asked[0].toStdString();
    bar().bShellAtStart = false;
}

TEST_F(frmBarTest, MaximisedBarIsRestoredAtOnce) {
    frmBar window({});
    window.show();
    window.setWindowState(Qt::WindowMaximized);
    // Read with no event loop in between, so the bar must undo the state within the call itself.
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}
