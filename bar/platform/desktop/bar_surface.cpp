// The bar window's surface: the choice of platform at start, and on a layer-shell compositor
// the panel that shows the bar's rendered widgets and feeds them the seat's input.
#include "platform/desktop/bar_surface.h"

#include "platform/wayland/compositor_probe.h"
#include "platform/wayland/panel_surface.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/x11/screens.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qxbar {

namespace {

using namespace wayland;

bool g_panel = false;

class WaylandBarHost : public QObject {
  public:
    WaylandBarHost(QWidget* bar, std::unique_ptr<WaylandConnection> connection);
    void SetPlace(int location, int justification, bool reserveEdge);
    void SetAbove(bool above) { m_panel->SetLayer(above ? PanelLayer::Top : PanelLayer::Bottom); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool otherWindowEvent(QObject* watched, QEvent* event);
    void queuePaint();
    void paint();
    void place();
    void pointer(const PointerEvent& e);
    void key(const KeyEvent& e);
    bool runShortcut(const KeyEvent& e);
    QWidget* widgetAt(QPointF at) const;
    QPointF globalOf(QPointF at) const { return at + QPointF(m_bar->geometry().topLeft()); }
    void sendMouse(QEvent::Type type, QWidget* to, const PointerEvent& e);
    void hover(QWidget* over, const PointerEvent& e);
    bool doubleClick(const PointerEvent& e);

    QWidget* m_bar;
    std::unique_ptr<WaylandConnection> m_connection;
    std::unique_ptr<PanelSurface> m_panel;
    LayerPlacementRequest m_request;
    bool m_paintQueued = false;
    // The widget that took the press keeps the pointer until every button is up, as the
    // toolkit's implicit grab does on X11; the widget under the pointer gets Enter and Leave.
    QPointer<QWidget> m_grab;
    QPointer<QWidget> m_hover;
    Qt::MouseButton m_lastPress = Qt::NoButton;
    uint32_t m_lastPressTime = 0;
    QPointF m_lastPressAt;
};

WaylandBarHost* g_host = nullptr;

WaylandBarHost::WaylandBarHost(QWidget* bar, std::unique_ptr<WaylandConnection> connection)
    : QObject(bar), m_bar(bar), m_connection(std::move(connection)) {
    // The toolkit keeps the window as its own (geometry, visibility, updates) but never maps
    // it: what shows is the panel below.
    m_bar->setAttribute(Qt::WA_DontShowOnScreen);
    m_bar->installEventFilter(this);
    // For the pop-up windows the toolkit shows beside the bar (below).
    qApp->installEventFilter(this);
    m_connection->SetCursorTheme(qgetenv("XCURSOR_THEME"),
                                 qEnvironmentVariableIntValue("XCURSOR_SIZE"));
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

// The toolkit's own windows beside the panel. Its menus, notices and the splash are no pop-ups
// of the panel (which the toolkit does not know as a window), so a tiling compositor would
// give them a tile of the workspace: a fixed size makes them float. Tooltips would come and
// go as such windows with every move of the pointer, so the bar shows none here.
bool WaylandBarHost::otherWindowEvent(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ToolTip)
        return widget == m_bar || m_bar->isAncestorOf(widget);
    if (event->type() != QEvent::Show || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        widget->setFixedSize(widget->size());
    return false;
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
    QScreen* screen = CurrentBarScreen().Screen;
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
    if (!to)
        return;
    QMouseEvent event(type, to->mapFrom(m_bar, e.Position), e.Position, globalOf(e.Position),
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
    case Kind::Motion: {
        QWidget* to = m_grab ? m_grab.data() : widgetAt(e.Position);
        if (!m_grab)
            hover(to, e);
        sendMouse(QEvent::MouseMove, to, e);
        break;
    }
    case Kind::Leave:
        m_grab = nullptr;
        hover(nullptr, e);
        QToolTip::hideText();
        break;
    case Kind::Press: {
        // A press outside an open menu closes it and goes no further, as on X11.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            break;
        }
        QWidget* to = m_grab ? m_grab.data() : widgetAt(e.Position);
        m_grab = to;
        const bool twice = doubleClick(e);
        sendMouse(QEvent::MouseButtonPress, to, e);
        if (twice)
            sendMouse(QEvent::MouseButtonDblClick, to, e);
        break;
    }
    case Kind::Release: {
        QWidget* to = m_grab ? m_grab.data() : widgetAt(e.Position);
        if (e.Buttons == Qt::NoButton)
            m_grab = nullptr;
        sendMouse(QEvent::MouseButtonRelease, to, e);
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

BarPlatformChoice ChooseBarPlatform() {
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty() || (!asked.isEmpty() && !asked.startsWith("wayland")))
        return {};
    const CompositorProbe probe = ProbeCompositor(display);
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (probe.Reachable && probe.LayerShell) {
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        g_panel = true;
        return {};
    }
    const QString where = QString::fromLocal8Bit(display);
    if (x11)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (probe.Reachable)
        return {x11, x11 ? QStringLiteral("the Wayland compositor offers no layer shell "
                                          "(zwlr_layer_shell_v1): the bar runs through XWayland "
                                          "as an X11 panel")
                         : QStringLiteral("the Wayland compositor offers no layer shell "
                                          "(zwlr_layer_shell_v1), and no X display (DISPLAY) is "
                                          "set to run on through XWayland")};
    return {x11, x11 ? QStringLiteral("no Wayland compositor at \"%1\" (%2): the bar runs on the "
                                      "X display %3")
                           .arg(where, probe.Error, qEnvironmentVariable("DISPLAY"))
                     : QStringLiteral("no Wayland compositor at \"%1\" (%2), and no X display "
                                      "(DISPLAY) is set")
                           .arg(where, probe.Error)};
}

bool BarOnWaylandPanel() {
    return g_panel;
}

void AttachBarSurface(QWidget* bar) {
    if (!g_panel || g_host || !bar)
        return;
    QString error;
    auto connection = WaylandConnection::Open(QString(), &error);
    if (!connection || !connection->HasLayerShell()) {
        std::fprintf(
            stderr, "qxbar: the bar shows as an ordinary window: %s\n",
            qPrintable(connection ? QStringLiteral("the compositor has no layer shell") : error));
        return;
    }
    g_host = new WaylandBarHost(bar, std::move(connection));
    QObject::connect(g_host, &QObject::destroyed, [] { g_host = nullptr; });
}

void SetBarSurfacePlace(int location, int justification, bool reserveEdge) {
    if (g_host)
        g_host->SetPlace(location, justification, reserveEdge);
}

void SetBarSurfaceAbove(bool above) {
    if (g_host)
        g_host->SetAbove(above);
}

} // namespace qxbar
