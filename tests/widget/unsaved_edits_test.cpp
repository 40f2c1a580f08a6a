// The bar ending (quit, restart, the session's end) while a setup dialog holds edits: the
// dialog comes forward and asks Save, Discard or Cancel; nothing goes without a word.
#include "buttonbar/command_words.h"
#include "buttonbar/dialog_hooks.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_button_setup.h"
#include "input_fixture.h"

#include <QApplication>
#include <functional>

using namespace qxbar;

namespace {

enum class Dialog { ButtonSetup, BarSetup };
enum class Answer { None, Save, Discard, Cancel };

struct EndCase {
    const char* name;
    const char* command; // the command word of the button pressed
    Dialog dialog;
    bool edited;
    Answer answer;
    bool barEnds;       // the bar closed, the restart started or the exit command ran
    bool dialogStays;   // the dialog is still open, its edits in it
    bool editInFile;    // the edit reached the INI file
    const char* ending; // the end the question names; "" when none is asked
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
    return out << c.name;
}

// A bar of two buttons, ending with no question of its own; the recorder stands in for what
// its end starts.
class UnsavedEditsFixture : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        m_ini = load("[Options]\r\nNum_Buttons=2\r\nUse_HotKey=NO\r\nLocation=1\r\n"
                     "Confirm_Win_Exit=NO\r\nConfirm_Bar_Exit=NO\r\nConfirm_Bar_Restart=NO\r\n"
                     "RightButtonForMenus=NO\r\n[Button_01]\r\nLeft=B1,prog1,,NORMAL\r\n");
        m_before = qxtest::readFile(m_ini);
        // A restart starts "the program", the exit its command: the recorder stands in for both.
        OverrideProgramPath(qxtest::helperPath("recorder"));
        qputenv("QXBAR_EXIT_COMMAND", recorder() + " exit-command");
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            if (style != MB_YESNOCANCEL + MB_ICONEXCLAMATION) {
                m_messages << title + "|" + text;
                return int(IDOK);
            }
            m_questions << title + "|" + text;
            if (m_duringQuestion)
                m_duringQuestion();
            // The question is asked over its dialog, which has come back from behind.
            const Form* asking = FindOpenForm(title);
            m_askedOverShownDialog = asking && asking->isVisible();
            switch (m_answer) {
            case Answer::Save:
                return int(IDYES);
            case Answer::Discard:
                return int(IDNO);
            default:
                return int(IDCANCEL);
            }
        });
        m_bar->show();
    }
    void TearDown() override {
        for (Form* f : OpenForms())
            f->Unload();
        QApplication::processEvents();
        qunsetenv("QXBAR_EXIT_COMMAND");
        InputFixture::TearDown();
    }

    // The dialog open, and with one edit unless edited is false; it is then put behind.
    Form* openDialog(const EndCase& c) {
        Form* form = nullptr;
        if (c.dialog == Dialog::ButtonSetup) {
            OpenButtonSetup(1);
            auto* setup = qobject_cast<frmButtonSetup*>(FindOpenForm("Configure Button"));
            if (setup && c.edited)
                type(setup->txtPrgmInfo(1), "edited");
            form = setup;
        } else {
            frmBarSetup* setup = frmBarSetup::Open();
            if (setup && c.edited)
                setup->chkAll(5)->SetValue(1); // RightButtonForMenus
            form = setup;
        }
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            form->hide(); // the user left it behind
        }
        return form;
    }

    static void type(TextBox* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    bool editInFile() const {
        const QByteArray now = qxtest::readFile(m_ini);
        return now.contains("Left=B1,edited,,NORMAL") || now.contains("RightButtonForMenus=YES");
    }

    QString m_ini;
    QByteArray m_before;
    QStringList m_questions;
    bool m_askedOverShownDialog = false;
    Answer m_answer = Answer::Cancel;
    std::function<void()> m_duringQuestion; // what the user does while the question is open
};

class UnsavedEditsTest : public UnsavedEditsFixture, public ::testing::WithParamInterface<EndCase> {
  protected:
    void SetUp() override {
        UnsavedEditsFixture::SetUp();
        m_answer = GetParam().answer;
    }
};

TEST_P(UnsavedEditsTest, TheBarsEndAsksTheDialogFirst) {
    const EndCase& c = GetParam();
    QPointer<Form> form = openDialog(c);
    ASSERT_NE(form, nullptr);
    const QString caption = form->windowTitle();

    ButtonAction press;
    press.Name = QString::fromLatin1(c.command);
    press.CommandLine = press.Name;
    RunButtonAction(press);
    QApplication::processEvents();

    const QString ending = QString::fromLatin1(c.ending);
    if (ending.isEmpty()) {
        EXPECT_TRUE(m_questions.isEmpty()) << m_questions.join('\n').toStdString();
    } else {
        EXPECT_EQ(m_questions, QStringList{caption + "|Save the changes made in " + caption +
                                           " before " + ending + "?"});
        EXPECT_TRUE(m_askedOverShownDialog) << "the dialog comes forward to ask";
    }
    const bool stays = form && form->IsLoaded();
    EXPECT_EQ(stays, c.dialogStays);
    if (stays && c.edited) {
        auto* buttons = qobject_cast<frmButtonSetup*>(form.data());
        auto* barSetup = qobject_cast<frmBarSetup*>(form.data());
        EXPECT_TRUE(buttons ? buttons->HasUnsavedEdits() : barSetup->HasUnsavedEdits())
            << "the edits are still in the dialog";
    }
    EXPECT_EQ(editInFile(), c.editInFile) << qxtest::readFile(m_ini).toStdString();
    if (!c.editInFile) {
        EXPECT_EQ(qxtest::readFile(m_ini), m_before) << "nothing written";
    }

    const QString word = QString::fromLatin1(c.command);
    if (word == "EXIT QXBAR") {
        EXPECT_EQ(m_bar->lastCloseAccepted(), c.barEnds);
    } else {
        // The restart and the exit command start the recorder; kept edits start nothing.
        const QList<QJsonObject> started = c.barEnds ? waitForRecords(1) : records();
        EXPECT_EQ(started.size(), c.barEnds ? 1 : 0);
        if (word == "RESTART QXBAR") {
            EXPECT_EQ(m_bar->lastCloseAccepted(), c.barEnds);
        } else if (!started.isEmpty()) {
            EXPECT_EQ(argvOf(started[0]).value(1), "exit-command");
        }
    }
}

const EndCase kEndCases[] = {
    {"QuitWithoutEditsAsksNothing", "EXIT QXBAR", Dialog::ButtonSetup, false, Answer::None, true,
     true, false, ""},
    {"QuitSavesButtons", "EXIT QXBAR", Dialog::ButtonSetup, true, Answer::Save, true, false, true,
     "QXBar quits"},
    {"QuitDiscardsButtons", "EXIT QXBAR", Dialog::ButtonSetup, true, Answer::Discard, true, false,
     false, "QXBar quits"},
    {"QuitCancelledKeepsButtons", "EXIT QXBAR", Dialog::ButtonSetup, true, Answer::Cancel, false,
     true, false, "QXBar quits"},
    {"QuitSavesBarSetup", "EXIT QXBAR", Dialog::BarSetup, true, Answer::Save, true, false, true,
     "QXBar quits"},
    {"QuitCancelledKeepsBarSetup", "EXIT QXBAR", Dialog::BarSetup, true, Answer::Cancel, false,
     true, false, "QXBar quits"},
    {"BarSetupWithoutEditsAsksNothing", "EXIT QXBAR", Dialog::BarSetup, false, Answer::None, true,
     true, false, ""},
    {"RestartSavesFirst", "RESTART QXBAR", Dialog::ButtonSetup, true, Answer::Save, true, false,
     true, "QXBar restarts"},
    {"RestartCancelledStartsNothing", "RESTART QXBAR", Dialog::BarSetup, true, Answer::Cancel,
     false, true, false, "QXBar restarts"},
    {"SessionEndSavesFirst", "EXIT WINDOWS", Dialog::BarSetup, true, Answer::Save, true, false,
     true, "the session ends"},
    {"SessionEndDiscards", "EXIT WINDOWS", Dialog::ButtonSetup, true, Answer::Discard, true, false,
     false, "the session ends"},
    {"SessionEndCancelledRunsNothing", "EXIT WINDOWS", Dialog::ButtonSetup, true, Answer::Cancel,
     false, true, false, "the session ends"},
};

INSTANTIATE_TEST_SUITE_P(Ends, UnsavedEditsTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A session manager that allows no question: nothing waits, and what goes is said on stderr.
TEST_F(UnsavedEditsFixture, WithoutQuestionsNothingWaits) {
    for (const Dialog dialog : {Dialog::ButtonSetup, Dialog::BarSetup}) {
        openDialog({"", "", dialog, true, Answer::Cancel, false, true, false, ""});
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(SettleUnsavedEdits("the session ends", false));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the changes were not saved, as the session ends"), std::string::npos)
            << said;
        EXPECT_TRUE(m_questions.isEmpty());
        EXPECT_EQ(qxtest::readFile(m_ini), m_before);
        for (Form* f : OpenForms())
            f->Unload();
        QApplication::processEvents();
    }
}

// A button's key reaches the bar while the question is open: that second end waits for the
// answer instead of asking over it, and the first end goes on as answered.
TEST_F(UnsavedEditsFixture, ASecondEndWaitsForTheAnswer) {
    openDialog({"", "", Dialog::ButtonSetup, true, Answer::Discard, false, true, false, ""});
    m_answer = Answer::Discard;
    bool secondMayEnd = true;
    m_duringQuestion = [&] {
        m_duringQuestion = nullptr;
        secondMayEnd = SettleUnsavedEdits("QXBar quits");
    };
    EXPECT_TRUE(SettleUnsavedEdits("QXBar quits"));
    EXPECT_FALSE(secondMayEnd);
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_EQ(FindOpenForm("Configure Button"), nullptr) << "discarded by the first answer";
}

} // namespace
