// What every action editor has: the size and position boxes, the check before writing.
#include "dialogs/action_fields.h"

#include "dialogs/button_setup_logic.h"
#include "dialogs/frm_pm_import.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <iterator>

namespace qxbar {

namespace {

const char* const kFieldNames[] = {"Name", "Command Line", "Startup Dir", "X",
                                   "Y",    "Width",        "Height",      "picture file"};
const char* const kRefusedProperty = "qxbarRefused";

QString fieldName(int field) {
    return QString::fromLatin1(kFieldNames[std::clamp(field, 0, int(std::size(kFieldNames)) - 1)]);
}

void markPlaceBox(TextBox* box) {
    const bool refused = box->isEnabled() && !SixteenBitNumber(box->text());
    if (box->property(kRefusedProperty).toBool() == refused)
        return;
    box->setProperty(kRefusedProperty, refused);
    box->setStyleSheet(refused ? QStringLiteral("QLineEdit { border: 2px solid #d00000; }")
                               : QString());
    box->setToolTip(refused ? QStringLiteral("Not saved: a whole number from -32768 to 32767")
                            : QString());
}

} // namespace

std::optional<ActionProblem> ActionProblemOf(const ButtonAction& action) {
    if (const auto fault = FieldThatDoesNotReadBack(action)) {
        const ActionFault kinds[] = {ActionFault::OtherCharacter, ActionFault::Comma,
                                     ActionFault::LineEnd, ActionFault::OtherCharacter,
                                     ActionFault::Blank};
        return ActionProblem{fault->Field, kinds[int(fault->Fault)]};
    }
    return PlaceProblemOf(action);
}

std::optional<ActionProblem> PlaceProblemOf(const ButtonAction& action) {
    ButtonAction written = action;
    FormatButtonAction(written);
    // An action that runs nothing, or a command word, keeps no size.
    if (written.RunMode == RunCustom && !written.CommandLine.isEmpty()) {
        if (written.Width < 1)
            return ActionProblem{kPlaceFields + 2, ActionFault::NoSize};
        if (written.Height < 1)
            return ActionProblem{kPlaceFields + 3, ActionFault::NoSize};
    }
    return std::nullopt;
}

std::optional<ActionProblem> PictureProblemOf(const ButtonIcon& icon) {
    const QString& file = icon.IconFile;
    if (file.contains(u'\r') || file.contains(u'\n'))
        return ActionProblem{kPictureField, ActionFault::LineEnd};
    if (file.contains(u','))
        return ActionProblem{kPictureField, ActionFault::Comma};
    if (file.contains(u'\0'))
        return ActionProblem{kPictureField, ActionFault::OtherCharacter};
    if (TrimActionField(file) != file)
        return ActionProblem{kPictureField, ActionFault::Blank};
    return std::nullopt;
}

QString ActionProblemMessage(const ActionProblem& problem, const QString& owner) {
    const QString what = "The " + fieldName(problem.Field) + " of " + owner;
    switch (problem.Fault) {
    case ActionFault::NoSize:
        return what + " is below 1: a window of custom size needs a width and a height." +
               LineBreak + "Please enter them and save again.";
    case ActionFault::Blank:
        return what + " begins or ends with a blank, which the initialization file does not keep." +
               LineBreak + "Please remove it and save again.";
    case ActionFault::Comma:
        return what + " holds a comma, which cannot be stored in the initialization file." +
               LineBreak + "Please remove it and save again.";
    case ActionFault::LineEnd:
        return what + " holds a line break, which cannot be stored in the initialization file." +
               LineBreak + "Please remove it and save again.";
    case ActionFault::OtherCharacter:
        break;
    }
    return what + " holds a character that cannot be stored in the initialization file." +
           LineBreak + "Please remove it and save again.";
}

QString PlaceBoxMessage(int box, const QString& text, const QString& owner) {
    return "The " + fieldName(kPlaceFields + box) + " of " + owner + " is \"" + text +
           "\", which is no whole number from -32768 to 32767." + LineBreak +
           "Please correct it and save again.";
}

void MakePlaceBox(TextBox* box) {
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,5}")), box));
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { markPlaceBox(box); });
    markPlaceBox(box);
}

bool PlaceBoxRefused(const TextBox* box) {
    return box && box->property(kRefusedProperty).toBool();
}

int FirstRefusedPlaceBox(const ControlArray<TextBox>& boxes) {
    for (int i = 0; i < 4; ++i)
        if (PlaceBoxRefused(boxes(i)))
            return i;
    return -1;
}

void CreateSizeControls(QWidget* form, QWidget* sizeBox, const QString& optionsName,
                        ControlArray<OptionButton>& options, ControlArray<Label>& labels,
                        ControlArray<TextBox>& boxes) {
    const char* sizes[] = {"&Normal", "&Minimized", "Maximi&zed", "Cu&stom"};
    for (int i = 1; i <= 4; ++i) {
        options.Add(i, new OptionButton(QString::fromLatin1(sizes[i - 1]), sizeBox));
        options(i)->setObjectName(ControlName(optionsName, i));
    }
    const char* places[] = {"&X", "&Y", "&Width", "&Height"};
    for (int i = 0; i < 4; ++i) {
        labels.Add(i, new Label(QString::fromLatin1(places[i]), form));
        boxes.Add(i, new TextBox(form));
        boxes(i)->setObjectName(ControlName("txtSizePosition", i));
        labels(i)->setBuddy(boxes(i));
        boxes(i)->setMaximumWidth(boxes(i)->fontMetrics().horizontalAdvance("000000") + 12);
        MakePlaceBox(boxes(i));
    }
}

void AddSizeRows(QBoxLayout* layout, QWidget* caption, QWidget* sizeBox,
                 ControlArray<OptionButton>& options, ControlArray<Label>& labels,
                 ControlArray<TextBox>& boxes) {
    auto* row = new QHBoxLayout(sizeBox);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 1; i <= 4; ++i)
        row->addWidget(options(i));
    auto* runMode = new QHBoxLayout;
    runMode->addWidget(caption);
    runMode->addWidget(sizeBox);
    runMode->addStretch();
    auto* place = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        place->addWidget(labels(i));
        place->addWidget(boxes(i));
    }
    place->addStretch();
    layout->addLayout(runMode);
    layout->addLayout(place);
}

void ShowSizeBoxesFor(int runMode, ControlArray<Label>& labels, ControlArray<TextBox>& boxes) {
    const bool custom = runMode == RunCustom;
    for (int i = 0; i < 4; ++i) {
        if (Label* label = labels(i)) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText,
                             custom ? QColor(0, 0, 0) : QColor(128, 128, 128));
            label->setPalette(palette);
        }
        if (TextBox* box = boxes(i)) {
            box->setEnabled(custom);
            markPlaceBox(box);
        }
    }
}

void ShowSizeNumbers(ControlArray<TextBox>& boxes, const ButtonAction& action) {
    const bool custom = action.RunMode == RunCustom;
    const int values[] = {action.X, action.Y, action.Width, action.Height};
    for (int i = 0; i < 4; ++i)
        if (TextBox* box = boxes(i))
            box->SetText(custom ? QString::number(values[i]) : QString());
}

void ReadSizeBoxes(const ControlArray<TextBox>& boxes, ButtonAction& action) {
    int16_t* fields[] = {&action.X, &action.Y, &action.Width, &action.Height};
    for (int i = 0; i < 4; ++i)
        if (TextBox* box = boxes(i))
            if (const auto value = SixteenBitNumber(box->Text())) {
                *fields[i] = *value;
                if (box->Text() != QString::number(*value))
                    box->SetText(QString::number(*value));
            }
}

} // namespace qxbar
