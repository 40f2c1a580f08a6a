// The chevron's pop-up: entries that click like the bar's buttons, keys, the list's scrolling.
#include "buttonbar/overflow_popup.h"

#include "platform/forms/key_codes.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

namespace qxbar {

// One row: the picture at the side given, the name after it; the selected row highlighted.
class OverflowEntry : public ImageControl {
  public:
    OverflowEntry(const OverflowPopup::Entry& entry, int side, std::function<void(QPoint)> hovered,
                  QWidget* parent)
        : ImageControl(parent), m_button(entry.Button), m_name(entry.Name), m_side(side),
          m_hovered(std::move(hovered)) {
        setPicture(entry.Picture);
        setToolTip(entry.ToolTip);
        setAccessibleName(m_name);
        setMouseTracking(true);
        const int textWidth = fontMetrics().horizontalAdvance(m_name);
        m_hint = QSize(std::clamp(side + 4 * kPad + textWidth, 160, 480),
                       std::max(side, fontMetrics().height()) + 2 * kPad);
        setFixedHeight(m_hint.height());
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }
    int Button() const { return m_button; }
    void SetSelected(bool selected) {
        m_selected = selected;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), m_selected ? pal.highlight() : pal.base());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect face(kPad, (height() - m_side) / 2, m_side, m_side);
        p.drawImage(face, picture());
        p.setPen(m_selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        const QRect text = rect().adjusted(m_side + 2 * kPad, 0, -kPad, 0);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(m_name, Qt::ElideRight, text.width()));
        if (border()) {
            p.setPen(pal.color(QPalette::Text));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        m_hovered(event->globalPosition().toPoint());
        ImageControl::mouseMoveEvent(event);
    }

  private:
    static constexpr int kPad = 3;
    int m_button;
    QString m_name;
    int m_side;
    std::function<void(QPoint)> m_hovered;
    bool m_selected = false;
    QSize m_hint;
};

OverflowPopup::OverflowPopup(const std::vector<Entry>& entries, int pictureSide, QWidget* parent)
    : QWidget(parent, Qt::Popup) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(QStringLiteral("QXBar Buttons"));
    auto* list = new QWidget;
    list->setAutoFillBackground(true);
    list->setBackgroundRole(QPalette::Base);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const Entry& entry : entries) {
        const int index = int(m_entries.size());
        // Only a pointer that moves chooses: rows scrolled under a resting one by the keys
        // do not take the choice back.
        auto* row = new OverflowEntry(
            entry, pictureSide,
            [this, index](QPoint pointer) {
                if (pointer != std::exchange(m_pointer, pointer))
                    Select(index);
            },
            list);
        connect(row, &ImageControl::mouseDown, this, [this, row](int b, int k, int x, int y) {
            emit entryMouseDown(row->Button(), b, k, x, y);
        });
        connect(row, &ImageControl::mouseUp, this, [this, row](int b, int k, int x, int y) {
            emit entryMouseUp(row->Button(), b, k, x, y);
        });
        rows->addWidget(row);
        m_entries.push_back(row);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(m_scroll);
    setFocusPolicy(Qt::StrongFocus);
}

ImageControl* OverflowPopup::EntryFace(int b) const {
    for (OverflowEntry* entry : m_entries)
        if (entry->Button() == b)
            return entry;
    return nullptr;
}

int OverflowPopup::SelectedButton() const {
    return m_selected < 0 ? -1 : m_entries[std::size_t(m_selected)]->Button();
}

void OverflowPopup::Select(int row) {
    if (m_entries.empty())
        return;
    row = std::clamp(row, 0, int(m_entries.size()) - 1);
    if (m_selected >= 0)
        m_entries[std::size_t(m_selected)]->SetSelected(false);
    m_selected = row;
    m_entries[std::size_t(row)]->SetSelected(true);
    m_scroll->ensureWidgetVisible(m_entries[std::size_t(row)], 0, 0);
}

QSize OverflowPopup::FitSize(int maxHeight) const {
    const QSize list = m_scroll->widget()->sizeHint();
    const int frame = 2 * m_scroll->frameWidth() + 2;
    const int height = std::min(list.height() + frame, std::max(maxHeight, 1));
    const bool scrolls = list.height() + frame > height;
    const int bar = scrolls ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
    return {list.width() + frame + bar, height};
}

void OverflowPopup::Open(const QRect& place, const QRect& avoid) {
    m_avoid = avoid;
    m_pointer = QCursor::pos();
    setGeometry(place);
    show();
    setFocus(Qt::PopupFocusReason);
    Select(0);
}

void OverflowPopup::clickSelected(int shift) {
    if (m_selected < 0)
        return;
    OverflowEntry* row = m_entries[std::size_t(m_selected)];
    const QPoint inside = row->rect().center();
    const int b = row->Button();
    // A press may run a menu, and a reload from it take the list away meanwhile.
    const QPointer<OverflowPopup> self(this);
    emit entryMouseDown(b, 1, shift, inside.x(), inside.y());
    if (self)
        emit entryMouseUp(b, 1, shift, inside.x(), inside.y());
}

void OverflowPopup::keyPressEvent(QKeyEvent* event) {
    const int page = std::max(1, m_scroll->viewport()->height() /
                                     std::max(1, m_entries.empty() ? 1 : m_entries[0]->height()));
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        Select(m_selected - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        Select(m_selected + 1);
        break;
    case Qt::Key_PageUp:
        Select(m_selected - page);
        break;
    case Qt::Key_PageDown:
        Select(m_selected + page);
        break;
    case Qt::Key_Home:
        Select(0);
        break;
    case Qt::Key_End:
        Select(int(m_entries.size()) - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        clickSelected(ShiftValue(event->modifiers()));
        return; // the click may have closed the list
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A press outside closes the pop-up (Qt's pop-up rule); on the chevron it must not open it
// again.
void OverflowPopup::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()) &&
        m_avoid.contains(event->globalPosition().toPoint()))
        setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(event);
}

} // namespace qxbar
