// A passive pop-up beside a widget: a short text that takes no focus and goes by itself.
#include "platform/desktop/passive_notice.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace qxbar {

namespace {

class NoticeLabel : public QLabel {
  public:
    NoticeLabel(const QString& text, int timeoutMs)
        : QLabel(text, nullptr,
                 Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        // This keeps show() from activating the notice, while the window flag above asks the
        // window manager not to give it focus later.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("PassiveNotice"));
        setWindowTitle(QStringLiteral("QXBar notice"));
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(6);
        setWordWrap(true);
        setMaximumWidth(480);
        // Text containing '<' or '&' is shown as written instead of being taken for rich text.
        setTextFormat(Qt::PlainText);
        // The timer is tied to the label, so it does not fire if a click has already closed and
        // deleted it.
        QTimer::singleShot(timeoutMs, this, &QWidget::close);
    }

  protected:
    void mousePressEvent(QMouseEvent*) override { close(); }
};

QPointer<NoticeLabel> g_notice;

// Below the anchor, moved inside its screen; above it when below has no room.
QPoint placeNear(QWidget* anchor, QSize size) {
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    QPoint at(a.left(), a.bottom() + 4);
    // With an anchor from y 1060 to 1079 on a screen ending at 1079, a notice 40 high would start
    // at 1083, so it moves up to 1060 - 4 - 40 = 1016.
    if (at.y() + size.height() > s.bottom())
        at.setY(a.top() - 4 - size.height());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when the notice is larger than the screen; it then starts at the left or top edge.
    at.setX(std::clamp(at.x(), s.left(), std::max(s.left(), s.right() - size.width())));
    at.setY(std::clamp(at.y(), s.top(), std::max(s.top(), s.bottom() - size.height())));
    return at;
}

} // namespace

void ShowPassiveNotice(const QString& text, QWidget* anchor, int timeoutMs) {
    if (g_notice)
        g_notice->close();
    auto* notice = new NoticeLabel(text, timeoutMs);
    // The size must be final before placeNear uses it, and the move comes before show() so that
    // the notice does not first appear elsewhere.
    notice->adjustSize();
    if (anchor)
        notice->move(placeNear(anchor, notice->size()));
    notice->show();
    g_notice = notice;
}

QWidget* PassiveNotice() {
    // A closed label can exist until the event loop deletes it, so visibility is checked as well
    // as the pointer.
    return g_notice && g_notice->isVisible() ? g_notice.data() : nullptr;
}

} // namespace qxbar
