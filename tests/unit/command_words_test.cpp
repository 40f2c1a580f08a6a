// The command words on a real (offscreen) bar: moves, reloads, the session words, the bar's
// own close and restart, help, editing the INI file, and what is launched instead.
#include "buttonbar/command_words.h"
#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "model/settings.h"
#include "platform/desktop/help.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form.h"
#include "platform/ini/profile.h"
#include "platform/system/program.h"
#include "session_recording.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar;
using qxtest::SessionRecording;

namespace {

// Counts what a re-arrangement or a reload does to the bar window: a reload hides it, a
// re-arrangement to another location moves or resizes it in place.
class HideCounter : public QObject {
  public:
    // Hide, Move and Resize events share this one count, and a single re-arrangement may raise it
    // several times. The tests set it to 0 before a step and ask only whether it is still 0
    // afterwards.
    int hides = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::Hide || t == QEvent::Move || t == QEvent::Resize)
            ++hides;
        // False hands the event on to the bar, so counting does not change how the bar behaves.
        return false;
    }
};

// Gives the label and the command line the same text. A word that was not recognised by its label
// would then be launched as a program, and RunButtonAction would answer with an error text instead
// of the empty string the tests expect.
ButtonAction named(const QString& name) {
    ButtonAction action;
    action.Name = name;
    action.CommandLine = name;
    return action;
}

class CommandWordsTest : public ::testing::Test {
  protected:
    // The program path is overridden before the configuration is loaded, because LoadConfiguration
    // with an empty name finds the INI file beside the program. A failed ASSERT here makes gtest
    // skip the test body, but TearDown still runs.
    void SetUp() override {
        m_programDir = m_home.file("opt/qxbar");
        QDir().mkpath(m_programDir);
        OverrideProgramPath(m_programDir + "/qxbar");
        // The tests build on these values: the bar starts at location 1, and both leaving and
        // restarting it ask first.
        m_ini = qxtest::writeFile(m_programDir + "/qxbar.ini",
                                  "[Options]\r\nNum_Buttons=3\r\nLocation=1\r\n"
                                  "Confirm_Bar_Exit=YES\r\nConfirm_Bar_Restart=YES\r\n");
        // Stands in for the message box: each message is kept as "title|style|text" and answered
        // at once with m_answer, so no test waits for a user.
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            m_messages << QStringLiteral("%1|%2|%3").arg(title).arg(style).arg(text);
            return m_answer;
        });
        m_bar = std::make_unique<frmBar>(QStringList{});
        ASSERT_TRUE(LoadConfiguration("", 0));
        ASSERT_EQ(config().IniPath, m_ini);
        // Installed after the first load, so the events of that load are not counted.
        m_bar->installEventFilter(&m_hides);
    }
    // The bar is destroyed while the message handler is still in place, so anything it reports on
    // its way out is recorded rather than shown. The handler captures this fixture and has to be
    // removed before the fixture is gone.
    void TearDown() override {
        if (QWidget* help = HelpWindow())
            help->close();
        m_bar.reset();
        SetMessageHandler({});
        OverrideProgramPath(QString());
    }

    // Declared before the recorder, which is built from its path. Members are destroyed in reverse
    // order, so the directory also outlives the recorder.
    qxtest::TempHome m_home;
    SessionRecording m_rec{m_home.path()};
    QString m_programDir, m_ini;
    QStringList m_messages;
    // No is the answer unless a test changes it, so a question that is asked ends neither the bar
    // nor the session.
    int m_answer = IDNO;
    std::unique_ptr<frmBar> m_bar;
    HideCounter m_hides;
};

} // namespace

// The rows run in order and each starts from the location the one before left behind. After "move
// qxbar left" the location is 4, and the three malformed words that follow must leave it at 4.
// Case does not matter, but a trailing space or a missing direction does. Even a malformed word
// returns an empty string, so it is not launched as a program.
TEST_F(CommandWordsTest, MoveWordsChangeTheLocationInMemoryOnly) {
    struct {
        QString name;
        int location;
        bool arranged;
    } cases[] = {
        {"MOVE QXBAR TOP", 1, false}, // already there: not arranged again
        {"move qxbar left", 4, true},
        {"MOVE QXBAR DIAGONAL", 4, false},
        {"MOVE QXBAR ", 4, false},
        {"MOVE QXBAR LEFT ", 4, false},
        {"MOVE QXBAR RIGHT", 2, true},
        {"MOVE QXBAR BOTTOM", 3, true},
        {"MOVE QXBAR FLOAT HORIZONTAL", 5, true},
        {"MOVE QXBAR FLOAT VERTICAL", 6, true},
        {"MOVE QXBAR FIXED HORIZONTAL", 7, true},
        {"Move QXBar Fixed Vertical", 8, true},
        {"MOVE QXBAR TOP", 1, true},
    };
    for (const auto& c : cases) {
        m_hides.hides = 0;
        EXPECT_EQ(RunButtonAction(named(c.name)), "");
        EXPECT_EQ(config().BarLocation, c.location) << c.name.toStdString();
        // The first and the last row use the same word: at location 1 it does nothing, while
        // coming from location 8 it has to move the bar.
        EXPECT_EQ(m_hides.hides > 0, c.arranged) << c.name.toStdString();
        EXPECT_TRUE(m_bar->isVisible());
    }
    // Leaving a floating location saves the float position; the location itself is not stored.
    EXPECT_EQ(GetPrivateProfileString("Options", "Location", "", 250, m_ini), "1");
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(CommandWordsTest, ReloadTakesTheNameAsWritten) {
    // The mixed case of the file name matters: on a case-sensitive file system only the exact
    // spelling opens it.
    const QString other = qxtest::writeFile(m_home.file("elsewhere/Other.ini"),
                                            "[Options]\r\nNum_Buttons=2\r\nLocation=3\r\n");
    // Without a name, or with nothing but a space after it, the word does nothing: the same INI
    // file stays loaded and the bar gets no event.
    for (const char* name : {"/I", "/I "}) {
        m_hides.hides = 0;
        EXPECT_EQ(RunButtonAction(named(name)), "");
        EXPECT_EQ(config().IniPath, m_ini) << name;
        EXPECT_EQ(m_hides.hides, 0) << name; // nothing was reloaded
    }
    EXPECT_EQ(RunButtonAction(named("/i " + other)), "");
    EXPECT_EQ(config().IniPath, other); // OTHER.INI would have named another file
    // Location 3 and two buttons stand only in the other file, so these values show that it was
    // really read and not just named.
    EXPECT_EQ(config().BarLocation, 3);
    EXPECT_EQ(config().NumButtons, 2);
    EXPECT_TRUE(m_bar->isVisible());
    // A file that does not exist falls back to the default one.
    EXPECT_EQ(RunButtonAction(named("/I " + m_home.file("missing.ini"))), "");
    EXPECT_EQ(config().IniPath, m_ini);
}

TEST_F(CommandWordsTest, SessionWordsLeaveWithTheirConfirmation) {
    const QString end = "EXIT WINDOWS|20|Do you really want to end \r\nyour Windows session?";
    const QString restart =
        "EXIT WINDOWS|20|Do you really want to restart\r\n your Windows session?";
    const QString reboot = "EXIT WINDOWS|20|Do you really want to reboot \r\nyour computer?";
    // Each flag governs its own words: EXIT WINDOWS and EXIT AND RUN ask when confirmExit is set,
    // RESTART WINDOWS when confirmRestart is. REBOOT SYSTEM asks even with both off. A row without
    // a question must run its command at once, and a row with one must run nothing, as the answer
    // is No.
    struct {
        const char* word;
        bool confirmExit, confirmRestart;
        QString question; // empty: none
        QString command;  // what ends the session with the answer No; empty: nothing
    } cases[] = {
        {"EXIT WINDOWS", true, true, end, ""},
        {"exit windows", false, true, "", "exit"},
        {"RESTART WINDOWS", true, true, restart, ""},
        {"RESTART WINDOWS", true, false, "", "restart"},
        {"REBOOT SYSTEM", false, false, reboot, ""},
        {"EXIT AND RUN", true, false, end, ""},
    };
    m_answer = IDNO;
    for (const auto& c : cases) {
        m_messages.clear();
        m_rec.clear();
        // The flags are set in the loaded configuration itself, so no reload is needed between the
        // rows.
        config().ConfirmWinExit = c.confirmExit;
        config().ConfirmWinRestart = c.confirmRestart;
        EXPECT_EQ(RunButtonAction(named(c.word)), "");
        EXPECT_EQ(m_messages, c.question.isEmpty() ? QStringList{} : QStringList{c.question})
            << c.word;
        if (c.command.isEmpty())
            EXPECT_TRUE(m_rec.settledCalls().isEmpty()) << c.word;
        else
            EXPECT_EQ(m_rec.waitCalls(1), QList<QStringList>{{c.command}}) << c.word;
    }
}

TEST_F(CommandWordsTest, ExitAndRestartGoThroughTheBarsCloseRequest) {
    m_answer = IDNO; // both are confirmed in this INI file; No keeps the bar
    EXPECT_EQ(RunButtonAction(named("EXIT QXBAR")), "");
    EXPECT_EQ(m_messages, QStringList{"EXIT QXBAR|20|Do you really want to \r\nquit QXBar"});
    EXPECT_FALSE(m_bar->lastCloseAccepted());
    // Cleared so that the next comparison sees the restart question alone. Both questions carry
    // the title EXIT QXBAR, and only their text tells them apart.
    m_messages.clear();
    EXPECT_EQ(RunButtonAction(named("RESTART QXBAR")), "");
    EXPECT_EQ(m_messages, QStringList{"EXIT QXBAR|20|Do you really want to \r\nRESTART QXBAR"});
    EXPECT_FALSE(m_bar->lastCloseAccepted());
    EXPECT_EQ(Tag(m_bar.get()), ""); // the refused restart cleared its request
    EXPECT_TRUE(m_bar->isVisible());
}

TEST_F(CommandWordsTest, MinimizeAndTheWordsThatOnlyOpenWindows) {
    // The About is modal: it is closed once it shows, which lets its word return.
    QTimer closer;
    bool aboutShown = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The form can be found before it is on screen, so it is unloaded only once it is visible.
        if (Form* about = FindOpenForm("About QX's Button Bar"); about && about->isVisible()) {
            aboutShown = true;
            about->Unload();
        }
    });
    closer.start(20);
    for (const char* word :
         {"SELECT PROGRAM", "ENTER PROGRAM", "ABOUT QXBAR", "CONFIGURE QXBAR", "MENU", "menu"})
        EXPECT_EQ(RunButtonAction(named(word)), "") << word; // run inside, never launched
    EXPECT_TRUE(aboutShown);
    for (const char* caption : {"Select File To Run", "Enter Program to Run"}) {
        // These two windows are not modal: their words have returned and the forms are still open,
        // to be found by caption and unloaded here.
        Form* form = FindOpenForm(caption);
        ASSERT_TRUE(form) << caption;
        EXPECT_TRUE(form->Unload());
    }
    // Checked first, so that the minimized state below can only come from the word.
    EXPECT_FALSE(m_bar->isMinimized());
    EXPECT_EQ(RunButtonAction(named("minimize")), "");
    EXPECT_TRUE(m_bar->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
}

// Command words are looked for in the label only. Here the label is "Bye", so EXIT WINDOWS is
// taken for a program name: the launch fails with a text, no question is asked and no session
// command runs.
TEST_F(CommandWordsTest, AWordInTheCommandLineIsLaunchedUnderItsLabel) {
    ButtonAction action;
    action.Name = "Bye";
    action.CommandLine = "EXIT WINDOWS";
    EXPECT_FALSE(RunButtonAction(action).isEmpty()); // no program of that name
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
}

TEST_F(CommandWordsTest, HelpOpensThePageOfTheActiveWindow) {
    QWidget dialog;
    InstallF1Help(&dialog, 800);
    dialog.show();
    dialog.activateWindow();
    // Activation arrives through the event loop some time after the request. The wait is bounded:
    // 200 rounds of up to 20 ms of events and 5 ms of sleep, about 5 seconds at most.
    for (int i = 0; i < 200 && QApplication::activeWindow() != &dialog; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
    // The page follows from the context number of the active window: 800 leads to
    // enter_program.html.
    EXPECT_EQ(RunButtonAction(named("QXBAR HELP")), "");
    ASSERT_NE(HelpWindow(), nullptr);
    auto* browser = HelpWindow()->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_EQ(browser->source().fileName(), "enter_program.html");
    // The tutorial ignores the active window's number, and it appears in the browser found above,
    // so the help window is reused.
    EXPECT_EQ(RunButtonAction(named("QXBAR TUTORIAL")), "");
    EXPECT_EQ(browser->source().fileName(), "tutorial.html");
}

// The INI file opens in the default application of its type, started in the program's
// directory; the recorder plays that application.
TEST_F(CommandWordsTest, EditIniFileOpensTheDefaultApplication) {
    // Registers the recorder as an application for text/plain, the type through which the INI file
    // finds its editor. The %f in Exec becomes the file's path, which gives the recorded arguments
    // "edit" and m_ini.
    qxtest::writeFile(m_home.file("data/applications/qxbar-test-editor.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=" +
                          qxtest::helperPath("recorder").toUtf8() +
                          " edit %f\n"
                          "MimeType=text/plain;\n");
    qxtest::writeFile(m_home.file("config/mimeapps.list"),
                      "[Default Applications]\ntext/plain=qxbar-test-editor.desktop\n");
    EXPECT_EQ(RunButtonAction(named("EDIT INI FILE")), "");
    ASSERT_EQ(m_rec.waitCalls(1), (QList<QStringList>{{"edit", m_ini}}));
    EXPECT_EQ(m_rec.records()[0]["cwd"].toString(), m_programDir);
    EXPECT_TRUE(m_messages.isEmpty());

    // Nothing is reported when it cannot be opened.
    config().IniPath = m_home.file("gone.ini");
    EXPECT_EQ(RunButtonAction(named("EDIT INI FILE")), "");
    EXPECT_TRUE(m_messages.isEmpty());
    // Still the one call from the first attempt: the missing file started nothing.
    EXPECT_EQ(m_rec.settledCalls().size(), 1);
}
