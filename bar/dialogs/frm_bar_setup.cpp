// "Configure QXBar": the bar-wide settings, the file viewer, the start-up group and the shell.
#include "dialogs/frm_bar_setup.h"

#include "buttonbar/bar_theme.h"
#include "buttonbar/button_input.h"
#include "buttonbar/command_words.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/action_fields.h"
#include "dialogs/bar_setup_logic.h"
#include "dialogs/dialog_keys.h"
#include "dialogs/frm_pm_import.h"
#include "dialogs/frm_start_up_group.h"
#include "dialogs/pm_import_reply.h"
#include "model/shared_routines.h"
#include "platform/desktop/help.h"
#include "platform/desktop/messagebox.h"
#include "platform/ini/profile.h"
#include "platform/system/process.h"
#include "platform/system/program.h"
#include "platform/x11/screens.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qxbar {

namespace {
// Shows the bar-wide settings, tells which of them were edited, and on OK writes them to the INI
// file and applies them to the running bar. m_base holds the settings the controls were filled
// from; a control that still agrees with it counts as untouched, which serves both the merge after
// a reload and the check for unsaved edits. Saving has a fixed order: check the viewer and the
// delay, hide the window, write the file, then update the shared configuration and the bar. The
// shell box stands apart, since a click on it acts at once.
enum Finished { Cancel = 1, OK = 2, IniFile = 3, Help = 4 };
constexpr int kShellBox = 8;
// Indices into chkAll that run on from 9 to 12, in the order of the captions in the constructor.
enum PanelBoxes { kAutoHideBox = 9, kShowRunningBox, kRaiseRunningBox, kReserveEdgeBox };
// Rows 0 and 1 of cboAll are the location and the justification; these two follow them.
enum PanelLists { kThemeList = 2, kMonitorList = 3 };
constexpr int kHelpContext = 500;

int BoolToCheck(bool flag) {
    return flag ? 1 : 0;
}
// Only 1 counts as checked, so a box with some other value would be saved as NO.
bool CheckToBool(int value) {
    return value == 1;
}

// Compares the state at the start with whether this run has switched it since. Started as the
// shell and toggled once, both flags are true and the answer is false; toggled again, it is true.
bool IsCurrentShell() {
    return bar().bShellAtStart != bar().bShellToggled;
}

// The check boxes and their settings, in the order they are saved.
struct CheckSetting {
    // The index in chkAll, which differs from the row's place in the table.
    int box;
    const char* key;
    // A pointer to member lets one loop read or write all these switches: c.*check.setting is the
    // field itself.
    bool Settings::*setting;
};
// Filling, comparing, merging and saving all loop over this table, so a switch without a row here
// is neither shown nor stored. Box 8, the shell, is left out because it has no field in Settings.
const CheckSetting kChecks[] = {
    {0, "Confirm_Win_Exit", &Settings::ConfirmWinExit},
    {1, "Confirm_Bar_Exit", &Settings::ConfirmBarExit},
    {3, "Confirm_Win_Restart", &Settings::ConfirmWinRestart},
    {2, "Confirm_Bar_Restart", &Settings::ConfirmBarRestart},
    {7, "Use_Viewer", &Settings::UseViewer},
    {6, "Always_On_Top", &Settings::AlwaysOnTop},
    {5, "RightButtonForMenus", &Settings::RightButtonForMenus},
    {4, "Use_HotKey", &Settings::UseHotKey},
    {kAutoHideBox, "Auto_Hide", &Settings::AutoHide},
    {kShowRunningBox, "Show_Running", &Settings::ShowRunning},
    {kRaiseRunningBox, "Raise_Running", &Settings::RaiseRunning},
    {kReserveEdgeBox, "Reserve_Edge", &Settings::ReserveEdge},
};

// The pointer only watches the form and turns null when the form is deleted, so a closed window
// leaves nothing stale behind.
QPointer<frmBarSetup>& current() {
    static QPointer<frmBarSetup> form;
    return form;
}
} // namespace

// The controls come first, then the layouts, the tab order and last the connections, so that
// building the window raises none of its own handlers.
frmBarSetup::frmBarSetup() {
    setWindowTitle(kBarSetupCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(kHelpContext);

    // The position of a caption is its box number in kChecks and in the layouts: 2 is the bar's
    // restart and 3 that of Windows. Moving a caption without its number would save the wrong
    // setting.
    const char* checks[] = {"Quiting Windows",
                            "Quiting QXBar",
                            "Restarting QXBar",
                            "Restarting Windows",
                            "Use HotKey (Shift-Scroll)",
                            "Right Button for Menus",
                            "&Always On Top",
                            "  &Use File Viewer",
                            "Use QXBar as Shell",
                            "Au&to Hide",
                            "Show &Running",
                            "Raise Runnin&g",
                            "Reser&ve Edge"};
    for (int i = 0; i < int(std::size(checks)); ++i) {
        chkAll.Add(i, new CheckBox(QString::fromLatin1(checks[i]), this));
        chkAll(i)->setObjectName(ControlName("chkAll", i));
    }
    // Labels 4, 5 and 12 are hidden further down and only lend their captions to the group boxes.
    const char* labels[] = {"Button Size",
                            "Start-Up Group",
                            "&Location",
                            "&Justification",
                            " Button Bar Position ",
                            " Confirm When... ",
                            "Import Program Manager Item",
                            "Comman&d Line:",
                            "Size",
                            "Hide a&fter (ms):",
                            "&Bar Theme:",
                            "Monitor:",
                            " Desktop Panel "};
    for (int i = 0; i < int(std::size(labels)); ++i)
        lblAll.Add(i, new Label(QString::fromLatin1(labels[i]), this));
    for (int i = 0; i < 4; ++i)
        cboAll.Add(i, new ComboBox(this));
    // With a buddy set, the access key in a label's caption moves the focus to the control beside
    // it.
    lblAll(2)->setBuddy(cboAll(0));
    lblAll(3)->setBuddy(cboAll(1));
    lblAll(10)->setBuddy(cboAll(kThemeList));
    lblAll(11)->setBuddy(cboAll(kMonitorList));
    cboAll(kThemeList)->setObjectName("cboTheme");
    cboAll(kMonitorList)->setObjectName("cboMonitor");
    txtAutoHideDelay = new TextBox(this);
    txtAutoHideDelay->setObjectName("txtAutoHideDelay");
    // Five characters leave room for numbers up to 99999; delayCanBeSaved checks the real limit.
    txtAutoHideDelay->setMaxLength(5);
    txtAutoHideDelay->setFixedWidth(txtAutoHideDelay->fontMetrics().horizontalAdvance("000000") +
                                    12);
    lblAll(9)->setBuddy(txtAutoHideDelay);
    lblButtonSize = new Label(QString(), this);
    lblButtonSize->setMinimumWidth(lblButtonSize->fontMetrics().horizontalAdvance("000") + 4);
    spnButtonSize = new SpinnerControl(this);
    spnButtonSize->setFixedSize(17, 25);
    lstStartupGrp = new ListBox(this);
    lstStartupGrp->setMaximumHeight(lstStartupGrp->fontMetrics().height() * 3);
    btnEditStartup = new CommandButton(QStringLiteral("Edit Startup Group"), this);
    txtFViewer = new TextBox(this);
    txtFViewer->setObjectName("txtFViewer");
    lblAll(7)->setBuddy(txtFViewer);
    btnBrowseFileViewer = new CommandButton(QStringLiteral("Brows&e"), this);
    btnProgImport = new CommandButton(QStringLiteral("&Import"), this);
    auto* sizeBox = new QWidget(this);
    // This call fills the option, label and text box arrays that the layout, the tab order and the
    // connections below go by.
    CreateSizeControls(this, sizeBox, QStringLiteral("optFileViewerSize"), optFileViewerSize,
                       lblSizePosition, txtSizePosition);
    btnFinished.Add(OK, new CommandButton(QStringLiteral("&OK"), this));
    btnFinished.Add(Cancel, new CommandButton(QStringLiteral("&Cancel"), this));
    btnFinished.Add(IniFile, new CommandButton(QStringLiteral("&.Ini File"), this));
    btnFinished.Add(Help, new CommandButton(QStringLiteral("Help"), this));
    SetDefaultAndCancel(this, btnFinished(OK), btnFinished(Cancel));
    for (int i : btnFinished.Indices())
        btnFinished(i)->setObjectName(ControlName("btnFinished", i));

    // Layout: confirmations and switches; position, size and start-up group; the viewer; the
    // closing buttons. The headings are the frames' titles.
    fraConfirm = new QGroupBox(lblAll(5)->Caption(), this);
    lblAll(5)->hide();
    auto* confirm = new QVBoxLayout(fraConfirm);
    // The boxes are shown in an order of their own and not by number; the tab order below follows
    // what is seen.
    for (int i : {1, 0, 3, 2})
        confirm->addWidget(chkAll(i));
    auto* switches = new QVBoxLayout;
    for (int i : {4, 5, 6, kShellBox})
        switches->addWidget(chkAll(i));
    switches->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(fraConfirm);
    top->addLayout(switches);

    fraPosition = new QGroupBox(lblAll(4)->Caption(), this);
    lblAll(4)->hide();
    auto* position = new QGridLayout(fraPosition);
    position->addWidget(lblAll(2), 0, 0);
    position->addWidget(cboAll(0), 0, 1);
    position->addWidget(lblAll(3), 1, 0);
    position->addWidget(cboAll(1), 1, 1);
    auto* size = new QGridLayout;
    size->addWidget(lblAll(0), 0, 0, 1, 2);
    size->addWidget(lblButtonSize, 1, 0, Qt::AlignRight);
    size->addWidget(spnButtonSize, 1, 1, Qt::AlignLeft);
    size->setRowStretch(2, 1);
    auto* startup = new QVBoxLayout;
    startup->addWidget(lblAll(1));
    startup->addWidget(lstStartupGrp);
    startup->addWidget(btnEditStartup);
    auto* middle = new QHBoxLayout;
    middle->addWidget(fraPosition);
    middle->addLayout(size);
    middle->addLayout(startup);

    auto* viewer = new QGridLayout;
    viewer->addWidget(chkAll(7), 0, 0, 1, 3);
    viewer->addWidget(lblAll(7), 1, 0);
    viewer->addWidget(txtFViewer, 1, 1);
    viewer->addWidget(btnBrowseFileViewer, 1, 2);
    viewer->addWidget(lblAll(6), 2, 0, 1, 2, Qt::AlignRight);
    viewer->addWidget(btnProgImport, 2, 2);
    viewer->setColumnStretch(1, 1);

    // After the bar's own controls: the settings that make it a desktop panel.
    fraPanel = new QGroupBox(lblAll(12)->Caption(), this);
    lblAll(12)->hide();
    auto* panel = new QGridLayout(fraPanel);
    panel->addWidget(chkAll(kAutoHideBox), 0, 0);
    panel->addWidget(lblAll(9), 0, 1, Qt::AlignRight);
    panel->addWidget(txtAutoHideDelay, 0, 2, Qt::AlignLeft);
    panel->addWidget(chkAll(kReserveEdgeBox), 0, 3);
    panel->addWidget(chkAll(kShowRunningBox), 1, 0);
    panel->addWidget(chkAll(kRaiseRunningBox), 1, 1, 1, 2);
    panel->addWidget(lblAll(10), 2, 0, Qt::AlignRight);
    panel->addWidget(cboAll(kThemeList), 2, 1, 1, 2);
    panel->addWidget(lblAll(11), 3, 0, Qt::AlignRight);
    panel->addWidget(cboAll(kMonitorList), 3, 1, 1, 3);
    panel->setColumnStretch(3, 1);

    auto* closing = new QHBoxLayout;
    closing->addStretch();
    for (int i : {OK, Cancel, IniFile, Help})
        closing->addWidget(btnFinished(i));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(viewer);
    AddSizeRows(layout, lblAll(8), sizeBox, optFileViewerSize, lblSizePosition, txtSizePosition);
    layout->addWidget(fraPanel);
    layout->addLayout(closing);

    // The Tab key would otherwise follow the order in which the controls were made. A control
    // added to the layout belongs here too, at the place where it is seen.
    QWidget* order[] = {chkAll(1),
                        chkAll(0),
                        chkAll(3),
                        chkAll(2),
                        chkAll(4),
                        chkAll(5),
                        chkAll(6),
                        chkAll(kShellBox),
                        cboAll(0),
                        cboAll(1),
                        spnButtonSize,
                        lstStartupGrp,
                        btnEditStartup,
                        chkAll(7),
                        txtFViewer,
                        btnBrowseFileViewer,
                        btnProgImport,
                        optFileViewerSize(1),
                        optFileViewerSize(2),
                        optFileViewerSize(3),
                        optFileViewerSize(4),
                        txtSizePosition(0),
                        txtSizePosition(1),
                        txtSizePosition(2),
                        txtSizePosition(3),
                        chkAll(kAutoHideBox),
                        txtAutoHideDelay,
                        chkAll(kReserveEdgeBox),
                        chkAll(kShowRunningBox),
                        chkAll(kRaiseRunningBox),
                        cboAll(kThemeList),
                        cboAll(kMonitorList),
                        btnFinished(OK),
                        btnFinished(Cancel),
                        btnFinished(IniFile),
                        btnFinished(Help)};
    // Links neighbours only and stops one short of the end: 36 controls make 35 links.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    btnFinished.On(&CommandButton::Click, [this](int i) { btnFinished_Click(i); });
    chkAll.On(&CheckBox::Click, [this](int i) { chkAll_Click(i); });
    cboAll.On(&ComboBox::Click, [this](int i) { cboAll_Click(i); });
    optFileViewerSize.On(&OptionButton::Click, [this](int i) { optFileViewerSize_Click(i); });
    connect(spnButtonSize, &SpinnerControl::SpinDown, this, &frmBarSetup::spnButtonSize_SpinDown);
    connect(spnButtonSize, &SpinnerControl::SpinUp, this, &frmBarSetup::spnButtonSize_SpinUp);
    connect(btnBrowseFileViewer, &CommandButton::Click, this,
            &frmBarSetup::btnBrowseFileViewer_Click);
    connect(btnProgImport, &CommandButton::Click, this, &frmBarSetup::btnProgImport_Click);
    connect(btnEditStartup, &CommandButton::Click, this, &frmBarSetup::btnEditStartup_Click);
}

frmBarSetup* frmBarSetup::Current() {
    // An unloaded form waits for its deletion; it is no open bar setup any more.
    frmBarSetup* form = current().data();
    return form && form->IsLoaded() ? form : nullptr;
}

// A button setup and the bar setup are not opened side by side. With a button setup open, this
// beeps, brings that one forward and returns null; otherwise it gives the open form or a new one.
frmBarSetup* frmBarSetup::Open() {
    if (Form* buttonSetup = FindOpenForm(kButtonSetupCaption)) {
        QApplication::beep();
        buttonSetup->show();
        buttonSetup->raise();
        buttonSetup->activateWindow();
        return nullptr;
    }
    if (frmBarSetup* open = Current()) {
        // The bar setup waits hidden while its start-up editor is open: that one comes forward.
        if (frmStartUpGroup::BringForward())
            return open;
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    // current() does not own the form; the delete-on-close attribute set in the constructor does
    // the freeing.
    current() = new frmBarSetup;
    current()->Show();
    return current();
}

void frmBarSetup::Form_Load() {
    // Without bLoading, setting the shell box to its first value could pass for a click and
    // install or restore the shell.
    bLoading = true;
    const Settings& c = config();
    // A copy, because config() can change while the window is open and the comparisons need the
    // values it was filled with.
    m_base = c;
    nButtonSize = c.ButtonSize;
    lblButtonSize->SetCaption(QString::number(nButtonSize));
    for (const char* location : {"Top", "Right", "Bottom", "Left", "Float Horizontal",
                                 "Float Vertical", "Fixed Horizontal", "Fixed Vertical"})
        cboAll(0)->AddItem(QString::fromLatin1(location));
    for (const QString& item : JustificationItems(c.BarLocation))
        cboAll(1)->AddItem(item);
    // Settings count from 1 and list rows from 0: location 3, "Bottom", is row 2.
    cboAll(0)->SetListIndex(c.BarLocation - 1);
    cboAll(1)->SetListIndex(c.BarJustification - 1);
    // Run once both lists have a choice: it keeps the justification's row and enables the list or
    // greys it for this location.
    FillJustificationList();
    for (const CheckSetting& check : kChecks)
        chkAll(check.box)->SetValue(BoolToCheck(c.*check.setting));
    chkAll(kShellBox)->SetValue(BoolToCheck(IsCurrentShell()));
    for (const QString& item : ThemeItems())
        cboAll(kThemeList)->AddItem(item);
    // With false the delay, theme and monitor are all filled in, since their controls hold nothing
    // to compare yet.
    showPanelChoices(c, false);
    showViewer(c.ViewerAction);
    lstStartupGrp->AddItem("None");
    lstStartupGrp->AddItem("QX Bar");
    // The start-up group is read straight from the INI file and not from config(), so it needs a
    // base value of its own next to m_base.
    m_baseStartupGroup = StartupGroupIndex(GetIniString("Options", "StartupGroup"));
    lstStartupGrp->SetListIndex(m_baseStartupGroup);
    adjustSize();
    PlaceForm(this, 3);
    bLoading = false;
}

void frmBarSetup::showViewer(const ButtonAction& viewer) {
    txtFViewer->SetText(viewer.CommandLine);
    // A mode outside 1 to 4 is shown as normal. viewerUnchanged does the same to the opened
    // viewer, or such a file would make the window look edited from the start.
    const int mode = viewer.RunMode >= 1 && viewer.RunMode <= 4 ? viewer.RunMode : int(RunNormal);
    optFileViewerSize(mode)->SetValue(true);
    // Called outright, so the size boxes suit the mode without relying on SetValue to raise a
    // click.
    optFileViewerSize_Click(mode);
    // This comes after the click handler, which may have put the base viewer's numbers into empty
    // boxes; the numbers of the viewer passed in replace them.
    if (mode == RunCustom) {
        const int values[] = {viewer.X, viewer.Y, viewer.Width, viewer.Height};
        for (int i = 0; i < 4; ++i)
            txtSizePosition(i)->SetText(QString::number(values[i]));
    }
}

void frmBarSetup::ConfigurationReloaded() {
    // When the bar has gone over to another INI file, the window keeps its values and goes on
    // editing the file it was opened for.
    if (!IsLoaded() || config().IniPath != m_base.IniPath)
        return;
    showUnchanged(config(), StartupGroupIndex(GetIniString("Options", "StartupGroup")));
    // The base moves only after the controls were compared with the old one. With a size of 32 at
    // opening, 40 set by the user and 36 in the reloaded file, the window keeps 40 and the base
    // becomes 36.
    m_base = config();
}

void frmBarSetup::showUnchanged(const Settings& now, int startupGroup) {
    bLoading = true;
    // A box that no longer agrees with m_base was changed by the user and keeps its state; the
    // others take the reloaded value.
    for (const CheckSetting& check : kChecks)
        if (chkAll(check.box)->Value() == BoolToCheck(m_base.*check.setting))
            chkAll(check.box)->SetValue(BoolToCheck(now.*check.setting));
    if (nButtonSize == m_base.ButtonSize) {
        nButtonSize = now.ButtonSize;
        lblButtonSize->SetCaption(QString::number(nButtonSize));
    }
    // The location goes before the justification, because a click on it refills the justification
    // list.
    if (cboAll(0)->ListIndex() == m_base.BarLocation - 1)
        cboAll(0)->SetListIndex(now.BarLocation - 1);
    if (cboAll(1)->ListIndex() == m_base.BarJustification - 1)
        cboAll(1)->SetListIndex(now.BarJustification - 1);
    // The viewer is one setting: taken whole when none of its boxes was changed.
    if (viewerUnchanged())
        showViewer(now.ViewerAction);
    showPanelChoices(now, true);
    // Compared with the old base first; the next step then makes the reloaded group the new base.
    if (lstStartupGrp->ListIndex() == m_baseStartupGroup)
        lstStartupGrp->SetListIndex(startupGroup);
    m_baseStartupGroup = startupGroup;
    bLoading = false;
}

bool frmBarSetup::viewerUnchanged() {
    // The opened viewer is brought into the form that viewerFromControls gives: no name, no start
    // directory, a mode in range, and zero numbers unless it is Custom. Otherwise fields that no
    // control shows would count as edits.
    ButtonAction opened = m_base.ViewerAction;
    opened.Name.clear();
    opened.StartDir.clear();
    if (opened.RunMode < RunNormal || opened.RunMode > RunCustom)
        opened.RunMode = RunNormal;
    if (opened.RunMode != RunCustom)
        opened.X = opened.Y = opened.Width = opened.Height = 0;
    // A size box with a refused text counts as an edit as well, even if everything else compares
    // equal.
    return viewerFromControls() == opened && FirstRefusedPlaceBox(txtSizePosition) < 0;
}

// Every control against what the window opened with, told apart as showUnchanged does.
bool frmBarSetup::HasUnsavedEdits() {
    if (!IsLoaded())
        return false;
    for (const CheckSetting& check : kChecks)
        if (chkAll(check.box)->Value() != BoolToCheck(m_base.*check.setting))
            return true;
    // The shell box is not asked, since its change was carried out when it was clicked. A delay
    // that cannot be read gives no value, which equals no number and so counts as an edit.
    return nButtonSize != m_base.ButtonSize || cboAll(0)->ListIndex() != m_base.BarLocation - 1 ||
           cboAll(1)->ListIndex() != m_base.BarJustification - 1 || !viewerUnchanged() ||
           AutoHideDelayValue(txtAutoHideDelay->Text()) != m_base.AutoHideDelay ||
           cboAll(kThemeList)->ListIndex() != ThemeIndex(m_base.Theme) ||
           MonitorValue(m_monitorItems, cboAll(kMonitorList)->ListIndex()) != m_base.Monitor ||
           lstStartupGrp->ListIndex() != m_baseStartupGroup;
}

void frmBarSetup::SaveEdits() {
    // Taking OK's way means its checks apply too: a refused viewer or delay shows its message and
    // leaves the window open with nothing saved.
    btnFinished_Click(OK);
}

// The delay, theme and monitor; with onlyUnchanged, only those still showing what the window
// opened with.
void frmBarSetup::showPanelChoices(const Settings& now, bool onlyUnchanged) {
    // On the first fill this is true whatever the comparison says; after a reload the comparison
    // alone decides.
    const auto unchanged = [&](bool same) { return !onlyUnchanged || same; };
    if (unchanged(AutoHideDelayValue(txtAutoHideDelay->Text()) == m_base.AutoHideDelay))
        txtAutoHideDelay->SetText(QString::number(now.AutoHideDelay));
    // Set even when the text was kept, since the auto-hide box itself may just have taken a
    // reloaded value.
    txtAutoHideDelay->setEnabled(chkAll(kAutoHideBox)->Value() == 1);
    if (unchanged(cboAll(kThemeList)->ListIndex() == ThemeIndex(m_base.Theme)))
        cboAll(kThemeList)->SetListIndex(ThemeIndex(now.Theme));
    ComboBox* monitor = cboAll(kMonitorList);
    // Compared by the monitor's value and not by its row, because the list is rebuilt from the
    // monitors present now and the rows can shift.
    const bool monitorKept = MonitorValue(m_monitorItems, monitor->ListIndex()) == m_base.Monitor;
    if (!unchanged(monitorKept))
        return;
    QStringList names;
    for (const MonitorInfo& m : Monitors())
        names << m.Name;
    // This list and the combo box are replaced together and have to agree row for row:
    // MonitorValue turns the chosen row back into a setting through it.
    m_monitorItems = MonitorItems(names, now.Monitor);
    monitor->Clear();
    for (const QString& item : m_monitorItems)
        monitor->AddItem(item);
    monitor->SetListIndex(MonitorIndex(m_monitorItems, now.Monitor));
}

void frmBarSetup::Form_Paint(QPainter& painter) {
    Paint3DFrames(this, painter);
}

void frmBarSetup::Form_Unload() {
    // An import window that is still open is found by its title and closed along with this one.
    if (Form* import = FindOpenForm(QStringLiteral("Import From Program Manager")))
        import->Unload();
}

void frmBarSetup::FillJustificationList() {
    const int location = cboAll(0)->ListIndex() + 1;
    ComboBox* justification = cboAll(1);
    justification->setEnabled(JustificationEnabled(location));
    // The choice is carried over by row and not by text, because the captions depend on the
    // location: the second entry stays the second, whatever it is called now.
    const int remembered = justification->ListIndex();
    justification->Clear();
    for (const QString& item : JustificationItems(location))
        justification->AddItem(item);
    justification->SetListIndex(remembered);
}

void frmBarSetup::cboAll_Click(int index) {
    // The captions of the justification list depend on the location alone; the other lists wait
    // for OK.
    if (index == 0)
        FillJustificationList();
}

void frmBarSetup::optFileViewerSize_Click(int index) {
    ShowSizeBoxesFor(index, lblSizePosition, txtSizePosition);
    // What Custom would save: the viewer's numbers when it is Custom, nothing typed yet else.
    if (index == RunCustom && txtSizePosition(0)->Text().isEmpty()) {
        // Works on a copy, so that m_base keeps the mode the window opened with and still serves
        // for comparing.
        ButtonAction shown = m_base.ViewerAction;
        shown.RunMode = RunCustom;
        ShowSizeNumbers(txtSizePosition, shown);
    }
}

void frmBarSetup::spnButtonSize_SpinDown() {
    // Only the number in the window changes here; the bar gets its new size in saveAndApply.
    nButtonSize = int16_t(SpinDownSize(nButtonSize));
    lblButtonSize->SetCaption(QString::number(nButtonSize));
}

void frmBarSetup::spnButtonSize_SpinUp() {
    nButtonSize = int16_t(SpinUpSize(nButtonSize));
    lblButtonSize->SetCaption(QString::number(nButtonSize));
}

void frmBarSetup::btnBrowseFileViewer_Click() {
    const QString file =
        AskFileName("Program Files|*.bat;*.com;*.exe;*.pif", 2, "Select File Viewer", "exe");
    // The viewer's command line is split into words: a path with blanks stays one.
    if (!file.isEmpty())
        txtFViewer->SetText(QuoteArgument(file));
}

void frmBarSetup::btnProgImport_Click() {
    PlaceForm(this, 3);
    frmPMImport::Open("FileViewer");
}

void frmBarSetup::btnEditStartup_Click() {
    // An editor that is already open is brought forward, and no second one is made.
    if (frmStartUpGroup::BringForward()) {
        hide();
        return;
    }
    auto* editor = new frmStartUpGroup;
    editor->Load();
    // The editor is loaded first, then this window hides and waiting events are handled, so it is
    // gone from the screen before the editor shows.
    hide();
    DoEvents();
    editor->Show();
}

void frmBarSetup::chkAll_Click(int index) {
    if (index == kAutoHideBox)
        txtAutoHideDelay->setEnabled(chkAll(kAutoHideBox)->Value() == 1);
    // The other boxes take effect with OK. The shell box acts on the click itself, but not while
    // code is setting its value.
    if (index != kShellBox || bLoading)
        return;
    const QString& ini = config().IniPath;
    // The state known so far decides the direction, not the tick in the box: a bar that is the
    // shell is taken out, any other is put in.
    const ShellOutcome outcome =
        IsCurrentShell() ? RestoreShell(ini)
                         : InstallShell(ini, ShellCommand(ProgramPath(), ini, DefaultIniPath()));
    ShowMessage(outcome.message, outcome.style, kProgramTitle);
    // A change that failed leaves the flag alone, so IsCurrentShell still gives the old state and
    // the box goes back to it.
    if (outcome.changed)
        bar().bShellToggled = !bar().bShellToggled;
    // The box says what system.ini now holds, also when the change failed.
    bLoading = true;
    // Setting the value could count as another click and undo the change just made; bLoading stops
    // chkAll_Click from acting on it.
    chkAll(kShellBox)->SetValue(BoolToCheck(IsCurrentShell()));
    bLoading = false;
}

void frmBarSetup::btnFinished_Click(int index) {
    switch (index) {
    case Cancel:
        Unload();
        break;
    case Help:
        ShowHelp(HelpContextId());
        break;
    case OK:
    case IniFile:
        // Checked while the window is still visible, because a refusal moves the focus to the box
        // in question. The delay is looked at only when the viewer passed, so one message shows at
        // a time.
        if (!viewerCanBeSaved() || !delayCanBeSaved())
            break;
        hide();
        // Lets the hiding take effect before the file is written and the bar is moved.
        DoEvents();
        saveAndApply();
        // The edit command runs after the saving, so it comes to the file once OK's writes are
        // done.
        if (index == IniFile) {
            ButtonAction edit;
            edit.Name = "EDIT INI FILE";
            RunButtonAction(edit);
        }
        Unload();
        DoEvents();
        break;
    default:
        break;
    }
}

ButtonAction frmBarSetup::viewerFromControls() {
    // Starting from the opened viewer keeps what no control shows, apart from the fields cleared
    // below.
    ButtonAction viewer = m_base.ViewerAction;
    // Trimmed as the bar reads it back, and shown so.
    viewer.CommandLine = TrimActionField(txtFViewer->Text());
    // This writes to the text box, so even a mere comparison through viewerUnchanged can trim what
    // is shown.
    if (txtFViewer->Text() != viewer.CommandLine)
        txtFViewer->SetText(viewer.CommandLine);
    viewer.Name.clear();
    viewer.StartDir.clear();
    // The normal option is not asked: it is what remains when the three others are off.
    viewer.RunMode = RunNormal;
    for (int mode : {int(RunMaximized), int(RunMinimized), int(RunCustom)})
        if (optFileViewerSize(mode)->Value())
            viewer.RunMode = int16_t(mode);
    if (viewer.RunMode == RunCustom) {
        ReadSizeBoxes(txtSizePosition, viewer);
    } else {
        // The numbers count for Custom only. With zeros in their place, two viewers that differ
        // just in leftover numbers compare equal.
        viewer.X = viewer.Y = viewer.Width = viewer.Height = 0;
    }
    return viewer;
}

bool frmBarSetup::viewerCanBeSaved() {
    const QString owner = QStringLiteral("the file viewer");
    const ButtonAction viewer = viewerFromControls();
    if (viewer.RunMode == RunCustom) {
        // The texts of the boxes are tested before the viewer built from them, so that the message
        // can quote what was typed.
        if (const int box = FirstRefusedPlaceBox(txtSizePosition); box >= 0) {
            ShowMessage(PlaceBoxMessage(box, txtSizePosition(box)->Text(), owner), 0,
                        kProgramTitle);
            txtSizePosition(box)->setFocus();
            return false;
        }
    }
    const auto problem = ActionProblemOf(viewer);
    if (!problem)
        return true;
    ShowMessage(ActionProblemMessage(*problem, owner), 0, kProgramTitle);
    // Field numbers from kPlaceFields on belong to the size boxes: kPlaceFields + 2 moves the
    // focus to box 2. A problem with a lower number goes to the command line.
    if (problem->Field >= kPlaceFields)
        txtSizePosition(problem->Field - kPlaceFields)->setFocus();
    else
        txtFViewer->setFocus();
    return false;
}

bool frmBarSetup::delayCanBeSaved() {
    // This asks whether there is a value, not whether it differs from zero, so a delay of 0
    // passes.
    if (AutoHideDelayValue(txtAutoHideDelay->Text()))
        return true;
    ShowMessage("Hide after (ms) takes a whole number of milliseconds from 0 to " +
                    QString::number(kMaxAutoHideDelay) + ", not \"" + txtAutoHideDelay->Text() +
                    "\".",
                0, kProgramTitle);
    // The delay is checked and saved even with auto-hide off, when its box is disabled, and a
    // disabled box could not take the focus.
    txtAutoHideDelay->setEnabled(true);
    txtAutoHideDelay->setFocus();
    return false;
}

void frmBarSetup::saveAndApply() {
    // The file the window was opened for; the bar takes the settings only when it still reads it.
    const QString ini = m_base.IniPath;
    const bool barsFile = config().IniPath == ini;
    // Starting from the live settings keeps those this window does not show, with changes made
    // since it opened. For a file the bar has left, m_base is the state to start from.
    Settings chosen = barsFile ? config() : m_base;
    for (const CheckSetting& check : kChecks)
        chosen.*check.setting = CheckToBool(chkAll(check.box)->Value());
    chosen.ViewerAction = viewerFromControls();
    // A row of -1 means nothing is chosen, and the setting keeps the value it has; otherwise row 0
    // becomes location 1.
    if (cboAll(0)->ListIndex() != -1)
        chosen.BarLocation = int16_t(cboAll(0)->ListIndex() + 1);
    if (cboAll(1)->ListIndex() != -1)
        chosen.BarJustification = int16_t(cboAll(1)->ListIndex() + 1);
    chosen.AutoHideDelay =
        AutoHideDelayValue(txtAutoHideDelay->Text()).value_or(m_base.AutoHideDelay);
    chosen.Theme = ThemeValue(cboAll(kThemeList)->ListIndex());
    chosen.Monitor = MonitorValue(m_monitorItems, cboAll(kMonitorList)->ListIndex());
    // Both are compared with what the window opened with. A new location saves the shown size
    // along with it: going from Top to Left at size 32 also writes Button_Size as 32. With neither
    // changed, the entry in the file is left alone.
    const bool rearrange =
        chosen.BarLocation != m_base.BarLocation || nButtonSize != m_base.ButtonSize;
    if (rearrange)
        chosen.ButtonSize = nButtonSize;

    // One atomic rewrite of the INI file for all of OK's writes.
    ProfileBatch batch(ini);
    const auto writeOption = [&ini](const QString& key, const QString& value) {
        WritePrivateProfileString("Options", key, value, ini);
    };
    for (const CheckSetting& check : kChecks)
        writeOption(QString::fromLatin1(check.key), chosen.*check.setting ? "YES" : "NO");
    const ButtonAction& viewer = chosen.ViewerAction;
    writeOption("Viewer", ViewerValue(viewer.CommandLine, viewer.RunMode, viewer.X, viewer.Y,
                                      viewer.Width, viewer.Height));
    writeOption("StartupGroup", StartupGroupValue(lstStartupGrp->ListIndex()));
    writeOption("Location", QString::number(chosen.BarLocation));
    writeOption("Justification", QString::number(chosen.BarJustification));
    if (rearrange)
        writeOption("Button_Size", QString::number(chosen.ButtonSize));
    writeOption("Auto_Hide_Delay", QString::number(chosen.AutoHideDelay));
    writeOption("Theme", chosen.Theme);
    // Written empty rather than taken out: the file shows that the primary monitor was chosen.
    writeOption("Monitor", chosen.Monitor.isEmpty() ? QStringLiteral("") : chosen.Monitor);
    // The options go out together in commit, so this one result speaks for them all.
    const bool written = batch.commit().ok;
    // The bar reads another INI file by now, so its live settings are left as they are and the
    // user is told where the values went.
    if (!barsFile) {
        if (written)
            ShowMessage("The settings were saved in " + ini + "." + LineBreak +
                            "QXBar has loaded " + config().IniPath +
                            " since this window was opened, so the bar does not show them.",
                        64, kProgramTitle);
        return;
    }

    Settings& c = config();
    // c refers to the live configuration, so the old location and justification have to be read
    // before chosen overwrites it; the layout calls below need them.
    const int oldLocation = c.BarLocation;
    const int oldJustification = c.BarJustification;
    // Compared with the live settings and not with m_base, since the question here is what the bar
    // has to change on screen.
    const bool moved = chosen.BarLocation != oldLocation || chosen.ButtonSize != c.ButtonSize ||
                       chosen.Monitor != c.Monitor;
    c = chosen;
    SetAlwaysOnTop(c.AlwaysOnTop);
    SetBarMonitorName(c.Monitor);
    ApplyTheme(c.Theme);
    // There may be no bar window, and then its colours, reserved edge and hiding have nothing to
    // act on.
    if (frmBar* w = BarWindow()) {
        w->ApplyThemeColours();
        w->UpdateReservation();
        w->ConfigureAutoHide();
    }
    // A new location, size or monitor needs the bar arranged anew; a changed justification alone
    // needs just its layout done again.
    if (moved)
        ArrangeBar(oldLocation);
    else if (c.BarJustification != oldJustification)
        // A new justification is shown at once as well, not only at the next start.
        LayoutBar(oldLocation);
    // The bar window is asked for again after the arranging, not kept from above.
    if (frmBar* w = BarWindow())
        w->Input()->EnableHotKey(c.UseHotKey);
}

} // namespace qxbar
