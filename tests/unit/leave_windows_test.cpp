// Leaving the session: when it asks, what it asks, the exit-and-run file dialog, and the
// way of ending each mode leads to (the commands point at the recorder).
#include "launching/leave_windows.h"
#include "platform/desktop/messagebox.h"
#include "session_recording.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar;
using qxtest::SessionRecording;

namespace {

// One message box as the handler received it, kept so that a test can compare text, style and
// title after LeaveWindows has returned.
struct Asked {
    QString text;
    int style;
    QString title;
};

// Compared character by character, line break included. The break follows the blank in this text
// and in kReboot but comes before it in kRestart, so giving all three the same pattern makes
// ConfirmationRules fail.
const QString kEnd = "Do you really want to end \r\nyour Windows session?";
const QString kRestart = "Do you really want to restart\r\n your Windows session?";
const QString kReboot = "Do you really want to reboot \r\nyour computer?";

class LeaveWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stands in for the message box: it records the question and answers at once with
        // m_answer, so a test sets m_answer before it calls LeaveWindows.
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            m_asked.append({text, style, title});
            return m_answer;
        });
        // Any file dialog that opens is handed to the test's handler; without one it is
        // cancelled and counted, so a test that expects none cannot hang.
        m_watch.setInterval(20);
        // LeaveWindows does not return while its file dialog is open, so the test body cannot
        // reach the dialog itself. The dialog's own event loop still delivers timer ticks, and
        // this slot acts from there.
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The "seen" mark lets each dialog through once. The timer goes on ticking while the
            // dialog is open, and without the mark every tick would raise m_dialogs and run
            // m_onDialog again.
            if (!dialog || !dialog->isVisible() || dialog->property("seen").toBool())
                return;
            dialog->setProperty("seen", true);
            ++m_dialogs;
            if (m_onDialog)
                m_onDialog(dialog);
            else
                dialog->reject();
        });
        m_watch.start();
    }
    void TearDown() override {
        // Both the timer's slot and the message handler hold this fixture's address, so they are
        // switched off before the fixture is destroyed.
        m_watch.stop();
        SetMessageHandler({});
    }

    qxtest::TempHome m_home;
    // Built from m_home's path, so it has to stay declared after m_home: members are constructed
    // in order of declaration and destroyed in reverse.
    SessionRecording m_rec{m_home.path()};
    QList<Asked> m_asked;
    int m_answer = IDYES;
    QTimer m_watch;
    int m_dialogs = 0;
    std::function<void(QFileDialog*)> m_onDialog;
};

} // namespace

TEST_F(LeaveWindowsTest, ConfirmationRules) {
    struct {
        int mode;
        bool confirm;
        QString question; // empty: no question
        QString command;
    } cases[] = {
        {EW_EXITWINDOWS, true, kEnd, "exit"},           {EW_EXITWINDOWS, false, "", "exit"},
        {EW_RESTARTWINDOWS, true, kRestart, "restart"}, {EW_RESTARTWINDOWS, false, "", "restart"},
        {EW_REBOOTSYSTEM, false, kReboot, "reboot"}, // a reboot always asks
        {EW_REBOOTSYSTEM, true, kReboot, "reboot"},
    };
    for (const auto& c : cases) {
        // Each row runs with both answers. Where no question is expected the answer must make no
        // difference: mode EW_EXITWINDOWS without confirmation still runs "exit" when m_answer is
        // IDNO.
        for (const int answer : {IDYES, IDNO}) {
            const std::string what = QStringLiteral("mode %1 confirm %2 answer %3")
                                         .arg(c.mode)
                                         .arg(c.confirm)
                                         .arg(answer)
                                         .toStdString();
            m_asked.clear();
            m_rec.clear();
            m_answer = answer;
            LeaveWindows(c.mode, c.confirm);
            if (c.question.isEmpty()) {
                EXPECT_TRUE(m_asked.isEmpty()) << what;
            } else {
                ASSERT_EQ(m_asked.size(), 1) << what;
                EXPECT_EQ(m_asked[0].text, c.question) << what;
                EXPECT_EQ(m_asked[0].style, 16 + 4) << what;
                EXPECT_EQ(m_asked[0].title, "EXIT WINDOWS") << what;
            }
            const bool runs = c.question.isEmpty() || answer == IDYES;
            if (runs)
                EXPECT_EQ(m_rec.waitCalls(1), QList<QStringList>{{c.command}}) << what;
            else
                EXPECT_TRUE(m_rec.settledCalls().isEmpty()) << what;
        }
    }
    // Counted over all twelve runs, six rows with two answers each: none of these modes may open a
    // file dialog.
    EXPECT_EQ(m_dialogs, 0);
}

TEST_F(LeaveWindowsTest, ExitAndRunAsksFirstThenOffersTheExecutables) {
    QDir dir(m_home.file("programs"));
    dir.mkpath("sub");
    // All three files have the same content, so only the execute bit set below on two of them can
    // decide what the dialog lists.
    for (const char* name : {"run me.sh", "plain.txt", "tool"})
        qxtest::writeFile(dir.filePath(name), "#!/bin/sh\n");
    const auto exec = QFile::ExeUser | QFile::ReadUser | QFile::WriteUser;
    QFile::setPermissions(dir.filePath("run me.sh"), exec);
    QFile::setPermissions(dir.filePath("tool"), exec);
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the dialog opens in the current directory

    // No: neither the file dialog nor anything else.
    m_answer = IDNO;
    LeaveWindows(EW_EXITANDRUN, true);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].text, kEnd);
    EXPECT_EQ(m_dialogs, 0);

    // Yes: the dialog, with the executables filter chosen, listing directories and the
    // files that may run; the chosen file (a blank in its name) runs whole.
    m_answer = IDYES;
    m_asked.clear();
    QString title, filter, directory;
    QStringList listed;
    // Runs from the watch timer while LeaveWindows is still on the stack, so the locals captured
    // by reference are alive.
    m_onDialog = [&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filter = dialog->selectedNameFilter();
        directory = dialog->directory().path();
        // "listView" and "fileNameEdit" are the object names inside Qt's own widget dialog; a
        // native dialog has no such children, and the listing would stay empty.
        auto* view = dialog->findChild<QListView*>("listView");
        QTimer* poll = new QTimer(dialog);
        // The inner lambda copies its captures and cannot change them, and it outlives this
        // handler, so the count lives behind a shared pointer. Only listed is taken by reference,
        // to reach the test.
        auto ticks = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, dialog, [=, &listed] {
            QStringList names;
            if (view && view->model())
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    names << view->model()->index(r, 0, view->rootIndex()).data().toString();
            names.sort();
            listed = names;
            // Three names are the complete listing. Otherwise it gives up after 250 ticks of 20
            // ms, about 5 seconds, and accepts anyway, so a wrong listing fails the comparison
            // below and does not hang the test.
            if (names.size() >= 3 || ++*ticks > 250) { // the listing fills in asynchronously
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText("run me.sh"); // typed, as a user would
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        poll->start(20);
    };
    LeaveWindows(EW_EXITANDRUN, true);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].text, kEnd);
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(title, "Select File to Run Outside Windows");
    EXPECT_EQ(filter, "Executables (*)");
    EXPECT_EQ(directory, dir.path());
    EXPECT_EQ(listed, (QStringList{"run me.sh", "sub", "tool"}));
    EXPECT_EQ(m_rec.waitCalls(1), (QList<QStringList>{{"exitrun", dir.filePath("run me.sh")}}));

    // Cancelled: nothing.
    m_rec.clear();
    m_onDialog = nullptr;
    // Without confirmation the dialog opens straight away; with no handler set, the watch timer
    // rejects it and the count goes from 1 to 2.
    LeaveWindows(EW_EXITANDRUN, false);
    EXPECT_EQ(m_dialogs, 2);
    EXPECT_TRUE(m_rec.settledCalls().isEmpty());
    // The current directory belongs to the whole process, so later tests would otherwise start in
    // this test's directory.
    QDir::setCurrent(before);
}

// An existing file is taken whole, blanks included. With " /f" added the same text names no file,
// so it is cut at its first blank, inside "My Programs". Blanks after the cut are kept as typed,
// as in "-a -b  c".
TEST(SplitRunAnswer, FirstBlankUnlessTheWholeAnswerIsAFile) {
    qxtest::TempHome home;
    const QString spaced = qxtest::writeFile(home.file("My Programs/backup tool"), "");
    struct {
        QString answer, program, parameters;
    } cases[] = {
        {"c:\\dos\\backup.exe /f", "c:\\dos\\backup.exe", "/f"},
        {"/usr/bin/prog", "/usr/bin/prog", ""},
        {"/nowhere/prog -a -b  c", "/nowhere/prog", "-a -b  c"},
        {spaced, spaced, ""},
        {spaced + " /f", home.file("My"), "Programs/backup tool /f"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Both start as "x", so an output that is left untouched shows up, above all for the empty
        // answer, which must clear both.
        QString program = "x", parameters = "x";
        SplitRunAnswer(c.answer, program, parameters);
        EXPECT_EQ(program, c.program) << c.answer.toStdString();
        EXPECT_EQ(parameters, c.parameters) << c.answer.toStdString();
    }
}
