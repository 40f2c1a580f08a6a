// The yardstick of "Configure QXBar": a plain Qt dialog of the same controls in the same kinds of
// layouts, for the benchmarks that open one beside the other.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The bar setup's controls, plain: nine checks, two combos, a list, a text box, four options,
// four small boxes, the labels and eight buttons, in the same kind of layouts.
inline QDialog* bareDialog() {
    auto* d = new QDialog;
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(d);
    auto* frame = new QGroupBox(" Confirm When... ", d);
    auto* checks = new QVBoxLayout(frame);
    for (int i = 0; i < 9; ++i)
        checks->addWidget(new QCheckBox(QString("Check %1").arg(i), d));
    layout->addWidget(frame);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        auto* combo = new QComboBox(d);
        combo->addItems({"Top", "Right", "Bottom", "Left", "Float Horizontal", "Float Vertical",
                         "Fixed Horizontal", "Fixed Vertical"});
        grid->addWidget(new QLabel("&Location", d), i, 0);
        grid->addWidget(combo, i, 1);
    }
    auto* list = new QListWidget(d);
    list->addItems({"None", "QX Bar"});
    grid->addWidget(list, 0, 2, 2, 1);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Comman&d Line:", d));
    row->addWidget(new QLineEdit(d));
    for (int i = 0; i < 4; ++i)
        row->addWidget(new QRadioButton("&Normal", d));
    layout->addLayout(row);
    auto* boxes = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        boxes->addWidget(new QLabel("&X", d));
        boxes->addWidget(new QLineEdit(d));
    }
    layout->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 8; ++i)
        buttons->addWidget(new QPushButton(QString("Button %1").arg(i), d));
    layout->addLayout(buttons);
    return d;
}

} // namespace
