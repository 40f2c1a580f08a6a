// The button setup dialog: the working copy on screen, its handlers, and its save.
#include "dialogs/frm_button_setup.h"

#include "buttonbar/button_input.h"
#include "buttonbar/button_pictures.h"
#include "buttonbar/command_words.h"
#include "buttonbar/frm_bar.h"
#include "buttonbar/running_buttons.h"
#include "dialogs/action_fields.h"
#include "dialogs/bar_button_edits.h"
#include "dialogs/dialog_keys.h"
#include "dialogs/frm_change_icon.h"
#include "dialogs/frm_pm_import.h"
#include "model/shared_routines.h"
#include "platform/desktop/help.h"
#include "platform/ini/profile.h"
#include "platform/pictures/icons.h"
#include "platform/system/process.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qxbar {

namespace {

const char* const kPictureFilter = "Picture Files|*.ICO;*.BMP;*.WMF;*.RLE;*.EXE;*.DLL";

// Kinds shown as they are, without the chooser: ICO, BMP, WMF, RLE, and the Linux ones
// the pictures layer reads as holding one icon.
bool loadsDirectly(const QString& file) {
    static const QStringList kinds = {"BMP", "WMF", "RLE",  "PNG",    "SVG",
                                      "XPM", "JPG", "JPEG", "DESKTOP"};
    const QString ending = QFileInfo(file).suffix().toUpper();
    // An icon file with several icons goes to the chooser like a program.
    return kinds.contains(ending) || (ending == "ICO" && ExtractIconCount(file) <= 1);
}

QLabel* headingFor(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

frmButtonSetup::frmButtonSetup(int button, QWidget* parent)
    : Form(parent), m_current(int16_t(button)) {
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(400);
    buildControls();
}

void frmButtonSetup::buildControls() {
    // The controls are made in the order the Tab key visits them.
    auto* buttonGroup = new QGroupBox(" Button ", this);
    lblButtonNo = new Label("0", buttonGroup);
    lblButtonNo->setAlignment(Qt::AlignCenter);
    lblButtonNo->setMinimumWidth(lblButtonNo->fontMetrics().horizontalAdvance("0000") + 8);
    SetTag(lblButtonNo, "3d");
    spnButtonNumber = new SpinnerControl(buttonGroup);
    spnButtonNumber->setFixedSize(17, 25);
    connect(spnButtonNumber, &SpinnerControl::SpinUp, this, [this] { spnButtonNumber_SpinUp(); });
    connect(spnButtonNumber, &SpinnerControl::SpinDown, this,
            [this] { spnButtonNumber_SpinDown(); });
    const char* ops[] = {"Add", "Remove", "Clear", "Swap"};
    auto* buttonGrid = new QGridLayout(buttonGroup);
    auto* number = new QHBoxLayout;
    number->addWidget(lblButtonNo);
    number->addWidget(spnButtonNumber);
    number->addStretch(1);
    buttonGrid->addLayout(number, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        btnButtonOps.Add(i, new CommandButton(ops[i], buttonGroup));
        buttonGrid->addWidget(btnButtonOps(i), 1 + i / 2, i % 2);
    }
    btnButtonOps.On(&CommandButton::Click, [this](int i) { btnButtonOps_Click(i); });

    lstMouseShift.Add(0, new ListBox(this));
    lstMouseShift.Add(1, new ListBox(this));
    auto* mouseHeading = headingFor("M&ouseButton", lstMouseShift(0), this);
    auto* shiftHeading = headingFor("Shi&ft State", lstMouseShift(1), this);
    lstMouseShift.On(&ListBox::Click, [this](int i) { lstMouseShift_Click(i); });

    auto* appGroup = new QGroupBox(" Application ", this);
    auto* appGrid = new QGridLayout(appGroup);
    const char* infoLabels[] = {"Name:", "Comman&d Line:", "Sta&rtup Dir:"};
    for (int i = 0; i < 3; ++i) {
        txtPrgmInfo.Add(i, new TextBox(appGroup));
        txtPrgmInfo(i)->setMinimumWidth(txtPrgmInfo(i)->fontMetrics().averageCharWidth() * 40);
        appGrid->addWidget(headingFor(infoLabels[i], txtPrgmInfo(i), appGroup), i, 0);
        if (i > 0) {
            appGrid->addWidget(txtPrgmInfo(i), i, 1, 1, 3);
            continue;
        }
        // The button's key shares the Name's row, so every other control keeps its place; the
        // row asks for no more width than the rows below it have.
        txtPrgmInfo(0)->setMinimumWidth(txtPrgmInfo(0)->fontMetrics().averageCharWidth() * 8);
        txtKey = new KeyChordBox(appGroup);
        txtKey->setObjectName("txtKey");
        txtKey->setFixedWidth(txtKey->fontMetrics().horizontalAdvance("Ctrl+Alt+Shift+F12") + 36);
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(txtPrgmInfo(0), 1);
        nameRow->addWidget(headingFor("&Key:", txtKey, appGroup));
        nameRow->addWidget(txtKey);
        appGrid->addLayout(nameRow, 0, 1, 1, 3);
        connect(txtKey, &KeyChordBox::Change, this, [this] { txtKey_Change(); });
        // While a chord is typed into the field the bar lets go of the buttons' keys, which
        // would otherwise run their buttons instead of reaching the field.
        connect(txtKey, &KeyChordBox::GotFocus, this, [this] { holdButtonKeys(false); });
        connect(txtKey, &KeyChordBox::LostFocus, this, [this] { holdButtonKeys(true); });
    }
    // Outside the visible area: the import writes into it to commit the three fields.
    txtPrgmInfo.Add(3, new TextBox(this));
    txtPrgmInfo(3)->setGeometry(-1000, -1000, 10, 10);
    txtPrgmInfo(3)->setFocusPolicy(Qt::NoFocus);
    txtPrgmInfo(3)->hide();
    txtPrgmInfo.On(&TextBox::GotFocus, [this](int i) { SelectAllText(txtPrgmInfo(i)); });
    txtPrgmInfo.On(&TextBox::LostFocus, [this](int i) { txtPrgmInfo_LostFocus(i); });
    txtPrgmInfo.On(&TextBox::Change, [this](int i) { txtPrgmInfo_Change(i); });

    btnProgramOps.Add(0, new CommandButton("Brows&e", appGroup));
    btnProgramOps.Add(1, new CommandButton("&Import", appGroup));
    appGrid->addWidget(new QLabel("Select a File:", appGroup), 3, 0);
    appGrid->addWidget(btnProgramOps(0), 3, 1, Qt::AlignLeft);
    appGrid->addWidget(new QLabel("Import Program Manager Item", appGroup), 3, 2, Qt::AlignRight);
    appGrid->addWidget(btnProgramOps(1), 3, 3);
    btnProgramOps.On(&CommandButton::Click, [this](int i) { btnProgramOps_Click(i); });

    auto* sizeGroup = new QGroupBox("Size", appGroup);
    auto* sizeGrid = new QGridLayout(sizeGroup);
    const char* modes[] = {"&Normal", "&Minimized", "Maximi&zed", "Cu&stom"};
    for (int i = 1; i <= 4; ++i) {
        optSize.Add(i, new OptionButton(modes[i - 1], sizeGroup));
        sizeGrid->addWidget(optSize(i), 0, 2 * (i - 1), 1, 2);
    }
    optSize.On(&OptionButton::Click, [this](int i) { optSize_Click(i); });
    const char* places[] = {"&X", "&Y", "&Width", "&Height"};
    for (int i = 0; i < 4; ++i) {
        txtSizePosition.Add(i, new TextBox(sizeGroup));
        txtSizePosition(i)->setMaxLength(6);
        MakePlaceBox(txtSizePosition(i));
        txtSizePosition(i)->setMinimumWidth(
            txtSizePosition(i)->fontMetrics().horizontalAdvance("-00000") + 12);
        lblSizePosition.Add(i, new Label(places[i], sizeGroup));
        lblSizePosition(i)->setBuddy(txtSizePosition(i));
        lblSizePosition(i)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sizeGrid->addWidget(lblSizePosition(i), 1, 2 * i);
        sizeGrid->addWidget(txtSizePosition(i), 1, 2 * i + 1);
    }
    txtSizePosition.On(&TextBox::GotFocus, [this](int i) { SelectAllText(txtSizePosition(i)); });
    txtSizePosition.On(&TextBox::LostFocus, [this](int i) { txtSizePosition_LostFocus(i); });
    appGrid->addWidget(sizeGroup, 4, 0, 1, 4);
    appGrid->setColumnStretch(1, 1);

    auto* iconGroup = new QGroupBox("Icon", this);
    imgIconPreview = new ImageControl(iconGroup);
    SetTag(imgIconPreview, "3d");
    lblIconName = new Label("NONE", iconGroup);
    lblIconName->SetElideMode(Qt::ElideMiddle);
    lblIconName->setMinimumWidth(lblIconName->fontMetrics().averageCharWidth() * 24);
    connect(lblIconName, &Label::Change, this, [this] { lblIconName_Change(); });
    // The import window finds the controls it hands an item to by these names.
    for (int i : txtPrgmInfo.Indices())
        txtPrgmInfo(i)->setObjectName(ControlName("txtPrgmInfo", i));
    for (int i : optSize.Indices())
        optSize(i)->setObjectName(ControlName("optSize", i));
    lblIconName->setObjectName("lblIconName");
    const char* iconOps[] = {"C&hange", "Clear", "Restore"};
    auto* iconGrid = new QGridLayout(iconGroup);
    iconGrid->addWidget(imgIconPreview, 0, 0, 2, 1, Qt::AlignCenter);
    iconGrid->addWidget(lblIconName, 0, 1, 1, 3);
    for (int i = 0; i < 3; ++i) {
        btnIconOps.Add(i, new CommandButton(iconOps[i], iconGroup));
        iconGrid->addWidget(btnIconOps(i), 1, 1 + i);
    }
    iconGrid->setColumnStretch(1, 1);
    btnIconOps.On(&CommandButton::Click, [this](int i) { btnIconOps_Click(i); });

    struct Closing {
        int index;
        const char* caption;
    };
    const Closing closings[] = {
        {3, "&OK"}, {2, "&Cancel"}, {4, "Rese&t"}, {5, "&.Ini File"}, {0, "Help"}};
    auto* closeColumn = new QVBoxLayout;
    for (const Closing& c : closings) {
        btnOK_Can_Sav.Add(c.index, new CommandButton(c.caption, this));
        closeColumn->addWidget(btnOK_Can_Sav(c.index));
    }
    closeColumn->addStretch(1);
    btnOK_Can_Sav.On(&CommandButton::Click, [this](int i) { btnOK_Can_Sav_Click(i); });
    SetDefaultAndCancel(this, btnOK_Can_Sav(3), btnOK_Can_Sav(2));
    // In the Tab order after the icon's buttons, before OK (Alt+K reaches it at once): Tab from
    // the Name still goes to the command line, and every other control keeps its place in the
    // order too.
    setTabOrder(btnIconOps(2), txtKey);

    auto* mouseColumn = new QVBoxLayout;
    mouseColumn->addWidget(mouseHeading);
    mouseColumn->addWidget(lstMouseShift(0));
    mouseColumn->addStretch(); // the heading stays on its list when the button group is taller
    auto* shiftColumn = new QVBoxLayout;
    shiftColumn->addWidget(shiftHeading);
    shiftColumn->addWidget(lstMouseShift(1));
    shiftColumn->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(buttonGroup);
    top->addLayout(mouseColumn, 1);
    top->addLayout(shiftColumn, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(appGroup);
    left->addWidget(iconGroup);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(closeColumn);
    main->setSizeConstraint(QLayout::SetMinimumSize);
}

ButtonAction& frmButtonSetup::selectedAction() {
    return m_copy.EditActions(m_currentMouse, m_currentShift, m_current);
}

ButtonIcon& frmButtonSetup::selectedIcon() {
    return m_copy.EditIcons[std::size_t(m_current)];
}

void frmButtonSetup::Form_Load() {
    if (Form* barSetup = FindOpenForm("Configure QXBar")) {
        QApplication::beep();
        barSetup->Show();
        barSetup->activateWindow();
        Unload();
        return;
    }
    if (frmBar* w = BarWindow())
        setWindowIcon(w->windowIcon());
    m_maxButtons = ButtonsThatFit();
    const Settings& c = config();
    int16_t& current = m_current;
    if (current < 0 || current > ButtonsReachable() || current >= c.NumButtons)
        current = 0;
    imgIconPreview->setFixedSize(c.ButtonSize, c.ButtonSize);
    lblButtonNo->SetCaption(QString::number(current));
    m_base = c;
    m_copy = CopyOfButtons(c);
    const char* mice[] = {"Left Button", "Right Button", "Middle Button"};
    const char* shifts[] = {"Not Shifted", "Shift", "Alt"};
    for (int i = 0; i < 3; ++i) {
        lstMouseShift(0)->AddItem(mice[i]);
        lstMouseShift(1)->AddItem(shifts[i]);
    }
    for (int i = 0; i < 2; ++i) {
        ListBox* list = lstMouseShift(i);
        list->setFixedHeight(list->sizeHintForRow(0) * 3 + 2 * list->frameWidth() + 2);
        list->SetListIndex(0);
    }
    ShowCurrentButton();
    adjustSize();
    PlaceForm(this, 2);
    txtPrgmInfo(0)->setFocus();
}

void frmButtonSetup::Form_Unload() {
    if (Form* import = FindOpenForm("Import From Program Manager"))
        import->Unload();
    holdButtonKeys(true);
}

void frmButtonSetup::holdButtonKeys(bool hold) {
    frmBar* w = BarWindow();
    if (!w || hold != m_buttonKeysLetGo)
        return;
    m_buttonKeysLetGo = !hold;
    w->Input()->LetGoOfButtonKeys(!hold);
}

void frmButtonSetup::ShowBarButton(int barButton) {
    show();
    raise();
    activateWindow();
    const int button = EditedButtonOf(m_copy, barButton);
    if (button < 0 || button == m_current)
        return;
    // What is being typed belongs to the button shown until now.
    commitFocusedBox();
    m_current = int16_t(button);
    lblButtonNo->SetCaption(QString::number(m_current));
    ShowCurrentButton();
}

void frmButtonSetup::ConfigurationReloaded() {
    if (!IsLoaded() || config().IniPath != m_base.IniPath)
        return;
    commitFocusedBox();
    m_copy = RebaseButtonCopy(m_base, config(), m_copy, m_current);
    m_base = config();
    m_maxButtons = ButtonsThatFit();
    imgIconPreview->setFixedSize(m_base.ButtonSize, m_base.ButtonSize);
    lblButtonNo->SetCaption(QString::number(m_current));
    ShowCurrentButton();
}

void frmButtonSetup::spnButtonNumber_SpinDown() {
    commitFocusedBox();
    int16_t& current = m_current;
    if (current <= 0)
        return;
    --current;
    lblButtonNo->SetCaption(QString::number(current));
    ShowCurrentButton();
}

void frmButtonSetup::spnButtonNumber_SpinUp() {
    commitFocusedBox();
    int16_t& current = m_current;
    if (current >= m_copy.Highest())
        return;
    ++current;
    lblButtonNo->SetCaption(QString::number(current));
    ShowCurrentButton();
}

void frmButtonSetup::btnButtonOps_Click(int index) {
    commitFocusedBox();
    int16_t& current = m_current;
    switch (index) {
    case 0:
        if (!AddButton(m_copy, current, m_maxButtons)) {
            QApplication::beep();
            return;
        }
        lblButtonNo->SetCaption(QString::number(current));
        btnIconOps_Click(1);
        break;
    case 1:
        switch (RemoveButton(m_copy, current)) {
        case RemoveResult::Removed:
            break;
        case RemoveResult::ButtonZero:
            QApplication::beep();
            return;
        case RemoveResult::LastButton:
            ShowMessage(LastButtonMessage(), 0, kCaption);
            return;
        }
        lblButtonNo->SetCaption(QString::number(current));
        break;
    case 2:
        ClearButtonActions(m_copy, current);
        break;
    case 3: {
        const int H = m_copy.Highest();
        const auto pair = ParseSwapAnswer(InputText(SwapPrompt(H), "Swap Buttons", ""), H);
        if (!pair) {
            ShowMessage("Invalid Arguments", 0, "Swap Buttons");
            return;
        }
        SwapButtons(m_copy, pair->First, pair->Second);
        break;
    }
    }
    ShowCurrentButton();
}

void frmButtonSetup::lstMouseShift_Click(int index) {
    const int position = std::max(0, lstMouseShift(index)->ListIndex());
    if (index == 1)
        m_currentShift = position;
    else
        m_currentMouse = position + 1;
    ShowCurrentAction();
    txtPrgmInfo(0)->setFocus();
}

void frmButtonSetup::commitNames() {
    ButtonAction& action = selectedAction();
    // Trimmed as the bar reads them back, and shown so. The directory keeps its letter case: on
    // Linux another case names another directory.
    QString* fields[] = {&action.Name, &action.CommandLine, &action.StartDir};
    for (int i = 0; i < 3; ++i) {
        *fields[i] = TrimActionField(txtPrgmInfo(i)->Text());
        if (txtPrgmInfo(i)->Text() != *fields[i])
            txtPrgmInfo(i)->SetText(*fields[i]);
    }
}

void frmButtonSetup::txtPrgmInfo_LostFocus(int) {
    commitNames();
}

void frmButtonSetup::txtPrgmInfo_Change(int index) {
    if (index == 3)
        commitNames();
}

void frmButtonSetup::txtSizePosition_LostFocus(int) {
    ReadSizeBoxes(txtSizePosition, selectedAction());
}

void frmButtonSetup::optSize_Click(int index) {
    selectedAction().RunMode = int16_t(index);
    ShowSizeBoxesFor(index, lblSizePosition, txtSizePosition);
    // What Custom would save: the action's own numbers, never those of the one shown before.
    ShowSizeNumbers(txtSizePosition, selectedAction());
}

void frmButtonSetup::txtKey_Change() {
    m_copy.EditKeys[std::size_t(m_current)] = txtKey->ChordText();
}

void frmButtonSetup::ShowCurrentButton() {
    const int16_t current = m_current;
    txtKey->SetChordText(m_copy.EditKeys[std::size_t(current)]);
    if (current == 0) {
        lblIconName->SetCaption("QXBar's Icon");
        imgIconPreview->setPicture(
            ButtonZeroPicture(ButtonPictureScale(m_base.ButtonSize, imgIconPreview)));
    } else {
        const ButtonIcon& icon = selectedIcon();
        lblIconName->SetCaption(icon.IconFile.isEmpty() ? QString("NONE") : icon.IconFile);
        if (!loadPreview(icon.IconFile, icon.IconIndex)) {
            QApplication::beep();
            const ButtonIcon saved = SavedIcon(m_base, m_copy, current);
            loadPreview(saved.IconFile, saved.IconIndex);
            selectedIcon() = saved;
        }
    }
    ShowCurrentAction();
}

void frmButtonSetup::ShowCurrentAction() {
    const bool fixed = m_current == 0 && m_currentShift == 0 && m_currentMouse == 1;
    for (int i = 0; i < 3; ++i)
        txtPrgmInfo(i)->setEnabled(!fixed);
    btnProgramOps(0)->setEnabled(!fixed);
    btnProgramOps(1)->setEnabled(!fixed);
    for (int i = 1; i <= 4; ++i)
        optSize(i)->setEnabled(!fixed);
    // A copy: setting the boxes raises their Change, which must not see a half-shown action.
    const ButtonAction action = selectedAction();
    txtPrgmInfo(0)->SetText(action.Name);
    txtPrgmInfo(1)->SetText(action.CommandLine);
    txtPrgmInfo(2)->SetText(action.StartDir);
    if (action.RunMode >= 1 && action.RunMode <= 4) {
        if (optSize(action.RunMode)->Value())
            optSize_Click(action.RunMode);
        else
            optSize(action.RunMode)->SetValue(true);
    }
    ShowSizeNumbers(txtSizePosition, action);
}

// The picture the bar shows for the icon, made by the bar's own routine; false when that
// routine put the blank face in place of a picture it could not load.
bool frmButtonSetup::loadPreview(const QString& file, int index) {
    QImage picture;
    const int result = ButtonIconPicture(picture, ButtonIcon{file, int16_t(index)},
                                         ButtonPictureScale(m_base.ButtonSize, imgIconPreview));
    imgIconPreview->setPicture(picture);
    return result == 0;
}

// A file the user picked as a picture must give one: the bar would show the blank face for a
// file that holds no icon at all (a text file called .png) without saying so.
bool frmButtonSetup::holdsPicture(const QString& file) {
    const QString ending = file.right(4).toLower();
    if (ending == ".bmp" || ending == ".wmf" || ending == ".rle")
        return true; // loadPreview has read them as pictures
    return ExtractIconCount(file) > 0;
}

void frmButtonSetup::lblIconName_Change() {
    const QString tag = Tag(this);
    if (tag.isEmpty())
        return;
    const ButtonIcon icon{lblIconName->Caption(), SixteenBitNumber(tag).value_or(0)};
    selectedIcon() = icon;
    loadPreview(icon.IconFile, icon.IconIndex);
    SetTag(this, QString(""));
}

void frmButtonSetup::btnProgramOps_Click(int index) {
    if (index == 1) {
        PlaceForm(this, 3); // up, out of the way of the import window below it
        frmPMImport::Open("");
        return;
    }
    if (index != 0)
        return;
    const QString file =
        AskFileName("Program Files|*.bat;*.com;*.exe;*.pif", 1, "SELECT PROGRAM", "exe");
    if (file.isEmpty())
        return;
    // The command line is split into words: a path with blanks stays one.
    selectedAction().CommandLine = QuoteArgument(file);
    txtPrgmInfo(1)->SetText(selectedAction().CommandLine);
}

void frmButtonSetup::btnIconOps_Click(int index) {
    const int16_t current = m_current;
    switch (index) {
    case 0:
        if (current == 0) {
            QApplication::beep();
            return;
        }
        for (;;) {
            const QString file = AskFileName(kPictureFilter, 2, "Select Picture", "");
            if (file.isEmpty())
                return;
            int icon = 0;
            if (!loadsDirectly(file)) {
                if (ExtractIconCount(file) == 0) {
                    QApplication::beep();
                    ShowMessage("No icons in " + file + LineBreak + "Please select another file.",
                                0, "Error");
                    continue;
                }
                // Cleared first, so a chooser closed by its close box answers nothing.
                SetTag(this, QString(""));
                {
                    frmChangeIcon chooser(this);
                    SetTag(&chooser, file);
                    chooser.Show(ShowMode::Modal);
                }
                const QString answer = Tag(this);
                SetTag(this, QString(""));
                if (answer == QLatin1String("*BROWSE*"))
                    continue;
                if (answer.isEmpty())
                    return;
                icon = SixteenBitNumber(answer).value_or(0);
            }
            if (!loadPreview(file, icon) || !holdsPicture(file)) {
                QApplication::beep();
                ShowMessage("Could not load specified Icon", 0, QString(""));
                // The button keeps its picture, so the preview shows that one again.
                loadPreview(selectedIcon().IconFile, selectedIcon().IconIndex);
                return;
            }
            selectedIcon() = ButtonIcon{file, int16_t(icon)};
            lblIconName->SetCaption(file);
            return;
        }
    case 1:
        imgIconPreview->setPicture(
            BlankButtonFace(ButtonPictureScale(m_base.ButtonSize, imgIconPreview)));
        lblIconName->SetCaption("NONE");
        selectedIcon() = ButtonIcon{};
        break;
    case 2: {
        // The saved picture of the button shown, wherever Add, Remove or Swap have put it.
        const ButtonIcon saved = SavedIcon(m_base, m_copy, current);
        loadPreview(saved.IconFile, saved.IconIndex);
        selectedIcon() = saved;
        lblIconName->SetCaption(saved.IconFile.isEmpty() ? QString("NONE") : saved.IconFile);
        break;
    }
    }
}

// Enter on the default button, the spinner and an access key raise no LostFocus: the box being
// typed in is committed here, before the action it belongs to is left. The form's own focus
// child: also right while another window is active.
void frmButtonSetup::commitFocusedBox() {
    QWidget* focus = focusWidget();
    if (txtPrgmInfo.IndexOf(focus) >= 0)
        commitNames();
    else if (txtSizePosition.IndexOf(focus) >= 0)
        txtSizePosition_LostFocus(txtSizePosition.IndexOf(focus));
}

bool frmButtonSetup::HasUnsavedEdits() {
    if (!IsLoaded())
        return false;
    commitFocusedBox();
    return HoldsButtonEdits(m_base, m_copy);
}

void frmButtonSetup::btnOK_Can_Sav_Click(int index) {
    switch (index) {
    case 0:
        ShowHelp(HelpContextId());
        break;
    case 2:
        Unload();
        break;
    case 4: {
        if (config().IniPath == m_base.IniPath)
            m_base = config();
        m_copy = CopyOfButtons(m_base);
        int16_t& current = m_current;
        if (current > ButtonsReachable() || current >= m_base.NumButtons)
            current = 0;
        lblButtonNo->SetCaption(QString::number(current));
        ShowCurrentButton();
        break;
    }
    case 3:
    case 5:
        save(index == 5);
        break;
    }
}

void frmButtonSetup::save(bool editIniFile) {
    commitFocusedBox();
    Settings& c = config();
    const QString& iniPath = m_base.IniPath;
    // The boxes of the action shown: a number that is no number is not saved as the old one.
    if (selectedAction().RunMode == RunCustom) {
        if (const int box = FirstRefusedPlaceBox(txtSizePosition); box >= 0) {
            const ActionPlace place{m_currentMouse, m_currentShift, m_current};
            ShowMessage(PlaceBoxMessage(box, txtSizePosition(box)->Text(), ActionPlaceName(place)),
                        0, kCaption);
            txtSizePosition(box)->setFocus();
            return;
        }
    }
    if (const auto bad = FindUnstorableField(m_base, m_copy)) {
        ShowMessage(UnstorableFieldMessage(*bad), 0, kCaption);
        m_current = int16_t(bad->Place.Button);
        lblButtonNo->SetCaption(QString::number(bad->Place.Button));
        lstMouseShift(0)->SetListIndex(bad->Place.Mouse - 1);
        lstMouseShift(1)->SetListIndex(bad->Place.Shift);
        ShowCurrentButton();
        const int field = bad->Problem.Field;
        if (field == kPictureField)
            btnIconOps(0)->setFocus();
        else if (field >= kPlaceFields)
            txtSizePosition(field - kPlaceFields)->setFocus();
        else
            txtPrgmInfo(field)->setFocus();
        return;
    }
    if (const auto bad = FindUnusableKey(m_base, m_copy)) {
        ShowMessage(bad->Message, 0, kCaption);
        m_current = int16_t(bad->Button);
        lblButtonNo->SetCaption(QString::number(bad->Button));
        ShowCurrentButton();
        txtKey->setFocus();
        return;
    }
    // Writing into a file that is gone would leave one holding only the changed keys.
    if (!QFileInfo(iniPath).isFile()) {
        ShowMessage("The initialization file " + iniPath +
                        " is gone, so the buttons were not "
                        "saved." +
                        LineBreak + "Press Cancel to leave them as they are.",
                    0, kCaption);
        return;
    }
    hide();
    DoEvents();
    // A reload of the bar's file meanwhile has rebased the copy; one of another file has not.
    if (c.IniPath != iniPath) {
        saveIntoOtherFile();
        return;
    }
    ProfileWriteResult result;
    const ButtonSavePlan plan = SaveButtons(c, m_copy, c.IniPath, result);
    if (!result.ok) {
        // The save failure report has said why; the edits stay for another try or Cancel.
        show();
        return;
    }
    ApplyButtonSave(plan, m_maxButtons);
    if (editIniFile) {
        ButtonAction edit;
        edit.Name = "EDIT INI FILE";
        edit.CommandLine = edit.Name;
        RunButtonAction(edit);
    }
    Unload();
}

// The bar has loaded another file since the dialog opened: the edits go into the file they were
// made for, as an OK before that load would have written them, and the bar is left as it is.
void frmButtonSetup::saveIntoOtherFile() {
    ProfileWriteResult result;
    SaveButtons(m_base, m_copy, m_base.IniPath, result);
    if (!result.ok) {
        show();
        return;
    }
    ShowMessage("The buttons were saved in " + m_base.IniPath + "." + LineBreak +
                    "QXBar has loaded " + config().IniPath +
                    " since this window was opened, so the bar does not show them.",
                64, kCaption);
    Unload();
}

} // namespace qxbar
