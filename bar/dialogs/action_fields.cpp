// The size and position boxes every action editor has.
#include "dialogs/action_fields.h"

#include "dialogs/button_setup_logic.h"
#include "dialogs/frm_pm_import.h"

#include <QHBoxLayout>

namespace qxbar {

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
        if (TextBox* box = boxes(i))
            box->setEnabled(custom);
    }
}

void ReadSizeBoxes(const ControlArray<TextBox>& boxes, ButtonAction& action) {
    int16_t* fields[] = {&action.X, &action.Y, &action.Width, &action.Height};
    for (int i = 0; i < 4; ++i)
        if (TextBox* box = boxes(i))
            if (const auto value = SixteenBitNumber(box->Text()))
                *fields[i] = *value;
}

} // namespace qxbar
