// The yardstick of the button setup's opening: a bare Qt window at (0, 300) that, on Ctrl + left
// click, creates and shows a plain dialog "Bare Configure Button" with the same controls in the
// same layouts, deleted on close as the real one. With --bar-setup a left click opens a plain
// dialog of the bar setup's controls instead, "Bare Configure QXBar".
//   bare_button_setup [--bar-setup]
#include "bare_bar_setup.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Opens a plain dialog from a click on a small label window. Opener decides on mouse release which
// dialog to build: bareDialog when the program was started for the bar setup, otherwise makeDialog
// if Ctrl is held. Each click builds a new dialog on the heap, which deletes itself when closed,
// so no pointer to it is kept. Of the buttons in makeDialog only Cancel is connected; the rest are
// there for their layout and painting cost.
QWidget* makeDialog() {
    auto* d = new QWidget(nullptr, Qt::Dialog);
    d->setWindowTitle("Bare Configure Button");
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* buttonGroup = new QGroupBox(" Button ", d);
    auto* number = new QLabel("1", buttonGroup);
    auto* spinner = new QWidget(buttonGroup);
    // An empty widget that only takes up room beside the number.
    spinner->setFixedSize(17, 25);
    auto* buttonGrid = new QGridLayout(buttonGroup);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(number);
    numberRow->addWidget(spinner);
    numberRow->addStretch(1);
    buttonGrid->addLayout(numberRow, 0, 0, 1, 2);
    const char* ops[] = {"Add", "Remove", "Clear", "Swap"};
    // Row 0 holds the number, so the buttons fill a two by two block below it: i = 2, "Clear",
    // goes to row 2, column 0.
    for (int i = 0; i < 4; ++i)
        buttonGrid->addWidget(new QPushButton(ops[i], buttonGroup), 1 + i / 2, i % 2);
    auto* top = new QHBoxLayout;
    top->addWidget(buttonGroup);
    const char* headings[] = {"M&ouseButton", "Shi&ft State"};
    const char* items[2][3] = {{"Left Button", "Right Button", "Middle Button"},
                               {"Not Shifted", "Shift", "Alt"}};
    for (int l = 0; l < 2; ++l) {
        auto* column = new QVBoxLayout;
        auto* list = new QListWidget(d);
        for (const char* item : items[l])
            list->addItem(item);
        // Room for three rows, the frame above and below, and 2 spare pixels: rows of 17 with a
        // frame of 1 give 55. The items must be in the list first, as the row height is measured
        // from row 0.
        list->setFixedHeight(list->sizeHintForRow(0) * 3 + 2 * list->frameWidth() + 2);
        list->setCurrentRow(0);
        auto* heading = new QLabel(headings[l], d);
        // A label's & makes a shortcut only when the label has a buddy; Alt+F then moves the focus
        // to the second list.
        heading->setBuddy(list);
        column->addWidget(heading);
        column->addWidget(list);
        top->addLayout(column, 1);
    }
    auto* appGroup = new QGroupBox(" Application ", d);
    auto* appGrid = new QGridLayout(appGroup);
    const char* infoLabels[] = {"Name:", "Comman&d Line:", "Sta&rtup Dir:"};
    const char* infoTexts[] = {"One", "xterm", "~"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(infoTexts[i], appGroup);
        // Forty average characters wide, so the minimum follows the font in use.
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 40);
        auto* label = new QLabel(infoLabels[i], appGroup);
        label->setBuddy(box);
        appGrid->addWidget(label, i, 0);
        // The box spans columns 1 to 3 because the file and import row below needs four columns.
        appGrid->addWidget(box, i, 1, 1, 3);
    }
    appGrid->addWidget(new QLabel("Select a File:", appGroup), 3, 0);
    appGrid->addWidget(new QPushButton("Brows&e", appGroup), 3, 1, Qt::AlignLeft);
    appGrid->addWidget(new QLabel("Import Program Manager Item", appGroup), 3, 2, Qt::AlignRight);
    appGrid->addWidget(new QPushButton("&Import", appGroup), 3, 3);
    auto* sizeGroup = new QGroupBox("Size", appGroup);
    auto* sizeGrid = new QGridLayout(sizeGroup);
    const char* modes[] = {"&Normal", "&Minimized", "Maximi&zed", "Cu&stom"};
    // Each option spans two columns, so that it stands above one label and box pair of the next
    // row: "Maximi&zed", i = 2, covers columns 4 and 5, as do "&Width" and its box.
    for (int i = 0; i < 4; ++i)
        sizeGrid->addWidget(new QRadioButton(modes[i], sizeGroup), 0, 2 * i, 1, 2);
    const char* places[] = {"&X", "&Y", "&Width", "&Height"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(sizeGroup);
        box->setMaxLength(6);
        auto* label = new QLabel(places[i], sizeGroup);
        label->setBuddy(box);
        sizeGrid->addWidget(label, 1, 2 * i);
        sizeGrid->addWidget(box, 1, 2 * i + 1);
    }
    appGrid->addWidget(sizeGroup, 4, 0, 1, 4);
    auto* iconGroup = new QGroupBox("Icon", d);
    auto* iconGrid = new QGridLayout(iconGroup);
    auto* preview = new QLabel(iconGroup);
    // The label has no picture, so the fixed size is what keeps the icon's space.
    preview->setFixedSize(32, 32);
    iconGrid->addWidget(preview, 0, 0, 2, 1, Qt::AlignCenter);
    auto* iconName = new QLabel("NONE", iconGroup);
    iconName->setWordWrap(true);
    iconGrid->addWidget(iconName, 0, 1, 1, 3);
    const char* iconOps[] = {"C&hange", "Clear", "Restore"};
    for (int i = 0; i < 3; ++i)
        iconGrid->addWidget(new QPushButton(iconOps[i], iconGroup), 1, 1 + i);
    auto* closeColumn = new QVBoxLayout;
    for (const char* caption : {"&OK", "&Cancel", "Rese&t", "&.Ini File", "Help"}) {
        auto* button = new QPushButton(caption, d);
        closeColumn->addWidget(button);
        // Compares the text, not the pointers. Closing the dialog also deletes it, through the
        // attribute set above.
        if (QLatin1String(caption) == "&Cancel")
            QObject::connect(button, &QPushButton::clicked, d, &QWidget::close);
    }
    closeColumn->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(appGroup);
    left->addWidget(iconGroup);
    auto* main = new QHBoxLayout(d);
    main->addLayout(left, 1);
    main->addLayout(closeColumn);
    // Gives the dialog its laid-out size before the caller moves and shows it.
    d->adjustSize();
    return d;
}

class Opener : public QLabel {
  public:
    explicit Opener(bool barSetup) : QLabel("Ctrl + click"), m_barSetup(barSetup) {
        setWindowTitle("Bare Button Setup Opener");
        setFixedSize(200, 80);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // With m_barSetup set this branch takes every left click, with or without Ctrl, so the
        // button dialog below is never reached. show() does not block, so the opener can be
        // clicked again while a dialog is open.
        if (e->button() == Qt::LeftButton && m_barSetup) {
            QDialog* d = bareDialog();
            d->setWindowTitle("Bare Configure QXBar");
            d->move(200, 200);
            d->show();
        } else if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
            QWidget* d = makeDialog();
            d->move(200, 200);
            d->show();
        }
    }

  private:
    bool m_barSetup;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argv, so --bar-setup may follow them
    // but must be the first argument left. The argc test comes first because argv[1] is null when
    // there is none.
    Opener w(argc > 1 && QLatin1String(argv[1]) == "--bar-setup");
    w.move(0, 300);
    w.show();
    return app.exec();
}
