// "Select File To Run": the program file selector.
#include "dialogs/frm_selector.h"

#include "buttonbar/command_words.h"
#include "dialogs/selector_logic.h"
#include "model/shared_routines.h"
#include "platform/desktop/drives.h"
#include "platform/forms/form_support.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <cstdio>

namespace qxbar {

namespace {

// Lets the user choose a program by drive, directory, pattern or typed name, and runs it once with
// the chosen window size. Directories and drives are read by two DirectoryLister objects whose
// results come back by signal, and each handler drops a result whose path is no longer the chosen
// one. OK, Enter and a double click on a file all lead to okPressed, which decides by the focus
// and the typed text whether to open a directory, apply a pattern or run the file. The window
// title doubles as the place for error messages until the next input restores it.
constexpr int kHelpContext = 600;

// The bar's current directory, or the home directory once that has vanished.
QString startDirectory() {
    const QString current = QDir::currentPath();
    // The empty test is needed because QDir takes an empty path as the working directory itself.
    return !current.isEmpty() && QDir(current).exists() ? current : QDir::homePath();
}

} // namespace

// An empty run is replaced by RunButtonAction, so okPressed can call m_run without a check. Both
// listers get the same list function but work separately: a drive check and a directory read can
// be under way at once.
frmSelector::frmSelector(ActionRunner run, DirectoryLister::ListFunction list)
    : m_run(run ? std::move(run) : ActionRunner(RunButtonAction)), m_dirLister(nullptr, list),
      m_driveLister(nullptr, list) {
    // The window is deleted once it closes, which is why okPressed watches itself through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    connect(&m_dirLister, &DirectoryLister::Listed, this, &frmSelector::directoryListed);
    connect(&m_driveLister, &DirectoryLister::Listed, this, &frmSelector::driveListed);
}

void frmSelector::buildControls() {
    txtFileName = new TextBox(this);
    File1 = new FileListBox(this);
    Dir1 = new DirListBox(this);
    lblCurrentDir = new Label(QString(), this);
    Drive1 = new DriveListBox(this);
    cboExtensions = new ComboBox(this);
    for (QWidget* w : {static_cast<QWidget*>(txtFileName), static_cast<QWidget*>(File1),
                       static_cast<QWidget*>(Dir1), static_cast<QWidget*>(Drive1),
                       static_cast<QWidget*>(cboExtensions)})
        SetTag(w, QStringLiteral("3d"));

    const char* const selectorLabels[] = {"&File Name:", "&Directories:", "Dri&ves",
                                          "List Files of &Type"};
    // Paired with the captions above by position, so the two arrays must keep the same order.
    QWidget* const buddies[] = {txtFileName, Dir1, Drive1, cboExtensions};
    for (int i = 0; i < 4; ++i) {
        auto* label = new Label(QString::fromUtf8(selectorLabels[i]), this);
        label->setBuddy(buddies[i]);
        lblSelectorLabels.Add(i, label);
    }

    const char* const sizeCaptions[] = {"&Normal", "&Minimize", "Maximi&ze", "Cu&stom"};
    // Counted from 1 because the index is stored as the run mode by optSize_Click; the caption is
    // therefore one place lower, and button 4 takes caption 3, "Custom".
    for (int i = 1; i <= 4; ++i)
        optSize.Add(i, new OptionButton(QString::fromUtf8(sizeCaptions[i - 1]), this));
    for (int i = 0; i <= 3; ++i)
        txtSizePosition.Add(i, new TextBox(this));
    // Captions by index: (0) X, (3) Y, (4) Width, (2) Height, and the two headings.
    const std::pair<int, const char*> sizeLabels[] = {{0, "&X"},
                                                      {3, "&Y"},
                                                      {4, "&Width"},
                                                      {2, "&Height"},
                                                      {1, "Custom Size and Position"},
                                                      {5, "Window Size"}};
    for (const auto& [index, caption] : sizeLabels)
        lblSizePosition.Add(index, new Label(QString::fromUtf8(caption), this));
    // The X row holds box 0, the Y row box 1, the Width row box 3, the Height row box 2.
    const std::pair<int, int> rows[] = {{0, 0}, {3, 1}, {4, 3}, {2, 2}};
    // Gives each caption the box its access key jumps to; "&Y" is label 3 and leads to box 1.
    for (const auto& [label, box] : rows)
        lblSizePosition(label)->setBuddy(txtSizePosition(box));

    btnOKCancel.Add(0, new CommandButton(QStringLiteral("&OK"), this));
    btnOKCancel.Add(1, new CommandButton(QStringLiteral("&Cancel"), this));
    btnOKCancel(0)->setDefault(true);

    auto* fileColumn = new QVBoxLayout;
    fileColumn->addWidget(lblSelectorLabels(0));
    fileColumn->addWidget(txtFileName);
    fileColumn->addWidget(File1, 1);
    fileColumn->addWidget(lblSelectorLabels(3));
    fileColumn->addWidget(cboExtensions);
    auto* dirColumn = new QVBoxLayout;
    dirColumn->addWidget(lblSelectorLabels(1));
    dirColumn->addWidget(lblCurrentDir);
    dirColumn->addWidget(Dir1, 1);
    dirColumn->addWidget(lblSelectorLabels(2));
    dirColumn->addWidget(Drive1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnOKCancel(0));
    buttons->addWidget(btnOKCancel(1));
    buttons->addStretch(1);

    auto* sizeGroup = new QVBoxLayout;
    sizeGroup->addWidget(lblSizePosition(5));
    for (int i = 1; i <= 4; ++i)
        sizeGroup->addWidget(optSize(i));
    sizeGroup->addStretch(1);
    auto* customGroup = new QGridLayout;
    customGroup->addWidget(lblSizePosition(1), 0, 0, 1, 2);
    int row = 1;
    // The same pairs set the rows on screen: X, Y, Width, Height, although Height is box 2 and
    // Width box 3.
    for (const auto& [label, box] : rows) {
        customGroup->addWidget(lblSizePosition(label), row, 0);
        customGroup->addWidget(txtSizePosition(box), row++, 1);
    }

    auto* top = new QHBoxLayout;
    top->addLayout(fileColumn, 3);
    top->addLayout(dirColumn, 3);
    top->addLayout(buttons);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(sizeGroup);
    bottom->addSpacing(fontMetrics().averageCharWidth() * 3);
    bottom->addLayout(customGroup);
    bottom->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(bottom);

    // Reading order: the file column, the directory column, the buttons, then the size.
    QWidget* const order[] = {txtFileName,
                              File1,
                              cboExtensions,
                              Dir1,
                              Drive1,
                              btnOKCancel(0),
                              btnOKCancel(1),
                              optSize(1),
                              optSize(2),
                              optSize(3),
                              optSize(4),
                              txtSizePosition(0),
                              txtSizePosition(1),
                              txtSizePosition(3),
                              txtSizePosition(2)};
    // Links each control to the one before it, so the tab order changes simply by moving an entry
    // in the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    btnOKCancel.On(&CommandButton::Click, [this](int i) { btnOKCancel_Click(i); });
    optSize.On(&OptionButton::Click, [this](int i) { optSize_Click(i); });
    connect(File1, &ListBox::Click, this, &frmSelector::File1_Click);
    connect(File1, &ListBox::DblClick, this, &frmSelector::File1_DblClick);
    connect(Dir1, &DirListBox::Change, this, &frmSelector::Dir1_Change);
    connect(Drive1, &DriveListBox::Change, this, &frmSelector::Drive1_Change);
    connect(cboExtensions, &ComboBox::Click, this, &frmSelector::cboExtensions_Click);
    connect(txtFileName, &TextBox::Change, this, &frmSelector::txtFileName_Change);
    connect(txtFileName, &TextBox::GotFocus, this, &frmSelector::txtFileName_GotFocus);
    // Enter is a window shortcut: in the type list it applies the pattern, in the directory
    // list it opens the directory, anywhere else it is OK (see okPressed).
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(enter, &QShortcut::activated, this, [this] { okPressed(); });
    // Qt treats Return on the main keyboard and Enter on the keypad as different keys, so each
    // needs its own shortcut.
    auto* keypadEnter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(keypadEnter, &QShortcut::activated, this, [this] { okPressed(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape takes the same path as the Cancel button, index 1.
    connect(escape, &QShortcut::activated, this, [this] { btnOKCancel_Click(1); });
}

// Fills the controls and starts in the current directory with the "All Files" type and the normal
// window size.
void frmSelector::Form_Load() {
    SetHelpContext(kHelpContext);
    setWindowTitle(kSelectorTitle);
    cboExtensions->AddItem(QStringLiteral("Program Files"));
    cboExtensions->AddItem(QStringLiteral("All Files"));
    cboExtensions->SetListIndex(1);
    const QString start = startDirectory();
    const QStringList drives = Drives();
    {
        // Setting the first drive must not run Drive1_Change, which would start a drive check
        // although the directory is set below.
        const QSignalBlocker quiet(Drive1);
        Drive1->SetDrives(drives);
        Drive1->RestoreDrive(DriveOfPath(start, drives));
    }
    // Kept as the drive that driveListed goes back to when a chosen drive cannot be read.
    StartDrive = Drive1->Drive();
    optSize(1)->SetValue(true);
    // Called directly so that SelectorMode, the disabled boxes and the grey labels agree with the
    // selected button from the start.
    optSize_Click(1);
    Dir1->SetPath(start);
    lblCurrentDir->SetCaption(Dir1->Path());
    // The window gets its final size before PlaceForm positions it.
    adjustSize();
    PlaceForm(this, 3);
}

// Called by the handlers of file, directory, drive and text changes, so that an error message in
// the title goes away with the next input.
void frmSelector::restoreTitle() {
    if (windowTitle() != kSelectorTitle)
        setWindowTitle(kSelectorTitle);
}

// Index 1 is Cancel; any other index is treated as OK.
void frmSelector::btnOKCancel_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    okPressed();
}

// The focus is asked first: in the directory list or the type list Enter belongs to that list and
// nothing is run. Otherwise the text of the name box decides: empty beeps, a wildcard filters the
// file list, anything else is run.
void frmSelector::okPressed() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == Dir1) {
        Dir1->OpenSelected();
        return;
    }
    if (focus == cboExtensions) {
        cboExtensions_Click(); // Enter in the type list applies its pattern, nothing more
        return;
    }
    const QString name = txtFileName->Text();
    if (name.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (HasWildcard(name)) {
        // SetPattern reports whether it accepts the text. The old pattern is kept so that it can
        // be put back after a refusal, with the typed text selected for correction.
        const QString old = File1->Pattern();
        if (!File1->SetPattern(name)) {
            QApplication::beep();
            File1->SetPattern(old);
            SelectAllText(txtFileName);
        }
        return;
    }
    QStringList boxes;
    // Collected by box index, so the order handed to SelectorAction is X, Y, Height, Width.
    for (int i = 0; i <= 3; ++i)
        boxes << txtSizePosition(i)->Text();
    const ButtonAction action = SelectorAction(name, Dir1->Path(), SelectorMode, boxes);

    // Events handled during the run may close and so delete this window; the pointer then turns
    // null, and no member may be touched afterwards.
    QPointer<frmSelector> self(this);
    hide();
    // Lets the hiding take effect before the program starts.
    DoEvents();
    const QString result = m_run(action);
    if (!self)
        return;
    // The runner returns an empty string for success and otherwise the message, which then stands
    // in the title.
    setWindowTitle(result.isEmpty() ? kSelectorTitle : result);
    if (result.isEmpty()) {
        Unload();
        return;
    }
    QApplication::beep();
    // Said on stderr as well, as every failed launch of the bar is; the result names the file.
    std::fprintf(stderr, "qxbar: %s: %s\n", qUtf8Printable(kSelectorTitle), qUtf8Printable(result));
    // Only a failed run gets here: the window comes back with the name selected, ready to be
    // corrected.
    show();
    DoEvents();
    // Tested once more, because DoEvents may have closed the window again.
    if (self)
        SelectAllText(txtFileName);
}

void frmSelector::File1_Click() {
    // No row is selected, so there is no name to take over.
    if (File1->ListIndex() < 0)
        return;
    txtFileName->SetText(File1->FileName());
    restoreTitle();
}

void frmSelector::File1_DblClick() {
    if (File1->ListIndex() >= 0)
        btnOKCancel_Click(0);
}

void frmSelector::Dir1_Change() {
    // Shows the new directory as empty straight away, so that files of the old one cannot be
    // picked while the new one is being read.
    File1->ShowListing(DirectoryListing{Dir1->Path(), 0, {}});
    // The name box now holds the pattern instead of a file of the previous directory.
    txtFileName->SetText(File1->Pattern());
    lblCurrentDir->SetCaption(ShortenPath(Dir1->Path()));
    restoreTitle();
    if (m_lastListing.path == Dir1->Path() && m_lastListing.ok())
        directoryListed(m_lastListing); // the drive check has just read it
    else
        m_dirLister.List(Dir1->Path());
}

void frmSelector::directoryListed(const DirectoryListing& listing) {
    m_lastListing = DirectoryListing{};
    // A slow read can finish after the user has moved on; its path then differs from the current
    // one and the result is dropped.
    if (listing.path != Dir1->Path())
        return;
    // One listing serves both lists, so subdirectories and files come from the same read.
    Dir1->ShowListing(listing);
    File1->ShowListing(listing);
}

void frmSelector::Drive1_Change() {
    // The drive's mount point is read off this thread: a mount that does not answer keeps
    // the window answering, and its late result is dropped once another drive is chosen.
    m_driveLister.List(Drive1->Drive());
}

void frmSelector::driveListed(const DirectoryListing& listing) {
    // Drops the answer for a drive that is no longer the selected one.
    if (listing.path != Drive1->Drive())
        return;
    // An unreadable drive leaves Dir1 where it was; only the drive box goes back, and the title
    // tells why.
    if (!listing.ok()) {
        setWindowTitle(QStringLiteral("Selected Drive Not Ready."));
        QApplication::beep();
        Drive1->RestoreDrive(StartDrive);
        return;
    }
    m_lastListing = listing;
    Dir1->SetPath(listing.path);
    lblCurrentDir->SetCaption(Dir1->Path());
    // Has to follow SetPath, since Dir1_Change puts the pattern into the name box; after a change
    // of drive the box is left empty.
    txtFileName->SetText(QString());
    restoreTitle();
}

// Runs on a choice in the type list and on Enter there. It changes the filter of the file list and
// leaves the name box alone.
void frmSelector::cboExtensions_Click() {
    File1->SetPattern(PatternForExtensionIndex(cboExtensions->ListIndex()));
}

// The button index is the run mode itself. The four boxes can be edited only in custom mode; for
// the other modes they are disabled and keep their text.
void frmSelector::optSize_Click(int index) {
    SelectorMode = int16_t(index);
    const bool custom = index == RunCustom;
    for (int i = 0; i <= 3; ++i)
        txtSizePosition(i)->setEnabled(custom);
    // Labels 0 to 4 are the four field captions and the custom heading, and turn grey with the
    // boxes. Label 5, "Window Size", heads the option buttons and keeps its colour.
    for (int i : {0, 1, 2, 3, 4}) {
        QPalette palette = lblSizePosition(i)->palette();
        palette.setColor(QPalette::WindowText, custom ? QColor(Qt::black) : QColor(128, 128, 128));
        lblSizePosition(i)->setPalette(palette);
    }
}

// Typing clears an error message from the title. After a failed run okPressed only selects the
// text, so the message stays until the name is edited.
void frmSelector::txtFileName_Change() {
    restoreTitle();
}

// With everything selected on entry, the first key typed replaces the old name or pattern.
void frmSelector::txtFileName_GotFocus() {
    SelectAllText(txtFileName);
}

} // namespace qxbar
