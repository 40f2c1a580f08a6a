// "Configure Button" and "Change Icon" on a loaded bar (offscreen), driven through their
// controls with the real spinner library; the INI file's bytes checked afterwards.
#include "buttonbar/button_pictures.h"
#include "dialogs/action_fields.h"
#include "dialogs/dialog_openers.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/frm_change_icon.h"
#include "input_fixture.h"
#include "model/shared_routines.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/save_failure_report.h"
#include "platform/ini/profile.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QTimer>
#include <functional>
#include <sys/stat.h>

using namespace qxbar;

namespace {

// Each test loads an INI text into a bar, opens the dialog on one button, works its controls and
// presses OK or Cancel. The outcome is read in three places: the file's bytes against m_before,
// the live tables in config(), and the bar itself. Message boxes end up in m_messages as
// title|text, so an empty list means that nothing was said.
class ButtonSetupTest : public InputFixture {
  protected:
    void TearDown() override {
        // The hooks capture locals of the test body by reference, and those are gone by now, so
        // the hook is removed before anything else can call it.
        SetFileDialogHook({});
        // A test that stops at a failed ASSERT leaves its dialog open. It is unloaded here so that
        // the next test does not find it by its title.
        for (Form* f : OpenForms())
            f->Unload();
        QApplication::processEvents();
        InputFixture::TearDown();
    }

    // Buttons 0 .. count-1; button b's Left is "Bb,progb,,NORMAL", its icon one.dll.
    QString loadNumbered(int count) {
        // The count includes button 0: loadNumbered(4) makes buttons 0 to 3, so the highest number
        // is 3.
        QByteArray text = "[Options]\r\nNum_Buttons=" + QByteArray::number(count) +
                          "\r\nUse_HotKey=NO\r\nLocation=1\r\n";
        for (int b = 0; b < count; ++b) {
            const QByteArray n = QByteArray::number(b);
            text +=
                "[" + ButtonSection(b).toUtf8() + "]\r\nLeft=B" + n + ",prog" + n + ",,NORMAL\r\n";
            // Button 0 gets no Icon key; the dialog names its picture "QXBar's Icon".
            if (b > 0)
                text += "Icon=" + qxtest::fixturePath("icons/one.dll").toUtf8() + ",0\r\n";
        }
        m_ini = load(text);
        // Read back from disk after the load, so m_before is the file as the dialog finds it,
        // whatever the load itself did.
        m_before = qxtest::readFile(m_ini);
        return m_ini;
    }

    // Finds the dialog by its title, the same way the tests later check that it has gone. Gives
    // null when none opened, so callers assert on the result before using it.
    frmButtonSetup* open(int button) {
        OpenButtonSetup(button);
        auto* form = qobject_cast<frmButtonSetup*>(FindOpenForm("Configure Button"));
        EXPECT_NE(form, nullptr);
        if (form) {
            // Typing and focus need a window that is really on the screen, so this waits until it
            // is exposed.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        }
        return form;
    }

    QByteArray ini() const { return qxtest::readFile(m_ini); }
    // Looks a key up in raw INI text without the program's own reader, so a mistake shared by
    // reading and writing cannot hide. The search stops at the next section header. "Icon=" gives
    // an empty string that is not null, while a missing key or section gives a null one; several
    // tests depend on that difference.
    static QString value(const QByteArray& text, const QString& section, const QString& key) {
        const QStringList lines = QString::fromUtf8(text).split("\r\n");
        const qsizetype at = lines.indexOf("[" + section + "]");
        for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !lines[i].startsWith('['); ++i)
            if (lines[i].startsWith(key + "="))
                return lines[i].mid(key.size() + 1);
        return QString(); // null: no such key
    }

    // Types text into a box as a user would: focus, select all, type.
    static void type(TextBox* box, const QString& text) {
        box->setFocus();
        // Keys sent before the box has the focus would not act like a user's typing, so this waits
        // for it.
        QTRY_VERIFY(box->hasFocus());
        // The first key then replaces the old text. An empty text sends no key at all and leaves
        // the old one selected, so a caller that wants the box empty has to press Backspace
        // afterwards.
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // Runs act on the first modal window that appears while run() is running.
    static void whileModal(const std::function<void()>& run,
                           const std::function<void(QWidget*)>& act) {
        // run() does not return while its modal window is up, so the window is worked from a timer
        // that fires inside the window's own event loop.
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !acted) {
                // Set before act() runs: act() may let events through, and a second tick must not
                // act on the same window again.
                acted = true;
                act(modal);
            }
        });
        poll.start(5);
        run();
        // Without this check, a run() that opened no window would pass with act() never called.
        EXPECT_TRUE(acted) << "no modal window came up";
    }

    // Path of the file under test and its bytes after loading. Tests that load a text of their own
    // set m_ini themselves, and m_before too where they compare against it.
    QString m_ini;
    QByteArray m_before;
};

} // namespace

TEST_F(ButtonSetupTest, TypedCommandSavedByEnterOnOkRunsOnTheNextClick) {
    loadNumbered(4);
    frmButtonSetup* form = open(2);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Configure Button");
    EXPECT_EQ(form->lblButtonNo->Caption(), "2");
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "B2");
    // The program path is quoted because an argument follows it. The quotes are part of the
    // command and must reach the file unchanged.
    type(form->txtPrgmInfo(1), "\"" + recorder() + "\" typed");
    type(form->txtPrgmInfo(2), "/Tmp/Mixed Case");
    // Enter goes to OK while the directory box still has the focus.
    QTest::keyClick(form->txtPrgmInfo(2), Qt::Key_Return);
    // The dialog goes away through events rather than within the key press, so its absence is
    // polled.
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(value(ini(), "Button_02", "Left"),
              "B2,\"" + recorder() + "\" typed,/Tmp/Mixed Case,NORMAL");
    // Nothing else moved: the file is the old one with that one line replaced.
    QByteArray expected = m_before;
    // Comparing the whole file and not just one value also catches reordered sections, changed
    // line ends or extra keys.
    expected.replace("Left=B2,prog2,,NORMAL",
                     "Left=B2,\"" + recorder() + "\" typed,/Tmp/Mixed Case,NORMAL");
    EXPECT_EQ(ini(), expected);
    // Index order is mouse button, shift state, bar button: 1, 0, 2 is the plain left click of
    // button 2. OK must update the live table as well as the file.
    EXPECT_EQ(config().ButtonActions(1, 0, 2).StartDir, "/Tmp/Mixed Case");
}

// The bar's menus set its CurrentButton (-666 for the location menu) while the dialog is open;
// the dialog edits its own button. Opened again for a bar button, it shows that one, keeping
// the edits made so far, and finds it where Remove has moved it.
TEST_F(ButtonSetupTest, TheBarsCurrentButtonNeverChangesWhatTheOpenDialogEdits) {
    loadNumbered(5);
    frmButtonSetup* form = open(2);
    ASSERT_TRUE(form);
    type(form->txtPrgmInfo(1), "edited2");
    // One mark that is no button, one that is another button of this bar, and one far beyond its
    // five buttons.
    for (const int16_t mark : {int16_t(-666), int16_t(4), int16_t(40)}) {
        bar().CurrentButton = mark;
        type(form->txtPrgmInfo(0), "Two");
        // The focus leaving the name commits it (this indexed the tables with the bar's mark).
        form->lstMouseShift(1)->setFocus();
        QTRY_VERIFY(form->lstMouseShift(1)->hasFocus());
        // Going to Shift and back makes the dialog put the shown action away and fetch it again,
        // which has to happen under its own button number.
        form->lstMouseShift(1)->SetListIndex(1);
        form->lstMouseShift(1)->SetListIndex(0);
        EXPECT_EQ(form->CurrentButton(), 2);
        EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "Two");
    }
    form->btnButtonOps_Click(1); // Remove 2: the old 3 and 4 are now 2 and 3
    // Removing shows the button before it. The working copy now holds B0, B1, B3, B4, while the
    // bar still shows all five.
    ASSERT_EQ(form->CurrentButton(), 1);
    type(form->txtPrgmInfo(1), "edited1");
    // The number is the bar's. Bar button 4 sits at place 3 of the working copy since the Remove,
    // so the dialog must show 3 with the name B4.
    OpenButtonSetup(4); // a Ctrl + click on bar button 4
    EXPECT_EQ(FindOpenForm("Configure Button"), form);
    EXPECT_EQ(form->CurrentButton(), 3);
    EXPECT_EQ(form->lblButtonNo->Caption(), "3");
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "B4");
    OpenButtonSetup(2); // removed in the dialog: it stays where it is
    EXPECT_EQ(form->CurrentButton(), 3);
    // Coming back to button 1 shows that the text typed before the two jumps was kept, not
    // reloaded from the tables.
    OpenButtonSetup(1);
    EXPECT_EQ(form->txtPrgmInfo(1)->Text(), "edited1");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(value(ini(), "Button_01", "Left"), "B1,edited1,,NORMAL");
    EXPECT_EQ(value(ini(), "Button_02", "Left"), "B3,prog3,,NORMAL");
    EXPECT_EQ(value(ini(), "Button_03", "Left"), "B4,prog4,,NORMAL");
    // Five buttons became four, so the last section goes entirely instead of staying behind with
    // old contents.
    EXPECT_TRUE(value(ini(), "Button_04", "Left").isNull());
}

TEST_F(ButtonSetupTest, SpinnerStepsThroughTheButtonsAndButtonZeroIsFixed) {
    loadNumbered(3);
    frmButtonSetup* form = open(0);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->spnButtonNumber->isLoaded());
    EXPECT_EQ(form->lblIconName->Caption(), "QXBar's Icon");
    // The plain left click of button 0 is fixed: its text boxes, its first program button and two
    // of its size choices are locked.
    for (QWidget* w : std::initializer_list<QWidget*>{form->txtPrgmInfo(0), form->txtPrgmInfo(1),
                                                      form->txtPrgmInfo(2), form->btnProgramOps(0),
                                                      form->optSize(1), form->optSize(4)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // The lock covers that one action and not the whole button: the right click of button 0 can be
    // edited.
    form->lstMouseShift(0)->SetListIndex(1); // Right Button
    EXPECT_EQ(form->CurrentMouse(), 2);
    EXPECT_TRUE(form->txtPrgmInfo(1)->isEnabled());
    EXPECT_TRUE(form->optSize(4)->isEnabled());
    // The upper half of the real spinner, pressed and released: one SpinUp.
    QTest::mouseClick(form->spnButtonNumber, Qt::LeftButton, {}, QPoint(8, 3));
    // The spinner reports its step through events, so the number is waited for.
    QTRY_COMPARE(form->lblButtonNo->Caption(), QString("1"));
    // Right was picked above, so Left is chosen again before the name is compared with B1.
    form->lstMouseShift(0)->SetListIndex(0);
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "B1");
    EXPECT_TRUE(form->txtPrgmInfo(0)->isEnabled());
    form->spnButtonNumber_SpinUp();
    form->spnButtonNumber_SpinUp(); // beyond the last: stays
    EXPECT_EQ(form->lblButtonNo->Caption(), "2");
    QTest::mouseClick(form->spnButtonNumber, Qt::LeftButton, {}, QPoint(8, 22));
    QTRY_COMPARE(form->lblButtonNo->Caption(), QString("1"));
}

TEST_F(ButtonSetupTest, RemoveAndOkDeletesTheHighestSectionAndWritesTheCount) {
    loadNumbered(6);
    frmButtonSetup* form = open(3);
    ASSERT_TRUE(form);
    form->btnButtonOps(1)->click();
    EXPECT_EQ(form->lblButtonNo->Caption(), "2");
    // Highest() is a number and not a count: six buttons are 0 to 5, and after the Remove 4 is the
    // highest, saved as a count of 5.
    EXPECT_EQ(form->WorkingCopy().Highest(), 4);
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    const QByteArray after = ini();
    EXPECT_EQ(value(after, "Options", "Num_Buttons"), "5");
    // The contents move down and the numbers at the end fall away: B4 and B5 are now in sections
    // 03 and 04, and section 05 is deleted.
    EXPECT_FALSE(after.contains("[Button_05]"));
    EXPECT_EQ(value(after, "Button_03", "Left"), "B4,prog4,,NORMAL");
    EXPECT_EQ(value(after, "Button_04", "Left"), "B5,prog5,,NORMAL");
    EXPECT_EQ(bar().ButtonsShown, 5);
    // OK also rebuilds the running bar, without a restart.
    EXPECT_EQ(m_bar->imgButtonCount(), 5);
}

TEST_F(ButtonSetupTest, AddOnButtonZeroAndOnTheLastAndAtTheLimit) {
    loadNumbered(3);
    frmButtonSetup* form = open(0);
    ASSERT_TRUE(form);
    // Add puts an empty button behind the one shown. On button 0 that makes a new button 1 and
    // moves B1 to 2 and B2 to 3.
    form->btnButtonOps(0)->click();
    EXPECT_EQ(form->lblButtonNo->Caption(), "1");
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "");
    EXPECT_EQ(form->lblIconName->Caption(), "NONE");
    // From 1 to 2, to 3, and a third step that has nowhere to go. B2 in the box shows that the
    // dialog stopped at 3.
    form->spnButtonNumber_SpinUp();
    form->spnButtonNumber_SpinUp();
    form->spnButtonNumber_SpinUp();
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "B2");
    form->btnButtonOps(0)->click(); // after the last
    EXPECT_EQ(form->WorkingCopy().Highest(), 4);
    // MaxButtons() is a count and Highest() starts at zero, hence the + 1. The loop ends with the
    // table exactly full, and the next Add must change nothing.
    while (form->WorkingCopy().Highest() + 1 < form->MaxButtons())
        form->btnButtonOps(0)->click();
    const int highest = form->WorkingCopy().Highest();
    form->btnButtonOps(0)->click(); // refused
    EXPECT_EQ(form->WorkingCopy().Highest(), highest);
    // After an Add the new button is shown, so this command belongs to the highest one. It has no
    // name, which is why its saved line starts with a comma.
    type(form->txtPrgmInfo(1), "\"" + recorder() + "\" new");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(value(ini(), "Options", "Num_Buttons"), QString::number(highest + 1));
    EXPECT_EQ(value(ini(), "Button_02", "Left"), "B1,prog1,,NORMAL");
    EXPECT_EQ(value(ini(), ButtonSection(highest), "Left"), ",\"" + recorder() + "\" new,,NORMAL");
    EXPECT_EQ(m_bar->imgButtonCount(), highest + 1);
    EXPECT_TRUE(m_bar->imgButton(highest)->isVisible());
}

TEST_F(ButtonSetupTest, AButtonBeyondTheBarIsSavedAndRemoveLeavesNoStaleSection) {
    // More buttons than fit: the ones past the bar's end are edited and saved too.
    loadNumbered(1);
    // What fits is asked on a bar of one button first; the second load then makes 15 more than
    // that.
    const int fit = ButtonsThatFit();
    loadNumbered(fit + 15);
    ASSERT_EQ(m_bar->PlacesShown(), fit);
    ASSERT_EQ(bar().ButtonsShown, fit - 1) << "the last place is the chevron";
    frmButtonSetup* form = open(3);
    ASSERT_TRUE(form);
    // Steps well past the last button the bar can show. The dialog works on the tables and not on
    // the visible places, so it can get there.
    while (form->lblButtonNo->Caption().toInt() < fit + 5)
        form->spnButtonNumber_SpinUp();
    type(form->txtPrgmInfo(1), "far");
    form->txtPrgmInfo(0)->setFocus(); // the command line loses the focus
    // Walking back down to 3 means that the edit has to live on in the working copy while other
    // buttons are on show.
    while (form->lblButtonNo->Caption() != "3")
        form->spnButtonNumber_SpinDown();
    form->btnButtonOps(1)->click();
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    const QByteArray after = ini();
    // Worked through with a fit of 10: 25 buttons are 0 to 24, one Remove leaves 0 to 23, so last
    // is 23 and Num_Buttons is 24. The edited button 15 moves to 14 and keeps its own name B15.
    const int last = fit + 13;
    EXPECT_EQ(value(after, "Options", "Num_Buttons"), QString::number(last + 1));
    EXPECT_EQ(value(after, ButtonSection(fit + 4), "Left"),
              "B" + QString::number(fit + 5) + ",far,,NORMAL");
    EXPECT_EQ(value(after, ButtonSection(last), "Left"),
              "B" + QString::number(last + 1) + ",prog" + QString::number(last + 1) + ",,NORMAL");
    EXPECT_FALSE(after.contains(ButtonSection(last + 1).toUtf8()));
    // What the file says now is what a fresh load reads.
    LoadButtonActions(last + 1);
    EXPECT_EQ(config().ButtonActions(1, 0, fit + 4).CommandLine, "far");
}

TEST_F(ButtonSetupTest, ACommaIsRefusedBeforeAnythingIsWritten) {
    loadNumbered(3);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    form->spnButtonNumber_SpinUp();
    // The comma separates the fields of a saved action, so a name holding one would push the
    // command and all that follows one field along.
    type(form->txtPrgmInfo(0), "Tools, misc");
    form->btnOK_Can_Sav(3)->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("Configure Button|The Name of button 2 (Left Button, "
                                         "Not Shifted) holds a comma"))
        << m_messages[0].toStdString();
    EXPECT_TRUE(form->isVisible());
    // The check runs over all edits before the first write, so a refusal leaves every byte of the
    // file as it was.
    EXPECT_EQ(ini(), m_before);
    // The refusal keeps the dialog and its edits, so one corrected name is enough to save.
    type(form->txtPrgmInfo(0), "Tools");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(value(ini(), "Button_02", "Left"), "Tools,prog2,,NORMAL");
}

TEST_F(ButtonSetupTest, ResetAndCancelLeaveTheFileByteForByte) {
    loadNumbered(4);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    form->btnButtonOps(2)->click(); // Clear
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "");
    form->btnOK_Can_Sav(4)->click(); // Reset
    // Reset gives back what was there before the edits, without closing the dialog.
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "B1");
    // A Remove changes the number of buttons as well as their contents. Reset must undo both, so
    // the highest is 3 again.
    form->btnButtonOps(1)->click();
    form->btnOK_Can_Sav(4)->click();
    EXPECT_EQ(form->WorkingCopy().Highest(), 3);
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    // OK with nothing left to change must not even reformat the file.
    EXPECT_EQ(ini(), m_before);

    form = open(2);
    ASSERT_TRUE(form);
    form->btnButtonOps(1)->click();
    QTest::keyClick(form, Qt::Key_Escape); // Cancel
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(ini(), m_before);
    // Cancel leaves the live tables alone too: the Remove took place in the working copy.
    EXPECT_EQ(config().NumButtons, 4);
}

TEST_F(ButtonSetupTest, CustomModeIsSavedWithItsFourNumbersAndAClearedIconStaysAsAnEmptyKey) {
    loadNumbered(3);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    // Entry 2 of the shift list is Alt, so this action is saved under "Alt-Left" and not under
    // "Left".
    form->lstMouseShift(1)->SetListIndex(2); // Alt
    type(form->txtPrgmInfo(1), "xclock");
    // The four number boxes can be used while Custom is chosen, and optSize(4) is that choice.
    EXPECT_FALSE(form->txtSizePosition(0)->isEnabled());
    form->optSize(4)->click();
    EXPECT_TRUE(form->txtSizePosition(0)->isEnabled());
    const char* numbers[] = {"10", "20", "99999", "200"}; // a number beyond 16 bits is refused
    for (int i = 0; i < 4; ++i)
        type(form->txtSizePosition(i), numbers[i]);
    // Moves the focus out of the last box, so that its number is taken over before OK looks at it.
    form->txtSizePosition(0)->setFocus();
    form->btnIconOps(1)->click(); // Clear the icon
    EXPECT_EQ(form->lblIconName->Caption(), "NONE");
    form->btnOK_Can_Sav(3)->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("The Width of button 1 (Left Button, Alt) is \"99999\""))
        << m_messages[0].toStdString();
    EXPECT_EQ(ini(), m_before);
    // After a refusal the focus is put on the box at fault, here the Width, so the user can type
    // the correction at once.
    EXPECT_TRUE(form->txtSizePosition(2)->hasFocus());
    type(form->txtSizePosition(2), "300");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    // The line starts with a comma because no name was typed, and the four numbers follow the mode
    // in the order of the boxes.
    EXPECT_EQ(value(ini(), "Button_01", "Alt-Left"), ",xclock,,CUSTOM,10,20,300,200");
    EXPECT_EQ(value(ini(), "Button_01", "Icon"), "");
    // The cleared icon is written as "Icon=" with nothing behind it, which is different from a
    // missing key: value() would give null for that.
    EXPECT_FALSE(value(ini(), "Button_01", "Icon").isNull());
}

TEST_F(ButtonSetupTest, SwapAnswersThroughTheInputBox) {
    loadNumbered(5);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    // Clicks Swap and answers its input box from inside that box's event loop, since the click
    // does not return until the box is closed.
    const auto swap = [&](const QString& answer) {
        whileModal([&] { form->btnButtonOps(3)->click(); },
                   [&](QWidget* modal) {
                       auto* input = qobject_cast<QInputDialog*>(modal);
                       ASSERT_TRUE(input);
                       EXPECT_EQ(input->windowTitle(), "Swap Buttons");
                       // The range starts at 1 because button 0 takes no part in a swap, and ends
                       // at 4, the highest of five buttons.
                       EXPECT_TRUE(input->labelText().endsWith("They must be between 1 and 4"));
                       input->setTextValue(answer);
                       input->accept();
                   });
    };
    // A button cannot be swapped with itself. The bad answer gives one message and changes
    // nothing.
    swap("3 3");
    EXPECT_EQ(m_messages, QStringList({"Swap Buttons|Invalid Arguments"}));
    // Extra blanks around and between the two numbers are accepted, so the message count stays at
    // one.
    swap(" 1  4 ");
    EXPECT_EQ(m_messages.size(), 1);
    // The dialog stays on place 1, which now holds what was button 4.
    EXPECT_EQ(form->txtPrgmInfo(0)->Text(), "B4");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(value(ini(), "Button_01", "Left"), "B4,prog4,,NORMAL");
    EXPECT_EQ(value(ini(), "Button_04", "Left"), "B1,prog1,,NORMAL");
}

TEST_F(ButtonSetupTest, ChangeGoesThroughTheChooserAndBrowseAsksAgain) {
    loadNumbered(3);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    QStringList asked;
    // Handed out in this order: the first file has no icons and leads back to the file dialog, the
    // second opens the chooser, and the third comes from Browse inside the chooser.
    QStringList answers = {qxtest::fixturePath("icons/noicons.exe"),
                           qxtest::fixturePath("icons/three.exe"),
                           qxtest::fixturePath("icons/twelve.dll")};
    SetFileDialogHook([&](const QString& filter, int index, const QString& title, const QString&) {
        asked << QString("%1|%2|%3").arg(filter).arg(index).arg(title);
        // Once the list is used up the answer is a cancelled dialog, so an unexpected extra
        // question ends instead of looping.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
    int shown = 0;
    QTimer poll;
    // The click on Change returns when the choosing is over, so the chooser is worked from a timer
    // meanwhile. Ticks that find no visible chooser do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<frmChangeIcon*>(FindOpenForm("Change Icon"));
        if (!chooser || !chooser->isVisible())
            return;
        // Counts the ticks that found a chooser: the first one browses for another file, the
        // second picks an icon. A total of 2 means that the chooser came up again after Browse.
        ++shown;
        if (shown == 1) {
            chooser->btnIconBtns(2)->click(); // Browse: another file
            return;
        }
        // The previews show a window on the icons that begins at the scroll position: position 7
        // and preview 2 give icon 9, the number saved behind the file name.
        chooser->HScroll1()->setValue(7);
        chooser->imgPreview_Click(2);
        chooser->btnIconBtns(0)->click();
    });
    poll.start(5);
    form->btnIconOps(0)->click();
    // Stopped before the checks, so that no later tick touches a chooser through this lambda.
    poll.stop();
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.value(0), "Picture Files|*.ICO;*.BMP;*.WMF;*.RLE;*.EXE;*.DLL|2|Select Picture");
    EXPECT_EQ(m_messages.value(0), "Error|No icons in " + qxtest::fixturePath("icons/noicons.exe") +
                                       "\r\nPlease select another file.");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(form->lblIconName->Caption(), qxtest::fixturePath("icons/twelve.dll"));
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(value(ini(), "Button_01", "Icon"), qxtest::fixturePath("icons/twelve.dll") + ",9");
    // The bar shows icon 9: its colour (180, 75, 128).
    const QImage picture = m_bar->imgButton(1)->picture();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(180, 75, 128));
}

TEST_F(ButtonSetupTest, APictureThatFailsAndTheBarSetupOpenRefuse) {
    loadNumbered(2);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    int asked = 0;
    SetFileDialogHook([&](const QString&, int, const QString&, const QString&) {
        // The message sends the user back to the file dialog; the second time they cancel.
        return ++asked == 1 ? qxtest::fixturePath("icons/readme.txt") : QString();
    });
    form->btnIconOps(0)->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_messages,
              QStringList({"Error|No icons in " + qxtest::fixturePath("icons/readme.txt") +
                           "\r\nPlease select another file."}));
    m_messages.clear();
    // This file has an icon's ending but cannot be loaded. That gives a plain message and ends the
    // attempt, where a file without icons asks again.
    SetFileDialogHook([&](const QString&, int, const QString&, const QString&) {
        return qxtest::fixturePath("icons/broken/huge_png.ico");
    });
    form->btnIconOps(0)->click();
    EXPECT_EQ(m_messages, QStringList({"QXBar|Could not load specified Icon"}));
    form->btnOK_Can_Sav(2)->click();

    // A plain form with nothing but this title stands in for the bar setup dialog. While it is
    // open, asking for the button dialog must open none.
    Form barSetup;
    barSetup.setWindowTitle("Configure QXBar");
    barSetup.Load();
    OpenButtonSetup(1);
    EXPECT_EQ(FindOpenForm("Configure Button"), nullptr);
    barSetup.Unload();
}

TEST_F(ButtonSetupTest, SizeBoxesShowWhatIsSavedAndRefuseWhatCannotBe) {
    struct Row {
        const char* typed;
        const char* shown; // the box after typing: what is not a digit or a minus is refused
        int saved;         // the Width field after OK, the old one is 300; 0: OK refuses
        bool byEnter;      // committed by Enter on OK, else by leaving the box
    };
    // The rows pair what is typed with what gets through. "1e3" loses its letter and becomes 13.
    // "abc" gets nothing through, so the old 300 stays. 32768 is one above the largest 16-bit
    // number, -32768 fits but is no width, and a lone minus is no number.
    const Row rows[] = {
        {"32767", "32767", 32767, true}, {"7", "7", 7, false},      {" 42 ", "42", 42, true},
        {"+7", "7", 7, false},           {"12px", "12", 12, true},  {"1e3", "13", 13, false},
        {"0x10", "010", 10, true},       {"abc", "300", 300, true}, {"32768", "32768", 0, true},
        {"99999", "99999", 0, false},    {"-", "-", 0, true},       {"-32768", "-32768", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Loaded afresh for each row, so the Width starts at 300 each time and a leftover 300 in
        // the file would show.
        m_ini = load("[Options]\r\nNum_Buttons=2\r\nUse_HotKey=NO\r\nLocation=1\r\n"
                     "[Button_01]\r\nLeft=W,xclock,,CUSTOM,10,20,300,200\r\n");
        m_before = ini();
        m_messages.clear();
        frmButtonSetup* form = open(1);
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->txtSizePosition(2)->isEnabled());
        ASSERT_EQ(form->txtSizePosition(2)->Text(), "300");
        type(form->txtSizePosition(2), row.typed);
        // A letter or a plus is refused as it is typed: "+7" never shows its sign.
        EXPECT_EQ(form->txtSizePosition(2)->Text(), row.shown);
        if (row.byEnter) {
            // Enter reaches OK while the box still has the focus; the other branch leaves the box
            // first. Both ways have to read the same number.
            QTest::keyClick(form->txtSizePosition(2), Qt::Key_Return);
        } else {
            // The Height box takes the focus, so the Width is committed by losing it before OK is
            // clicked.
            form->txtSizePosition(3)->setFocus();
            QTRY_VERIFY(form->txtSizePosition(3)->hasFocus());
            form->btnOK_Can_Sav(3)->click();
        }
        if (row.saved == 0) {
            // No 16-bit number, or no width: the old number is not saved in its place.
            ASSERT_EQ(m_messages.size(), 1);
            EXPECT_TRUE(m_messages[0].startsWith(
                "Configure Button|The Width of button 1 (Left Button, Not Shifted) "))
                << m_messages[0].toStdString();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(ini(), m_before);
            // Cancels, so that the next row opens a dialog of its own and does not meet this one
            // with its refused text.
            form->btnOK_Can_Sav(2)->click();
            continue;
        }
        QTRY_VERIFY(!FindOpenForm("Configure Button"));
        EXPECT_EQ(value(ini(), "Button_01", "Left"),
                  "W,xclock,,CUSTOM,10,20," + QString::number(row.saved) + ",200");
        // The live table must hold the same number as the file.
        EXPECT_EQ(config().ButtonActions(1, 0, 1).Width, row.saved);
        EXPECT_TRUE(m_messages.isEmpty());
    }
}

TEST_F(ButtonSetupTest, TheBoxesShowTheNumbersOfTheActionShownAndARedFrameUntilANumber) {
    m_ini = load("[Options]\r\nNum_Buttons=3\r\nUse_HotKey=NO\r\nLocation=1\r\n"
                 "[Button_01]\r\nLeft=W,xclock,,CUSTOM,5,6,400,300\r\n"
                 "[Button_02]\r\nLeft=N,xterm,,NORMAL\r\n");
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    // The four boxes joined by blanks. Four empty boxes therefore give three blanks, which is what
    // the checks for a Normal action compare with.
    const auto shown = [form] {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << form->txtSizePosition(i)->Text();
        return texts.join(' ');
    };
    EXPECT_EQ(shown(), "5 6 400 300");
    form->spnButtonNumber_SpinUp(); // button 2 runs Normal: nothing of button 1's shows
    EXPECT_EQ(shown(), "   ");
    // Choosing Custom starts from button 2's own zeros and not from the 5 6 400 300 shown a moment
    // ago for button 1.
    form->optSize(4)->SetValue(true); // its own numbers, which OK refuses without a size
    EXPECT_EQ(shown(), "0 0 0 0");
    EXPECT_FALSE(PlaceBoxRefused(form->txtSizePosition(2)));
    // 40000 is above 32767, the largest 16-bit number, so it is marked while it is being typed and
    // not first at OK.
    type(form->txtSizePosition(2), "40000");
    EXPECT_TRUE(PlaceBoxRefused(form->txtSizePosition(2))) << "a red frame where it is typed";
    // The refused box also explains itself in its tooltip.
    EXPECT_FALSE(form->txtSizePosition(2)->toolTip().isEmpty());
    type(form->txtSizePosition(2), "640");
    // The mark goes as soon as the text is a number that can be kept.
    EXPECT_FALSE(PlaceBoxRefused(form->txtSizePosition(2)));
    type(form->txtSizePosition(3), "480");
    form->spnButtonNumber_SpinDown(); // back to button 1, which is Custom: its own numbers
    EXPECT_EQ(shown(), "5 6 400 300");
    // Back to Normal: the boxes empty at once, and the saved line below ends with the mode and
    // carries no numbers.
    form->optSize(1)->SetValue(true);
    EXPECT_EQ(shown(), "   ");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(value(ini(), "Button_01", "Left"), "W,xclock,,NORMAL");
    // X and Y were left alone and are saved as the zeros they started with; Width and Height are
    // the two typed.
    EXPECT_EQ(value(ini(), "Button_02", "Left"), "N,xterm,,CUSTOM,0,0,640,480");
}

TEST_F(ButtonSetupTest, ClearingEachOfTheNineActionsDeletesExactlyItsOwnKey) {
    QByteArray section = "[Button_01]\r\n";
    // Each of the nine actions gets a number of its own, 10 * m + s: the Alt click of the middle
    // button (m 3, s 2) is "A32,prog32". A value that ends up under the wrong key can then be told
    // apart.
    for (int s = 0; s <= 2; ++s)
        for (int m = 1; m <= 3; ++m)
            section += ActionKeyName(s, m).toUtf8() + "=A" + QByteArray::number(10 * m + s) +
                       ",prog" + QByteArray::number(10 * m + s) + ",,NORMAL\r\n";
    for (int m = 1; m <= 3; ++m)
        for (int s = 0; s <= 2; ++s) {
            const QString key = ActionKeyName(s, m);
            SCOPED_TRACE(key.toStdString());
            // Every round starts from the full section again, so exactly one key may be missing
            // afterwards.
            m_ini = load("[Options]\r\nNum_Buttons=2\r\nUse_HotKey=NO\r\nLocation=1\r\n" + section);
            frmButtonSetup* form = open(1);
            ASSERT_TRUE(form);
            // The list counts from 0 while mouse buttons count from 1. The shift list needs no
            // such step, since its states start at 0.
            form->lstMouseShift(0)->SetListIndex(m - 1);
            form->lstMouseShift(1)->SetListIndex(s);
            // Makes sure that the right action is on show before it is emptied.
            ASSERT_EQ(form->txtPrgmInfo(1)->Text(), "prog" + QString::number(10 * m + s));
            // Typing nothing just selects the old text; the Backspace that follows removes it.
            // Name and command both have to go for the action to count as empty.
            type(form->txtPrgmInfo(0), "");
            QTest::keyClick(form->txtPrgmInfo(0), Qt::Key_Backspace);
            type(form->txtPrgmInfo(1), "");
            QTest::keyClick(form->txtPrgmInfo(1), Qt::Key_Backspace);
            form->btnOK_Can_Sav(3)->click();
            QTRY_VERIFY(!FindOpenForm("Configure Button"));
            const QByteArray after = ini();
            // All nine keys are looked at, not just the emptied one, so a neighbour that was
            // deleted or overwritten is noticed.
            for (int m2 = 1; m2 <= 3; ++m2)
                for (int s2 = 0; s2 <= 2; ++s2) {
                    const QString other = ActionKeyName(s2, m2);
                    const QString number = QString::number(10 * m2 + s2);
                    if (other == key)
                        EXPECT_TRUE(value(after, "Button_01", other).isNull()) << "deleted";
                    else
                        EXPECT_EQ(value(after, "Button_01", other),
                                  "A" + number + ",prog" + number + ",,NORMAL")
                            << other.toStdString();
                }
        }
}

TEST_F(ButtonSetupTest, TheLastButtonIsKeptWithAMessage) {
    loadNumbered(3);
    frmButtonSetup* form = open(2);
    ASSERT_TRUE(form);
    form->btnButtonOps(1)->click(); // button 2 goes, button 1 is shown
    ASSERT_EQ(form->lblButtonNo->Caption(), "1");
    EXPECT_TRUE(m_messages.isEmpty());
    // Buttons 0 and 1 are left, and button 1 is the last that could go. The dialog refuses with a
    // message and stays on it.
    form->btnButtonOps(1)->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("Configure Button|Button 1 is the last button"));
    EXPECT_EQ(form->WorkingCopy().Highest(), 1);
    EXPECT_EQ(form->lblButtonNo->Caption(), "1");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    // The count of 2 stands for buttons 0 and 1: the first Remove is saved, the refused one is
    // not.
    EXPECT_EQ(value(ini(), "Options", "Num_Buttons"), "2");
    EXPECT_EQ(value(ini(), "Button_01", "Left"), "B1,prog1,,NORMAL");
}

TEST_F(ButtonSetupTest, ThePreviewIsThePictureTheBarShows) {
    // An .ico file takes icon 0 whatever number is written; a bare name is found beside the
    // program; an icon number beyond a program's icons is the blank face in both.
    QFile::copy(qxtest::fixturePath("icons/sizes.ico"), m_programDir + "/five.ico");
    const struct {
        QString icon;
        // Whether the blank face is expected. Comparing the preview with the bar alone would also
        // pass if both were blank by mistake.
        bool blank;
    } rows[] = {{"five.ico,2", false},
                {"five.ico,0", false},
                {qxtest::fixturePath("icons/three.exe") + ",2", false},
                {qxtest::fixturePath("icons/three.exe") + ",7", true},
                {qxtest::fixturePath("icons/readme.txt") + ",0", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.icon.toStdString());
        m_ini = load("[Options]\r\nNum_Buttons=2\r\nUse_HotKey=NO\r\nLocation=1\r\n"
                     "[Button_01]\r\nIcon=" +
                     row.icon.toUtf8() + "\r\n");
        // Both pictures are brought to one pixel format, so that the comparison is about what they
        // show and not how they are stored.
        const QImage onBar = m_bar->imgButton(1)->picture().convertToFormat(QImage::Format_ARGB32);
        frmButtonSetup* form = open(1);
        ASSERT_TRUE(form);
        const QImage preview =
            form->imgIconPreview->picture().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(preview, onBar);
        // Made at the scale of this dialog, so its size agrees with the preview's and the
        // comparison can succeed.
        const QImage blank =
            BlankButtonFace(ButtonPictureScale(32, form)).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(preview == blank, row.blank);
        // A picture that cannot be found or read is answered with the blank face and not with a
        // message when the dialog opens.
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        form->btnOK_Can_Sav(2)->click();
    }
}

TEST_F(ButtonSetupTest, APictureThatCannotBeShownLeavesTheIconAndTheFileAsTheyWere) {
    const QString noIcons = "\r\nPlease select another file.";
    struct Row {
        const char* name;
        // A named pipe with no writer blocks a reader that opens it in the ordinary way, so those
        // rows would hang the test if the dialog simply read the file. A directory can be named
        // like a picture but not read as one.
        enum { Fifo, Directory, Copy } kind;
        const char* fixture; // copied; "" for the first 40 bytes of a PNG
        const char* message; // "" for the one that sends back to the file dialog
    };
    // The ending decides the answer. Names ending in .ico, .bmp, .wmf or .png are taken for single
    // pictures and give the load message. A name with no ending or with .exe is searched for
    // icons, so it gives "No icons" and the file dialog again.
    const Row rows[] = {
        {"pipe", Row::Fifo, "", ""},
        {"pipe.ico", Row::Fifo, "", "QXBar|Could not load specified Icon"},
        {"pipe.png", Row::Fifo, "", "QXBar|Could not load specified Icon"},
        {"pipe.exe", Row::Fifo, "", ""},
        {"folder", Row::Directory, "", ""},
        {"folder.bmp", Row::Directory, "", "QXBar|Could not load specified Icon"},
        {"folder.ico", Row::Directory, "", "QXBar|Could not load specified Icon"},
        {"empty.ico", Row::Copy, "icons/broken/empty.ico", "QXBar|Could not load specified Icon"},
        {"header_only.bmp", Row::Copy, "icons/broken/header_only.bmp",
         "QXBar|Could not load specified Icon"},
        {"huge.bmp", Row::Copy, "icons/broken/huge.bmp", "QXBar|Could not load specified Icon"},
        {"header_only.wmf", Row::Copy, "icons/broken/header_only.wmf",
         "QXBar|Could not load specified Icon"},
        {"mz_only.exe", Row::Copy, "icons/broken/mz_only.exe", ""},
        {"truncated.png", Row::Copy, "", "QXBar|Could not load specified Icon"},
    };
    loadNumbered(3);
    const QString dir = m_home.file("pictures");
    QDir().mkpath(dir);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir + "/" + row.name;
        if (row.kind == Row::Fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (row.kind == Row::Directory)
            ASSERT_TRUE(QDir().mkpath(path));
        else if (*row.fixture)
            ASSERT_TRUE(QFile::copy(qxtest::fixturePath(row.fixture), path));
        else
            qxtest::writeFile(path,
                              qxtest::readFile(qxtest::fixturePath("icons/green.png")).left(40));
        frmButtonSetup* form = open(1);
        ASSERT_TRUE(form);
        // Taken before the attempt, so that a preview blanked by the failure would be noticed.
        const QImage before = form->imgIconPreview->picture();
        int asked = 0;
        SetFileDialogHook([&](const QString&, int, const QString&, const QString&) {
            return ++asked == 1 ? path : QString(); // asked again: cancelled
        });
        m_messages.clear();
        form->btnIconOps(0)->click();
        // A row without a message of its own is one that leads back to the file dialog, where the
        // hook cancels: two questions instead of one.
        const bool again = !*row.message;
        EXPECT_EQ(asked, again ? 2 : 1);
        EXPECT_EQ(m_messages, QStringList(again ? "Error|No icons in " + path + noIcons
                                                : QString(row.message)));
        EXPECT_EQ(form->lblIconName->Caption(), qxtest::fixturePath("icons/one.dll"));
        EXPECT_EQ(form->imgIconPreview->picture(), before);
        // The working copy is looked at as well as the label, because OK saves from there.
        EXPECT_EQ(form->WorkingCopy().EditIcons[1].IconFile, qxtest::fixturePath("icons/one.dll"));
        // OK and not Cancel: a half-taken picture would be written now, so the unchanged bytes
        // show that none was kept.
        form->btnOK_Can_Sav(3)->click();
        QTRY_VERIFY(!FindOpenForm("Configure Button"));
        EXPECT_EQ(ini(), m_before);
    }
}

TEST_F(ButtonSetupTest, AnIniFileMadeReadOnlyOrDeletedIsNotSavedAndTheEditsStay) {
    // Sends failed writes to the message handler, where the read-only row expects its text. The
    // hook behind it lasts beyond this test unless it is cleared at the end.
    InstallSaveFailureReport();
    struct Row {
        const char* fault;
        std::function<void(const QString&)> make;
        // Builds the expected message from the path, which is different on each run.
        QString (*message)(const QString& ini);
    };
    const Row rows[] = {
        {"read-only", [](const QString& f) { ::chmod(QFile::encodeName(f).constData(), 0444); },
         [](const QString& f) { return "QXBar|" + SaveFailureText(f, "The file is read-only"); }},
        {"deleted", [](const QString& f) { QFile::remove(f); },
         [](const QString& f) {
             return "Configure Button|The initialization file " + f +
                    " is gone, so the buttons were not saved.\r\nPress Cancel to leave them "
                    "as they are.";
         }},
        {"a directory now", [](const QString& f) { QFile::remove(f), QDir().mkpath(f); },
         [](const QString& f) {
             return "Configure Button|The initialization file " + f +
                    " is gone, so the buttons were not saved.\r\nPress Cancel to leave them "
                    "as they are.";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        loadNumbered(4);
        frmButtonSetup* form = open(2);
        ASSERT_TRUE(form);
        form->btnButtonOps(1)->click(); // Remove: a count change and a section delete as well
        ASSERT_EQ(form->lblButtonNo->Caption(), "1");
        type(form->txtPrgmInfo(0), "Edited");
        // The fault comes after the edits, so the dialog was opened on a good file and meets the
        // trouble at OK.
        row.make(m_ini);
        // The bytes as the fault left them. With no file there, an empty array stands for them, so
        // the same comparison also shows that OK did not create one.
        const QByteArray faulted = QFileInfo(m_ini).isFile() ? ini() : QByteArray();
        m_messages.clear();
        form->btnOK_Can_Sav(3)->click();
        QApplication::processEvents();
        EXPECT_EQ(m_messages, QStringList(row.message(m_ini)));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(FindOpenForm("Configure Button"), form);
        EXPECT_EQ(QFileInfo(m_ini).isFile() ? ini() : QByteArray(), faulted);
        // A failed save must not leave the program ahead of its file: count, names and bar are
        // still those from before the edits.
        EXPECT_EQ(config().NumButtons, 4);
        EXPECT_EQ(config().ButtonActions(1, 0, 1).Name, "B1");
        EXPECT_EQ(m_bar->imgButtonCount(), 4);
        // OK pressed again on the same fault is answered again, not met with silence.
        m_messages.clear();
        form->btnOK_Can_Sav(3)->click();
        QApplication::processEvents();
        EXPECT_EQ(m_messages, QStringList(row.message(m_ini)));
        // Put right, the same dialog saves what was edited.
        QDir().rmdir(m_ini);
        // The deleted file and the one replaced by a directory are written again with their old
        // contents; the read-only one is still there and just needs its mode back.
        if (!QFileInfo(m_ini).isFile())
            qxtest::writeFile(m_ini, m_before);
        ::chmod(QFile::encodeName(m_ini).constData(), 0644);
        form->btnOK_Can_Sav(3)->click();
        QTRY_VERIFY(!FindOpenForm("Configure Button"));
        const QByteArray after = ini();
        // Remove and the edited name both arrive in one save, which shows that the two refused
        // attempts lost nothing.
        EXPECT_EQ(value(after, "Options", "Num_Buttons"), "3");
        EXPECT_EQ(value(after, "Button_01", "Left"), "Edited,prog1,,NORMAL");
        EXPECT_EQ(value(after, "Button_02", "Left"), "B3,prog3,,NORMAL");
        EXPECT_FALSE(after.contains("[Button_03]"));
        EXPECT_EQ(m_bar->imgButtonCount(), 3);
    }
    // Takes out the write hook set up at the start of this test, so that later tests do not report
    // through it.
    SetProfileWriteHook({});
}

TEST_F(ButtonSetupTest, ALongPictureNameSavedIsReadWholeAtTheNextStart) {
    loadNumbered(2);
    QString dir = m_home.file("pictures");
    // Adds folders until the path reaches 380 characters, well beyond an ordinary picture path, so
    // a reader that cuts long values short would lose its end.
    while (dir.size() < 380)
        dir += "/a-long-folder-name";
    QDir().mkpath(dir);
    const QString picture = dir + "/green.png";
    ASSERT_TRUE(QFile::copy(qxtest::fixturePath("icons/green.png"), picture));
    ASSERT_GT(picture.size(), 390);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    SetFileDialogHook([&](const QString&, int, const QString&, const QString&) { return picture; });
    form->btnIconOps(0)->click();
    ASSERT_EQ(form->lblIconName->Caption(), picture);
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(value(ini(), "Button_01", "Icon"), picture + ",0");
    // The next start reads the file again.
    load(ini());
    EXPECT_EQ(config().ButtonIcons[1].IconFile, picture);
    const QImage shown = m_bar->imgButton(1)->picture();
    // The pixel check goes further than the name: the file was found under its long path and
    // decoded.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(0, 255, 0))
        << "the green picture, not the blank face";
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

// The bar loads its file again while the dialog is open (another program has added a button
// and changed button 2): OK saves the user's edit over the file as it now is.
TEST_F(ButtonSetupTest, AReloadWhileOpenKeepsTheEditsAndWhatTheFileNowHolds) {
    loadNumbered(4);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    type(form->txtPrgmInfo(1), "mine");
    // Built from the file as it is now; the typed "mine" is not in it, since nothing has been
    // saved yet.
    QByteArray outside = ini();
    outside.replace("Num_Buttons=4", "Num_Buttons=5");
    outside.replace("Left=B2,prog2,,NORMAL", "Left=Out2,out2,,NORMAL");
    outside += "[Button_04]\r\nLeft=Out4,out4,,NORMAL\r\n";
    qxtest::writeFile(m_ini, outside);
    // Reloads the same path while the dialog stays open. The dialog has to take in the new button
    // and the changed one without losing its own edit.
    ASSERT_TRUE(LoadConfiguration(QStringList{"/I", m_ini}, bar().ButtonsShown));
    ASSERT_EQ(FindOpenForm("Configure Button"), form);
    // Was 3 with four buttons; the reload brought button 4 into the working copy.
    EXPECT_EQ(form->WorkingCopy().Highest(), 4);
    EXPECT_EQ(form->txtPrgmInfo(1)->Text(), "mine");
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("\n").toStdString();
    EXPECT_EQ(value(ini(), "Options", "Num_Buttons"), "5");
    EXPECT_EQ(value(ini(), "Button_01", "Left"), "B1,mine,,NORMAL");
    // Button 2 was not edited in the dialog, so the other program's text stands. Writing the whole
    // old working copy back would have undone it.
    EXPECT_EQ(value(ini(), "Button_02", "Left"), "Out2,out2,,NORMAL");
    EXPECT_EQ(value(ini(), "Button_04", "Left"), "Out4,out4,,NORMAL");
    EXPECT_EQ(config().NumButtons, 5);
    EXPECT_EQ(config().ButtonActions(1, 0, 1).CommandLine, "mine");
    EXPECT_EQ(config().ButtonActions(1, 0, 2).Name, "Out2");
}

// The bar loads another file while the dialog is open: the edits go into the file they were
// made for, said in a message, and the other file is not touched.
TEST_F(ButtonSetupTest, AnotherFileLoadedWhileOpenTakesNothingOfTheEdits) {
    loadNumbered(3);
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    type(form->txtPrgmInfo(1), "mine");
    const QByteArray otherText = "[Options]\r\nNum_Buttons=2\r\nUse_HotKey=NO\r\n"
                                 "[Button_01]\r\nLeft=Other,other,,NORMAL\r\n";
    const QString other = qxtest::writeFile(m_programDir + "/other.ini", otherText);
    // From here on config() describes the other file, while the dialog still belongs to m_ini.
    ASSERT_TRUE(LoadConfiguration(QStringList{"/I", other}, bar().ButtonsShown));
    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    // The other file also has a button 1, so edits saved by button number into the current file
    // would have landed there.
    EXPECT_EQ(qxtest::readFile(other), otherText);
    EXPECT_EQ(value(ini(), "Button_01", "Left"), "B1,mine,,NORMAL");
    EXPECT_EQ(value(ini(), "Button_02", "Left"), "B2,prog2,,NORMAL");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("saved in " + m_ini)) << m_messages[0].toStdString();
    // The live tables belong to the other file, so saving into m_ini must not change them.
    EXPECT_EQ(config().ButtonActions(1, 0, 1).Name, "Other");
}

// The key field beside the Name: reached by Alt+K and by Tab after the icon's buttons; a chord
// typed replaces the one shown; Backspace empties it; Escape still cancels; Swap takes the key
// with its button; OK writes it into the button's section with the rest, in one save.
TEST_F(ButtonSetupTest, TheKeyFieldIsReachedByKeyboardMovesWithItsButtonAndIsSaved) {
    m_ini = load("[Options]\r\nNum_Buttons=4\r\nUse_HotKey=NO\r\nLocation=1\r\n"
                 "[Button_01]\r\nLeft=B1,prog1,,NORMAL\r\nKey=ctrl+alt+1\r\n"
                 "[Button_02]\r\nLeft=B2,prog2,,NORMAL\r\n"
                 "[Button_03]\r\nLeft=B3,prog3,,NORMAL\r\n");
    frmButtonSetup* form = open(1);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->txtKey->ChordText(), "Ctrl+Alt+1");
    // The name shares its row with the key, to its left.
    const QPoint name = form->txtPrgmInfo(0)->mapTo(form, QPoint());
    const QPoint key = form->txtKey->mapTo(form, QPoint());
    EXPECT_EQ(name.y(), key.y());
    EXPECT_LT(name.x() + form->txtPrgmInfo(0)->width(), key.x());

    // Shortcuts and Tab go through the active window, so the form has to be active before the keys
    // are sent.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->txtPrgmInfo(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->txtKey) << "Alt+K";
    QTest::keyClick(form->txtKey, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->btnOK_Can_Sav(3)) << "Tab leaves it for OK";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->txtKey);
    // Backwards from the key field comes the last icon button; together with the Tab check above
    // this pins the field's place between the icon buttons and OK.
    QTest::keyClick(form->txtKey, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->btnIconOps(2)) << "Shift+Tab back to Restore";
    form->txtPrgmInfo(0)->setFocus();
    QTest::keyClick(form->txtPrgmInfo(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->txtPrgmInfo(1)) << "Tab from the Name";

    form->txtKey->setFocus();
    QTest::keyClick(form->txtKey, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
    // A second chord takes the place of the first and does not become the next step of a longer
    // sequence.
    QTest::keyClick(form->txtKey, Qt::Key_T, Qt::MetaModifier);
    EXPECT_EQ(form->txtKey->ChordText(), "Meta+T") << "one chord: the last typed";
    // The working copy follows each change in the field at once, with no need to leave it first.
    EXPECT_EQ(form->WorkingCopy().EditKeys[1], "Meta+T");
    QTest::keyClick(form->txtKey, Qt::Key_Backspace);
    EXPECT_EQ(form->txtKey->ChordText(), "");
    EXPECT_EQ(form->WorkingCopy().EditKeys[1], "");
    // Gives button 1 a key that differs from the one in the file, so that the swap is seen to move
    // the edited key.
    QTest::keyClick(form->txtKey, Qt::Key_F9, Qt::AltModifier);

    whileModal([&] { form->btnButtonOps_Click(3); },
               [](QWidget* modal) {
                   auto* input = qobject_cast<QInputDialog*>(modal);
                   ASSERT_TRUE(input);
                   input->setTextValue("1 3");
                   input->accept();
               });
    EXPECT_EQ(form->txtKey->ChordText(), "") << "button 1 now holds what was 3";
    // Two steps, from button 1 to button 3, where the old button 1 now is.
    form->spnButtonNumber_SpinUp();
    form->spnButtonNumber_SpinUp();
    EXPECT_EQ(form->txtKey->ChordText(), "Alt+F9");

    form->btnOK_Can_Sav(3)->click();
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    const QByteArray saved = ini();
    EXPECT_EQ(value(saved, "Button_01", "Left"), "B3,prog3,,NORMAL");
    // Button 3 had no key, so after the swap section 01 loses its Key line altogether instead of
    // keeping an empty one.
    EXPECT_TRUE(value(saved, "Button_01", "Key").isNull());
    EXPECT_EQ(value(saved, "Button_03", "Left"), "B1,prog1,,NORMAL");
    EXPECT_EQ(value(saved, "Button_03", "Key"), "Alt+F9");
    // Indexed by button number, with an empty entry for each button that has no key.
    EXPECT_EQ(config().ButtonKeys, (std::vector<QString>{"", "", "", "Alt+F9"}));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("\n").toStdString();
}

TEST_F(ButtonSetupTest, EscapeInTheKeyFieldCancelsAndABadKeyIsRefusedAtOk) {
    loadNumbered(3);
    frmButtonSetup* form = open(2);
    ASSERT_TRUE(form);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The field keeps no chord without Ctrl, Alt or Meta: OK says so and shows the field.
    form->txtKey->setFocus();
    // Shift alone does not make a usable chord.
    QTest::keyClick(form->txtKey, Qt::Key_A, Qt::ShiftModifier);
    form->btnOK_Can_Sav(3)->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("of button 2 is not used")) << m_messages[0].toStdString();
    ASSERT_TRUE(FindOpenForm("Configure Button"));
    // The refusal leaves the dialog open with the focus on the field at fault, as it does for a
    // bad size.
    EXPECT_EQ(QApplication::focusWidget(), form->txtKey);
    EXPECT_EQ(ini(), m_before);

    // The field takes in chords as they are typed, so Escape has to be let through to the dialog
    // as Cancel and not be kept as a key.
    QTest::keyClick(form->txtKey, Qt::Key_Escape);
    QTRY_VERIFY(!FindOpenForm("Configure Button"));
    EXPECT_EQ(ini(), m_before);
}
