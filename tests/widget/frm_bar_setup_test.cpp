// "Configure QXBar" on a real bar (offscreen) with a temporary INI and Windows directory: the
// spinner's limits, the justification list, the shell installation, the viewer, saving, and OK
// applying to the running bar.
#include "dialogs/frm_bar_setup.h"

#include "buttonbar/auto_hide.h"
#include "buttonbar/bar_theme.h"
#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "buttonbar/shell_duties.h"
#include "dialogs/action_fields.h"
#include "dialogs/bar_setup_logic.h"
#include "dialogs/frm_pm_import.h"
#include "dialogs/frm_start_up_group.h"
#include "launching/launching.h"
#include "model/shared_routines.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/save_failure_report.h"
#include "platform/ini/profile.h"
#include "platform/system/process.h"
#include "platform/system/program.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Every test runs against a bar INI and a system.ini in a temporary home. The message handler
// stores each box as "title|style|text" and answers OK. In these tests style 64 goes with the
// shell messages that report success and 16 with those that report failure.
class BarSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The blank in the directory's name is deliberate data: a shell entry or INI path that
        // were split at blanks would show up in the tests.
        m_programDir = m_home.file("opt/my tools");
        QDir().mkpath(m_programDir);
        // The bar looks for its default INI file beside the program, so this also decides which
        // file LoadConfiguration reads when it gets no arguments.
        OverrideProgramPath(m_programDir + "/qxbar");
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            m_messages << QStringLiteral("%1|%2|%3").arg(title).arg(style).arg(text);
            return IDOK;
        });
        // The bar state is shared by all tests of the process. A shell change left over from an
        // earlier test would decide how the shell box opens in the next one.
        bar().bShellAtStart = false;
        bar().bShellToggled = false;
    }
    void TearDown() override {
        // Closes a dialog that a test left open, for instance after a failed assertion, while the
        // message handler is still in place.
        if (frmBarSetup* open = frmBarSetup::Current())
            open->Unload();
        SetMessageHandler({});
        OverrideProgramPath(QString());
    }
    // Loads options into the running bar and opens the dialog on them.
    frmBarSetup* open(const QByteArray& options) {
        m_ini = qxtest::writeFile(m_programDir + "/qxbar.ini", "[Options]\r\n" + options);
        return reopen();
    }
    // Opens the dialog again on the INI file as it is.
    frmBarSetup* reopen() {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the dialog. A caller may therefore get a null pointer.
        EXPECT_TRUE(LoadConfiguration("", 1));
        frmBarSetup* dialog = frmBarSetup::Open();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    QString systemIni() const { return m_home.file("config/qxbar/windows/system.ini"); }
    QString ini(const QString& section, const QString& key) const {
        return GetPrivateProfileString(section, key, "<none>", 1000, m_ini);
    }

    qxtest::TempHome m_home;
    QString m_programDir;
    QString m_ini;
    QStringList m_messages;
};

} // namespace

TEST_F(BarSetupTest, SpinnerKeepsSixteenToSixtyFourInStepsOfFour) {
    frmBar window({});
    frmBarSetup* dialog = open("Button_Size=16\r\n");
    // The size is already at the lower limit, so the step down must change nothing.
    emit dialog->spnButtonSize->SpinDown();
    EXPECT_EQ(dialog->lblButtonSize->Caption(), "16");
    dialog->Unload();
    // 33 is read as 32 by the load; a size of 30 steps by four from where it is, up to 64.
    dialog = open("Button_Size=30\r\n");
    // Set directly in the dialog, so that the steps begin at 30 whatever the load made of the
    // value in the file.
    dialog->nButtonSize = 30;
    QStringList shown;
    for (int i = 0; i < 10; ++i) {
        emit dialog->spnButtonSize->SpinUp();
        shown << dialog->lblButtonSize->Caption();
    }
    // Each step adds four to the current size without rounding to a multiple: 30, 34, up to 62.
    // The ninth step would give 66 and is held at 64, and the tenth stays there.
    EXPECT_EQ(shown.join(' '), "34 38 42 46 50 54 58 62 64 64");
    // Pairs of a size and the result of one step down. 18 - 4 = 14 is raised to the limit of 16,
    // while 66, above the upper limit, simply loses four and becomes 62.
    const QList<QPair<int, int>> down = {{16, 16}, {20, 16}, {18, 16}, {64, 60}, {66, 62}};
    for (const auto& [from, to] : down)
        EXPECT_EQ(SpinDownSize(from), to) << from;
}

TEST_F(BarSetupTest, JustificationListFollowsTheLocation) {
    frmBar window({});
    frmBarSetup* dialog = open("Location=1\r\nJustification=2\r\n");
    // The combo boxes are reached by index: 0 is the location, 1 the justification, 2 the theme
    // and 3 the monitor.
    ComboBox* justification = dialog->cboAll(1);
    EXPECT_EQ(justification->Text(), "Right");
    EXPECT_TRUE(justification->isEnabled());
    // The list position is one less than the code in the file, so position 3 is location 4. The
    // stored justification stays 2 and only its name changes, from Right to Bottom, as the bar now
    // stands upright.
    dialog->cboAll(0)->SetListIndex(3); // Left
    EXPECT_EQ(justification->Text(), "Bottom");
    EXPECT_TRUE(justification->isEnabled());
    dialog->cboAll(0)->SetListIndex(4); // Float Horizontal
    // A floating bar has no edge to be justified on, so the list is disabled. It is still filled
    // again with the names for a horizontal bar, which the next lines check.
    EXPECT_FALSE(justification->isEnabled());
    QStringList items;
    for (int i = 0; i < justification->ListCount(); ++i)
        items << justification->itemText(i);
    EXPECT_EQ(items, (QStringList{"Left", "Right", "Center"}));
    EXPECT_EQ(justification->Text(), "Right");
}

TEST_F(BarSetupTest, ShellInstalledAndRestoredWithTheirMessages) {
    frmBar window({});
    const QString installed = "QXBar|64|QXBar installed as shell. Change will take place next "
                              "time you restart windows";
    const QString sessionDefault =
        "QXBar|64|The session's own shell restored: system.ini names none, so the session "
        "starts its default shell (qxbar). Change will take place next time you restart windows";
    // progman.exe, written for "no shell named", names nothing the session can run.
    const struct {
        // What system.ini holds at the start, and what it must hold once the shell box was set and
        // cleared again. The first two rows come back byte for byte, while the last one loses its
        // shell line.
        QByteArray before, after;
        QString restored;
    } rows[] = {
        {"[boot]\r\nshell=/usr/bin/openbox-session\r\nother=1\r\n",
         "[boot]\r\nshell=/usr/bin/openbox-session\r\nother=1\r\n",
         "QXBar|64|Old shell /usr/bin/openbox-session restored. Change will take place next time "
         "you restart windows"},
        {"[boot]\r\nother=1\r\n", "[boot]\r\nother=1\r\n", sessionDefault},
        {"[boot]\r\nshell=PROGMAN.EXE\r\n", "[boot]\r\n", sessionDefault},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before.toStdString());
        // The previous row ended with a shell change, and without this reset the next dialog would
        // open on that change instead of a bar that is not the shell.
        bar().bShellToggled = false;
        m_messages.clear();
        qxtest::writeFile(systemIni(), row.before);
        frmBarSetup* dialog = open("");
        // Box 8 is the shell installation. Setting it acts at once: it writes system.ini and shows
        // its message without waiting for OK.
        dialog->chkAll(8)->SetValue(1);
        EXPECT_EQ(m_messages, QStringList{installed});
        EXPECT_EQ(GetPrivateProfileString("boot", "shell", "", 250, systemIni()),
                  m_programDir + "/qxbar")
            << "the default INI file needs no /I";
        // The former shell is remembered in the bar's own INI file, which is where a later restore
        // looks for it.
        EXPECT_NE(ini("System_Ini", "Old_Shell"), "<none>");
        // Cancel keeps what the click wrote.
        dialog->btnFinished(1)->click();
        dialog = reopen();
        EXPECT_EQ(dialog->chkAll(8)->Value(), 1) << "the shell as last changed in this run";
        dialog->chkAll(8)->SetValue(0);
        // The list was not cleared in between, so it must hold the installation message followed
        // by the one for the restore, and nothing else.
        EXPECT_EQ(m_messages, (QStringList{installed, row.restored}));
        EXPECT_EQ(qxtest::readFile(systemIni()), row.after);
        // The restore removes the whole section and not just the key, so no old shell is left
        // behind for a later restore to find.
        EXPECT_FALSE(qxtest::readFile(m_ini).contains("System_Ini"));
        dialog->Unload();
    }
}

TEST_F(BarSetupTest, FailedRestoreNamesTheDirectoryAndKeepsSystemIni) {
    frmBar window({});
    // system.ini already names the bar, and the INI file written below has no Old_Shell entry.
    // That leaves the restore with nothing to go back to.
    const QByteArray before = "[boot]\r\nshell=/usr/bin/qxbar\r\n";
    qxtest::writeFile(systemIni(), before);
    // Makes the bar count as the shell from its start, so the box opens checked although nothing
    // was toggled in this run.
    bar().bShellAtStart = true;
    frmBarSetup* dialog = open("");
    EXPECT_EQ(dialog->chkAll(8)->Value(), 1);
    dialog->chkAll(8)->SetValue(0);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "QXBar|16|Error Restoring Old Shell. QXBar kept as current shell.\r\n"
                             "Please edit your system.ini file in " +
                                 m_home.file("config/qxbar/windows") + " manually.");
    EXPECT_EQ(qxtest::readFile(systemIni()), before);
    // A failed restore must not count as a change, or the next dialog would open with the box
    // cleared.
    EXPECT_FALSE(bar().bShellToggled);
    EXPECT_EQ(dialog->chkAll(8)->Value(), 1) << "the box shows the bar is still the shell";
}

TEST_F(BarSetupTest, ShellNamesTheBarWithItsIniFileWhenItIsNotTheDefault) {
    frmBar window({});
    // Blanks, a quote and a backslash in the path: the session and the bar split it back.
    const QString other = m_home.file("my inis/it's a \\ test.ini");
    qxtest::writeFile(other, "[Options]\r\n");
    m_ini = other;
    // Loading with /I makes this file the current one. It is not the default beside the program,
    // so the shell entry has to name it.
    ASSERT_TRUE(LoadConfiguration(QStringList{"/I", other}, 1));
    frmBarSetup* dialog = frmBarSetup::Open();
    ASSERT_NE(dialog, nullptr);
    dialog->chkAll(8)->SetValue(1);
    const QString shell = GetPrivateProfileString("boot", "shell", "", 1000, systemIni());
    const CommandSplit words = SplitCommandLine(shell);
    // Splitting the entry must give exactly three words. An unquoted blank would yield more of
    // them, and a quote or backslash that was not escaped would alter the path.
    EXPECT_EQ(words.arguments, (QStringList{m_programDir + "/qxbar", "/I", other}))
        << shell.toStdString();
    // The same words go through the lookup the bar uses for its arguments, so writer and reader
    // are checked against each other.
    EXPECT_EQ(FindIniFile(words.arguments), other);
    EXPECT_TRUE(IsShellEntry(shell)) << "the bar started so knows it is the shell";
    // The second and third arguments are the same path, meaning the INI file in use is the default
    // one. The command is then the program alone.
    EXPECT_EQ(ShellCommand("/p/qxbar", m_programDir + "/qxbar.ini", m_programDir + "/qxbar.ini"),
              "/p/qxbar");
}

TEST_F(BarSetupTest, ShellInstallationOnOddSystemIniFiles) {
    frmBar window({});
    // Missing: created with [boot]; no [boot]: one is added, the rest kept.
    frmBarSetup* dialog = open("");
    dialog->chkAll(8)->SetValue(1);
    EXPECT_EQ(GetPrivateProfileString("boot", "shell", "", 250, systemIni()),
              m_programDir + "/qxbar");
    // With no shell named before, progman.exe is remembered as a marker for that case, so a
    // restore can tell it from a real former shell.
    EXPECT_EQ(ini("System_Ini", "Old_Shell"), "progman.exe");
    dialog->Unload();
    // The dialog was closed but the bar still remembers the change. Clearing it lets the next
    // dialog open with the box unchecked, so that checking it installs again.
    bar().bShellToggled = false;

    qxtest::writeFile(systemIni(), "[386Enh]\r\nx=1\r\n");
    dialog = open("");
    dialog->chkAll(8)->SetValue(1);
    // The section that was there must stay in front, byte for byte, with the new [boot] section
    // behind it.
    EXPECT_TRUE(qxtest::readFile(systemIni()).startsWith("[386Enh]\r\nx=1\r\n"));
    dialog->Unload();
    bar().bShellToggled = false;

    // A symbolic link stays one; its target gets the shell.
    const QString target = qxtest::writeFile(m_home.file("real/system.ini"), "[boot]\r\n");
    // QFile::link does not replace an existing name, so the file from the step before has to go
    // first.
    QFile::remove(systemIni());
    ASSERT_TRUE(QFile::link(target, systemIni()));
    dialog = open("");
    dialog->chkAll(8)->SetValue(1);
    // A save that wrote a new file and renamed it over the old name would replace the link with a
    // plain file. Both the link and the target's content are therefore checked.
    EXPECT_TRUE(QFileInfo(systemIni()).isSymLink());
    EXPECT_TRUE(qxtest::readFile(target).contains("shell=" + (m_programDir + "/qxbar").toUtf8()));
    dialog->Unload();
    bar().bShellToggled = false;
    // Removes the link itself and leaves the file it points to.
    QFile::remove(systemIni());
}

TEST_F(BarSetupTest, AFailedInstallationIsOneMessageAndRemembersNothing) {
    InstallSaveFailureReport(); // the bar's own report of failed writes, as a second box would be
    frmBar window({});
    const QString dir = m_home.file("config/qxbar/windows");
    // Switches the write permission of a directory for its owner. The execute permission stays in
    // both cases, because without it the files inside could not be reached at all.
    const auto writable = [](const QString& path, bool yes) {
        QFile::setPermissions(path, yes ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                        : QFile::ReadOwner | QFile::ExeOwner);
    };
    const struct {
        const char* name;
        QByteArray before; // system.ini; empty: a link to a file that is not there
        bool readOnlySystemIni, readOnlyBarIni;
    } rows[] = {
        {"read-only system.ini", "[boot]\r\nshell=progman.exe\r\n", true, false},
        {"dangling link", "", false, false},
        {"read-only bar INI", "[boot]\r\nshell=/usr/bin/openbox-session\r\n", false, true},
        {"read-only bar INI, no shell named", "[boot]\r\nother=1\r\n", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bar().bShellToggled = false;
        // The row before may have left a file or a link, and a link cannot be created while the
        // name is taken.
        QFile::remove(systemIni());
        if (row.before.isEmpty())
            ASSERT_TRUE(QFile::link(m_home.file("gone/system.ini"), systemIni()));
        else
            qxtest::writeFile(systemIni(), row.before);
        frmBarSetup* dialog = open("");
        // Read after the dialog has opened and before the click, so any difference later on comes
        // from the installation attempt alone.
        const QByteArray iniBefore = qxtest::readFile(m_ini);
        if (row.readOnlySystemIni) {
            QFile::setPermissions(systemIni(), QFile::ReadOwner);
            // The directory is locked along with the file. With a writable directory a save could
            // still succeed by putting a new file in place of the read-only one.
            writable(dir, false);
        }
        if (row.readOnlyBarIni)
            QFile::setPermissions(m_ini, QFile::ReadOwner);
        m_messages.clear();
        dialog->chkAll(8)->SetValue(1);
        QCoreApplication::processEvents(); // a box that does not block comes from the loop
        // The permissions are restored before the first assertion that can end the test. Otherwise
        // a failure would leave a locked directory behind, which the clean-up could not empty.
        writable(dir, true);
        QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::WriteOwner);
        // Exactly one box is allowed. A second one from the general report of failed writes would
        // tell the user the same thing twice.
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join('\n').toStdString();
        EXPECT_TRUE(m_messages[0].startsWith("QXBar|16|Could not write"))
            << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].endsWith("QXBar was not installed as shell."));
        EXPECT_EQ(qxtest::readFile(m_ini), iniBefore) << "nothing remembered";
        // The check follows the link, so it also fails if the installation created the missing
        // target.
        if (row.before.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(systemIni()));
        else
            EXPECT_EQ(qxtest::readFile(systemIni()), row.before);
        EXPECT_FALSE(bar().bShellToggled);
        // The box must go back to unchecked by itself, since the bar did not become the shell.
        EXPECT_EQ(dialog->chkAll(8)->Value(), 0);
        dialog->Unload();
    }
}

TEST_F(BarSetupTest, OkWritesEverySettingAndTheViewerRoundTrips) {
    frmBar window({});
    frmBarSetup* dialog = open("StartupGroup=qxBar\r\nViewer=,less,,NORMAL\r\n");
    // The group name in the file is matched without regard to case: qxBar selects the second
    // entry. OK then saves the spelling of the list, QXBAR.
    EXPECT_EQ(dialog->lstStartupGrp->ListIndex(), 1);
    // The four boxes for place and size can be edited only while Custom, option 4, is chosen.
    EXPECT_FALSE(dialog->txtSizePosition(0)->isEnabled());
    dialog->optFileViewerSize(4)->SetValue(true);
    EXPECT_TRUE(dialog->txtSizePosition(0)->isEnabled());
    // Entered into boxes 0 to 3 in this order, and expected in the same order behind CUSTOM in the
    // saved Viewer line.
    const char* numbers[] = {"10", "20", "300", "200"};
    for (int i = 0; i < 4; ++i)
        dialog->txtSizePosition(i)->SetText(numbers[i]);
    dialog->txtFViewer->SetText("view er");
    dialog->chkAll(1)->SetValue(1); // Quiting QXBar
    dialog->chkAll(0)->SetValue(0); // Quiting Windows
    // Button 2 is OK and button 1 is Cancel.
    dialog->btnFinished(2)->click();
    EXPECT_EQ(ini("Options", "Viewer"), ",view er,,CUSTOM,10,20,300,200");
    EXPECT_EQ(ini("Options", "StartupGroup"), "QXBAR");
    EXPECT_EQ(ini("Options", "Confirm_Bar_Exit"), "YES");
    EXPECT_EQ(ini("Options", "Confirm_Win_Exit"), "NO");
    EXPECT_TRUE(config().ConfirmBarExit);
    // The keys in the order they are saved, after the [Options] line.
    const QByteArray text = qxtest::readFile(m_ini);
    const char* order[] = {"Confirm_Win_Exit",    "Confirm_Bar_Exit", "Confirm_Win_Restart",
                           "Confirm_Bar_Restart", "Use_Viewer",       "Always_On_Top",
                           "RightButtonForMenus", "Use_HotKey",       "Location",
                           "Justification"};
    // Compares the places of neighbouring keys in the file. The loop stops one short of the end
    // because each step also looks at the next name.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_LT(text.indexOf(order[i]), text.indexOf(order[i + 1])) << order[i];

    dialog = reopen();
    EXPECT_TRUE(dialog->optFileViewerSize(4)->Value());
    EXPECT_EQ(dialog->txtSizePosition(2)->Text(), "300");
    EXPECT_EQ(dialog->txtFViewer->Text(), "view er");
    // Taken before the box is changed, so the comparison after Cancel shows that the change went
    // nowhere.
    const QByteArray before = qxtest::readFile(m_ini);
    dialog->chkAll(0)->SetValue(1);
    dialog->btnFinished(1)->click();
    EXPECT_EQ(qxtest::readFile(m_ini), before) << "Cancel saves nothing";
}

TEST_F(BarSetupTest, OkMovesAndResizesTheRunningBar) {
    frmBar window({});
    frmBarSetup* dialog = open("Location=1\r\nButton_Size=32\r\nNum_Buttons=3\r\n");
    window.show();
    // The geometry is read only once the bar is on the screen, so that the comparison below starts
    // from its real place.
    QTRY_VERIFY(window.isVisible());
    const QRect before = window.geometry();
    dialog->cboAll(0)->SetListIndex(1); // Right
    // Two steps of four: 32 + 4 + 4 = 40.
    emit dialog->spnButtonSize->SpinUp();
    emit dialog->spnButtonSize->SpinUp();
    dialog->btnFinished(2)->click();
    // Position 1 in the location list is code 2, the right edge.
    EXPECT_EQ(config().BarLocation, 2);
    EXPECT_EQ(config().ButtonSize, 40);
    EXPECT_EQ(ini("Options", "Button_Size"), "40");
    EXPECT_EQ(ini("Options", "Location"), "2");
    const QRect after = window.geometry();
    EXPECT_GT(after.height(), after.width()) << "a vertical bar at the right edge";
    EXPECT_NE(after, before);
    // The running bar must have rebuilt its buttons at the new size, not merely stored it in the
    // settings.
    EXPECT_EQ(window.imgButton(1)->width(), 40);
    EXPECT_EQ(frmBarSetup::Current(), nullptr);
}

TEST_F(BarSetupTest, ButtonSetupOpenComesForwardInstead) {
    frmBar window({});
    // A plain form stands in for the button setup. The window title is all that marks it as such.
    Form buttonSetup;
    buttonSetup.setWindowTitle("Configure Button");
    buttonSetup.Load();
    buttonSetup.Show();
    m_ini = qxtest::writeFile(m_programDir + "/qxbar.ini", "[Options]\r\n");
    ASSERT_TRUE(LoadConfiguration("", 1));
    EXPECT_EQ(frmBarSetup::Open(), nullptr);
    // The refused opening must not leave a hidden dialog behind that a later search by title would
    // find.
    EXPECT_EQ(FindOpenForm("Configure QXBar"), nullptr);
    // The form lives on the stack, so it is unloaded before its lifetime ends with the test.
    buttonSetup.Unload();
}

TEST_F(BarSetupTest, EveryCaptionShowsWholeAtTwiceTheFont) {
    frmBar window({});
    frmBarSetup* dialog = open("");
    auto* editor = new frmStartUpGroup;
    editor->Show();
    frmPMImport* import = frmPMImport::Open("");
    for (QWidget* form : std::initializer_list<QWidget*>{dialog, editor, import}) {
        QFont big = form->font();
        // Twice the normal size shows texts whose room was fixed for the default font. adjustSize
        // then lets the window grow to what its layout asks for.
        big.setPointSizeF(big.pointSizeF() * 2);
        form->setFont(big);
        form->adjustSize();
        const std::string caption = form->windowTitle().toStdString();
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
            // Hidden controls are passed over, because a layout gives them no room and their width
            // says nothing.
            if (button->isVisible()) {
                // One pixel of slack allows for rounding in the layout.
                EXPECT_GE(button->width(), button->sizeHint().width() - 1)
                    << caption << ": " << button->text().toStdString();
            }
        }
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                EXPECT_GE(label->width(), label->sizeHint().width() - 1)
                    << caption << ": " << label->text().toStdString();
            }
        }
    }
    import->Unload();
    // The editor and the import window are closed here, while the setup dialog is left to
    // TearDown.
    editor->Unload();
}

TEST_F(BarSetupTest, EachLocationNameSavesItsOwnCode) {
    frmBar window({});
    const char* names[] = {"Top",
                           "Right",
                           "Bottom",
                           "Left",
                           "Float Horizontal",
                           "Float Vertical",
                           "Fixed Horizontal",
                           "Fixed Vertical"};
    // The names stand in the order of their codes, so code 1 is names[0]. The dialog opens on code
    // % 8 + 1, the next location: 1 opens on 2, and 8 wraps round to 1.
    for (int code = 1; code <= 8; ++code) {
        SCOPED_TRACE(names[code - 1]);
        // Opened on another location, so each choice is a change.
        frmBarSetup* dialog = open("Location=" + QByteArray::number(code % 8 + 1) + "\r\n");
        ASSERT_NE(dialog, nullptr);
        // The entry is looked up by its text, so the test checks that a name is tied to its code
        // and does not assume a position in the list.
        const int at = dialog->cboAll(0)->findText(QString::fromLatin1(names[code - 1]));
        // findText returns -1 when no entry has the text.
        ASSERT_GE(at, 0);
        dialog->cboAll(0)->SetListIndex(at);
        dialog->btnFinished(2)->click();
        EXPECT_EQ(ini("Options", "Location"), QString::number(code));
        EXPECT_EQ(config().BarLocation, code);
    }
}

TEST_F(BarSetupTest, TheViewerNeedsASizeForCustomAndNumbersInItsBoxes) {
    frmBar window({});
    frmBarSetup* dialog = open("Viewer=,less,,NORMAL\r\n");
    const QByteArray before = qxtest::readFile(m_ini);
    dialog->optFileViewerSize(4)->SetValue(true);
    // What Custom would save is shown: the viewer has no size yet.
    EXPECT_EQ(dialog->txtSizePosition(2)->Text(), "0");
    // A width of 0 passes as a number but not as a size, so OK shows one message, stays open and
    // saves nothing.
    dialog->btnFinished(2)->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("The Width of the file viewer is below 1"))
        << m_messages[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    // This number is refused by the box itself, which is a different case from a width that is too
    // small. The message therefore quotes what was typed.
    dialog->txtSizePosition(2)->SetText("40000");
    EXPECT_TRUE(PlaceBoxRefused(dialog->txtSizePosition(2)));
    m_messages.clear();
    dialog->btnFinished(2)->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("The Width of the file viewer is \"40000\""))
        << m_messages[0].toStdString();
    // Covers both refused attempts, as the file was read before the first of them.
    EXPECT_EQ(qxtest::readFile(m_ini), before);
    dialog->txtSizePosition(2)->SetText("640");
    dialog->txtSizePosition(3)->SetText("480");
    m_messages.clear();
    dialog->btnFinished(2)->click();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    // The first two values stay 0 and are accepted: only the size has to be at least 1, not the
    // position.
    EXPECT_EQ(ini("Options", "Viewer"), ",less,,CUSTOM,0,0,640,480");
}

// The bar loads its file again while the window is open: the settings the user changed stay,
// the others show (and OK saves) what the file now holds.
TEST_F(BarSetupTest, AReloadWhileOpenKeepsTheChangesAndTakesTheRest) {
    frmBar window({});
    frmBarSetup* dialog = open("Confirm_Bar_Exit=NO\r\nAlways_On_Top=NO\r\nLocation=1\r\n"
                               "Viewer=,less,,NORMAL\r\n");
    // This is the only setting changed by hand. It must survive the reload, while all the settings
    // the file changes below were left alone in the dialog.
    dialog->chkAll(1)->SetValue(1); // Quitting QXBar: the user's change
    // Another program sets Always_On_Top, Location and the viewer; the bar loads the file again.
    WritePrivateProfileString("Options", "Always_On_Top", "YES", m_ini);
    WritePrivateProfileString("Options", "Location", "3", m_ini);
    WritePrivateProfileString("Options", "Viewer", ",more,,MAX", m_ini);
    // The file says NO for the setting the user turned on, so a YES after OK can only come from
    // the dialog.
    WritePrivateProfileString("Options", "Confirm_Bar_Exit", "NO", m_ini);
    ASSERT_TRUE(LoadConfiguration(QStringList{"/I", m_ini}, 1));
    // The reload must update the open window in place, not close it or open another.
    ASSERT_EQ(frmBarSetup::Current(), dialog);
    EXPECT_EQ(dialog->chkAll(6)->Value(), 1);
    // Location 3 in the file is position 2 in the list.
    EXPECT_EQ(dialog->cboAll(0)->ListIndex(), 2);
    EXPECT_EQ(dialog->txtFViewer->Text(), "more");
    EXPECT_EQ(dialog->chkAll(1)->Value(), 1);
    dialog->btnFinished(2)->click();
    EXPECT_EQ(ini("Options", "Confirm_Bar_Exit"), "YES");
    EXPECT_EQ(ini("Options", "Always_On_Top"), "YES");
    EXPECT_EQ(ini("Options", "Location"), "3");
    // The viewer was never touched in the dialog, so OK has to write the reloaded value and not
    // the one from the opening.
    EXPECT_EQ(ini("Options", "Viewer"), ",more,,MAX");
    EXPECT_TRUE(config().ConfirmBarExit);
    EXPECT_EQ(config().BarLocation, 3);
}

// The bar loads another file while the window is open: OK saves into the window's own file and
// leaves the bar and the other file as they are.
TEST_F(BarSetupTest, AnotherFileLoadedWhileOpenIsNotWrittenOrApplied) {
    frmBar window({});
    frmBarSetup* dialog = open("Confirm_Bar_Exit=NO\r\nLocation=1\r\n");
    // One change by hand, so that OK has something to save that differs from both files.
    dialog->chkAll(1)->SetValue(1);
    const QByteArray otherText = "[Options]\r\nConfirm_Bar_Exit=NO\r\nLocation=2\r\n";
    const QString other = qxtest::writeFile(m_programDir + "/other.ini", otherText);
    // From here on the bar runs on the other file, while the dialog still belongs to the one it
    // was opened on.
    ASSERT_TRUE(LoadConfiguration(QStringList{"/I", other}, 1));
    dialog->btnFinished(2)->click();
    EXPECT_EQ(qxtest::readFile(other), otherText);
    EXPECT_EQ(ini("Options", "Confirm_Bar_Exit"), "YES");
    // The bar's settings must still be those of the other file, NO and location 2, although the
    // dialog has just saved YES.
    EXPECT_FALSE(config().ConfirmBarExit);
    EXPECT_EQ(config().BarLocation, 2);
    ASSERT_EQ(m_messages.size(), 1);
    // The message tells the user which file received the settings, as the running bar shows no
    // effect.
    EXPECT_TRUE(m_messages[0].contains("saved in " + m_ini)) << m_messages[0].toStdString();
}

// The desktop panel group: what it shows from the file, and OK writing each of its keys and
// applying them to the running bar.
TEST_F(BarSetupTest, ThePanelGroupShowsSavesAndAppliesItsKeys) {
    frmBar window({});
    // Two of the values are odd on purpose: a theme that does not exist and a monitor that is not
    // connected. The delay is left out, so its default of 700 must appear.
    frmBarSetup* dialog = open("Location=1\r\nAuto_Hide=NO\r\nTheme=Purple\r\n"
                               "Monitor=HDMI-9\r\nShow_Running=YES\r\n");
    window.show();
    QTRY_VERIFY(window.isVisible());
    const QRect shown = window.geometry();
    EXPECT_EQ(dialog->chkAll(9)->Value(), 0);
    EXPECT_EQ(dialog->txtAutoHideDelay->Text(), "700");
    EXPECT_FALSE(dialog->txtAutoHideDelay->isEnabled()) << "no delay without Auto Hide";
    EXPECT_EQ(dialog->chkAll(10)->Value(), 1);
    EXPECT_EQ(dialog->chkAll(11)->Value(), 0);
    EXPECT_EQ(dialog->chkAll(12)->Value(), 1);
    EXPECT_EQ(dialog->cboAll(2)->Text(), "System") << "an unknown theme reads as system";
    EXPECT_EQ(dialog->cboAll(3)->Text(), "HDMI-9") << "an unplugged monitor stays chosen";
    EXPECT_EQ(dialog->cboAll(3)->itemText(0), "Primary Monitor");

    dialog->chkAll(9)->SetValue(1);
    EXPECT_TRUE(dialog->txtAutoHideDelay->isEnabled());
    // The blanks around the number are dropped: 40 is what reaches the file and the settings.
    dialog->txtAutoHideDelay->SetText(" 40 ");
    dialog->chkAll(10)->SetValue(0);
    dialog->chkAll(11)->SetValue(1);
    dialog->chkAll(12)->SetValue(0);
    dialog->cboAll(2)->SetListIndex(2);
    dialog->cboAll(3)->SetListIndex(0);
    // Moves the pointer well outside the bar, since a bar under the pointer would not hide and the
    // wait for it below would run out.
    QCursor::setPos(shown.bottomRight() + QPoint(300, 300));
    dialog->btnFinished(2)->click();
    const std::pair<const char*, const char*> written[] = {
        {"Auto_Hide", "YES"},     {"Auto_Hide_Delay", "40"}, {"Show_Running", "NO"},
        {"Raise_Running", "YES"}, {"Reserve_Edge", "NO"},    {"Theme", "dark"},
        {"Monitor", ""}};
    for (const auto& [key, value] : written)
        EXPECT_EQ(ini("Options", key), value) << key;
    const Settings& c = config();
    EXPECT_TRUE(c.AutoHide);
    EXPECT_EQ(c.AutoHideDelay, 40);
    EXPECT_FALSE(c.ShowRunning);
    EXPECT_TRUE(c.RaiseRunning);
    EXPECT_FALSE(c.ReserveEdge);
    EXPECT_EQ(c.Monitor, "");
    EXPECT_EQ(PaletteShade(QApplication::palette()), ThemeShade::Dark) << "the dialogs go dark";
    EXPECT_EQ(window.palette().color(QPalette::Window), CurrentBarColours().Frame);
    // Hiding starts after the delay of 40 ms, so the state is polled and not read once.
    QTRY_VERIFY(window.AutoHider()->Hidden()) << "the running bar hides once the pointer is away";

    // The file as written reads back into the same choices.
    dialog = reopen();
    EXPECT_EQ(dialog->chkAll(9)->Value(), 1);
    EXPECT_EQ(dialog->txtAutoHideDelay->Text(), "40");
    EXPECT_EQ(dialog->cboAll(2)->Text(), "Dark");
    EXPECT_EQ(dialog->cboAll(3)->ListIndex(), 0);
    dialog->cboAll(2)->SetListIndex(0);
    dialog->btnFinished(2)->click();
    EXPECT_EQ(ini("Options", "Theme"), "system");
    // Going back to the system theme must undo the dark palette, which belongs to the whole
    // application. It also leaves later tests with the light one.
    EXPECT_EQ(PaletteShade(QApplication::palette()), ThemeShade::Light);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));
}

TEST_F(BarSetupTest, ADelayThatIsNoNumberIsRefusedAndNothingSaved) {
    frmBar window({});
    // A word, a negative number, one more than the limit of 10000, nothing at all, and a form with
    // an exponent that a parser for floating-point numbers would take as 1000.
    for (const char* typed : {"fast", "-5", "10001", "", "1e3"}) {
        frmBarSetup* dialog = open("Auto_Hide=YES\r\nAuto_Hide_Delay=300\r\n");
        const QByteArray before = qxtest::readFile(m_ini);
        m_messages.clear();
        dialog->txtAutoHideDelay->SetText(typed);
        dialog->btnFinished(2)->click();
        EXPECT_EQ(qxtest::readFile(m_ini), before) << typed;
        ASSERT_EQ(m_messages.size(), 1) << typed;
        EXPECT_TRUE(m_messages[0].contains("from 0 to 10000")) << m_messages[0].toStdString();
        EXPECT_EQ(frmBarSetup::Current(), dialog) << "left open to correct it";
        // Neither the file nor the running settings may take over a refused entry, so the delay of
        // 300 stays.
        EXPECT_EQ(config().AutoHideDelay, 300);
        // Each entry gets a new dialog, and the refused one is still open at this point.
        dialog->Unload();
    }
}

// Every control of the group in the tab order after the viewer's, before OK, and its
// mnemonics reaching the boxes; the group below every control that was there before it.
TEST_F(BarSetupTest, ThePanelGroupComesLastAndIsReachedByKeys) {
    frmBar window({});
    // Auto Hide has to be on, because the delay box is disabled without it and Tab would pass over
    // it.
    frmBarSetup* dialog = open("Auto_Hide=YES\r\n");
    dialog->activateWindow();
    // Key events and the focus widget are only meaningful once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // The expected focus order, with OK directly behind the group.
    const QWidget* order[] = {dialog->chkAll(9),  dialog->txtAutoHideDelay, dialog->chkAll(12),
                              dialog->chkAll(10), dialog->chkAll(11),       dialog->cboAll(2),
                              dialog->cboAll(3),  dialog->btnFinished(2)};
    dialog->txtFViewer->setFocus();
    // Tabs on from the viewer until the first box of the group has the focus, however many
    // controls lie between. It ends the test if the focus stops moving or reaches OK first, so it
    // cannot go round for ever through OK.
    for (QWidget* w = dialog->txtFViewer; w != order[0];) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), w) << "Tab stopped";
        w = QApplication::focusWidget();
        ASSERT_NE(w, dialog->btnFinished(2)) << "OK before the group";
    }
    // From the first box on, each Tab must land on exactly the next entry.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after " << i - 1;
    }
    QTest::keyClick(dialog, Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(dialog->chkAll(9)->Value(), 0); // Alt+T toggles Auto Hide
    QTest::keyClick(dialog, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog->cboAll(2)) << "Alt+B goes to the theme";

    const int groupTop = dialog->fraPanel->geometry().top();
    // Only visible buttons of this window outside the group are compared, which includes check
    // boxes and option buttons.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != dialog || w == dialog->fraPanel ||
            dialog->fraPanel->isAncestorOf(w) || qobject_cast<QAbstractButton*>(w) == nullptr)
            continue;
        // Controls inside a frame have positions relative to that frame, so the place is converted
        // to the dialog's own coordinates first.
        const QRect place(w->mapTo(dialog, QPoint(0, 0)), w->size());
        // The four buttons at the bottom are the exception: they must lie below the group, and all
        // other buttons above it.
        const bool closing = w == dialog->btnFinished(1) || w == dialog->btnFinished(2) ||
                             w == dialog->btnFinished(3) || w == dialog->btnFinished(4);
        if (closing)
            EXPECT_GE(place.top(), dialog->fraPanel->geometry().bottom());
        else
            EXPECT_LE(place.bottom(), groupTop) << w->objectName().toStdString();
    }
}

// A reload while open: the group's boxes the user changed stay, the others take the file.
TEST_F(BarSetupTest, AReloadKeepsThePanelChoicesTheUserMade) {
    frmBar window({});
    frmBarSetup* dialog = open("Auto_Hide=YES\r\nAuto_Hide_Delay=300\r\nTheme=light\r\n"
                               "Monitor=DP-7\r\nShow_Running=YES\r\n");
    // Theme and monitor are changed by hand and the file then changes both as well. The delay and
    // Show_Running change only in the file, so the test covers both sides of the rule.
    dialog->cboAll(2)->SetListIndex(2); // Dark: the user's change
    dialog->cboAll(3)->SetListIndex(0); // the primary monitor: the user's change
    WritePrivateProfileString("Options", "Auto_Hide_Delay", "900", m_ini);
    WritePrivateProfileString("Options", "Theme", "system", m_ini);
    WritePrivateProfileString("Options", "Monitor", "HDMI-3", m_ini);
    WritePrivateProfileString("Options", "Show_Running", "NO", m_ini);
    ASSERT_TRUE(LoadConfiguration(QStringList{"/I", m_ini}, 1));
    ASSERT_EQ(frmBarSetup::Current(), dialog);
    EXPECT_EQ(dialog->txtAutoHideDelay->Text(), "900");
    EXPECT_EQ(dialog->chkAll(10)->Value(), 0);
    // Dark stays although the file now says system, since a choice made in the window outranks the
    // reloaded value.
    EXPECT_EQ(dialog->cboAll(2)->Text(), "Dark");
    EXPECT_EQ(dialog->cboAll(3)->ListIndex(), 0);
    dialog->btnFinished(2)->click();
    EXPECT_EQ(ini("Options", "Auto_Hide_Delay"), "900");
    EXPECT_EQ(ini("Options", "Theme"), "dark");
    // The chosen primary monitor is saved as an empty value and replaces the HDMI-3 that came in
    // with the reload.
    EXPECT_EQ(ini("Options", "Monitor"), "");
    EXPECT_EQ(ini("Options", "Show_Running"), "NO");
    // OK has turned the whole application dark, so the theme is set back for the tests that
    // follow.
    ApplyTheme("system");
}
