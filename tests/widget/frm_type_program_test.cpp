// "Enter Program to Run" on the offscreen platform: the two heights, the start directory of
// a typed line (real recorder runs), the error text in the label, Browse.
#include "dialogs/frm_type_program.h"

#include "buttonbar/command_words.h"
#include "dialogs/action_fields.h"
#include "dialogs/type_program_logic.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form.h"
#include "platform/forms/form_support.h"
#include "platform/system/process.h"
#include "test_support.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Drives a real frmTypeProgram window through its text box, options and buttons, and checks what
// it starts, what it shows and when it closes. Each test works inside a temporary home whose cwd
// folder is the current directory. open() gives the form a callback that logs the action in m_runs
// and then hands it to RunButtonAction; a recorder started that way writes its arguments and
// directory to the file named by QXBAR_RECORD. So m_runs tells what was asked for, and the record
// file what really ran. run() needs an open form, and after a successful run that form goes away.
class frmTypeProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read before setCurrent() below, or TearDown would return to the temporary folder instead
        // of the real one.
        m_saved = QDir::currentPath();
        QDir().mkpath(m_home.file("cwd"));
        QDir::setCurrent(m_home.file("cwd"));
        m_record = m_home.file("record.jsonl");
        // Set in this process so that started programs inherit it; it has to be there before the
        // first run.
        qputenv("QXBAR_RECORD", m_record.toUtf8());
    }
    void TearDown() override {
        // Null when the form has already unloaded itself, so a closed window is not deleted twice.
        if (m_form)
            delete m_form.data();
        // Browse leaves this form open and no member holds it, so it is looked up by its title;
        // left alone it would be found by later tests.
        if (Form* selector = FindOpenForm("Select File To Run"))
            delete selector;
        QDir::setCurrent(m_saved);
        qunsetenv("QXBAR_RECORD");
    }
    // Each call makes a new form and overwrites m_form, so an earlier form must be gone first or
    // TearDown will not see it.
    frmTypeProgram* open() {
        m_form = new frmTypeProgram([this](const ButtonAction& action) {
            // Logged before the launch, so an action that then fails to start is counted as well.
            m_runs << action;
            return RunButtonAction(action);
        });
        m_form->Show();
        return m_form;
    }
    // Takes the same path as a user: the text first, which counts as an edit, then button 1. After
    // a run that succeeds m_form turns null, so a raw pointer from open() must not be used any
    // more.
    void run(const QString& text) {
        m_form->txtFileName->SetText(text);
        m_form->btnOK_Brw_Cncl(1)->click();
    }

    qxtest::TempHome m_home;
    QString m_saved;
    QString m_record;
    // Guarded: it becomes null by itself when the form is destroyed, which is how the tests see
    // that the window has unloaded.
    QPointer<frmTypeProgram> m_form;
    QList<ButtonAction> m_runs;
};

} // namespace

TEST_F(frmTypeProgramTest, TwoHeights) {
    frmTypeProgram* form = open();
    // The two height constants are in twips and height() is in pixels, hence the division.
    const int perPixel = Screen().TwipsPerPixelY;
    EXPECT_EQ(form->windowTitle(), "Enter Program to Run");
    EXPECT_EQ(form->HelpContextId(), 800);
    EXPECT_EQ(form->height(), kTypeProgramShortHeight / perPixel);
    EXPECT_FALSE(form->txtSizePosition(0)->isEnabled());
    EXPECT_FALSE(form->txtSizePosition(0)->isVisible());
    // Setting the value from code is enough to switch TypedMode, the boxes and the height; no
    // click is needed.
    form->optSize(4)->SetValue(true);
    EXPECT_EQ(form->TypedMode, RunCustom);
    EXPECT_EQ(form->height(), kTypeProgramTallHeight / perPixel);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_TRUE(form->txtSizePosition(i)->isEnabled());
        EXPECT_TRUE(form->txtSizePosition(i)->isVisible());
        EXPECT_TRUE(form->lblSizePosition(i)->isEnabled());
    }
    form->optSize(1)->SetValue(true);
    EXPECT_EQ(form->height(), kTypeProgramShortHeight / perPixel);
}

TEST_F(frmTypeProgramTest, StartDirectoryOfTheTypedProgram) {
    const QString recorder = qxtest::helperPath("recorder");
    const QString recorderDir = QFileInfo(recorder).absolutePath();
    QDir().mkpath(m_home.file("cwd/tools"));
    // A link in a subfolder, typed later as a relative path: its start directory must be cwd, not
    // cwd/tools.
    QFile::link(recorder, m_home.file("cwd/tools/rec"));
    // Two blanks in a row, so that a parser which joins blanks would miss this folder.
    const QString blanks = m_home.file("dir  with blanks");
    QDir().mkpath(blanks);
    QFile::link(recorder, blanks + "/my rec");
    // argv is what the program must receive, with its own path first; cwd is the directory it must
    // be started in.
    struct {
        QString text;
        QStringList argv;
        QString cwd;
    } cases[] = {
        {QuoteArgument(recorder) + " one", {recorder, "one"}, recorderDir},
        // A path among the arguments is no start directory.
        {QuoteArgument(recorder) + " /usr/bin/top", {recorder, "/usr/bin/top"}, recorderDir},
        {"tools/rec -e /usr/bin/top",
         {m_home.file("cwd/tools/rec"), "-e", "/usr/bin/top"},
         m_home.file("cwd")},
        // Shell characters reach the program as text; nothing runs a shell.
        {QuoteArgument(recorder) + " ';' '$(id)' '|' \"a b\"",
         {recorder, ";", "$(id)", "|", "a b"},
         recorderDir},
        // An unquoted program path with blanks is run, not opened as a document.
        {"  ~/dir  with blanks/my rec  ", {blanks + "/my rec"}, blanks},
        {"~/dir  with blanks/my rec  a  b ", {blanks + "/my rec", "a", "b"}, blanks},
    };
    // The record file grows over the whole loop: the third case waits for three records and looks
    // at the last.
    int count = 0;
    for (const auto& c : cases) {
        QDir::setCurrent(m_home.file("cwd")); // a launch leaves the process in its directory
        open();
        run(c.text);
        const QList<QJsonObject> records = qxtest::waitForRecords(m_record, ++count);
        ASSERT_EQ(records.size(), count) << c.text.toStdString();
        QStringList argv = qxtest::argvOf(records.last());
        // Both first arguments are made absolute before they are compared. absoluteFilePath() does
        // not follow links, so a linked recorder keeps the path it was started by.
        argv[0] = QFileInfo(argv[0]).absoluteFilePath();
        QStringList wanted = c.argv;
        wanted[0] = QFileInfo(wanted[0]).absoluteFilePath();
        EXPECT_EQ(argv, wanted) << c.text.toStdString();
        EXPECT_EQ(records.last()["cwd"].toString(), c.cwd) << c.text.toStdString();
        // The name is the line as typed, blanks at both ends included.
        EXPECT_EQ(m_runs.last().Name, c.text);
        QTRY_VERIFY(!m_form); // ran: the window unloads
    }
}

TEST_F(frmTypeProgramTest, ErrorTextInTheLabelUntilTheFirstEdit) {
    frmTypeProgram* form = open();
    EXPECT_EQ(form->lblFileName->Caption(), "&File Name:");
    // Capturing starts before the run and ends where the text is fetched. Only lines that begin
    // with "qxbar: " are compared, so other output on stderr does not matter.
    testing::internal::CaptureStderr();
    run("no-such-program-anywhere");
    // stderr says it too, naming the file once.
    EXPECT_EQ(
        QString::fromStdString(testing::internal::GetCapturedStderr())
            .split('\n')
            .filter(QRegularExpression("^qxbar: ")),
        QStringList{"qxbar: Enter Program to Run: Could Not Find File: no-such-program-anywhere"});
    EXPECT_EQ(form->lblFileName->Caption(), "Could Not Find File: no-such-program-anywhere");
    EXPECT_TRUE(form->isVisible());
    // The refused text stays selected, so the next typing replaces it.
    EXPECT_EQ(form->txtFileName->selectedText(), "no-such-program-anywhere");
    form->txtFileName->SetText("x");
    EXPECT_EQ(form->lblFileName->Caption(), "&File Name");

    // Bad lines: an unbalanced quote, a huge line; each a clear text, nothing run.
    for (const QString& bad : {QString("'unbalanced"), QString(100000, u'x')}) {
        // run() sets the text first, and that edit puts the plain label back. A different caption
        // afterwards therefore belongs to this line and is not left from the one before.
        run(bad);
        EXPECT_FALSE(form->lblFileName->Caption().isEmpty()) << bad.left(20).toStdString();
        EXPECT_NE(form->lblFileName->Caption(), "&File Name");
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(qxtest::readRecords(m_record).isEmpty());

    // An empty text runs nothing and keeps the window.
    const int runs = int(m_runs.size());
    // Refused lines may have reached m_runs already, so the size is compared with a count taken
    // just before, not with zero.
    run("");
    EXPECT_EQ(m_runs.size(), runs);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(frmTypeProgramTest, BrowseSwapsToTheSelector) {
    frmTypeProgram* form = open();
    (void)form;
    m_form->btnOK_Brw_Cncl(2)->click();
    // Turns the event loop until the form is gone, since it need not be destroyed within the click
    // itself.
    QTRY_VERIFY(!m_form);
    Form* selector = FindOpenForm("Select File To Run");
    ASSERT_TRUE(selector);
    EXPECT_TRUE(selector->isVisible());
}

TEST_F(frmTypeProgramTest, TwoBlanksInsideAndBlanksAtBothEndsReachTheProgramExactly) {
    const QString recorder = qxtest::helperPath("recorder");
    open();
    run("  " + QuoteArgument(recorder) + " \"two  blanks\"  'and  these'   last  ");
    const QList<QJsonObject> records = qxtest::waitForRecords(m_record, 1);
    ASSERT_EQ(records.size(), 1);
    // Quotes keep the blanks inside them, while any number of blanks between arguments only
    // separates: three arguments, with none for the blanks at the end.
    EXPECT_EQ(qxtest::argvOf(records[0]).mid(1),
              QStringList({"two  blanks", "and  these", "last"}));
    ASSERT_FALSE(m_runs.isEmpty());
    // The action carries the line unsplit and untrimmed.
    EXPECT_EQ(m_runs.last().CommandLine,
              "  " + QuoteArgument(recorder) + " \"two  blanks\"  'and  these'   last  ");
    QTRY_VERIFY(!m_form);
}

// Custom takes the numbers the boxes show: text that is no number is refused in the box (a red
// frame, a message at OK naming it), a width or height below 1 is refused at OK; nothing runs.
TEST_F(frmTypeProgramTest, CustomBoxesRefuseWhatIsNoNumberOrNoSize) {
    QStringList messages;
    // Collects what would be a message box and answers OK at once, so nothing waits for a user.
    SetMessageHandler([&messages](const QString& text, int, const QString& title) {
        messages << title + "|" + text;
        return IDOK;
    });
    frmTypeProgram* form = open();
    form->optSize(4)->SetValue(true);
    struct Case {
        QStringList typed; // X, Y, Width, Height as typed
        QString message;   // the start of what OK says; empty: it runs
    };
    // "abc" leaves the box empty, so the message quotes "". A lone "-" can be typed because a
    // number may start with it, but it is refused at OK. "4x0a0" arrives as 400 and "3b00" as 300.
    const Case cases[] = {
        {{"5", "6", "abc", "300"}, "The Width of the program to run is \"\", which is no"},
        {{"5", "6", "40000", "300"}, "The Width of the program to run is \"40000\""},
        {{"5", "-", "400", "300"}, "The Y of the program to run is \"-\""},
        {{"5", "6", "0", "300"}, "The Width of the program to run is below 1"},
        {{"5", "6", "400", "-3"}, "The Height of the program to run is below 1"},
        {{"5", "6", "4x0a0", "3b00"}, ""}, // letters never reach the box
    };
    const QString tool = qxtest::helperPath("recorder");
    // One form serves all cases, as a refusal keeps it open. The case that runs must stay last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join(' ').toStdString());
        messages.clear();
        m_runs.clear();
        for (int i = 0; i < 4; ++i) {
            form->txtSizePosition(i)->clear();
            // Typed key by key, because the point is what the box lets through from the keyboard.
            QTest::keyClicks(form->txtSizePosition(i), c.typed[i]);
        }
        // Asked before run(), since a successful run closes the window and takes its boxes along.
        const bool refused = FirstRefusedPlaceBox(form->txtSizePosition) >= 0;
        run(tool);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(refused);
            EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
            ASSERT_EQ(m_runs.size(), 1);
            EXPECT_EQ(m_runs[0].Width, 400);
            EXPECT_EQ(m_runs[0].Height, 300);
            break;
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("Enter Program to Run|" + c.message))
            << messages[0].toStdString();
        EXPECT_TRUE(m_runs.isEmpty());
        EXPECT_TRUE(form->isVisible());
    }
    SetMessageHandler({});
}
