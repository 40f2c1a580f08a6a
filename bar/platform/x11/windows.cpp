// EWMH requests for the bar's own window over xcb, and the shared X helpers.
#include "platform/x11/windows.h"

#include "platform/x11/i3_dock_strip.h"
#include "platform/x11/screens.h"

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <qpa/qplatformwindow_p.h>
#include <string>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

namespace qxbar {

// The bar's window is driven partly through Qt and partly by raw X requests on the connection Qt
// already holds. The operations start by fetching that connection; without one they do nothing, or
// fall back to Qt's own calls and the geometry and visibility Qt reports. Requests only queue up
// in xcb's buffer, so an operation ends with a flush, while a query pushes the queue out by
// waiting for its reply. What lasts between calls is the atom cache and a property on the widget
// holding the wish to stay above.
xcb_connection_t* XConnection() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool OnX11() {
    return XConnection() != nullptr;
}

// Needs a live connection, so callers test XConnection first. It takes the root of the first
// screen the server lists.
uint32_t XRootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The atoms the bar asks about before its first paint, interned in one round trip rather
// than one each.
static const char* const kKnownAtoms[] = {"UTF8_STRING",
                                          "WM_DELETE_WINDOW",
                                          "_NET_ACTIVE_WINDOW",
                                          "_NET_CLIENT_LIST",
                                          "_NET_CURRENT_DESKTOP",
                                          "_NET_SUPPORTING_WM_CHECK",
                                          "_NET_WM_DESKTOP",
                                          "_NET_WM_NAME",
                                          "_NET_WM_STATE",
                                          "_NET_WM_STATE_ABOVE",
                                          "_NET_WM_STATE_SKIP_PAGER",
                                          "_NET_WM_STATE_SKIP_TASKBAR",
                                          "_NET_WM_STATE_STICKY",
                                          "_NET_WM_STRUT",
                                          "_NET_WM_STRUT_PARTIAL",
                                          "_NET_WM_WINDOW_TYPE",
                                          "_NET_WM_WINDOW_TYPE_SPLASH",
                                          "_NET_WORKAREA"};

// Answers from a cache that is filled with the known atoms on first use; another name costs one
// round trip the first time. The cache has no lock, so calls belong on one thread.
uint32_t XAtom(xcb_connection_t* c, const char* name) {
    static xcb_connection_t* cachedFor = nullptr;
    static std::unordered_map<std::string, xcb_atom_t> cache;
    // The 0 (not "only if it exists") makes the server create a missing atom, so XCB_ATOM_NONE
    // comes back only when the request failed.
    auto intern = [c](const char* n) { return xcb_intern_atom(c, 0, uint16_t(std::strlen(n)), n); };
    auto take = [c](xcb_intern_atom_cookie_t cookie) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    // Atom numbers belong to one server, so a different connection empties the cache before
    // anything is looked up.
    if (cachedFor != c) {
        cache.clear();
        cachedFor = c;
        xcb_intern_atom_cookie_t cookies[std::size(kKnownAtoms)];
        // Send everything first, then collect in the loop below. Joining the two loops would wait
        // for each reply before the next request, 18 round trips instead of one.
        for (std::size_t i = 0; i < std::size(kKnownAtoms); ++i)
            cookies[i] = intern(kKnownAtoms[i]);
        for (std::size_t i = 0; i < std::size(kKnownAtoms); ++i)
            cache.emplace(kKnownAtoms[i], take(cookies[i]));
    }
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    const xcb_atom_t a = take(intern(name));
    // A failed answer is kept as well, so that name stays XCB_ATOM_NONE until the connection
    // changes.
    cache.emplace(name, a);
    return a;
}

// The event is sent to the root window, with the substructure masks a window manager listens on,
// while ev.window names the window it is about. The caller flushes, so several requests can leave
// together.
void SendToWindowManager(xcb_connection_t* c, uint32_t window, uint32_t type,
                         const uint32_t (&data)[5]) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    std::memcpy(ev.data.data32, data, sizeof data);
    xcb_send_event(c, 0, XRootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

// Name of the dynamic property that remembers the wish on the widget itself, so it lives as long
// as the widget and needs no table here.
static const char* const kAbove = "qxbarAbove";

static void requestAbove(QWidget* window, bool above) {
    xcb_connection_t* c = XConnection();
    if (!c)
        return;
    const auto id = uint32_t(window->winId());
    SendToWindowManager(c, id, XAtom(c, "_NET_WM_STATE"),
                        {above ? 1u : 0u /* add, remove */, XAtom(c, "_NET_WM_STATE_ABOVE"), 0,
                         1 /* from an application */, 0});
    xcb_flush(c);
}

// Only requests, never Qt's own flag: a flag changed on a shown window re-creates it, and
// the two together disagree when the window manager drops the state.
void SetWindowAbove(QWidget* window, bool above) {
    if (!window)
        return;
    // The wish is stored even for a hidden window, where no request is sent because window
    // managers act on state messages for mapped windows. RestoreWindowAbove can send it once the
    // window is shown.
    window->setProperty(kAbove, above);
    if (window->isVisible())
        requestAbove(window, above);
}

// Sends only the "add" request. A widget that never had the property yields an invalid variant,
// which reads as false, so nothing happens.
void RestoreWindowAbove(QWidget* window) {
    if (window && window->isVisible() && window->property(kAbove).toBool())
        requestAbove(window, true);
}

// Translates the window's own corner (0, 0) to root coordinates, which stays right when the window
// manager has put the window inside a frame.
QPoint WindowScreenPosition(QWidget* window) {
    xcb_connection_t* c = XConnection();
    if (!c || !window->isVisible())
        return window->geometry().topLeft();
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), XRootWindow(c), 0, 0),
        nullptr);
    if (!reply)
        return window->geometry().topLeft();
    const QPoint position(reply->dst_x, reply->dst_y);
    std::free(reply);
    return position;
}

void LowerWindow(QWidget* window) {
    if (window)
        window->lower();
    if (xcb_connection_t* c = XConnection(); c && window) {
        const uint32_t mode = XCB_STACK_MODE_BELOW;
        // With no sibling named, BELOW means the bottom of the whole stack, not just below one
        // window.
        xcb_configure_window(c, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_STACK_MODE, &mode);
        xcb_flush(c);
    }
}

// The order matters: leave the minimized state, then raise and activate through Qt, then ask the
// window manager, and take the focus last, since X refuses to focus a window that is not viewable.
void RaiseAndRestore(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    if (xcb_connection_t* c = XConnection()) {
        // From a pager: the window manager should honour it.
        SendToWindowManager(c, uint32_t(window->winId()), XAtom(c, "_NET_ACTIVE_WINDOW"),
                            {2, 0, 0, 0, 0});
        // A dock the window manager iconified has no task bar entry to bring it back: mapping
        // it again is the client's own way out of the iconic state.
        if (!WindowViewable(window))
            xcb_map_window(c, xcb_window_t(window->winId()));
        xcb_flush(c);
        TakeInputFocus(window);
    }
}

// Reads at most 64 values. An absent property, another type, another format or a failed request
// all give an empty vector, so callers need only one test.
static std::vector<uint32_t> cardinalProperty(xcb_connection_t* c, uint32_t window,
                                              const char* name, uint32_t type) {
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XAtom(c, name), type, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes make 4 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Follows the EWMH check: the root names a helper window, and that window carries the manager's
// name. Nothing is cached, so a manager replaced while the bar runs is noticed, at two round trips
// a call. An unreadable name counts as Other, not None.
WindowManagerKind RunningWindowManager() {
    xcb_connection_t* c = XConnection();
    if (!c)
        return WindowManagerKind::None;
    const std::vector<uint32_t> check =
        cardinalProperty(c, XRootWindow(c), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    if (check.empty())
        return WindowManagerKind::None;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, check[0], XAtom(c, "_NET_WM_NAME"), XAtom(c, "UTF8_STRING"), 0, 64),
        nullptr);
    std::string name;
    // The property value has no terminating zero, so its length must be passed along.
    if (reply)
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    if (name == "i3")
        return WindowManagerKind::I3;
    return name == "Openbox" ? WindowManagerKind::Openbox : WindowManagerKind::Other;
}

// Replaces the whole list, dropping atoms already there, and leaves the flush to the caller.
static void setAtoms(xcb_connection_t* c, uint32_t window, const char* property,
                     std::initializer_list<const char*> names) {
    std::vector<xcb_atom_t> atoms;
    for (const char* n : names)
        atoms.push_back(XAtom(c, n));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XAtom(c, property), XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
}

// Belongs before the window is mapped: window managers read these properties at mapping, and later
// state changes have to go through messages as in requestAbove.
void PreparePanelWindow(QWidget* window) {
    xcb_connection_t* c = XConnection();
    if (!window || !c)
        return;
    // winId creates the native window if there is none yet, which is also what makes windowHandle
    // below non-null.
    const auto id = uint32_t(window->winId());
    if (QWindow* handle = window->windowHandle())
        if (auto* x = handle->nativeInterface<QNativeInterface::Private::QXcbWindow>()) {
            using Type = QNativeInterface::Private::QXcbWindow;
            const WindowManagerKind wm = RunningWindowManager();
            // Only i3 and Openbox get another type; with no known manager the window is still a
            // dock.
            x->setWindowType(wm == WindowManagerKind::I3        ? Type::Utility
                             : wm == WindowManagerKind::Openbox ? Type::Normal
                                                                : Type::Dock);
        }
    // Qt adds its own states to these when it maps the window.
    setAtoms(c, id, "_NET_WM_STATE",
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"});
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XAtom(c, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(c);
}

// The strut is in root pixels, not Qt's logical ones. A bar 30 high along the top of a 1920 wide
// root, with Top 30 and TopEndX 1919, is written as 0, 0, 30, 0, then four zeros, then 0, 1919, 0,
// 0.
void SetWindowStrut(QWidget* window, const Strut& s) {
    xcb_connection_t* c = XConnection();
    if (!window || !c)
        return;
    const auto id = uint32_t(window->winId());
    // No reservation is written as zeros, not by deleting the properties: fluxbox keeps the
    // old work area when a strut is deleted.
    const uint32_t partial[12] = {
        uint32_t(s.Left),        uint32_t(s.Right),        uint32_t(s.Top),
        uint32_t(s.Bottom),      uint32_t(s.LeftStartY),   uint32_t(s.LeftEndY),
        uint32_t(s.RightStartY), uint32_t(s.RightEndY),    uint32_t(s.TopStartX),
        uint32_t(s.TopEndX),     uint32_t(s.BottomStartX), uint32_t(s.BottomEndX)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XAtom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, partial);
    // The older property is the first four values of the same array, so both always agree: 0, 0,
    // 30, 0 in the example above. Managers that know only this one still see the reservation.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XAtom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                        32, 4, partial);
    xcb_flush(c);
    // The strip is also told of an empty strut. The geometry is converted first because the strut
    // beside it is already in root pixels.
    if (RunningWindowManager() == WindowManagerKind::I3 && window->windowHandle())
        SetI3DockStrip(QHighDpi::toNativePixels(window->geometry(), window->windowHandle()), s,
                       window->palette().color(QPalette::Window));
}

// Takes logical pixels. Under a window manager this is only a request, which it may alter or
// ignore; WindowServerGeometry tells what came of it.
void RequestWindowGeometry(QWidget* window, const QRect& geometry) {
    xcb_connection_t* c = XConnection();
    if (window && !c && window->geometry() != geometry) {
        // No window manager to ask: the toolkit's own geometry is the place.
        window->setGeometry(geometry);
        return;
    }
    if (!window || !c || !window->windowHandle())
        return;
    const QRect n = QHighDpi::toNativePixels(geometry, window->windowHandle());
    // The order must follow the mask bits: x, y, width, height. A negative position survives the
    // cast, as the server reads the bits as signed: -1920 travels as 0xFFFFF880.
    const uint32_t values[4] = {uint32_t(n.x()), uint32_t(n.y()), uint32_t(n.width()),
                                uint32_t(n.height())};
    xcb_configure_window(c, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

// Asks the server rather than trusting Qt's record, and answers in logical pixels. If either reply
// is missing, Qt's geometry is returned whole, never a mix of the two.
QRect WindowServerGeometry(QWidget* window) {
    xcb_connection_t* c = XConnection();
    if (!c || !window->windowHandle() || !window->isVisible())
        return window->geometry();
    const auto id = xcb_window_t(window->winId());
    const auto geometryCookie = xcb_get_geometry(c, id);
    // The x and y of xcb_get_geometry are relative to the parent, which may be a frame, so the
    // place is asked separately. Both requests go out before either reply is awaited, costing one
    // round trip.
    const auto placeCookie = xcb_translate_coordinates(c, id, XRootWindow(c), 0, 0);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* p = xcb_translate_coordinates_reply(c, placeCookie, nullptr);
    QRect result = window->geometry();
    if (g && p)
        result = QHighDpi::fromNativePixels(QRect(p->dst_x, p->dst_y, g->width, g->height),
                                            window->windowHandle());
    std::free(g);
    std::free(p);
    return result;
}

// Viewable means the window and all its ancestors are mapped, which Qt's visible flag does not
// tell: an iconified window can still count as visible there. A failed query gives false.
bool WindowViewable(QWidget* window) {
    xcb_connection_t* c = XConnection();
    if (!c || !window->windowHandle())
        return window->isVisible();
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

void TakeInputFocus(QWidget* window) {
    xcb_connection_t* c = XConnection();
    if (!window || !c || !window->windowHandle())
        return;
    // Goes straight to the server, not through the window manager. If the window later stops being
    // viewable, the focus reverts to its parent.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
}

} // namespace qxbar
