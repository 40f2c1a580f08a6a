// The icon chooser: five cells over a scroll bar, the answer in the caller's tag.
#include "dialogs/frm_change_icon.h"

#include "buttonbar/button_pictures.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/dialog_keys.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/desktop/help.h"
#include "platform/pictures/icons.h"
#include "platform/system/safe_file.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace qxbar {

namespace {
// The scroll bar's page step of 4 and the fallback picture's index 5 are written as plain numbers
// further down but depend on this count, so they must change along with it.
constexpr int kCells = 5;
constexpr int kHighlightMargin = 3;

// The result is built from the array's own pointer and length, so the array must stay alive and
// unchanged while the result is in use.
Bytes bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

// A cell's highlight square, with a dotted focus mark inside its rim while it has the focus.
class IconCell : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        // The highlight is read back from the palette that setHighlight sets, so the mark
        // contrasts with either fill: white on blue, black on white.
        const bool blue = palette().color(QPalette::Window) == QColor(0, 0, 255);
        painter.setPen(QPen(blue ? Qt::white : Qt::black, 1, Qt::DotLine));
        // A one-pixel pen draws one pixel beyond the rectangle's right and bottom edges, hence -2
        // there against 1 at the left and top. In a cell 38 pixels wide the mark falls on columns
        // 1 and 36, one pixel inside each edge.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};
} // namespace

frmChangeIcon::frmChangeIcon(QObject* answerTo, QWidget* parent)
    : Form(parent), m_answerTo(answerTo) {
    setWindowTitle("Change Icon");
    SetHelpContext(400);
    m_labels.Add(0, new Label("File Name:", this));
    m_labels.Add(2, new Label(QString(), this));
    m_labels.Add(1, new Label("&Current Icon:", this));
    lblAll(2)->SetElideMode(Qt::ElideMiddle);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const int side = config().ButtonSize;
    for (int i = 0; i < kCells; ++i) {
        auto* frame = new IconCell(this);
        frame->setAutoFillBackground(true);
        // A cell takes the focus so the keyboard can select it: Tab selects the cell it reaches,
        // the arrows, Page Up/Down, Home and End move the selection through the whole file.
        frame->setFocusPolicy(Qt::StrongFocus);
        // Focus changes and key presses of the cells are handled in the dialog's eventFilter,
        // which finds the cell by its index in m_highlight.
        frame->installEventFilter(this);
        auto* inner = new QHBoxLayout(frame);
        inner->setContentsMargins(kHighlightMargin, kHighlightMargin, kHighlightMargin,
                                  kHighlightMargin);
        auto* cell = new ImageControl(frame);
        cell->setFixedSize(side, side);
        inner->addWidget(cell);
        QSizePolicy keep = frame->sizePolicy();
        // Hidden cells keep their space, so the row has the same width for a file with two icons
        // as for one with fifty.
        keep.setRetainSizeWhenHidden(true);
        frame->setSizePolicy(keep);
        frame->hide();
        m_highlight.Add(i, frame);
        m_preview.Add(i, cell);
        // setHighlight looks the frame up in m_highlight, so the frame has to be added there
        // first.
        setHighlight(i, false);
        row->addWidget(frame);
        connect(cell, &ImageControl::mouseUp, this, [this, i, cell](int button, int, int x, int y) {
            if (button == 1 && cell->rect().contains(x, y))
                imgPreview_Click(i);
        });
    }
    row->addStretch(1);
    // The fallback picture of a cell whose icon cannot be drawn; never shown.
    auto* blank = new ImageControl(this);
    blank->hide();
    m_preview.Add(5, blank);

    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setSingleStep(1);
    // One less than the number of cells, so a page keeps one icon in view. iconForKey takes its
    // Page Up/Down distance from here too.
    m_scroll->setPageStep(4);
    // The scroll bar takes no focus: the mnemonic leads to the selected icon.
    lblAll(1)->setBuddy(m_highlight(0));
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });

    // The order matters: btnIconBtns_Click and SetDefaultAndCancel pick the buttons by these
    // indexes.
    const char* captions[] = {"OK", "Help", "Browse", "Cancel"};
    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_buttons.Add(i, new CommandButton(captions[i], this));
        buttons->addWidget(btnIconBtns(i));
    }
    buttons->addStretch(1);
    m_buttons.On(&CommandButton::Click, [this](int i) { btnIconBtns_Click(i); });
    SetDefaultAndCancel(this, btnIconBtns(0), btnIconBtns(3));

    auto* frame = new QFrame(this); // Shape1
    SetTag(frame, "3d");
    frame->setFrameShape(QFrame::NoFrame);
    auto* left = new QGridLayout(frame);
    left->addWidget(lblAll(0), 0, 0);
    left->addWidget(lblAll(2), 0, 1);
    left->addWidget(lblAll(1), 1, 0, 1, 2);
    left->addLayout(row, 2, 0, 1, 2);
    left->addWidget(m_scroll, 3, 0, 1, 2);
    left->setColumnStretch(1, 1);
    auto* main = new QHBoxLayout(this);
    main->addWidget(frame, 1);
    main->addLayout(buttons);
    setTabOrder(m_highlight(kCells - 1), m_scroll);
    setTabOrder(m_scroll, btnIconBtns(0));
}

// The palette is what records the highlight here, so this colour has to be exactly the one
// setHighlight uses.
bool frmChangeIcon::IsHighlighted(int index) const {
    const QFrame* frame = m_highlight(index);
    return frame && frame->palette().color(QPalette::Window) == QColor(0, 0, 255);
}

void frmChangeIcon::Form_Load() {
    if (frmBar* w = BarWindow())
        setWindowIcon(w->windowIcon());
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        const QSize f = frameGeometry().size();
        // A third of the free space goes to the left and above: a dialog 420 wide on a 1920 screen
        // starts at 500. The size must be settled by adjustSize first.
        move(s.x() + (s.width() - f.width()) / 3, s.y() + (s.height() - f.height()) / 3);
    }
}

void frmChangeIcon::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    Form_Activate();
}

void frmChangeIcon::hideEvent(QHideEvent* event) {
    // Lets the next showing read the tag and the file afresh.
    m_activated = false;
    Form::hideEvent(event);
}

// The steps run once for each showing; a second activation (after the help was in front) keeps
// the user's scroll position and selection.
void frmChangeIcon::Form_Activate() {
    if (m_activated)
        return;
    m_activated = true;
    // On the way in, the dialog's own tag carries the file's path; the answer goes out through the
    // tag of m_answerTo.
    m_iconSourceFile = Tag(this);
    lblAll(2)->SetCaption(m_iconSourceFile);
    // Sized when loaded, before the file was known: room for its name (a long one is shortened).
    resize(size().expandedTo(sizeHint()));
    // The bytes are kept for as long as the file is shown, so that drawCell can decode icons while
    // scrolling without reading the file again.
    m_iconData.clear();
    ReadRegularFile(m_iconSourceFile, m_iconData);
    m_iconCount = IconCountInBytes(bytesOf(m_iconData));
    if (m_iconCount == 0)
        m_iconCount = ExtractIconCount(m_iconSourceFile);
    const int visible = std::min(m_iconCount, kCells);
    for (int i = 0; i < kCells; ++i)
        m_highlight(i)->setVisible(i < visible);
    // Without this, setting the range and value could run HScroll1_Change, which would draw with
    // the old selection and move the focus to OK.
    const QSignalBlocker quiet(m_scroll);
    m_scroll->setMinimum(0);
    // With kCells icons or more, the last position puts the last icon in the last cell: 12 icons
    // give 7, showing icons 7 to 11.
    m_scroll->setMaximum(m_iconCount < kCells ? m_iconCount - 1 : m_iconCount - kCells);
    m_scroll->setValue(0);
    for (int i = 0; i < kCells; ++i) {
        drawCell(i, i);
        setHighlight(i, false);
    }
    m_selectedIcon = 0;
    setHighlight(0, true);
}

// Tries the bytes in memory first, then extraction from the file by path. When both fail, or icon
// is past the end, the cell shows the blank button face.
void frmChangeIcon::drawCell(int cell, int icon) {
    const PictureScale scale = ButtonPictureScale(config().ButtonSize, this);
    QImage face = BlankButtonFace(scale);
    QImage picture;
    if (icon < m_iconCount) {
        ++m_decoded;
        picture = IconFromBytes(bytesOf(m_iconData), icon, scale.DeviceSide());
    }
    if (picture.isNull() && icon < m_iconCount)
        picture = ExtractIcon(m_iconSourceFile, icon, scale.DeviceSide());
    if (!picture.isNull()) {
        if (picture.size() != face.size())
            picture = picture.scaled(face.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Done after scaling, so that picture and face cover the same area. At a ratio of 2, a
        // 64-pixel picture left at ratio 1 would be drawn twice as large as the face.
        picture.setDevicePixelRatio(face.devicePixelRatio());
        QPainter painter(&face);
        painter.drawImage(0, 0, picture);
    }
    imgPreview(cell)->setPicture(face);
}

void frmChangeIcon::setHighlight(int cell, bool blue) {
    QFrame* frame = m_highlight(cell);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, blue ? QColor(0, 0, 255) : QColor(255, 255, 255));
    frame->setPalette(p);
    frame->update(); // the focus mark's colour follows the highlight
}

// The selection belongs to the icon, not the cell, and survives scrolling out of view. With icon 2
// selected and the bar at 3, no cell is blue, yet OK still answers 2.
void frmChangeIcon::HScroll1_Change() {
    const int value = m_scroll->value();
    for (int i = 0; i < kCells; ++i) {
        drawCell(i, value + i);
        setHighlight(i, value + i == m_selectedIcon);
    }
    // When SelectIcon does the scrolling the focus must stay with the cells, or the next arrow key
    // would not reach them.
    if (!m_scrollingByKey)
        btnIconBtns(0)->setFocus();
}

// The result may lie outside the file, such as -1 from the first icon; SelectIcon clamps it. No
// value means the key is not one for moving the selection.
std::optional<int> frmChangeIcon::iconForKey(int key) const {
    const int page = m_scroll->pageStep();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return m_selectedIcon - 1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return m_selectedIcon + 1;
    case Qt::Key_PageUp:
        return m_selectedIcon - page;
    case Qt::Key_PageDown:
        return m_selectedIcon + page;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return m_iconCount - 1;
    default:
        return std::nullopt;
    }
}

// Scrolls only as far as needed to show the icon: from position 0, icon 6 moves the bar to 2 and
// lands in the last cell.
void frmChangeIcon::SelectIcon(int icon) {
    if (m_iconCount <= 0)
        return;
    icon = std::clamp(icon, 0, m_iconCount - 1);
    int first = m_scroll->value();
    if (icon < first)
        first = icon;
    else if (icon > first + kCells - 1)
        first = icon - (kCells - 1);
    // Set before the bar moves, because HScroll1_Change runs inside setValue and compares against
    // it.
    m_selectedIcon = icon;
    m_scrollingByKey = true;
    m_scroll->setValue(std::clamp(first, m_scroll->minimum(), m_scroll->maximum()));
    m_scrollingByKey = false;
    const int cell = icon - m_scroll->value();
    // Needed even after scrolling code has run: setValue signals nothing when the position stays
    // the same.
    for (int i = 0; i < kCells; ++i)
        setHighlight(i, i == cell);
    if (cell >= 0 && cell < kCells)
        m_highlight(cell)->setFocus(Qt::OtherFocusReason);
}

void frmChangeIcon::imgPreview_Click(int index) {
    // Cell 3 with the bar at 4 selects icon 7.
    m_selectedIcon = m_scroll->value() + index;
    for (int i = 0; i < kCells; ++i)
        setHighlight(i, i == index);
}

bool frmChangeIcon::eventFilter(QObject* watched, QEvent* event) {
    const int cell = m_highlight.IndexOf(watched);
    if (cell >= 0 && event->type() == QEvent::FocusIn) {
        // Tab selects the cell it reaches. The label's mnemonic always lands on the first cell, so
        // SelectIcon then moves on to the selected icon, once this focus change is finished.
        // SelectIcon's own focus reason matches neither case, so it does not come back here.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            imgPreview_Click(cell);
        else if (reason == Qt::ShortcutFocusReason)
            QTimer::singleShot(0, this, [this] { SelectIcon(m_selectedIcon); });
    }
    if (cell >= 0 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys on the numeric keypad carry the keypad modifier and still count; with any
        // other modifier the key is passed on.
        if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
            return Form::eventFilter(watched, event);
        if (const std::optional<int> icon = iconForKey(key->key())) {
            SelectIcon(*icon);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmChangeIcon::answer(const QString& tag) {
    // The tag is written before the dialog unloads, so the answer is already in place when it
    // closes.
    if (m_answerTo)
        SetTag(m_answerTo, tag);
    Unload();
}

void frmChangeIcon::btnIconBtns_Click(int index) {
    // Help is the one button that leaves the dialog open; the others go through answer, which
    // unloads it. OK gives the icon's number counted from 0.
    switch (index) {
    case 0:
        answer(QString::number(m_selectedIcon));
        break;
    case 1:
        ShowHelp(HelpContextId());
        break;
    case 2:
        answer("*BROWSE*");
        break;
    case 3:
        answer(QString(""));
        break;
    }
}

} // namespace qxbar
