// "Edit QXBar StartUp Group": one [Startup] line at a time, Add and Remove, saved on OK.
#include "dialogs/frm_start_up_group.h"

#include "buttonbar/command_words.h"
#include "dialogs/action_fields.h"
#include "dialogs/dialog_keys.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_pm_import.h"
#include "dialogs/pm_import_reply.h"
#include "dialogs/startup_group_logic.h"
#include "model/shared_routines.h"
#include "platform/desktop/help.h"
#include "platform/system/process.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace qxbar {

namespace {
enum Closing { Help = 0, IniFile = 1, Cancel = 2, OK = 3 };
constexpr int kHelpContext = 300;
} // namespace

frmStartUpGroup::frmStartUpGroup() {
    setWindowTitle(kStartUpGroupCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(kHelpContext);

    lblButtonNo = new Label(QStringLiteral("00"), this);
    spnButtonNumber = new SpinnerControl(this);
    spnButtonNumber->setFixedSize(17, 25);
    btnButtonOps.Add(0, new CommandButton(QStringLiteral("Add Line"), this));
    btnButtonOps.Add(1, new CommandButton(QStringLiteral("Remove Line"), this));
    for (int i = 0; i < 4; ++i) {
        txtPrgmInfo.Add(i, new TextBox(this));
        txtPrgmInfo(i)->setObjectName(ControlName("txtPrgmInfo", i));
    }
    // The commit trigger of the import is no field of the user's.
    txtPrgmInfo(3)->hide();
    btnProgramOps.Add(0, new CommandButton(QStringLiteral("Brows&e"), this));
    btnProgramOps.Add(1, new CommandButton(QStringLiteral("&Import"), this));
    auto* sizeBox = new QWidget(this);
    CreateSizeControls(this, sizeBox, QStringLiteral("optSize"), optSize, lblSizePosition,
                       txtSizePosition);
    btnOK_Can_Sav.Add(3, new CommandButton(QStringLiteral("&OK"), this));
    btnOK_Can_Sav.Add(2, new CommandButton(QStringLiteral("&Cancel"), this));
    btnOK_Can_Sav.Add(1, new CommandButton(QStringLiteral("&.Ini File"), this));
    btnOK_Can_Sav.Add(0, new CommandButton(QStringLiteral("Help"), this));
    SetDefaultAndCancel(this, btnOK_Can_Sav(OK), btnOK_Can_Sav(Cancel));
    for (int i : btnOK_Can_Sav.Indices())
        btnOK_Can_Sav(i)->setObjectName(ControlName("btnOK_Can_Sav", i));

    auto* lineFrame = new QGroupBox(QStringLiteral(" Line Number "), this);
    auto* line = new QHBoxLayout(lineFrame);
    line->addWidget(lblButtonNo);
    line->addWidget(spnButtonNumber);
    line->addStretch();
    line->addWidget(btnButtonOps(0));
    line->addWidget(btnButtonOps(1));

    auto* application = new QGroupBox(QStringLiteral(" Application "), this);
    auto* fields = new QGridLayout(application);
    const char* fieldLabels[] = {"Name:", "Comman&d Line:", "Sta&rtup Dir:"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new Label(QString::fromLatin1(fieldLabels[i]), application);
        label->setBuddy(txtPrgmInfo(i));
        fields->addWidget(label, i, 0);
        fields->addWidget(txtPrgmInfo(i), i, 1, 1, 2);
    }
    fields->addWidget(new Label(QStringLiteral("Select a File:"), application), 3, 0);
    fields->addWidget(btnProgramOps(0), 3, 2);
    fields->addWidget(new Label(QStringLiteral("Import Program Manager Item"), application), 4, 0,
                      1, 2);
    fields->addWidget(btnProgramOps(1), 4, 2);
    fields->setColumnStretch(1, 1);

    auto* closing = new QHBoxLayout;
    closing->addStretch();
    for (int i : {OK, Cancel, IniFile, Help})
        closing->addWidget(btnOK_Can_Sav(i));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lineFrame);
    layout->addWidget(application);
    AddSizeRows(layout, new Label(QStringLiteral("Size"), this), sizeBox, optSize, lblSizePosition,
                txtSizePosition);
    layout->addLayout(closing);

    QWidget* order[] = {spnButtonNumber,
                        btnButtonOps(0),
                        btnButtonOps(1),
                        txtPrgmInfo(0),
                        txtPrgmInfo(1),
                        txtPrgmInfo(2),
                        btnProgramOps(0),
                        btnProgramOps(1),
                        optSize(1),
                        optSize(2),
                        optSize(3),
                        optSize(4),
                        txtSizePosition(0),
                        txtSizePosition(1),
                        txtSizePosition(2),
                        txtSizePosition(3),
                        btnOK_Can_Sav(OK),
                        btnOK_Can_Sav(Cancel),
                        btnOK_Can_Sav(IniFile),
                        btnOK_Can_Sav(Help)};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(spnButtonNumber, &SpinnerControl::SpinDown, this,
            &frmStartUpGroup::spnButtonNumber_SpinDown);
    connect(spnButtonNumber, &SpinnerControl::SpinUp, this,
            &frmStartUpGroup::spnButtonNumber_SpinUp);
    btnButtonOps.On(&CommandButton::Click, [this](int i) { btnButtonOps_Click(i); });
    txtPrgmInfo.On(&TextBox::GotFocus, [this](int i) { txtPrgmInfo_GotFocus(i); });
    txtPrgmInfo.On(&TextBox::LostFocus, [this](int i) { txtPrgmInfo_LostFocus(i); });
    txtPrgmInfo.On(&TextBox::Change, [this](int i) { txtPrgmInfo_Change(i); });
    txtSizePosition.On(&TextBox::GotFocus, [this](int i) { txtSizePosition_GotFocus(i); });
    txtSizePosition.On(&TextBox::LostFocus, [this](int i) { txtSizePosition_LostFocus(i); });
    optSize.On(&OptionButton::Click, [this](int i) { optSize_Click(i); });
    btnProgramOps.On(&CommandButton::Click, [this](int i) { btnProgramOps_Click(i); });
    btnOK_Can_Sav.On(&CommandButton::Click, [this](int i) { btnOK_Can_Sav_Click(i); });
}

frmStartUpGroup* frmStartUpGroup::BringForward() {
    auto* open = qobject_cast<frmStartUpGroup*>(FindOpenForm(kStartUpGroupCaption));
    if (open) {
        open->show();
        open->raise();
        open->activateWindow();
    }
    return open;
}

void frmStartUpGroup::Form_Load() {
    m_iniPath = config().IniPath;
    StartupLines = LoadStartupLines(m_iniPath);
    CurrentLine = 0;
    lblButtonNo->SetCaption(LineNumberText(CurrentLine));
    showLine();
    adjustSize();
    PlaceForm(this, 3);
    txtPrgmInfo(0)->setFocus();
}

void frmStartUpGroup::Form_Paint(QPainter& painter) {
    Paint3DFrames(this, painter);
}

void frmStartUpGroup::Form_Unload() {
    if (Form* import = FindOpenForm(QStringLiteral("Import From Program Manager")))
        import->Unload();
    if (frmBarSetup* setup = frmBarSetup::Current()) {
        setup->show();
        setup->raise();
        setup->activateWindow();
    }
}

void frmStartUpGroup::showLine() {
    const ButtonAction& line = StartupLines[std::size_t(CurrentLine)];
    m_showing = true;
    txtPrgmInfo(0)->SetText(line.Name);
    txtPrgmInfo(1)->SetText(line.CommandLine);
    txtPrgmInfo(2)->SetText(line.StartDir);
    if (line.RunMode >= 1 && line.RunMode <= 4) {
        const int mode = line.RunMode;
        optSize_Click(mode);
        optSize(mode)->SetValue(true);
    }
    ShowSizeNumbers(txtSizePosition, line);
    m_showing = false;
}

void frmStartUpGroup::spnButtonNumber_SpinDown() {
    commitFocusedBox();
    if (CurrentLine > 0) {
        --CurrentLine;
        lblButtonNo->SetCaption(LineNumberText(CurrentLine));
        showLine();
    }
}

void frmStartUpGroup::spnButtonNumber_SpinUp() {
    commitFocusedBox();
    if (CurrentLine < int(StartupLines.size()) - 1) {
        ++CurrentLine;
        lblButtonNo->SetCaption(LineNumberText(CurrentLine));
        showLine();
    }
}

void frmStartUpGroup::btnButtonOps_Click(int index) {
    commitFocusedBox();
    if (index == 0)
        AddStartupLine(StartupLines, CurrentLine);
    else
        RemoveStartupLine(StartupLines, CurrentLine);
    lblButtonNo->SetCaption(LineNumberText(CurrentLine));
    showLine();
}

void frmStartUpGroup::txtPrgmInfo_GotFocus(int index) {
    SelectAllText(txtPrgmInfo(index));
}

void frmStartUpGroup::txtPrgmInfo_LostFocus(int) {
    // Trimmed as the bar reads them back, and shown so. Start directories keep their case: on
    // Linux a lower-cased path names another directory.
    ButtonAction& line = StartupLines[std::size_t(CurrentLine)];
    QString* fields[] = {&line.Name, &line.CommandLine, &line.StartDir};
    for (int i = 0; i < 3; ++i) {
        *fields[i] = TrimActionField(txtPrgmInfo(i)->Text());
        if (txtPrgmInfo(i)->Text() != *fields[i])
            txtPrgmInfo(i)->SetText(*fields[i]);
    }
}

void frmStartUpGroup::txtPrgmInfo_Change(int index) {
    if (index == 3 && !m_showing)
        txtPrgmInfo_LostFocus(index);
}

void frmStartUpGroup::txtSizePosition_GotFocus(int index) {
    SelectAllText(txtSizePosition(index));
}

void frmStartUpGroup::txtSizePosition_LostFocus(int) {
    ReadSizeBoxes(txtSizePosition, StartupLines[std::size_t(CurrentLine)]);
}

void frmStartUpGroup::optSize_Click(int index) {
    StartupLines[std::size_t(CurrentLine)].RunMode = int16_t(index);
    ShowSizeBoxesFor(index, lblSizePosition, txtSizePosition);
    if (!m_showing) // showLine sets the numbers of the line it shows
        ShowSizeNumbers(txtSizePosition, StartupLines[std::size_t(CurrentLine)]);
}

void frmStartUpGroup::btnProgramOps_Click(int index) {
    if (index == 0) {
        const QString file =
            AskFileName("Program Files|*.bat;*.com;*.exe;*.pif", 1, "SELECT PROGRAM", "exe");
        if (!file.isEmpty()) {
            // The command line is split into words: a path with blanks stays one.
            StartupLines[std::size_t(CurrentLine)].CommandLine = QuoteArgument(file);
            txtPrgmInfo(1)->SetText(StartupLines[std::size_t(CurrentLine)].CommandLine);
        }
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + s.width() - frameGeometry().width(),
             s.y() + (s.height() - frameGeometry().height()) / 3);
    }
    frmPMImport::Open("StartUpGroup");
}

void frmStartUpGroup::commitFocusedBox() {
    // The form's own focus child: also right while another window is active.
    QWidget* focused = focusWidget();
    const int info = txtPrgmInfo.IndexOf(focused);
    if (info >= 0 && info <= 2)
        txtPrgmInfo_LostFocus(info);
    const int place = txtSizePosition.IndexOf(focused);
    if (place >= 0)
        txtSizePosition_LostFocus(place);
}

bool frmStartUpGroup::canBeSaved() {
    const QString shown = "start-up line " + LineNumberText(CurrentLine);
    if (StartupLines[std::size_t(CurrentLine)].RunMode == RunCustom) {
        if (const int box = FirstRefusedPlaceBox(txtSizePosition); box >= 0) {
            ShowMessage(PlaceBoxMessage(box, txtSizePosition(box)->Text(), shown), 0,
                        kStartUpGroupCaption);
            txtSizePosition(box)->setFocus();
            return false;
        }
    }
    for (std::size_t i = 0; i < StartupLines.size(); ++i) {
        const auto problem = ActionProblemOf(StartupLines[i]);
        if (!problem)
            continue;
        ShowMessage(ActionProblemMessage(*problem, "start-up line " + LineNumberText(int(i))), 0,
                    kStartUpGroupCaption);
        CurrentLine = int(i);
        lblButtonNo->SetCaption(LineNumberText(CurrentLine));
        showLine();
        if (problem->Field >= kPlaceFields)
            txtSizePosition(problem->Field - kPlaceFields)->setFocus();
        else
            txtPrgmInfo(problem->Field)->setFocus();
        return false;
    }
    return true;
}

void frmStartUpGroup::btnOK_Can_Sav_Click(int index) {
    switch (index) {
    case Help:
        ShowHelp(HelpContextId());
        break;
    case Cancel:
        Unload();
        break;
    case OK:
    case IniFile: {
        commitFocusedBox();
        if (!canBeSaved())
            break;
        hide();
        DoEvents();
        if (!SaveStartupLines(StartupLines, m_iniPath)) {
            // The save failure report has said why; the lines stay for another try or Cancel.
            show();
            break;
        }
        if (config().IniPath != m_iniPath)
            ShowMessage("The start-up group was saved in " + m_iniPath + "." + LineBreak +
                            "QXBar has loaded " + config().IniPath +
                            " since this window was opened.",
                        64, kStartUpGroupCaption);
        if (index == IniFile) {
            ButtonAction edit;
            edit.Name = "EDIT INI FILE";
            RunButtonAction(edit);
        }
        Unload();
        break;
    }
    default:
        break;
    }
}

} // namespace qxbar
