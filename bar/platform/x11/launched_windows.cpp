// Applying a launch's run mode and placement to the started program's first window (X11).
#include "platform/x11/launched_windows.h"

#include "platform/x11/client_windows.h"
#include "platform/x11/windows.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

constexpr uint32_t kWindowMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

struct Wait {
    LaunchedWindowRequest request;
    QDeadlineTimer deadline;
};

struct Watched {
    uint32_t originalMask = 0;
    qint64 pid = -1; // from _NET_WM_PID, else the X-Resource client pid
    QByteArray startupId;
    bool mapped = false;
};

class LaunchedWindows : public QObject, public QAbstractNativeEventFilter {
  public:
    static LaunchedWindows& instance() {
        static LaunchedWindows* one = new LaunchedWindows; // lives as long as the process
        return *one;
    }

    void add(const LaunchedWindowRequest& request);
    int pending() const { return int(m_waits.size()); }
    int m_timeout = 10000;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

  private:
    LaunchedWindows() {
        m_expiry.setSingleShot(true);
        connect(&m_expiry, &QTimer::timeout, this, &LaunchedWindows::expire);
    }
    bool activate();
    void deactivate();
    void expire();
    void consider(xcb_window_t window);
    void considerExisting();
    void readIdentity(xcb_window_t window, Watched& watched);
    void tryApply(xcb_window_t window);
    void apply(xcb_window_t window, const LaunchedWindowRequest& request);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[5]);
    void restoreMask(xcb_window_t window, uint32_t mask);
    void armExpiry();
    xcb_atom_t atom(const char* name);
    bool wmSupports(xcb_atom_t feature);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint32_t m_rootMask = 0;
    bool m_active = false;
    std::vector<Wait> m_waits;
    std::unordered_map<xcb_window_t, Watched> m_watched;
    QTimer m_expiry;
};

xcb_atom_t LaunchedWindows::atom(const char* name) {
    return XAtom(m_connection, name);
}

void LaunchedWindows::add(const LaunchedWindowRequest& request) {
    for (Wait& wait : m_waits) {
        if (wait.request.pid != request.pid)
            continue;
        if (request.windowStyle != 1)
            wait.request.windowStyle = request.windowStyle;
        if (request.place) {
            wait.request.place = true;
            wait.request.rect = request.rect;
        }
        if (wait.request.startupId.isEmpty())
            wait.request.startupId = request.startupId;
        return;
    }
    if (!activate())
        return;
    m_waits.push_back({request, QDeadlineTimer(m_timeout)});
    considerExisting();
    armExpiry();
}

// A busy machine can let the child map its window before the wait listened for new
// windows: those already there, managed (_NET_CLIENT_LIST) or not (root's children), count.
void LaunchedWindows::considerExisting() {
    std::vector<xcb_window_t> windows;
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        windows.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    if (xcb_get_property_reply_t* list = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0,
                             4096),
            nullptr)) {
        if (list->format == 32) {
            const auto* clients = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
            windows.insert(windows.end(), clients,
                           clients + xcb_get_property_value_length(list) / 4);
        }
        std::free(list);
    }
    for (xcb_window_t window : windows) {
        if (m_waits.empty())
            break;
        consider(window);
    }
}

// Listens for new top-level windows only while a wait is pending: the idle bar gets no
// events from other programs' windows.
bool LaunchedWindows::activate() {
    if (m_active)
        return true;
    m_connection = XConnection();
    if (!m_connection)
        return false;
    m_root = XRootWindow(m_connection);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr);
    if (!attributes)
        return false;
    m_rootMask = attributes->your_event_mask; // Qt's own selection, given back afterwards
    std::free(attributes);
    const uint32_t mask = m_rootMask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_active = true;
    return true;
}

void LaunchedWindows::deactivate() {
    if (!m_active)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &m_rootMask);
    for (const auto& [window, watched] : m_watched)
        restoreMask(window, watched.originalMask);
    m_watched.clear();
    xcb_flush(m_connection);
    m_expiry.stop();
    m_active = false;
}

void LaunchedWindows::restoreMask(xcb_window_t window, uint32_t mask) {
    // The window may be gone by now: the error is dropped instead of reaching Qt's log.
    xcb_discard_reply(m_connection, xcb_change_window_attributes_checked(m_connection, window,
                                                                         XCB_CW_EVENT_MASK, &mask)
                                        .sequence);
}

void LaunchedWindows::armExpiry() {
    if (m_waits.empty()) {
        deactivate();
        return;
    }
    qint64 next = m_waits.front().deadline.remainingTime();
    for (const Wait& wait : m_waits)
        next = std::min(next, wait.deadline.remainingTime());
    m_expiry.start(int(std::max<qint64>(next, 0)));
}

void LaunchedWindows::expire() {
    std::erase_if(m_waits, [](const Wait& wait) { return wait.deadline.hasExpired(); });
    armExpiry();
}

void LaunchedWindows::readIdentity(xcb_window_t window, Watched& watched) {
    const WindowIdentity identity = ReadWindowIdentities(m_connection, {window}).front();
    watched.pid = identity.pid;
    watched.startupId = identity.startupId;
}

// A new top-level window: watch its properties and its mapping until the waits end.
void LaunchedWindows::consider(xcb_window_t window) {
    if (m_watched.count(window))
        return;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    if (!attributes)
        return;
    Watched watched;
    watched.originalMask = attributes->your_event_mask;
    watched.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    const bool overrideRedirect = attributes->override_redirect;
    std::free(attributes);
    if (overrideRedirect)
        return; // menus and tooltips are never a program's main window
    const uint32_t mask = watched.originalMask | kWindowMask;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // A map between the first read and the selection sends us no MapNotify: the state is
    // read again behind the selection.
    const auto again = xcb_get_window_attributes(m_connection, window);
    readIdentity(window, watched);
    if (xcb_get_window_attributes_reply_t* now =
            xcb_get_window_attributes_reply(m_connection, again, nullptr)) {
        watched.mapped = now->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(now);
    }
    m_watched.emplace(window, watched);
    tryApply(window);
}

void LaunchedWindows::tryApply(xcb_window_t window) {
    auto found = m_watched.find(window);
    if (found == m_watched.end() || !found->second.mapped)
        return;
    const Watched& watched = found->second;
    for (auto it = m_waits.begin(); it != m_waits.end(); ++it) {
        const LaunchedWindowRequest& request = it->request;
        const bool byPid = watched.pid > 0 && watched.pid == request.pid;
        const bool byId = !request.startupId.isEmpty() && watched.startupId == request.startupId;
        if (!byPid && !byId)
            continue;
        const LaunchedWindowRequest matched = request;
        m_waits.erase(it);
        apply(window, matched);
        armExpiry();
        return;
    }
}

void LaunchedWindows::sendToRoot(xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[5]) {
    SendToWindowManager(m_connection, window, type, data);
}

bool LaunchedWindows::wmSupports(xcb_atom_t feature) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool supported = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !supported; ++i)
            supported = atoms[i] == feature;
    }
    std::free(reply);
    return supported;
}

void LaunchedWindows::apply(xcb_window_t window, const LaunchedWindowRequest& request) {
    if (request.windowStyle == 2) {
        sendToRoot(window, atom("WM_CHANGE_STATE"), {3 /* IconicState */, 0, 0, 0, 0});
    } else if (request.windowStyle == 3) {
        sendToRoot(window, atom("_NET_WM_STATE"),
                   {1 /* add */, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                    atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2 /* user's request */, 0});
    }
    if (request.place) {
        // The rectangle is the whole window with its frame, as Windows placed windows.
        uint32_t extents[4] = {0, 0, 0, 0}; // left, right, top, bottom
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL,
                             0, 4),
            nullptr);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16)
            std::memcpy(extents, xcb_get_property_value(reply), sizeof extents);
        std::free(reply);
        const QRect& r = request.rect;
        const uint32_t width =
            uint32_t(std::max<qint64>(1, qint64(r.width()) - extents[0] - extents[1]));
        const uint32_t height =
            uint32_t(std::max<qint64>(1, qint64(r.height()) - extents[2] - extents[3]));
        if (wmSupports(atom("_NET_MOVERESIZE_WINDOW"))) {
            const uint32_t flags = 1 /* NorthWest */ | (0xF << 8) | (2 << 12);
            sendToRoot(window, atom("_NET_MOVERESIZE_WINDOW"),
                       {flags, uint32_t(r.x()), uint32_t(r.y()), width, height});
        } else {
            const uint32_t values[4] = {uint32_t(r.x()), uint32_t(r.y()), width, height};
            xcb_configure_window(m_connection, window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
    }
    xcb_flush(m_connection);
}

bool LaunchedWindows::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || !m_active)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
        if (e->parent == m_root && !e->override_redirect)
            consider(e->window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        auto it = m_watched.find(e->window);
        if (it != m_watched.end() &&
            (e->atom == atom("_NET_WM_PID") || e->atom == atom("_NET_STARTUP_ID"))) {
            readIdentity(e->window, it->second);
            tryApply(e->window);
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        auto it = m_watched.find(e->window);
        if (it != m_watched.end()) {
            it->second.mapped = true;
            tryApply(e->window);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        m_watched.erase(e->window);
        break;
    }
    default:
        break;
    }
    return false; // Qt sees every event as usual
}

} // namespace

void WatchLaunchedWindow(const LaunchedWindowRequest& request) {
    if (request.windowStyle == 1 && !request.place)
        return; // a normal window needs nothing
    LaunchedWindows::instance().add(request);
}

int PendingWindowWaits() {
    return LaunchedWindows::instance().pending();
}

void SetWindowWaitTimeout(int milliseconds) {
    LaunchedWindows::instance().m_timeout = milliseconds;
}

} // namespace qxbar
