// The About window on the offscreen platform: its layout, the animation over 40 ticks, the
// figures fed through a test source, and each of its nine buttons.
#include "dialogs/frm_about.h"

#include "../unit/session_recording.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/about_frames.h"
#include "model/settings.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/help.h"
#include "platform/desktop/messagebox.h"
#include "platform/system/program.h"
#include "test_support.h"

#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qxbar;
using qxtest::SessionRecording;

namespace {

// Figures the test sets; counts how often they are read.
class FedFigures : public SystemFiguresSource {
  public:
    // The source keeps the two addresses and copies nothing, so a figure a test changes after the
    // window has opened turns up at the next Read. Both must stay valid as long as the window that
    // owns the source.
    explicit FedFigures(SystemFigures* figures, int* reads) : m_figures(figures), m_reads(reads) {}
    SystemFigures Read() override {
        ++*m_reads;
        return *m_figures;
    }

  private:
    SystemFigures* m_figures;
    int* m_reads;
};

// Each test starts from fresh settings and a fresh bar state, with a recorder for session commands
// and a message handler that notes every question and answers with m_answer.
class frmAboutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // config() and bar() outlive a single test, so both are reset here. IniPath has to be set
        // after the reset, which would otherwise wipe it.
        config() = Settings{};
        config().IniPath = qxtest::writeFile(m_home.file("qxbar.ini"), "[Options]\r\n");
        bar() = BarState{};
        m_figures.kernelRelease = "6.1.0-18-amd64";
        m_figures.machine = "x86_64";
        m_figures.windowSystem = "X11";
        m_figures.xResourcesFree = 99;
        m_figures.memoryHeadroom = 40;
        m_figures.memoryAvailable = 4194304;
        // The handler reads m_answer when a question comes, so a test can change the answer at any
        // point. It captures the fixture, which is why TearDown takes it out again.
        SetMessageHandler([this](const QString& text, int, const QString&) {
            m_asked << text;
            return m_answer;
        });
    }
    void TearDown() override {
        // A window closed by one of its buttons deletes itself and leaves the guarded pointer
        // null. Only a window that is still open is deleted here.
        if (m_form)
            delete m_form.data();
        SetMessageHandler({});
        SetFileDialogHook({});
    }
    frmAbout* open() {
        // The plain new has no owner: m_form only watches the window. It goes through its own
        // buttons or through TearDown.
        m_form = new frmAbout(std::make_unique<FedFigures>(&m_figures, &m_reads));
        m_form->Show(); // modeless here, so that the test goes on
        return m_form;
    }

    qxtest::TempHome m_home;
    // Has to stay below m_home, because members are initialised in the order of declaration and
    // this one uses its path.
    SessionRecording m_rec{m_home.path()};
    SystemFigures m_figures;
    int m_reads = 0;
    QStringList m_asked;
    int m_answer = IDYES;
    QPointer<frmAbout> m_form;
};

} // namespace

TEST_F(frmAboutTest, OpeningShowsFiguresAndPlacesTheButtons) {
    frmAbout* form = open();
    EXPECT_EQ(form->windowTitle(), "About QX's Button Bar");
    // Of the kernel release only the first two numbers are shown: 6.1.0-18-amd64 becomes 6.1.
    EXPECT_EQ(form->lblSystem->Caption(), "Linux 6.1, x86_64, X11 Mode");
    // The available memory is given in bytes and shown in KB with a thousands comma: 4194304 /
    // 1024 = 4096, shown as 4,096.
    EXPECT_EQ(form->lblResources->Caption(), "99 %  Free\n40 %  Free\n\n4,096 KB Free");
    EXPECT_TRUE(form->tmrSmile->isActive());
    EXPECT_EQ(form->tmrSmile->interval(), 150);

    const QStringList captions{"&OK",
                               "&Quit",
                               "&Restart",
                               "&Setup",
                               "&Help",
                               "Quit &Windows",
                               "R&estart Windows",
                               "Re&boot System",
                               "E&xit && Run..."};
    for (int i = 0; i <= 8; ++i) {
        // An assertion that ends the test, since the lines below use the pointer.
        ASSERT_TRUE(form->btnAbout(i)) << i;
        EXPECT_EQ(form->btnAbout(i)->text(), captions[i]);
        EXPECT_TRUE(form->btnAbout(i)->isVisible());
        // Every caption fits its button.
        EXPECT_GE(form->btnAbout(i)->width(), form->btnAbout(i)->sizeHint().width()) << i;
    }
    // Upper buttons 540 twips apart, lower ones 450, right edges in line.
    const double scale = double(form->btnAbout(6)->y() - form->btnAbout(5)->y()) * 15 / 450;
    // The window may be laid out larger than its nominal size, so the lower spacing serves as the
    // measure. With buttons 5 and 6 30 pixels apart the scale is 30 * 15 / 450 = 1, and 36 pixels
    // between buttons 0 and 1 give 540 twips. The tolerance of 15 twips is one pixel at that
    // scale.
    EXPECT_NEAR((form->btnAbout(1)->y() - form->btnAbout(0)->y()) * 15 / scale, 540, 15);
    EXPECT_EQ(form->btnAbout(0)->geometry().right(), form->btnAbout(5)->geometry().right());
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(form->btnAbout(i)->x(), form->btnAbout(0)->x());
    for (int i = 6; i <= 8; ++i)
        EXPECT_EQ(form->btnAbout(i)->x(), form->btnAbout(5)->x());
    EXPECT_LT(form->btnAbout(4)->geometry().bottom(), form->btnAbout(5)->y());
    // The etched line: grey, and a white copy one pixel lower.
    ASSERT_TRUE(form->effectLine(1));
    EXPECT_EQ(form->effectLine(1)->y(), form->effectLine(0)->y() + 1);
    EXPECT_EQ(form->effectLine(1)->BorderColor(), QColor(255, 255, 255));
    EXPECT_EQ(form->effectLine(0)->BorderColor(), QColor(128, 128, 128));
    EXPECT_EQ(form->imgSmily(4)->size(), QSize(32, 32));
}

TEST_F(frmAboutTest, FramesOverFortyTicks) {
    frmAbout* form = open();
    // Ticks from the running timer would mix with the counted ones and shift the sequence.
    form->tmrSmile->stop(); // the test ticks by hand
    QTest::mouseClick(form->imgSmily(4), Qt::LeftButton);
    ASSERT_TRUE(form->bAnimate);
    EXPECT_EQ(form->imgSmily(4)->picture(), AboutFrame(0));
    std::vector<int> shown;
    for (int i = 0; i < 40; ++i) {
        form->tmrSmile_Timer();
        // Stays -1 when the picture is none of the four frames, so a foreign picture fails the
        // comparison below instead of passing as frame 0.
        int frame = -1;
        for (int f = 0; f <= 3; ++f)
            if (form->imgSmily(4)->picture() == AboutFrame(f))
                frame = f;
        shown.push_back(frame);
    }
    // One cycle is 20 ticks, 3 seconds at 150 ms: up to frame 3, held there for three ticks, back
    // down, then at rest on frame 0 for twelve. Forty ticks must give it twice, which also checks
    // that the count wraps without a skipped or doubled tick.
    const std::vector<int> cycle{0, 1, 2, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<int> both = cycle;
    both.insert(both.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(shown, both);

    // A second click returns to the bar's picture (none here: no bar) and stops the frames.
    QTest::mouseClick(form->imgSmily(4), Qt::LeftButton);
    EXPECT_FALSE(form->bAnimate);
    // Forty ticks end on a full cycle, so an animation still running would show frame 0 and then
    // frame 1 here.
    form->tmrSmile_Timer();
    form->tmrSmile_Timer();
    EXPECT_NE(form->imgSmily(4)->picture(), AboutFrame(0));
    EXPECT_NE(form->imgSmily(4)->picture(), AboutFrame(1));
}

TEST_F(frmAboutTest, FramesAreSixteenColourPicturesOfTheirOwn) {
    QList<QImage> frames;
    for (int f = 0; f <= 3; ++f) {
        const QImage frame = AboutFrame(f);
        EXPECT_EQ(frame.size(), QSize(32, 32));
        EXPECT_EQ(frame.format(), QImage::Format_Indexed8);
        // The indexed format has room for 256 colours, so the limit of sixteen can only be checked
        // on the colour table.
        EXPECT_LE(frame.colorCount(), 16);
        // Compares each frame with those before it, so every pair is met once: 0 + 1 + 2 + 3 = 6
        // comparisons.
        for (const QImage& other : frames)
            EXPECT_NE(frame, other) << f;
        frames << frame;
    }
}

TEST_F(frmAboutTest, FiguresRefreshEveryTenTicksAndOnlyChangeWhenTheyDo) {
    frmAbout* form = open();
    form->tmrSmile->stop();
    int changes = 0;
    // Connected after the opening, so the first filling of the label is not counted.
    QObject::connect(form->lblResources, &Label::Change, [&] { ++changes; });
    // Opening the window may read the figures itself, so the ticks are counted from here.
    const int readsAtOpen = m_reads;
    for (int i = 0; i < 20; ++i)
        form->tmrSmile_Timer();
    EXPECT_EQ(m_reads - readsAtOpen, 2); // ticks 0 and 10: every 1.5 s
    EXPECT_EQ(changes, 0);               // the same figures set nothing

    m_figures.memoryAvailable = 8388608;
    // Ten ticks hold exactly one refresh, so the new figure must set the caption once and no more.
    for (int i = 0; i < 10; ++i)
        form->tmrSmile_Timer();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form->lblResources->Caption(), "99 %  Free\n40 %  Free\n\n8,192 KB Free");

    // A click on the figures refreshes them at once.
    m_figures.xResourcesFree = 12;
    QTest::mouseClick(form->lblResources, Qt::LeftButton);
    EXPECT_EQ(form->lblResources->Caption(), "12 %  Free\n40 %  Free\n\n8,192 KB Free");
    EXPECT_EQ(changes, 2);
}

TEST_F(frmAboutTest, TimerGoesWithTheWindow) {
    frmAbout* form = open();
    // A guarded pointer becomes null when its object is destroyed, which shows that the timer does
    // not outlive the window.
    QPointer<QTimer> timer(form->tmrSmile);
    form->btnAbout(0)->click(); // OK
    // Keeps the event loop running until the window is gone, as its deletion need not happen
    // within the click.
    QTRY_VERIFY(!m_form);
    EXPECT_FALSE(timer);
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
}

TEST_F(frmAboutTest, SessionButtonsReachTheSessionCommands) {
    config().ConfirmWinExit = false;
    config().ConfirmWinRestart = false;
    struct {
        int index;
        QString command;
        // Reboot asks although both confirmations are switched off above, while exit and restart
        // then go ahead without a question.
        bool asks;
    } cases[] = {{5, "exit", false}, {6, "restart", false}, {7, "reboot", true}};
    for (const auto& c : cases) {
        // Cleared in each round, so that the counts below belong to this button alone.
        m_rec.clear();
        m_asked.clear();
        frmAbout* form = open();
        form->btnAbout(c.index)->click();
        const QList<QStringList> calls = m_rec.waitCalls(1);
        // Ends the test when no command came, because the next line reads the first entry.
        ASSERT_EQ(calls.size(), 1) << c.index;
        EXPECT_EQ(calls[0].value(0), c.command);
        EXPECT_EQ(m_asked.size(), c.asks ? 1 : 0) << c.index;
        QTRY_VERIFY(!m_form);
    }
    // Exit and run asks with the exit question; answered No, nothing is run.
    config().ConfirmWinExit = true;
    m_answer = IDNO;
    m_rec.clear();
    m_asked.clear();
    open()->btnAbout(8)->click();
    EXPECT_EQ(m_asked, QStringList{"Do you really want to end \r\nyour Windows session?"});
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
    QTRY_VERIFY(!m_form);
}

TEST_F(frmAboutTest, ExitAndRunRunsTheChosenFileThroughTheSessionCommand) {
    // Without the exit question the file dialog is the only thing that can stop the command.
    config().ConfirmWinExit = false;
    const QString program = qxtest::writeFile(m_home.file("my tools/run me"), "#!/bin/sh\n");
    struct {
        QString answer;
        QStringList call; // empty: nothing ends the session
    } cases[] = {
        {program, {"exitrun", program}}, // a blank in an existing file's name keeps it whole
        {"/opt/prog -a 'b c'", {"exitrun", "/opt/prog", "-a", "b c"}},
        {"", {}}, // cancelled
    };
    for (const auto& c : cases) {
        m_rec.clear();
        QStringList asked;
        // The hook holds references to this round's locals and is therefore set anew in each
        // round. TearDown removes the last one.
        SetFileDialogHook([&](const QString&, int, const QString& title, const QString&) {
            asked << title;
            return c.answer;
        });
        open()->btnAbout(8)->click();
        EXPECT_EQ(asked, QStringList{"Select File to Run Outside Windows"})
            << c.answer.toStdString();
        if (c.call.isEmpty())
            EXPECT_TRUE(m_rec.settledCalls().isEmpty()) << c.answer.toStdString();
        else
            EXPECT_EQ(m_rec.waitCalls(1), QList<QStringList>{c.call}) << c.answer.toStdString();
        QTRY_VERIFY(!m_form);
        EXPECT_TRUE(m_asked.isEmpty()) << c.answer.toStdString();
    }
}

TEST_F(frmAboutTest, QuitRestartSetupHelp) {
    frmBar barWindow({});
    barWindow.show();
    OverrideProgramPath(qxtest::helperPath("recorder")); // a restart starts the recorder
    config().ConfirmBarExit = true;
    m_answer = IDNO;
    open()->btnAbout(1)->click(); // Quit, refused at the question
    // The refused Quit leaves the bar open, yet the About window closes all the same.
    EXPECT_EQ(m_asked.size(), 1);
    EXPECT_FALSE(barWindow.lastCloseAccepted());
    QTRY_VERIFY(!m_form);

    config().ConfirmBarRestart = false;
    open()->btnAbout(2)->click(); // Restart: the close handling hands over to a new instance
    EXPECT_TRUE(barWindow.lastCloseAccepted());
    // The one recorded call is the new instance: the recorder stands in the program's place and
    // notes that it was started.
    EXPECT_EQ(m_rec.waitCalls(1).size(), 1);
    QTRY_VERIFY(!m_form);
    // The override holds for the whole process, so it is taken back before later steps and tests.
    OverrideProgramPath(QString());

    open()->btnAbout(3)->click(); // Setup: the bar setup is not built yet; the window goes
    QTRY_VERIFY(!m_form);

    open()->btnAbout(4)->click(); // Help: the About's own page
    QTRY_VERIFY(!m_form);
    ASSERT_TRUE(HelpWindow());
    QTRY_VERIFY(HelpWindow()->isVisible());
    auto* page = HelpWindow()->findChild<QTextBrowser*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->source().fileName(), "about.html");
    HelpWindow()->close();
}
