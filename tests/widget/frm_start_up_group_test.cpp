// "Edit QXBar StartUp Group" on a temporary INI: lines loaded in file order plus an empty one,
// Add and Remove, OK renumbering from 00, Cancel leaving the file alone, long groups kept whole.
#include "dialogs/frm_start_up_group.h"

#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/startup_group_logic.h"
#include "platform/desktop/messagebox.h"
#include "platform/ini/profile.h"
#include "test_support.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Drives the start-up group editor through its own controls and judges it mainly by the bytes left
// in the INI file. Most tests call open(), which writes a file with [Startup] between two other
// sections and shows an editor on it; section() then cuts that part out again for comparison. Both
// go through the shared config().IniPath, so the path must be set before an editor opens and must
// point at the right file when section() reads. Message boxes are answered with IDOK, so none
// waits for a user.
class StartUpGroupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMessageHandler([](const QString&, int, const QString&) { return IDOK; });
    }
    // This also drops a handler a test installed itself, which may refer to that test's local
    // variables.
    void TearDown() override { SetMessageHandler({}); }
    // The startup text must be empty or end in a line break, since [Later] is appended directly to
    // it.
    frmStartUpGroup* open(const QByteArray& startup) {
        config().IniPath =
            qxtest::writeFile(m_home.file("qxbar.ini"),
                              "[Options]\r\nX=1\r\n[Startup]\r\n" + startup + "[Later]\r\nY=2\r\n");
        auto* editor = new frmStartUpGroup;
        editor->Show();
        return editor;
    }
    // Returns the heading and its lines, without [Later]; a file with no [Startup] gives an empty
    // result.
    QByteArray section() const {
        const QByteArray text = qxtest::readFile(config().IniPath);
        const qsizetype from = text.indexOf("[Startup]");
        return from < 0 ? QByteArray() : text.mid(from, text.indexOf("[Later]") - from);
    }
    qxtest::TempHome m_home;
};

} // namespace

TEST_F(StartUpGroupTest, OpensWithOneEmptyLineMoreAndWritesBackUnchanged) {
    frmStartUpGroup* editor = open("00=Ed,ed,/Home/Work,NORMAL\r\n01=Xt,xterm,,MIN\r\n");
    // Two lines from the file and the empty one after them.
    ASSERT_EQ(editor->StartupLines.size(), 3u);
    EXPECT_EQ(editor->lblButtonNo->Caption(), "00");
    EXPECT_EQ(editor->txtPrgmInfo(2)->Text(), "/Home/Work") << "the directory keeps its case";
    emit editor->spnButtonNumber->SpinUp();
    EXPECT_EQ(editor->lblButtonNo->Caption(), "01");
    EXPECT_TRUE(editor->optSize(2)->Value());
    emit editor->spnButtonNumber->SpinUp();
    // The second step up has nowhere to go: 01 becomes 02 and then stays 02.
    emit editor->spnButtonNumber->SpinUp();
    EXPECT_EQ(editor->lblButtonNo->Caption(), "02");
    EXPECT_EQ(editor->txtPrgmInfo(1)->Text(), "");
    editor->btnOK_Can_Sav(3)->click();
    // The empty third line is not written.
    EXPECT_EQ(section(), "[Startup]\r\n00=Ed,ed,/Home/Work,NORMAL\r\n01=Xt,xterm,,MIN\r\n");
    EXPECT_TRUE(qxtest::readFile(config().IniPath).startsWith("[Options]\r\nX=1\r\n"));
}

TEST_F(StartUpGroupTest, GapsRenumberedAndClearedLinesDropped) {
    // 00, 05 and 07 become 00, 01 and 02, in the same order.
    frmStartUpGroup* editor = open("00=A,a,,NORMAL\r\n05=B,b,,NORMAL\r\n07=C,c,,NORMAL\r\n");
    editor->btnOK_Can_Sav(3)->click();
    EXPECT_EQ(section(), "[Startup]\r\n00=A,a,,NORMAL\r\n01=B,b,,NORMAL\r\n02=C,c,,NORMAL\r\n");

    editor = open("00=A,a,,NORMAL\r\n01=B,b,,NORMAL\r\n");
    // Typed, then Enter on OK with the focus still in the box: no LostFocus ran.
    editor->activateWindow();
    editor->txtPrgmInfo(1)->setFocus();
    editor->txtPrgmInfo(1)->SetText("");
    editor->btnOK_Can_Sav(3)->click();
    EXPECT_EQ(section(), "[Startup]\r\n00=B,b,,NORMAL\r\n");
}

TEST_F(StartUpGroupTest, AddAndRemoveLines) {
    frmStartUpGroup* editor = open("");
    ASSERT_EQ(editor->StartupLines.size(), 1u);
    editor->btnButtonOps(1)->click();
    EXPECT_EQ(editor->StartupLines.size(), 1u) << "the only line stays";
    EXPECT_EQ(editor->lblButtonNo->Caption(), "00");
    editor->txtPrgmInfo(1)->SetText("first");
    // Called by hand, because SetText moves no focus and so causes no LostFocus.
    editor->txtPrgmInfo_LostFocus(1);
    editor->btnButtonOps(0)->click();
    EXPECT_EQ(editor->lblButtonNo->Caption(), "01");
    editor->txtPrgmInfo(1)->SetText("second");
    // Custom. The box at index 1 is left alone and is expected in the file as 0, giving
    // 5,0,300,200.
    editor->optSize(4)->SetValue(true);
    editor->txtSizePosition(0)->SetText("5");
    editor->txtSizePosition(2)->SetText("300");
    editor->txtSizePosition(3)->SetText("200");
    editor->txtSizePosition_LostFocus(0);
    editor->txtPrgmInfo_LostFocus(1);
    // Back to 00, so that the next Add makes a new 01 and pushes "second" down to 02.
    emit editor->spnButtonNumber->SpinDown();
    editor->btnButtonOps(0)->click(); // between the two
    editor->txtPrgmInfo(1)->SetText("middle");
    editor->txtPrgmInfo_LostFocus(1);
    editor->btnOK_Can_Sav(3)->click();
    EXPECT_EQ(section(), "[Startup]\r\n00=,first,,NORMAL\r\n01=,middle,,NORMAL\r\n"
                         "02=,second,,CUSTOM,5,0,300,200\r\n");
}

TEST_F(StartUpGroupTest, CancelLeavesTheFileAndBringsTheBarSetupBack) {
    frmBar window({});
    qxtest::writeFile(m_home.file("qxbar.ini"), "[Options]\r\n");
    config().IniPath = m_home.file("qxbar.ini");
    frmBarSetup* setup = frmBarSetup::Open();
    ASSERT_NE(setup, nullptr);
    setup->btnEditStartup->click();
    EXPECT_FALSE(setup->isVisible());
    auto* editor = qobject_cast<frmStartUpGroup*>(FindOpenForm("Edit QXBar StartUp Group"));
    ASSERT_NE(editor, nullptr);
    const QByteArray before = "[Options]\r\n[Startup]\r\n00=A,a,,NORMAL\r\n";
    qxtest::writeFile(config().IniPath, before);
    editor->Unload();
    editor = new frmStartUpGroup;
    editor->Show();
    editor->txtPrgmInfo(1)->SetText("changed");
    editor->txtPrgmInfo_LostFocus(1);
    // Now there is both a changed line and an added one; Cancel must write neither.
    editor->btnButtonOps(0)->click();
    editor->btnOK_Can_Sav(2)->click();
    EXPECT_EQ(qxtest::readFile(config().IniPath), before);
    EXPECT_TRUE(setup->isVisible());
    setup->Unload();
}

TEST_F(StartUpGroupTest, TwoHundredLinesKeptWhole) {
    QByteArray startup;
    // The numbers come from LineNumberText, so the text can be expected back byte for byte. The
    // first line alone is 54 bytes, so the section passes 10000 bytes and would show up a read or
    // write that cuts long sections short.
    for (int i = 0; i < 200; ++i)
        startup += LineNumberText(i).toUtf8() + "=Program " + QByteArray::number(i) + ",prog" +
                   QByteArray::number(i) + " --an-argument-long-enough,,NORMAL\r\n";
    frmStartUpGroup* editor = open(startup);
    EXPECT_EQ(editor->StartupLines.size(), 201u);
    editor->btnOK_Can_Sav(3)->click();
    EXPECT_EQ(section(), "[Startup]\r\n" + startup);
}

// The bar setup waits hidden while its editor is open; opened again, and its Edit Startup Group
// pressed again, it brings that one editor forward instead of making a second.
TEST_F(StartUpGroupTest, OneEditorWhateverOpensItAgain) {
    frmBar window({});
    config().IniPath = qxtest::writeFile(m_home.file("qxbar.ini"), "[Options]\r\n");
    frmBarSetup* setup = frmBarSetup::Open();
    ASSERT_NE(setup, nullptr);
    setup->btnEditStartup->click();
    auto* editor = qobject_cast<frmStartUpGroup*>(FindOpenForm("Edit QXBar StartUp Group"));
    ASSERT_NE(editor, nullptr);
    // While the editor is open this returns the same setup and leaves it hidden.
    EXPECT_EQ(frmBarSetup::Open(), setup);
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(editor->isVisible());
    // Shown by hand, so that the second press starts from a visible setup as the first did.
    setup->show();
    setup->btnEditStartup->click();
    EXPECT_FALSE(setup->isVisible());
    // Counted by title, since FindOpenForm returns one form and would not reveal a second.
    int editors = 0;
    for (Form* form : OpenForms())
        editors += form->windowTitle() == "Edit QXBar StartUp Group";
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(FindOpenForm("Edit QXBar StartUp Group"), editor);
    editor->btnOK_Can_Sav(2)->click();
    EXPECT_TRUE(setup->isVisible());
    setup->Unload();
}

TEST_F(StartUpGroupTest, TheBoxesShowTheLinesOwnNumbersAndOkWantsASize) {
    QStringList messages;
    // Replaces the handler from SetUp to keep the texts, still answering IDOK.
    SetMessageHandler([&messages](const QString& text, int, const QString&) {
        messages << text;
        return IDOK;
    });
    frmStartUpGroup* editor = open("00=W,xclock,,CUSTOM,5,6,400,300\r\n01=N,xterm,,NORMAL\r\n");
    const QByteArray before = qxtest::readFile(config().IniPath);
    EXPECT_EQ(editor->txtSizePosition(2)->Text(), "400");
    emit editor->spnButtonNumber->SpinUp();
    EXPECT_EQ(editor->txtSizePosition(2)->Text(), "") << "nothing of line 00 shows";
    editor->optSize(4)->SetValue(true);
    EXPECT_EQ(editor->txtSizePosition(2)->Text(), "0") << "what Custom would save";
    emit editor->spnButtonNumber->SpinDown();
    editor->btnOK_Can_Sav(3)->click();
    // Width and height are both 0, yet one message is expected: the first problem stops the save.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The Width of start-up line 01 is below 1"))
        << messages[0].toStdString();
    EXPECT_EQ(editor->lblButtonNo->Caption(), "01") << "the line to correct is shown";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(qxtest::readFile(config().IniPath), before);
    editor->txtSizePosition(2)->SetText("640");
    editor->txtSizePosition(3)->SetText("480");
    editor->txtSizePosition_LostFocus(3);
    editor->btnOK_Can_Sav(3)->click();
    // X and Y stay 0 and are accepted; the refusal was about the size.
    EXPECT_EQ(section(), "[Startup]\r\n00=W,xclock,,CUSTOM,5,6,400,300\r\n"
                         "01=N,xterm,,CUSTOM,0,0,640,480\r\n");
}

// The bar loads another file while the editor is open: the lines go back into the file they
// were read from, never over the other file's start-up group.
TEST_F(StartUpGroupTest, AnotherFileLoadedWhileOpenKeepsItsStartUpGroup) {
    frmStartUpGroup* editor = open("00=Ed,ed,,NORMAL\r\n");
    const QString mine = config().IniPath;
    // The edit is still only in the focused box when the path changes, so OK must both pick it up
    // and write it to the first file.
    editor->txtPrgmInfo(1)->setFocus();
    editor->txtPrgmInfo(1)->SetText("edited");
    const QByteArray otherText = "[Options]\r\nX=1\r\n[Startup]\r\n00=Other,other,,NORMAL\r\n";
    // From here config() names the other file, and the editor has to go by the path it was loaded
    // from.
    config().IniPath = qxtest::writeFile(m_home.file("other.ini"), otherText);
    editor->btnOK_Can_Sav(3)->click();
    EXPECT_EQ(qxtest::readFile(config().IniPath), otherText);
    // section() reads whatever config() names, so the first path is put back before looking.
    config().IniPath = mine;
    EXPECT_EQ(section(), "[Startup]\r\n00=Ed,edited,,NORMAL\r\n");
}
