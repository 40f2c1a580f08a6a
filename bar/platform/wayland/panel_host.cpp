// The bar's panel on a layer-shell compositor: the bar window, kept by the toolkit but never
// mapped by it, rendered into a layer surface on every update, its menus, notices and
// tooltips into pop-ups of that surface, and the seat's pointer and keys sent back to the
// widgets as the toolkit's events. Built as a module the program opens only on Wayland.
#include "panel_module.h"

#include "panel_surface.h"
#include "popup_surface.h"
#include "wayland_connection.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <vector>

namespace qxbar::wayland {

namespace {

class WaylandBarHost : public QObject {
  public:
    WaylandBarHost(QWidget* bar, std::unique_ptr<WaylandConnection> connection,
                   std::function<QScreen*()> barScreen);
    void SetPlace(int location, int justification, bool reserveEdge);
    void SetAbove(bool above) { m_panel->SetLayer(above ? PanelLayer::Top : PanelLayer::Bottom); }
    void LetKeyboardGo();
    // The compositor answers at once; a bounded wait keeps one that does not from holding
    // up the start for long.
    QByteArray ActivationToken() { return m_connection->ActivationToken(m_panel->Surface(), 200); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A menu, notice or tooltip of the bar, shown as a pop-up of the panel.
    struct Popup {
        QPointer<QWidget> Widget;
        std::unique_ptr<PopupSurface> Surface;
        bool Grab = false;
        bool PaintQueued = false;
    };
    bool otherWindowEvent(QObject* watched, QEvent* event);
    void windowExposed(QWindow* window);
    void keyboardOnDemand();
    Popup* popupOf(QObject* widget);
    void openPopup(QWidget* widget);
    void showPopup(Popup& p);
    void paintPopup(Popup& p);
    void popupPointer(Popup& p, const PointerEvent& e);
    bool toOpenPopup(QEvent::Type type, const PointerEvent& e);
    void queuePaint();
    void paint();
    void place();
    void pointer(const PointerEvent& e);
    void key(const KeyEvent& e);
    bool runShortcut(const KeyEvent& e);
    QWidget* widgetAt(QPointF at) const;
    // Where a point of the bar is on the output. While a button is held, sway keeps giving
    // positions from the bar's place at the press, however the bar moved since (a drag of
    // its handle), so they count from there.
    QPointF globalOf(QPointF at) const {
        return at + QPointF(m_grab ? m_pressOrigin : m_bar->geometry().topLeft());
    }
    void sendMouse(QEvent::Type type, QWidget* to, const PointerEvent& e);
    // The same for a pointer event at e.Position in root's coordinates (root a window).
    // The same for a pointer event at e.Position in root's coordinates, root's top-left at
    // origin on the output.
    static void sendMouseIn(QWidget* root, QPointF origin, QEvent::Type type, QWidget* to,
                            const PointerEvent& e);
    void hover(QWidget* over, const PointerEvent& e);
    void restTip(QWidget* over, QPointF at);
    void askTip();
    bool doubleClick(const PointerEvent& e);

    QWidget* m_bar;
    std::unique_ptr<WaylandConnection> m_connection;
    std::function<QScreen*()> m_barScreen;
    std::unique_ptr<PanelSurface> m_panel;
    LayerPlacementRequest m_request;
    bool m_paintQueued = false;
    bool m_keyboardOnDemand = true;
    // The widget that took the press keeps the pointer until every button is up, as the
    // toolkit's implicit grab does on X11; the widget under the pointer gets Enter and Leave.
    QPointer<QWidget> m_grab;
    QPoint m_pressOrigin;
    std::vector<std::unique_ptr<Popup>> m_popups;
    QPointer<QWidget> m_hover;
    Qt::MouseButton m_lastPress = Qt::NoButton;
    uint32_t m_lastPressTime = 0;
    QPointF m_lastPressAt;
    // The toolkit asks a widget for its tooltip only for the window system's own moves: the
    // same wait after the pointer rests is kept here.
    QTimer m_tipTimer;
    QPointer<QWidget> m_tipWidget;
    QPointF m_tipAt;
};

WaylandBarHost::WaylandBarHost(QWidget* bar, std::unique_ptr<WaylandConnection> connection,
                               std::function<QScreen*()> barScreen)
    : QObject(bar), m_bar(bar), m_connection(std::move(connection)),
      m_barScreen(std::move(barScreen)) {
    // The toolkit keeps the window as its own (geometry, visibility, updates) but never maps
    // it: what shows is the panel below.
    m_bar->setAttribute(Qt::WA_DontShowOnScreen);
    m_bar->installEventFilter(this);
    // For the pop-up windows the toolkit shows beside the bar (below).
    qApp->installEventFilter(this);
    m_connection->SetCursorTheme(qgetenv("XCURSOR_THEME"),
                                 qEnvironmentVariableIntValue("XCURSOR_SIZE"));
    m_tipTimer.setSingleShot(true);
    connect(&m_tipTimer, &QTimer::timeout, this, [this] { askTip(); });
    m_panel = std::make_unique<PanelSurface>(*m_connection);
    m_panel->SetKeyboardInteractive(true);
    m_panel->Ready = [this] { paint(); };
    m_panel->ScaleChanged = [this](int) { paint(); };
    m_panel->Pointer = [this](const PointerEvent& e) { pointer(e); };
    m_panel->Key = [this](const KeyEvent& e) { key(e); };
    m_connection->Disconnected = [](const QString& why) {
        std::fprintf(stderr, "qxbar: the Wayland compositor went away (%s)\n", qPrintable(why));
        QCoreApplication::exit(1);
    };
}

bool WaylandBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_bar)
        return otherWindowEvent(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        place();
        m_panel->Show();
        queuePaint();
        break;
    case QEvent::Hide:
        m_panel->Hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        place();
        queuePaint();
        break;
    case QEvent::UpdateRequest:
        queuePaint();
        break;
    default:
        break;
    }
    return false;
}

// The toolkit's own windows beside the panel. Its menus, notices and tooltips become pop-ups
// of the panel (the toolkit knows no parent for them there, and would make them windows of
// their own); the splash, shown before the panel, floats: a tiling compositor would give a
// window of its own a tile of the workspace, and a fixed size makes it float.
bool WaylandBarHost::otherWindowEvent(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose) {
        windowExposed(qobject_cast<QWindow*>(watched));
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (Popup* p = popupOf(widget)) {
        if (type == QEvent::UpdateRequest && !p->PaintQueued) {
            p->PaintQueued = true;
            QTimer::singleShot(0, this, [this, widget] {
                if (Popup* q = popupOf(widget)) {
                    q->PaintQueued = false;
                    paintPopup(*q);
                }
            });
        } else if (type == QEvent::Hide) {
            // Gone from the screen now, from the list later: this may run inside one of
            // the pop-up's own callbacks (a click that chose a menu item).
            p->Surface->Hide();
            p->Widget = nullptr;
            QTimer::singleShot(0, this, [this] {
                std::erase_if(m_popups, [](const auto& q) { return !q->Widget; });
            });
        } else if ((type == QEvent::Move || type == QEvent::Resize) && !p->Grab) {
            showPopup(*p); // a tooltip that moved with the pointer or took new text
        }
        return false;
    }
    if (type != QEvent::Show || !widget->isWindow())
        return false;
    const Qt::WindowType kind = widget->windowType();
    if ((kind == Qt::Popup || kind == Qt::ToolTip) && m_panel->LayerSurface())
        openPopup(widget);
    else if (kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::SplashScreen)
        widget->setFixedSize(widget->size());
    return false;
}

// sway keeps the keyboard with a panel that has it while a window maps, so a dialog opened
// from the bar, or a program started from it, would not get its keys: the panel lets the
// keyboard go, and takes it on demand again when the pointer comes or presses.
void WaylandBarHost::LetKeyboardGo() {
    if (!m_keyboardOnDemand)
        return;
    m_keyboardOnDemand = false;
    m_panel->SetKeyboardInteractive(false);
}

void WaylandBarHost::keyboardOnDemand() {
    if (m_keyboardOnDemand)
        return;
    m_keyboardOnDemand = true;
    m_panel->SetKeyboardInteractive(true);
}

void WaylandBarHost::windowExposed(QWindow* window) {
    if (!window || !window->isExposed() || window == m_bar->windowHandle())
        return;
    const Qt::WindowType type = window->type();
    if (type == Qt::Window || type == Qt::Dialog)
        LetKeyboardGo();
}

WaylandBarHost::Popup* WaylandBarHost::popupOf(QObject* widget) {
    for (const auto& p : m_popups) {
        if (p->Widget == widget)
            return p.get();
    }
    return nullptr;
}

// Before the toolkit maps it (the Show event comes first): the widget stays the toolkit's,
// drawn into a pop-up of the panel.
void WaylandBarHost::openPopup(QWidget* widget) {
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    auto p = std::make_unique<Popup>();
    p->Widget = widget;
    p->Surface = std::make_unique<PopupSurface>(*m_connection);
    p->Grab = widget->windowType() == Qt::Popup;
    Popup* raw = p.get();
    p->Surface->Pointer = [this, raw](const PointerEvent& e) { popupPointer(*raw, e); };
    p->Surface->Key = [this](const KeyEvent& e) { key(e); };
    QPointer<QWidget> guard(widget);
    p->Surface->Dismissed = [guard] {
        if (guard)
            QMetaObject::invokeMethod(guard, &QWidget::close, Qt::QueuedConnection);
    };
    m_popups.push_back(std::move(p));
    showPopup(*raw);
}

void WaylandBarHost::showPopup(Popup& p) {
    // The toolkit placed it on its screen from the bar's place; the panel's surface starts
    // BarPlace() before the bar.
    const BarOffset offset = m_panel->BarPlace();
    const QRect place(p.Widget->geometry().topLeft() - m_bar->geometry().topLeft() +
                          QPoint(offset.X, offset.Y),
                      p.Widget->size());
    if (p.Surface->Show(m_panel->LayerSurface(), place, m_panel->Scale(), p.Grab))
        paintPopup(p);
}

void WaylandBarHost::paintPopup(Popup& p) {
    if (!p.Widget || p.Widget->size().isEmpty())
        return;
    const int scale = m_panel->Scale();
    QImage picture(p.Widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    p.Widget->render(&picture);
    p.Surface->Present(picture);
}

void WaylandBarHost::popupPointer(Popup& p, const PointerEvent& e) {
    QWidget* root = p.Widget;
    if (!root)
        return;
    QWidget* child = root->childAt(e.Position.toPoint());
    QWidget* to = child ? child : root;
    using Kind = PointerEvent::Kind;
    const QEvent::Type type = e.Type == Kind::Press     ? QEvent::MouseButtonPress
                              : e.Type == Kind::Release ? QEvent::MouseButtonRelease
                              : e.Type == Kind::Leave   ? QEvent::Leave
                                                        : QEvent::MouseMove;
    if (e.Type == Kind::Wheel)
        return;
    if (type == QEvent::Leave) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(root, &leave);
        return;
    }
    sendMouseIn(root, root->geometry().topLeft(), type, to, e);
}

// While a menu is open the toolkit gives it the bar's pointer too, as its grab does on X11:
// moves and the release of the press that opened it reach the menu, in its coordinates.
bool WaylandBarHost::toOpenPopup(QEvent::Type type, const PointerEvent& e) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    PointerEvent moved = e;
    moved.Position =
        e.Position + QPointF(m_bar->geometry().topLeft() - popup->geometry().topLeft());
    sendMouseIn(popup, popup->geometry().topLeft(), type, popup, moved);
    return true;
}

// Once the burst of updates of one turn of the event loop is over.
void WaylandBarHost::queuePaint() {
    if (m_paintQueued)
        return;
    m_paintQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_paintQueued = false;
        paint();
    });
}

// The one drawing of the bar: its widgets rendered at the output's scale into the picture
// the panel shows.
void WaylandBarHost::paint() {
    if (!m_panel->Configured() || !m_bar->isVisible() || m_bar->size().isEmpty())
        return;
    const int scale = m_panel->Scale();
    QImage picture(m_bar->size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    m_bar->render(&picture);
    m_panel->Present(picture);
}

void WaylandBarHost::SetPlace(int location, int justification, bool reserveEdge) {
    m_request.Location = location;
    m_request.Justification = justification;
    m_request.ReserveEdge = reserveEdge;
    place();
}

void WaylandBarHost::place() {
    const QRect g = m_bar->geometry();
    QScreen* screen = m_barScreen ? m_barScreen() : nullptr;
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    m_request.Width = g.width();
    m_request.Height = g.height();
    m_request.X = g.x() - origin.x();
    m_request.Y = g.y() - origin.y();
    // The output the bar was laid out on.
    m_panel->SetOutput(screen ? screen->name() : QString());
    m_panel->SetPlacement(m_request);
}

QWidget* WaylandBarHost::widgetAt(QPointF at) const {
    QWidget* child = m_bar->childAt(at.toPoint());
    return child ? child : m_bar;
}

void WaylandBarHost::sendMouse(QEvent::Type type, QWidget* to, const PointerEvent& e) {
    sendMouseIn(m_bar, globalOf(QPointF()), type, to, e);
}

void WaylandBarHost::sendMouseIn(QWidget* root, QPointF origin, QEvent::Type type, QWidget* to,
                                 const PointerEvent& e) {
    if (!to)
        return;
    QMouseEvent event(type, to->mapFrom(root, e.Position), e.Position, e.Position + origin,
                      e.Button, e.Buttons, e.Modifiers);
    event.setTimestamp(e.Time);
    QApplication::sendEvent(to, &event);
}

void WaylandBarHost::hover(QWidget* over, const PointerEvent& e) {
    if (over == m_hover)
        return;
    if (m_hover) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_hover, &leave);
    }
    m_hover = over;
    if (over) {
        const QPointF local = over->mapFrom(m_bar, e.Position);
        QEnterEvent enter(local, e.Position, globalOf(e.Position));
        QApplication::sendEvent(over, &enter);
    }
}

void WaylandBarHost::restTip(QWidget* over, QPointF at) {
    const bool showing = QToolTip::isVisible();
    m_tipWidget = over;
    m_tipAt = at;
    // A tooltip already up follows the pointer at once, as the toolkit's do.
    m_tipTimer.start(
        showing ? 20
                : over->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, over, nullptr));
}

void WaylandBarHost::askTip() {
    if (!m_tipWidget || QApplication::activePopupWidget())
        return;
    QHelpEvent help(QEvent::ToolTip, m_tipWidget->mapFrom(m_bar, m_tipAt).toPoint(),
                    (m_tipAt + QPointF(m_bar->geometry().topLeft())).toPoint());
    QApplication::sendEvent(m_tipWidget, &help);
}

// A second press of the same button soon and near enough, as the toolkit counts it.
bool WaylandBarHost::doubleClick(const PointerEvent& e) {
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = e.Position - m_lastPressAt;
    const bool twice = e.Button == m_lastPress &&
                       e.Time - m_lastPressTime < uint32_t(hints->mouseDoubleClickInterval()) &&
                       moved.manhattanLength() <= hints->mouseDoubleClickDistance();
    // A third press starts counting again.
    m_lastPress = twice ? Qt::NoButton : e.Button;
    m_lastPressTime = e.Time;
    m_lastPressAt = e.Position;
    return twice;
}

void WaylandBarHost::pointer(const PointerEvent& e) {
    using Kind = PointerEvent::Kind;
    switch (e.Type) {
    case Kind::Enter:
        keyboardOnDemand();
        [[fallthrough]];
    case Kind::Motion: {
        if (toOpenPopup(QEvent::MouseMove, e))
            break;
        QWidget* to = m_grab ? m_grab.data() : widgetAt(e.Position);
        if (!m_grab) {
            hover(to, e);
            restTip(to, e.Position);
        }
        sendMouse(QEvent::MouseMove, to, e);
        break;
    }
    case Kind::Leave:
        m_tipTimer.stop();
        m_grab = nullptr;
        hover(nullptr, e);
        QToolTip::hideText();
        break;
    case Kind::Press: {
        m_tipTimer.stop();
        keyboardOnDemand(); // for the next press: this one found the panel without it
        // A press outside an open menu closes it and goes no further, as on X11.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            break;
        }
        QWidget* to = m_grab ? m_grab.data() : widgetAt(e.Position);
        if (!m_grab)
            m_pressOrigin = m_bar->geometry().topLeft();
        m_grab = to;
        const bool twice = doubleClick(e);
        sendMouse(QEvent::MouseButtonPress, to, e);
        if (twice)
            sendMouse(QEvent::MouseButtonDblClick, to, e);
        break;
    }
    case Kind::Release: {
        // The grab ends after the release, which still counts from the press's place.
        QPointer<QWidget> to = m_grab ? m_grab.data() : widgetAt(e.Position);
        if (!toOpenPopup(QEvent::MouseButtonRelease, e))
            sendMouse(QEvent::MouseButtonRelease, to, e);
        if (e.Buttons == Qt::NoButton)
            m_grab = nullptr;
        break;
    }
    case Kind::Wheel: {
        QWidget* to = widgetAt(e.Position);
        QWheelEvent wheel(to->mapFrom(m_bar, e.Position), globalOf(e.Position), QPoint(),
                          e.AngleDelta, e.Buttons, e.Modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(to, &wheel);
        break;
    }
    }
}

// The bar's own shortcuts (F1) are the toolkit's to match on X11, for the active window;
// the panel is never the toolkit's active window, so they are matched here.
bool WaylandBarHost::runShortcut(const KeyEvent& e) {
    const QKeySequence pressed(QKeyCombination(e.Modifiers, e.Key));
    for (QShortcut* s : m_bar->findChildren<QShortcut*>()) {
        if (s->isEnabled() && s->key() == pressed) {
            emit s->activated();
            return true;
        }
    }
    return false;
}

void WaylandBarHost::key(const KeyEvent& e) {
    // An open menu has the keys, as its keyboard grab gives it them on X11; the compositor
    // may leave the focus on the panel.
    QWidget* to = QApplication::activePopupWidget();
    if (!to && e.Pressed && runShortcut(e))
        return;
    if (!to)
        to = m_bar->focusWidget();
    if (!to)
        to = m_bar;
    QKeyEvent event(e.Pressed ? QEvent::KeyPress : QEvent::KeyRelease, e.Key, e.Modifiers,
                    e.Keycode, e.Keysym, 0, e.Text);
    QApplication::sendEvent(to, &event);
}

} // namespace

namespace {

WaylandBarHost* g_host = nullptr;

bool attach(QWidget* bar, std::function<QScreen*()> barScreen, QString* error) {
    if (g_host || !bar)
        return g_host != nullptr;
    auto connection = WaylandConnection::Open(QString(), error);
    if (!connection)
        return false;
    if (!connection->HasLayerShell()) {
        if (error)
            *error = QStringLiteral("the compositor has no layer shell");
        return false;
    }
    g_host = new WaylandBarHost(bar, std::move(connection), std::move(barScreen));
    QObject::connect(g_host, &QObject::destroyed, [] { g_host = nullptr; });
    return true;
}

void setPlace(int location, int justification, bool reserveEdge) {
    if (g_host)
        g_host->SetPlace(location, justification, reserveEdge);
}

void setAbove(bool above) {
    if (g_host)
        g_host->SetAbove(above);
}

void letKeyboardGo() {
    if (g_host)
        g_host->LetKeyboardGo();
}

QByteArray activationToken() {
    return g_host ? g_host->ActivationToken() : QByteArray();
}

const PanelModule kModule = {kPanelModuleVersion, &ProbeCompositor, &attach,         &setPlace,
                             &setAbove,           &letKeyboardGo,   &activationToken};

} // namespace

} // namespace qxbar::wayland

extern "C" __attribute__((visibility("default"))) const qxbar::wayland::PanelModule*
qxbar_wayland_panel_module() {
    return &qxbar::wayland::kModule;
}
