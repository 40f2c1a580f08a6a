// "Enter Program to Run": the type-in program window.
#include "dialogs/frm_type_program.h"

#include "buttonbar/command_words.h"
#include "dialogs/action_fields.h"
#include "dialogs/dialog_openers.h"
#include "dialogs/type_program_logic.h"
#include "model/shared_routines.h"
#include "platform/forms/form_support.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <cstdio>

namespace qxbar {

namespace {

constexpr int kHelpContext = 800;

QFrame* etchedLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

int FormHeightPixels(int twips, int contentMinimum) {
    return std::max(twips / std::max(1, Screen().TwipsPerPixelY), contentMinimum);
}

frmTypeProgram::frmTypeProgram(ActionRunner run)
    : m_run(run ? std::move(run) : ActionRunner(RunButtonAction)) {
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
}

void frmTypeProgram::buildControls() {
    lblFileName = new Label(QStringLiteral("&File Name:"), this);
    txtFileName = new TextBox(this);
    lblFileName->setBuddy(txtFileName);
    SetTag(txtFileName, QStringLiteral("3d"));

    const char* const captions[] = {"&Normal", "&Minimized", "Maximi&zed", "Cu&stom"};
    for (int i = 1; i <= 4; ++i)
        optSize.Add(i, new OptionButton(QString::fromUtf8(captions[i - 1]), this));
    const char* const sizeLabels[] = {"&X", "&Y", "&Width", "&Height"};
    m_sizeFields = new QWidget(this);
    auto* fields = new QHBoxLayout(m_sizeFields);
    fields->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i <= 3; ++i) {
        lblSizePosition.Add(i, new Label(QString::fromUtf8(sizeLabels[i]), m_sizeFields));
        txtSizePosition.Add(i, new TextBox(m_sizeFields));
        txtSizePosition(i)->setMaxLength(6);
        MakePlaceBox(txtSizePosition(i));
        lblSizePosition(i)->setBuddy(txtSizePosition(i));
        fields->addWidget(lblSizePosition(i));
        fields->addWidget(txtSizePosition(i), 1);
    }
    lblSizePosition.Add(4, new Label(QStringLiteral("Application Size"), this));

    const char* const buttons[] = {"&OK", "&Browse", "&Cancel"};
    for (int i = 1; i <= 3; ++i)
        btnOK_Brw_Cncl.Add(i, new CommandButton(QString::fromUtf8(buttons[i - 1]), this));
    btnOK_Brw_Cncl(1)->setDefault(true);
    for (int i = 0; i <= 3; ++i)
        lneFX.Add(i, etchedLine(this));

    auto* entry = new QVBoxLayout;
    entry->addWidget(lblFileName);
    entry->addWidget(txtFileName);
    entry->addStretch(1);
    auto* buttonColumn = new QVBoxLayout;
    for (int i = 1; i <= 3; ++i)
        buttonColumn->addWidget(btnOK_Brw_Cncl(i));
    auto* top = new QHBoxLayout;
    top->addLayout(entry, 1);
    top->addLayout(buttonColumn);
    auto* options = new QHBoxLayout;
    for (int i = 1; i <= 4; ++i)
        options->addWidget(optSize(i));
    options->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(lneFX(0));
    outer->addWidget(lblSizePosition(4));
    outer->addLayout(options);
    outer->addWidget(lneFX(1));
    outer->addWidget(m_sizeFields);
    outer->addStretch(1);
    lneFX(2)->hide(); // the form's other two separators framed what the layout now spaces
    lneFX(3)->hide();

    QWidget* const order[] = {txtFileName,        btnOK_Brw_Cncl(1),  btnOK_Brw_Cncl(2),
                              btnOK_Brw_Cncl(3),  optSize(1),         optSize(2),
                              optSize(3),         optSize(4),         txtSizePosition(0),
                              txtSizePosition(1), txtSizePosition(2), txtSizePosition(3)};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    btnOK_Brw_Cncl.On(&CommandButton::Click, [this](int i) { btnOK_Brw_Cncl_Click(i); });
    optSize.On(&OptionButton::Click, [this](int i) { optSize_Click(i); });
    connect(txtFileName, &TextBox::Change, this, &frmTypeProgram::txtFileName_Change);
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this] { btnOK_Brw_Cncl_Click(1); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { btnOK_Brw_Cncl_Click(3); });
}

void frmTypeProgram::Form_Load() {
    SetHelpContext(kHelpContext);
    setWindowTitle(kTypeProgramTitle);
    optSize(1)->SetValue(true);
    optSize_Click(1);
    PlaceForm(this, 3);
}

void frmTypeProgram::applyHeight(bool tall) {
    m_sizeFields->setVisible(tall);
    const int content = layout()->totalMinimumSize().height();
    const int height =
        FormHeightPixels(tall ? kTypeProgramTallHeight : kTypeProgramShortHeight, content);
    const int width = std::max(this->width(), layout()->totalSizeHint().width());
    setFixedHeight(height);
    resize(width, height);
}

void frmTypeProgram::optSize_Click(int index) {
    TypedMode = int16_t(index);
    const bool custom = index == RunCustom;
    for (int i = 0; i <= 3; ++i)
        lblSizePosition(i)->setEnabled(custom);
    ShowSizeBoxesFor(index, lblSizePosition, txtSizePosition);
    applyHeight(custom);
}

void frmTypeProgram::txtFileName_Change() {
    if (lblFileName->Caption() != kFileNameCaption)
        lblFileName->SetCaption(kFileNameCaption);
}

void frmTypeProgram::btnOK_Brw_Cncl_Click(int index) {
    switch (index) {
    case 1:
        okPressed();
        break;
    case 2: {
        QPointer<frmTypeProgram> self(this);
        hide();
        DoEvents();
        OpenSelector();
        if (self)
            Unload();
        break;
    }
    case 3:
        Unload();
        break;
    }
}

// The rule of every action editor: a box that holds no number, or a Custom window without a
// size, is refused with the box named, never run as 0.
bool frmTypeProgram::placeCanBeUsed() {
    if (TypedMode != RunCustom)
        return true;
    const QString owner = QStringLiteral("the program to run");
    if (const int box = FirstRefusedPlaceBox(txtSizePosition); box >= 0) {
        ShowMessage(PlaceBoxMessage(box, txtSizePosition(box)->Text(), owner), 0,
                    kTypeProgramTitle);
        txtSizePosition(box)->setFocus();
        return false;
    }
    ButtonAction place;
    place.CommandLine = txtFileName->Text();
    place.RunMode = RunCustom;
    ReadSizeBoxes(txtSizePosition, place);
    if (const auto problem = PlaceProblemOf(place)) {
        ShowMessage(ActionProblemMessage(*problem, owner), 0, kTypeProgramTitle);
        txtSizePosition(problem->Field - kPlaceFields)->setFocus();
        return false;
    }
    return true;
}

void frmTypeProgram::okPressed() {
    const QString text = txtFileName->Text();
    if (text.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (!placeCanBeUsed())
        return;
    QPointer<frmTypeProgram> self(this);
    hide();
    DoEvents();
    QStringList boxes;
    for (int i = 0; i <= 3; ++i)
        boxes << txtSizePosition(i)->Text();
    QString current = QDir::currentPath();
    if (current.isEmpty() || !QDir(current).exists())
        current = QDir::homePath(); // the bar's directory has vanished
    const QString result = m_run(TypedAction(text, TypedMode, boxes, current));
    if (!self)
        return;
    lblFileName->SetCaption(result);
    if (result.isEmpty()) {
        Unload();
        return;
    }
    QApplication::beep();
    // Said on stderr as well, as every failed launch of the bar is; the result names the file.
    std::fprintf(stderr, "qxbar: %s: %s\n", qUtf8Printable(kTypeProgramTitle),
                 qUtf8Printable(result));
    show();
    DoEvents();
    if (self)
        SelectAllText(txtFileName);
}

} // namespace qxbar
