// "Import From Program Manager" on a temporary desktop: groups and items from desktop entries,
// the item's icon, the hand-over to each of the three receivers, and a desktop of one group.
#include "dialogs/frm_pm_import.h"

#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/frm_start_up_group.h"
#include "dialogs/startup_group_logic.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/progman.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Gives each test a small desktop in a temporary directory: desktop entries and icons under sys,
// programs under bin. Message boxes are collected in m_messages, so tests can check what the user
// would have been told.
class PMImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both variables belong to the whole process, so they are saved here and put back in
        // TearDown, or later tests would search this directory.
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        m_savedPath = qgetenv("PATH");
        qputenv("XDG_DATA_DIRS", m_home.file("sys").toUtf8());
        // The test's bin goes in front of the old path, so its programs are found first while
        // system programs stay reachable.
        qputenv("PATH", m_home.file("bin").toUtf8() + ":" + m_savedPath);
        // Empty files with the owner's execute bit are enough for a path lookup to find the
        // commands named in the entries.
        for (const char* name : {"qx-edit", "qx-calc", "qx-hidden"}) {
            const QString path = qxtest::writeFile(m_home.file(QString("bin/") + name), "");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        }
        // One solid colour lets a single pixel identify the icon. It is saved where the hicolor
        // theme keeps 32x32 application icons, so an entry can name it without a path.
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QDir().mkpath(m_home.file("sys/icons/hicolor/32x32/apps"));
        m_icon = m_home.file("sys/icons/hicolor/32x32/apps/qx-editor.png");
        red.save(m_icon);
        config().IniPath = qxtest::writeFile(m_home.file("qxbar.ini"), "[Options]\r\n");
        // Answers at once, where a real box would wait for a click. The handler captures this, so
        // TearDown must remove it before the fixture is destroyed.
        SetMessageHandler([this](const QString& text, int, const QString&) {
            m_messages << text;
            return IDOK;
        });
        // Ends any Program Manager an earlier test left running, so that each test decides for
        // itself whether one is there.
        CloseProgman();
    }
    void TearDown() override {
        SetMessageHandler({});
        CloseProgman();
        qputenv("XDG_DATA_DIRS", m_savedDirs);
        qputenv("PATH", m_savedPath);
    }
    void entry(const QString& name, const QByteArray& body) {
        qxtest::writeFile(m_home.file("sys/applications/" + name),
                          "[Desktop Entry]\nType=Application\n" + body);
    }
    // Two categories make two groups. The first item has a comma in its name, a start directory
    // and an icon; Calc has none of these, and the hidden entry must not be listed.
    void twoGroups() {
        entry("edit.desktop", "Name=Edit, Text\nExec=qx-edit %F\nPath=/Data/Docs\n"
                              "Icon=qx-editor\nCategories=Utility;\n");
        // The %u is a placeholder for a URL the launcher would fill in; the import drops it and
        // hands over "qx-calc --x".
        entry("calc.desktop", "Name=Calc\nExec=qx-calc --x %u\nCategories=Office;\n");
        entry("hidden.desktop",
              "Name=Hidden\nExec=qx-hidden\nNoDisplay=true\nCategories=Office;\n");
    }
    QStringList items(frmPMImport* import) {
        QStringList names;
        for (int i = 0; i < import->cboDDE(0)->ListCount(); ++i)
            names << import->cboDDE(0)->itemText(i);
        return names;
    }

    qxtest::TempHome m_home;
    QByteArray m_savedDirs, m_savedPath;
    QString m_icon;
    QStringList m_messages;
};

// The button setup as the import sees it: a window of that caption with controls so named.
class ButtonSetupStandIn : public Form {
  public:
    ButtonSetupStandIn() {
        // The caption and the object names below are how the import finds its receiver, so they
        // must match the real button setup exactly.
        setWindowTitle("Configure Button");
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 4; ++i) {
            auto* box = new TextBox(this);
            box->setObjectName(ControlName("txtPrgmInfo", i));
            layout->addWidget(box);
        }
        // The size options are numbered from 1, unlike the text boxes, which start at 0.
        for (int i = 1; i <= 4; ++i) {
            auto* option = new OptionButton("", this);
            option->setObjectName(ControlName("optSize", i));
            layout->addWidget(option);
        }
        auto* label = new Label("", this);
        label->setObjectName("lblIconName");
        layout->addWidget(label);
    }
    // Valid for i from 0 to 3, the boxes the constructor makes.
    QString text(int i) { return FindControl<TextBox>(this, "txtPrgmInfo", i)->Text(); }
};

} // namespace

TEST_F(PMImportTest, GroupsItemsAndIconFromTheDesktop) {
    twoGroups();
    ButtonSetupStandIn receiver;
    receiver.Show();
    // The empty argument makes the button setup the receiver; the other receivers are named by a
    // tag.
    frmPMImport* import = frmPMImport::Open("");
    EXPECT_NE(FindProgman(), nullptr) << "the window started the Program Manager";
    ASSERT_EQ(import->cboDDE(1)->ListCount(), 2);
    EXPECT_EQ(import->cboDDE(1)->Text(), "Office") << "the second group is chosen";
    EXPECT_EQ(items(import), QStringList{"Calc"}) << "the hidden entry is left out";
    EXPECT_EQ(import->ImportActions[0].CommandLine, "qx-calc --x");
    import->cboDDE(1)->SetListIndex(0);
    EXPECT_EQ(items(import), QStringList{"Edit, Text"});
    // The entry says only "qx-editor"; the import has resolved it to the full path of the image in
    // the theme directory.
    EXPECT_EQ(import->ImportIcons[0].IconFile, m_icon);
    const QImage shown = import->imgIcon->picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
    EXPECT_TRUE(m_messages.isEmpty());

    import->Show();
    // Which buttons show is settled only once events run after Show, so this polls instead of
    // checking once.
    QTRY_VERIFY(import->btnAll(4)->isVisibleTo(import));
    import->btnAll(4)->click(); // Both
    EXPECT_EQ(receiver.text(0), "Edit, Text");
    EXPECT_EQ(receiver.text(1), "qx-edit");
    EXPECT_EQ(receiver.text(2), "/Data/Docs") << "the start directory keeps its case";
    EXPECT_EQ(receiver.text(3), " ") << "one blank appended commits the three fields";
    EXPECT_EQ(Tag(&receiver), "0");
    EXPECT_EQ(FindControl<Label>(&receiver, "lblIconName")->Caption(), m_icon);
    EXPECT_TRUE(FindControl<OptionButton>(&receiver, "optSize", 1)->Value());
    EXPECT_NE(FindOpenForm("Import From Program Manager"), nullptr) << "stays for more imports";

    QPointer<frmPMImport> watch(import);
    import->btnAll(0)->click(); // Close
    EXPECT_EQ(FindOpenForm("Import From Program Manager"), nullptr);
    EXPECT_EQ(FindProgman(), nullptr) << "what the window started it ends";
    receiver.Unload();
}

TEST_F(PMImportTest, ProgramHandedToTheStartUpGroupAndTheViewer) {
    twoGroups();
    frmBar window({});
    frmBarSetup* setup = frmBarSetup::Open();
    ASSERT_NE(setup, nullptr);
    setup->btnProgImport->click();
    auto* import = qobject_cast<frmPMImport*>(FindOpenForm("Import From Program Manager"));
    ASSERT_NE(import, nullptr);
    // The tag names who gets the program: "FileViewer" here, "StartUpGroup" for the start-up
    // editor and empty for the button setup.
    EXPECT_EQ(Tag(import), "FileViewer");
    QTRY_VERIFY(import->isVisible());
    QTest::qWait(0);
    import->activateWindow();
    // The viewer field takes only a program, so the buttons for the other hand-overs have to
    // disappear.
    QTRY_VERIFY(!import->btnAll(2)->isVisibleTo(import) && !import->btnAll(4)->isVisibleTo(import));
    import->btnAll(3)->click();
    // Calc arrives without any choice in the lists because the second group is selected on
    // opening.
    EXPECT_EQ(setup->txtFViewer->Text(), "qx-calc --x");
    EXPECT_TRUE(setup->optFileViewerSize(1)->Value());
    EXPECT_EQ(FindOpenForm("Import From Program Manager"), nullptr) << "closed after Program";

    setup->btnEditStartup->click();
    auto* editor = qobject_cast<frmStartUpGroup*>(FindOpenForm("Edit QXBar StartUp Group"));
    ASSERT_NE(editor, nullptr);
    editor->btnProgramOps(1)->click();
    import = qobject_cast<frmPMImport*>(FindOpenForm("Import From Program Manager"));
    // The first import window closed after its hand-over, so this is a new one and the old pointer
    // must not be used again.
    ASSERT_NE(import, nullptr);
    import->cboDDE(1)->SetListIndex(0);
    import->btnAll(3)->click();
    // The name comes as it is; like a typed one it cannot be stored with its comma.
    EXPECT_EQ(editor->txtPrgmInfo(0)->Text(), "Edit, Text");
    EXPECT_EQ(editor->StartupLines[0].Name, "Edit, Text");
    EXPECT_EQ(editor->StartupLines[0].CommandLine, "qx-edit");
    EXPECT_EQ(editor->StartupLines[0].StartDir, "/Data/Docs");
    // Kept to show that the refused save below leaves the file byte for byte as it was.
    const QByteArray before = qxtest::readFile(config().IniPath);
    // Emptied so that the count after the click covers only what saving reports.
    m_messages.clear();
    editor->btnOK_Can_Sav(3)->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("The Name of start-up line 00 holds a comma"))
        << m_messages[0].toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(qxtest::readFile(config().IniPath), before);
    editor->txtPrgmInfo(0)->SetText("Edit Text");
    // Called by hand because SetText moves no focus, and leaving the field is what passes an edit
    // on to the line.
    editor->txtPrgmInfo_LostFocus(0);
    editor->btnOK_Can_Sav(3)->click();
    EXPECT_EQ(FindOpenForm("Import From Program Manager"), nullptr);
    EXPECT_EQ(FindOpenForm("Edit QXBar StartUp Group"), nullptr);
    // What the file holds reads back as the line the editor showed.
    const std::vector<ButtonAction> lines = LoadStartupLines(config().IniPath);
    ASSERT_EQ(lines.size(), 2u) << qxtest::readFile(config().IniPath).toStdString();
    // Compares name, command and directory after a full trip through the file, so writing and
    // reading are tested together.
    EXPECT_EQ(lines[0], (ButtonAction{"Edit Text", "qx-edit", "/Data/Docs"}));
    setup->Unload();
}

// Opening selects the second group. With only one there is none to select, so the user gets a
// message, no group is chosen and the item list stays empty, but the group list remains usable.
TEST_F(PMImportTest, SingleGroupIsAnError) {
    entry("calc.desktop", "Name=Calc\nExec=qx-calc\nCategories=Office;\n");
    frmPMImport* import = frmPMImport::Open("");
    EXPECT_EQ(m_messages, QStringList{"Error in importing Program Manager Group"});
    EXPECT_EQ(import->cboDDE(1)->ListCount(), 1);
    EXPECT_EQ(import->cboDDE(1)->ListIndex(), -1);
    EXPECT_EQ(import->cboDDE(0)->ListCount(), 0);
    EXPECT_TRUE(import->cboDDE(1)->isEnabled());
    import->Unload();
}

TEST_F(PMImportTest, RunningProgramManagerLeftAlone) {
    twoGroups();
    // Started before the import window, which ends only a Program Manager it started itself.
    // Comparing pointers shows that this one was neither ended nor replaced.
    ProgmanService* running = StartProgman();
    frmPMImport* import = frmPMImport::Open("");
    import->Unload();
    EXPECT_EQ(FindProgman(), running);
}

TEST_F(PMImportTest, BothHandedToTheButtonSetup) {
    twoGroups();
    frmBar window({});
    // Num_Buttons counts button 0 too, so 2 is the least that gives the setup a button 1 to edit.
    const QString path =
        qxtest::writeFile(m_home.file("bar.ini"), "[Options]\r\nNum_Buttons=2\r\n");
    ASSERT_TRUE(LoadConfiguration("/I " + path, 1));
    auto* setup = new frmButtonSetup(1);
    setup->Show();
    // click() does nothing on a disabled button, so without this the failure would appear later as
    // a missing import window.
    ASSERT_TRUE(setup->btnProgramOps(1)->isEnabled());
    // Put at the top edge first, so the position checked below can only come from the move the
    // import makes.
    setup->move(setup->x(), 0);
    setup->btnProgramOps(1)->click();
    auto* import = qobject_cast<frmPMImport*>(FindOpenForm("Import From Program Manager"));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(Tag(import), "");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A third of the free height lies above the window: on a screen 768 high, a window of 300
    // starts at (768 - 300) / 3 = 156.
    EXPECT_EQ(setup->frameGeometry().top(),
              screen.top() + (screen.height() - setup->frameGeometry().height()) / 3)
        << "the button setup moves up to the upper third";
    import->cboDDE(1)->SetListIndex(0);
    import->btnAll(4)->click();
    // The import goes into the setup's working copy, which is checked without saving.
    const ButtonAction& action = setup->WorkingCopy().EditActions(1, 0, 1);
    EXPECT_EQ(action.Name, "Edit, Text");
    EXPECT_EQ(action.CommandLine, "qx-edit");
    EXPECT_EQ(action.StartDir, "/Data/Docs");
    EXPECT_EQ(setup->WorkingCopy().EditIcons[1].IconFile, m_icon);
    import->Unload();
    setup->Unload();
}

// One import window: asked for again by another receiver, the open one comes forward and hands
// its program to the receiver that asked last.
TEST_F(PMImportTest, OneImportWindowHandsToTheReceiverThatAskedLast) {
    twoGroups();
    frmBar window({});
    frmBarSetup* setup = frmBarSetup::Open();
    ASSERT_NE(setup, nullptr);
    setup->btnProgImport->click();
    auto* import = qobject_cast<frmPMImport*>(FindOpenForm("Import From Program Manager"));
    ASSERT_NE(import, nullptr);
    setup->btnEditStartup->click();
    auto* editor = qobject_cast<frmStartUpGroup*>(FindOpenForm("Edit QXBar StartUp Group"));
    ASSERT_NE(editor, nullptr);
    editor->btnProgramOps(1)->click();
    int imports = 0;
    // Counts by caption, each match adding 1, since FindOpenForm alone could not reveal a second
    // window.
    for (Form* form : OpenForms())
        imports += form->windowTitle() == "Import From Program Manager";
    EXPECT_EQ(imports, 1);
    // The same object as before, so it was given a new receiver rather than closed and opened
    // again.
    EXPECT_EQ(FindOpenForm("Import From Program Manager"), import);
    EXPECT_EQ(Tag(import), "StartUpGroup");
    EXPECT_EQ(import->HelpContextId(), 300);
    import->cboDDE(1)->SetListIndex(0);
    import->btnAll(3)->click();
    EXPECT_EQ(editor->StartupLines[0].CommandLine, "qx-edit");
    // The bar setup asked first and is still open, so its empty field shows that the program went
    // only to the later receiver.
    EXPECT_TRUE(setup->txtFViewer->Text().isEmpty());
    editor->btnOK_Can_Sav(2)->click();
    setup->Unload();
}
