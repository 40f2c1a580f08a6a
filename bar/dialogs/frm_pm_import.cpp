// "Import From Program Manager": groups and items over the Program Manager's DDE items.
#include "dialogs/frm_pm_import.h"

#include "buttonbar/button_pictures.h"
#include "dialogs/dialog_keys.h"
#include "dialogs/pm_import_reply.h"
#include "model/shared_routines.h"
#include "platform/desktop/help.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/progman.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace qxbar {

namespace {
// Fills a list of groups and a list of items from DDE requests to the Program Manager, and hands
// the chosen item's program, icon or both to another open window. Picking a group sends a request
// whose reply lines become the rows of the item list and, at the same positions, the entries of
// ImportActions and ImportIcons; the buttons then read those vectors by row. The form's tag
// decides which buttons show and which window receives the data, so Open sets it before loading. A
// Program Manager started here is ended at unload, or in the destructor at the latest.
const QString kImportCaption = QStringLiteral("Import From Program Manager");
const QString kTopic = QStringLiteral("Progman|Progman");
// Indexes into cboDDE. The group list is 1 and the item list 0, the reverse of their order on
// screen.
constexpr int kGroups = 1, kItems = 0;
// The values are the indexes of btnAll and the cases of btnAll_Click, so they must match the order
// of the captions in the constructor.
enum Buttons { Close = 0, Help = 1, Icon = 2, Program = 3, Both = 4 };
} // namespace

// A negative index leaves the name plain, while "cboDDE" with 1 gives "cboDDE(1)". FindControl
// searches with the string built here, so a control named in another way would not be found.
QString ControlName(const QString& name, int index) {
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

frmPMImport::frmPMImport() {
    setWindowTitle(kImportCaption);
    // Open creates the window without a parent, so this attribute is what frees it once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    lblAll.Add(0, new Label(QStringLiteral("Program Manager &Groups"), this));
    lblAll.Add(1, new Label(QStringLiteral("Program Manager &Items"), this));
    lblAll.Add(2, new Label(QStringLiteral("Import ..."), this));
    cboDDE.Add(1, new ComboBox(this));
    cboDDE.Add(0, new ComboBox(this));
    lblAll(0)->setBuddy(cboDDE(kGroups));
    lblAll(1)->setBuddy(cboDDE(kItems));
    imgIcon = new ImageControl(this);
    imgIcon->setFixedSize(32, 32);
    // In the order of the Buttons enum, because the position in this array becomes the button's
    // index.
    const char* captions[] = {"&Close", "&Help", "Ico&n", "&Program", "&Both"};
    for (int i = 0; i < 5; ++i)
        btnAll.Add(i, new CommandButton(QString::fromLatin1(captions[i]), this));
    for (int i : cboDDE.Indices())
        cboDDE(i)->setObjectName(ControlName("cboDDE", i));
    for (int i : btnAll.Indices())
        btnAll(i)->setObjectName(ControlName("btnAll", i));
    // Close is passed as the cancel button, and no default button is given.
    SetDefaultAndCancel(this, nullptr, btnAll(Close));
    cboDDE.On(&ComboBox::Click, [this](int i) { cboDDE_Click(i); });
    btnAll.On(&CommandButton::Click, [this](int i) { btnAll_Click(i); });

    auto* lists = new QGridLayout;
    lists->addWidget(lblAll(0), 0, 0);
    lists->addWidget(cboDDE(kGroups), 1, 0);
    lists->addWidget(lblAll(1), 2, 0);
    lists->addWidget(cboDDE(kItems), 3, 0);
    lists->addWidget(imgIcon, 3, 1, Qt::AlignCenter);
    lists->setColumnStretch(0, 1);
    auto* imports = new QHBoxLayout;
    imports->addWidget(lblAll(2));
    imports->addWidget(btnAll(Icon));
    imports->addWidget(btnAll(Program));
    imports->addWidget(btnAll(Both));
    imports->addStretch();
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(btnAll(Close));
    closing->addWidget(btnAll(Help));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(imports);
    layout->addLayout(closing);
    cboDDE(kGroups)->setMinimumContentsLength(24);
    cboDDE(kItems)->setMinimumContentsLength(24);
    setTabOrder(cboDDE(kGroups), cboDDE(kItems));
    setTabOrder(cboDDE(kItems), btnAll(Icon));
    setTabOrder(btnAll(Icon), btnAll(Program));
    setTabOrder(btnAll(Program), btnAll(Both));
    setTabOrder(btnAll(Both), btnAll(Close));
    setTabOrder(btnAll(Close), btnAll(Help));
}

frmPMImport::~frmPMImport() {
    // A window released without its unload still ends what it started.
    if (m_startedProgman)
        CloseProgman();
}

frmPMImport* frmPMImport::Open(const QString& tag) {
    // One import window: opened again (from another receiver too), the open one comes forward
    // and hands its items to the receiver that asked last.
    auto* window = qobject_cast<frmPMImport*>(FindOpenForm(kImportCaption));
    const bool opened = window != nullptr;
    if (!opened)
        window = new frmPMImport;
    // Must come before Load: Form_Load calls Form_Activate, which reads the tag to choose the
    // visible buttons.
    SetTag(window, tag);
    // The receiver's page tells how importing works for it.
    window->SetHelpContext(tag == "StartUpGroup" ? 300 : tag == "FileViewer" ? 500 : 400);
    if (opened) {
        // The open window is not loaded again, so the buttons are adjusted by hand to a tag that
        // may have just changed.
        window->Form_Activate();
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    window->Load();
    window->Show();
    return window;
}

void frmPMImport::Form_Load() {
    // Sized first, because the position below is worked out from the window's height.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Left edge of the screen, with a quarter of the spare height above. On a screen 1080
        // high, a window 280 high goes (1080 - 280) / 4 = 200 down.
        move(s.x(), s.y() + (s.height() - frameGeometry().height()) / 4);
    }
    if (!FindProgman()) {
        StartProgman();
        // Remembered so that only a Program Manager started by this window is ended by it; one
        // that was already running is left alone.
        m_startedProgman = true;
    }
    // Also before the first activation, which a window manager may never give.
    Form_Activate();
    ComboBox* groups = cboDDE(kGroups);
    groups->setEnabled(false);
    const auto reply = DdeRequest(kTopic, "groups");
    // A failed request counts as an empty list and so ends in the same error message as a reply
    // that is too short.
    const QStringList names = reply ? SplitReplyLines(*reply) : QStringList();
    {
        // Keeps the filling and the reset to -1 from reaching cboDDE_Click, which would request
        // the items of a group nobody picked.
        const QSignalBlocker quiet(groups);
        for (const QString& name : names)
            groups->AddItem(name);
        groups->SetListIndex(-1);
    }
    // The group selected at the start is row 1, the second name, so at least two names are needed.
    if (names.size() < 2)
        ShowMessage(QStringLiteral("Error in importing Program Manager Group"), 0, QString());
    else
        groups->SetListIndex(1);
    groups->setEnabled(true);
}

// Sets the visibility in both directions, since one window can serve several receivers in turn:
// "FileViewer" and "StartUpGroup" take a program only, any other tag gets all the buttons.
void frmPMImport::Form_Activate() {
    const QString tag = Tag(this);
    const bool programOnly = tag == "FileViewer" || tag == "StartUpGroup";
    btnAll(Icon)->setVisible(!programOnly);
    btnAll(Both)->setVisible(!programOnly);
}

void frmPMImport::Form_Unload() {
    // Checked again, as the Program Manager may have ended by itself in the meantime.
    if (m_startedProgman && FindProgman())
        CloseProgman();
    // Cleared so that the destructor, which runs after this, does not close it a second time.
    m_startedProgman = false;
}

// A click in the item list only draws that item's icon. A click in the group list throws away the
// old items, requests the new ones and then shows the first.
void frmPMImport::cboDDE_Click(int index) {
    ComboBox* items = cboDDE(kItems);
    if (index == kItems) {
        const int i = items->ListIndex();
        // Covers an empty selection (-1) and a row without an entry in ImportIcons.
        if (i < 0 || i >= int(ImportIcons.size()))
            return;
        // Only the item shown has its icon decoded.
        QImage picture;
        LoadButtonPicture(picture, ImportIcons[std::size_t(i)].IconFile,
                          ImportIcons[std::size_t(i)].IconIndex, ButtonPictureScale(32, imgIcon));
        imgIcon->setPicture(picture);
        return;
    }
    // Holds until the function returns: clearing and adding rows must not start the icon branch
    // while the vectors are being rebuilt. That is also why the first item is shown by a direct
    // call further down.
    const QSignalBlocker quiet(items);
    items->Clear();
    items->setEnabled(false);
    // Emptied before the request, so that after a failure no button can hand over an item of the
    // previous group.
    ImportActions.clear();
    ImportIcons.clear();
    const QString group = cboDDE(kGroups)->Text();
    if (!group.isEmpty()) {
        const auto reply = DdeRequest(kTopic, group);
        if (!reply) {
            ShowMessage(QStringLiteral("Error in Importing Items from Program Manager"), 0,
                        QString());
        } else {
            // The first line of a group's reply is not an item and is dropped; a reply of three
            // lines gives two items.
            QStringList lines = SplitReplyLines(*reply);
            if (!lines.isEmpty())
                lines.removeFirst();
            // Both vectors get their full size first, so that each line is parsed straight into
            // its place and row i of the list matches entry i of both.
            ImportActions.resize(std::size_t(lines.size()));
            ImportIcons.resize(std::size_t(lines.size()));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                ParseImportLine(lines[i], ImportActions[std::size_t(i)],
                                ImportIcons[std::size_t(i)]);
                items->AddItem(ImportActions[std::size_t(i)].Name);
            }
        }
    }
    items->setEnabled(true);
    if (items->ListCount() > 0) {
        items->SetListIndex(0);
        cboDDE_Click(kItems);
    } else {
        // Without items the icon of the previous group would otherwise stay on screen.
        imgIcon->setPicture(QImage());
    }
}

// Looked up by caption at each use instead of being kept as a pointer, so a receiver closed in the
// meantime comes back as null.
QWidget* frmPMImport::receiver() const {
    return FindOpenForm(ImportReceiverCaption(Tag(this)));
}

// The icon number travels as decimal text in the receiver's tag, the file path in its label.
void frmPMImport::handOverIcon(QWidget* to, const ButtonIcon& icon) {
    SetTag(to, QString::number(icon.IconIndex));
    // The file keeps its case: on Linux a lower-cased path names another file.
    if (auto* label = FindControl<Label>(to, "lblIconName"))
        label->SetCaption(icon.IconFile);
}

// For "FileViewer" only the command line and run mode are handed over and the import window then
// unloads. Other receivers get name, command line and start directory, and the window stays open
// for another item.
void frmPMImport::handOverProgram(QWidget* to, const ButtonAction& action) {
    if (Tag(this) == "FileViewer") {
        if (auto* box = FindControl<TextBox>(to, "txtFViewer"))
            box->SetText(action.CommandLine);
        // The run mode is the index of the option button; when the receiver has no button with
        // that index, its choice stays as it is.
        if (auto* option = FindControl<OptionButton>(to, "optFileViewerSize", action.RunMode)) {
            option->SetValue(true);
            option->setFocus();
        }
        hide();
        PlaceForm(to, 3);
        to->activateWindow();
        // Last step of this branch, because unloading leads to the deletion of this window.
        Unload();
        return;
    }
    // All three boxes are checked before any is written, so a receiver that lacks one does not end
    // up half filled.
    for (int i = 0; i < 3; ++i)
        if (!FindControl<TextBox>(to, "txtPrgmInfo", i))
            return;
    FindControl<TextBox>(to, "txtPrgmInfo", 0)->SetText(action.Name);
    FindControl<TextBox>(to, "txtPrgmInfo", 1)->SetText(action.CommandLine);
    // The start directory keeps its case as well.
    FindControl<TextBox>(to, "txtPrgmInfo", 2)->SetText(action.StartDir);
    // The added space makes the text differ from what it was, so a change is seen even when the
    // same item is imported twice. The box is optional.
    if (auto* trigger = FindControl<TextBox>(to, "txtPrgmInfo", 3))
        trigger->SetText(trigger->Text() + QLatin1Char(' '));
    if (auto* option = FindControl<OptionButton>(to, "optSize", action.RunMode)) {
        option->SetValue(true);
        option->setFocus();
    }
    to->activateWindow();
}

void frmPMImport::btnAll_Click(int index) {
    const int i = cboDDE(kItems)->ListIndex();
    // False when no row is selected or the row has no entry, which makes the vector accesses below
    // valid.
    const bool chosen = i >= 0 && i < int(ImportActions.size());
    QWidget* to = receiver();
    switch (index) {
    case Close:
        hide();
        if (to) {
            PlaceForm(to, 3);
            to->activateWindow();
        }
        Unload();
        break;
    case Help:
        ShowHelp(HelpContextId());
        break;
    case Icon:
    case Both:
        // Without an open receiver or a chosen item the click does nothing.
        if (!to || !chosen)
            return;
        handOverIcon(to, ImportIcons[std::size_t(i)]);
        to->activateWindow();
        // The icon is already handed over here; Both adds the program of the same row.
        if (index == Both)
            handOverProgram(to, ImportActions[std::size_t(i)]);
        break;
    case Program:
        if (to && chosen)
            handOverProgram(to, ImportActions[std::size_t(i)]);
        break;
    default:
        break;
    }
}

} // namespace qxbar
