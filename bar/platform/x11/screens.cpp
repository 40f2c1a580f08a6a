// Monitors, other panels' reservations and the screen area of the bar.
#include "platform/x11/screens.h"

#include "platform/x11/i3_dock_strip.h"

#include "platform/x11/windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <qpa/qplatformscreen.h>
#include <xcb/xcb.h>

namespace qxbar {

Strut WholeEdgeStrut(int32_t left, int32_t right, int32_t top, int32_t bottom, QSize root) {
    Strut s;
    s.Left = left;
    s.Right = right;
    s.Top = top;
    s.Bottom = bottom;
    s.LeftStartY = s.RightStartY = 0;
    s.LeftEndY = s.RightEndY = root.height() - 1;
    s.TopStartX = s.BottomStartX = 0;
    s.TopEndX = s.BottomEndX = root.width() - 1;
    return s;
}

const MonitorInfo* ChooseMonitor(const std::vector<MonitorInfo>& monitors, const QString& name) {
    if (monitors.empty())
        return nullptr;
    auto named = [&](const MonitorInfo& m) { return !name.isEmpty() && m.Name == name; };
    if (auto it = std::find_if(monitors.begin(), monitors.end(), named); it != monitors.end())
        return &*it;
    auto primary = [](const MonitorInfo& m) { return m.Primary; };
    if (auto it = std::find_if(monitors.begin(), monitors.end(), primary); it != monitors.end())
        return &*it;
    return &monitors.front();
}

// Cuts one edge band off the area when the band reaches into the monitor and enough is left.
static void cut(QRect& area, const QRect& monitor, const QRect& band, int edge) {
    if (band.isEmpty() || !band.intersects(monitor))
        return;
    QRect next = area;
    switch (edge) {
    case 0:
        next.setLeft(std::max(area.left(), band.right() + 1));
        break;
    case 1:
        next.setRight(std::min(area.right(), band.left() - 1));
        break;
    case 2:
        next.setTop(std::max(area.top(), band.bottom() + 1));
        break;
    default:
        next.setBottom(std::min(area.bottom(), band.top() - 1));
        break;
    }
    if (next.width() >= kMinimumScreenSide && next.height() >= kMinimumScreenSide)
        area = next;
}

QRect ScreenArea(const QRect& monitor, QSize root, const std::vector<Strut>& struts) {
    QRect area = monitor;
    const int W = root.width(), H = root.height();
    for (const Strut& s : struts) {
        if (s.Left > 0)
            cut(area, monitor, QRect(QPoint(0, s.LeftStartY), QPoint(s.Left - 1, s.LeftEndY)), 0);
        if (s.Right > 0)
            cut(area, monitor,
                QRect(QPoint(W - s.Right, s.RightStartY), QPoint(W - 1, s.RightEndY)), 1);
        if (s.Top > 0)
            cut(area, monitor, QRect(QPoint(s.TopStartX, 0), QPoint(s.TopEndX, s.Top - 1)), 2);
        if (s.Bottom > 0)
            cut(area, monitor,
                QRect(QPoint(s.BottomStartX, H - s.Bottom), QPoint(s.BottomEndX, H - 1)), 3);
    }
    return area;
}

Strut UnexplainedReservation(const QRect& workarea, const QRect& desktop, QSize root,
                             const Strut& known, const Strut& learnt) {
    if (workarea.isEmpty())
        return learnt;
    // Window managers give the work area within the monitors, not the root: the root's
    // parts beyond the monitors are no panel's.
    const int32_t gapLeft = desktop.left(), gapTop = desktop.top();
    const int32_t gapRight = root.width() - 1 - desktop.right();
    const int32_t gapBottom = root.height() - 1 - desktop.bottom();
    auto edge = [](int32_t fromWorkarea, int32_t gap, int32_t ownEdge, int32_t learntEdge) {
        fromWorkarea = std::max(0, fromWorkarea);
        ownEdge = std::max(0, ownEdge - gap);
        learntEdge = std::max(0, learntEdge - gap);
        const int32_t r =
            fromWorkarea > ownEdge ? fromWorkarea : std::min(learntEdge, fromWorkarea);
        return r > 0 ? r + gap : 0;
    };
    return WholeEdgeStrut(
        edge(workarea.left() - desktop.left(), gapLeft, known.Left, learnt.Left),
        edge(desktop.right() - workarea.right(), gapRight, known.Right, learnt.Right),
        edge(workarea.top() - desktop.top(), gapTop, known.Top, learnt.Top),
        edge(desktop.bottom() - workarea.bottom(), gapBottom, known.Bottom, learnt.Bottom), root);
}

bool OnSomeMonitor(const std::vector<MonitorInfo>& monitors, QPoint point) {
    return std::any_of(monitors.begin(), monitors.end(),
                       [&](const MonitorInfo& m) { return m.Geometry.contains(point); });
}

Strut DockStrut(int location, const QRect& w, const QRect& monitor, QSize root) {
    Strut s;
    const int W = root.width(), H = root.height();
    switch (location) {
    case 1:
        if (monitor.top() == 0)
            s.Top = w.bottom() + 1, s.TopStartX = w.left(), s.TopEndX = w.right();
        break;
    case 2:
        if (monitor.right() == W - 1)
            s.Right = W - w.left(), s.RightStartY = w.top(), s.RightEndY = w.bottom();
        break;
    case 3:
        if (monitor.bottom() == H - 1)
            s.Bottom = H - w.top(), s.BottomStartX = w.left(), s.BottomEndX = w.right();
        break;
    case 4:
        if (monitor.left() == 0)
            s.Left = w.right() + 1, s.LeftStartY = w.top(), s.LeftEndY = w.bottom();
        break;
    default:
        break;
    }
    return s;
}

// --- The live desktop ---

namespace {

struct LiveState {
    QString monitorName;
    uint32_t ownWindow = 0;
    int dockLocation = 0; // the edge the bar reserves: 1 top, 2 right, 3 bottom, 4 left; 0 none
    Strut own, learnt;
    // The bar's recent struts: a window manager's work area may still reflect any of them.
    std::deque<std::pair<std::chrono::steady_clock::time_point, Strut>> recent;
    std::optional<BarScreen> cached;
    QSize root; // the root's size when the cached screen was worked out
    bool learningHeld = false;
};

constexpr std::chrono::milliseconds kStaleWorkarea{2000};
// A window manager can lag behind monitor changes: a work area it worked out for monitors
// that have gone since would be learnt as a panel, and the bar's strut on top of it keeps
// it learnt. So nothing is learnt until monitors and work area have been quiet this long.
constexpr int kLearnQuietMilliseconds = 1000;

LiveState& live() {
    static LiveState state;
    return state;
}

struct Reservations {
    std::vector<Strut> others;
    QRect workarea;
};

QSize rootSize(xcb_connection_t* c, xcb_get_geometry_cookie_t cookie) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, cookie, nullptr);
    QSize size = g ? QSize(g->width, g->height) : QSize();
    std::free(g);
    return size;
}

// One round trip for the root's size and the client list, one for all their struts together.
// The children of the root's children: the clients a reparenting window manager framed.
std::vector<uint32_t> framedWindows(xcb_connection_t* c, xcb_window_t root) {
    std::vector<uint32_t> framed;
    xcb_query_tree_reply_t* top = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!top)
        return framed;
    const xcb_window_t* frames = xcb_query_tree_children(top);
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (int i = 0; i < xcb_query_tree_children_length(top); ++i)
        cookies.push_back(xcb_query_tree(c, frames[i]));
    std::free(top);
    for (const xcb_query_tree_cookie_t& cookie : cookies)
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, cookie, nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            framed.insert(framed.end(), children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
    return framed;
}

Reservations readReservations(xcb_connection_t* c, QSize& root) {
    Reservations r;
    const xcb_window_t rootWindow = XRootWindow(c);
    auto cardinals = [&](xcb_get_property_reply_t* reply) {
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    };
    auto ask = [&](xcb_window_t w, const char* name, uint32_t length) {
        return xcb_get_property(c, 0, w, XAtom(c, name), XCB_ATOM_ANY, 0, length);
    };
    // The connection's setup keeps the size the root had at connection time.
    const auto geometryCookie = xcb_get_geometry(c, rootWindow);
    const auto listCookie = ask(rootWindow, "_NET_CLIENT_LIST", 4096);
    const auto areaCookie = ask(rootWindow, "_NET_WORKAREA", 4 * 64);
    const auto desktopCookie = ask(rootWindow, "_NET_CURRENT_DESKTOP", 1);
    root = rootSize(c, geometryCookie);
    const std::vector<uint32_t> clients = cardinals(xcb_get_property_reply(c, listCookie, nullptr));
    const std::vector<uint32_t> area = cardinals(xcb_get_property_reply(c, areaCookie, nullptr));
    const std::vector<uint32_t> desktop =
        cardinals(xcb_get_property_reply(c, desktopCookie, nullptr));
    const std::size_t index = desktop.empty() ? 0 : desktop[0];
    if (area.size() >= 4 * (index + 1))
        r.workarea = QRect(int(area[4 * index]), int(area[4 * index + 1]), int(area[4 * index + 2]),
                           int(area[4 * index + 3]));
    else if (area.size() >= 4)
        r.workarea = QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));

    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    for (uint32_t w : clients)
        if (w != live().ownWindow)
            cookies.emplace_back(ask(w, "_NET_WM_STRUT_PARTIAL", 12), ask(w, "_NET_WM_STRUT", 4));
    // i3 lists no dock in _NET_CLIENT_LIST and keeps floating windows off no strut: i3bar's
    // area is found in the frames i3 puts every client in, so the bar keeps clear of it.
    const std::size_t clientStruts = cookies.size();
    if (RunningWindowManager() == WindowManagerKind::I3)
        for (uint32_t w : framedWindows(c, rootWindow))
            if (w != live().ownWindow && w != I3DockStripWindow() &&
                std::find(clients.begin(), clients.end(), w) == clients.end())
                cookies.emplace_back(ask(w, "_NET_WM_STRUT_PARTIAL", 12),
                                     ask(w, "_NET_WM_STRUT", 4));
    for (std::size_t at = 0; at < cookies.size(); ++at) {
        auto& [partialCookie, plainCookie] = cookies[at];
        const std::vector<uint32_t> p =
            cardinals(xcb_get_property_reply(c, partialCookie, nullptr));
        const std::vector<uint32_t> s = cardinals(xcb_get_property_reply(c, plainCookie, nullptr));
        // Values beyond the root are garbage: clamped, they can at most claim the whole edge.
        auto v = [&](const std::vector<uint32_t>& from, std::size_t i, int limit) {
            return int32_t(std::min<uint32_t>(from[i], uint32_t(limit)));
        };
        const int W = root.width(), H = root.height();
        if (p.size() == 12) {
            Strut t;
            t.Left = v(p, 0, W), t.Right = v(p, 1, W), t.Top = v(p, 2, H), t.Bottom = v(p, 3, H);
            t.LeftStartY = v(p, 4, H), t.LeftEndY = v(p, 5, H);
            t.RightStartY = v(p, 6, H), t.RightEndY = v(p, 7, H);
            t.TopStartX = v(p, 8, W), t.TopEndX = v(p, 9, W);
            t.BottomStartX = v(p, 10, W), t.BottomEndX = v(p, 11, W);
            r.others.push_back(t);
        } else if (s.size() == 4) {
            r.others.push_back(
                WholeEdgeStrut(v(s, 0, W), v(s, 1, W), v(s, 2, H), v(s, 3, H), root));
        } else {
            continue;
        }
        // i3 puts the dock it got last outermost: on the edge the bar's own strip holds, the
        // bar is at the edge itself and i3's other docks there move inwards.
        if (at >= clientStruts && live().dockLocation == 1)
            r.others.back().Top = 0;
        if (at >= clientStruts && live().dockLocation == 3)
            r.others.back().Bottom = 0;
    }
    return r;
}

// Each edge of into at least as wide as that edge of by.
void widen(Strut& into, const Strut& by) {
    into.Left = std::max(into.Left, by.Left);
    into.Right = std::max(into.Right, by.Right);
    into.Top = std::max(into.Top, by.Top);
    into.Bottom = std::max(into.Bottom, by.Bottom);
}

// Native (X server) pixels of a screen, with Qt's logical ones beside them.
QRect nativeGeometry(QScreen* screen) {
    return screen->handle() ? screen->handle()->geometry() : screen->geometry();
}

QRect toLogical(QScreen* screen, const QRect& native) {
    const QRect n = nativeGeometry(screen), l = screen->geometry();
    const qreal ratio = n.width() > 0 ? qreal(l.width()) / n.width() : 1.0;
    return QRect(l.x() + int((native.x() - n.x()) * ratio),
                 l.y() + int((native.y() - n.y()) * ratio), int(native.width() * ratio),
                 int(native.height() * ratio));
}

BarScreen computeBarScreen() {
    BarScreen result;
    std::vector<MonitorInfo> native;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : screens)
        native.push_back({s->name(), nativeGeometry(s), s == primary});
    const MonitorInfo* chosen = ChooseMonitor(native, live().monitorName);
    if (!chosen)
        return result;
    result.Screen = screens[int(chosen - native.data())];
    QRect area = chosen->Geometry;
    if (xcb_connection_t* c = XConnection()) {
        QSize& root = live().root;
        Reservations r = readReservations(c, root);
        // The window manager may not have seen the last changes of the bar's own strut yet.
        Strut known = live().own;
        for (const auto& [when, strut] : live().recent)
            widen(known, strut);
        for (const Strut& s : r.others)
            widen(known, s);
        QRect desktop;
        for (const MonitorInfo& m : native)
            desktop |= m.Geometry;
        if (!live().learningHeld)
            live().learnt = UnexplainedReservation(r.workarea, desktop, root, known, live().learnt);
        r.others.push_back(live().learnt);
        area = ScreenArea(chosen->Geometry, root, r.others);
    }
    result.Area = toLogical(result.Screen, area);
    return result;
}

} // namespace

std::vector<MonitorInfo> Monitors() {
    std::vector<MonitorInfo> list;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens())
        list.push_back({s->name(), s->geometry(), s == primary});
    return list;
}

BarScreen CurrentBarScreen() {
    if (!live().cached)
        live().cached = computeBarScreen();
    // A screen Qt has just removed must not be used.
    if (live().cached->Screen && !QGuiApplication::screens().contains(live().cached->Screen))
        live().cached = computeBarScreen();
    return *live().cached;
}

void InvalidateBarScreen() {
    live().cached.reset();
}

void SetBarMonitorName(const QString& name) {
    if (live().monitorName != name)
        live().cached.reset();
    live().monitorName = name;
}

void SetOwnPanelWindow(uint32_t window) {
    live().ownWindow = window;
}

void SetOwnDockLocation(int location) {
    if (live().dockLocation != location)
        live().cached.reset();
    live().dockLocation = location;
}

void SetOwnReservation(const Strut& strut) {
    const auto now = std::chrono::steady_clock::now();
    auto& recent = live().recent;
    while (!recent.empty() && now - recent.front().first > kStaleWorkarea)
        recent.pop_front();
    if (!(strut == live().own))
        recent.emplace_back(now, live().own);
    live().own = strut;
}

Strut BarReservation(int location, const QRect& window) {
    xcb_connection_t* c = XConnection();
    const BarScreen bar = CurrentBarScreen();
    if (!c || !bar.Screen)
        return {};
    const QRect n = nativeGeometry(bar.Screen), l = bar.Screen->geometry();
    const qreal ratio = l.width() > 0 ? qreal(n.width()) / l.width() : 1.0;
    const QRect nativeWindow(n.x() + int((window.x() - l.x()) * ratio),
                             n.y() + int((window.y() - l.y()) * ratio), int(window.width() * ratio),
                             int(window.height() * ratio));
    return DockStrut(location, nativeWindow, n, live().root);
}

// Short enough that a resolution change moves the bar at once, long enough to take a
// burst of events (a monitor added: output, crtc and screen notifications) as one change.
static constexpr int kSettleMilliseconds = 25;

ScreenChangeWatcher::ScreenChangeWatcher(QObject* parent) : QObject(parent) {
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMilliseconds);
    connect(m_settle, &QTimer::timeout, this, [this] {
        InvalidateBarScreen();
        emit changed();
    });
    m_learn = new QTimer(this);
    m_learn->setSingleShot(true);
    m_learn->setInterval(kLearnQuietMilliseconds);
    connect(m_learn, &QTimer::timeout, this, [this] {
        live().learningHeld = false;
        poke(); // the bar looks again, now learning
    });
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        monitorsChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenChangeWatcher::monitorsChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this,
            &ScreenChangeWatcher::monitorsChanged);
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    if (xcb_connection_t* c = XConnection()) {
        m_randrQuery = xcb_query_extension(c, 5, "RANDR").sequence;
        app->installNativeEventFilter(this);
    }
}

ScreenChangeWatcher::~ScreenChangeWatcher() {
    if (xcb_connection_t* c = XConnection(); c && m_randrQuery != 0)
        xcb_discard_reply(c, m_randrQuery);
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void ScreenChangeWatcher::watch(QScreen* screen) {
    // Not the available geometry: it follows the work area, which the bar's own strut changes.
    connect(screen, &QScreen::geometryChanged, this, &ScreenChangeWatcher::monitorsChanged);
}

void ScreenChangeWatcher::poke() {
    InvalidateBarScreen();
    m_settle->start();
}

void ScreenChangeWatcher::monitorsChanged() {
    live().learningHeld = true;
    m_learn->start();
    poke();
}

bool ScreenChangeWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<xcb_generic_event_t*>(message);
    const int type = event->response_type & 0x7f;
    if (m_randrQuery != 0) {
        if (xcb_connection_t* c = XConnection()) {
            xcb_query_extension_reply_t* r =
                xcb_query_extension_reply(c, xcb_query_extension_cookie_t{m_randrQuery}, nullptr);
            if (r && r->present)
                m_randrFirstEvent = r->first_event;
            std::free(r);
        }
        m_randrQuery = 0;
    }
    // The work area a window manager updates after a monitor change or for its own panel;
    // the client list when a panel comes or goes (its strut may leave the work area as the
    // bar's own strut keeps it).
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        xcb_connection_t* c = XConnection();
        if (c && p->window == XRootWindow(c) &&
            (p->atom == XAtom(c, "_NET_WORKAREA") || p->atom == XAtom(c, "_NET_CLIENT_LIST"))) {
            // Still catching up with a monitor change: the quiet starts again.
            if (live().learningHeld)
                monitorsChanged();
            else
                poke();
        }
        return false;
    }
    if (m_randrFirstEvent < 0)
        return false;
    // Screen change notify and the RandR notify (crtc, output) that follows it.
    if (type == m_randrFirstEvent || type == m_randrFirstEvent + 1)
        monitorsChanged();
    return false;
}

} // namespace qxbar
