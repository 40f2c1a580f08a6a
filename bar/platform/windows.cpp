// EWMH requests for the bar's own window over xcb, and the shared X helpers.
#include "platform/windows.h"

#include <QGuiApplication>
#include <QPoint>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <xcb/xcb.h>

namespace qxbar {

// Asks the X server and window manager to stack, activate or locate a widget's window, using the
// xcb connection Qt already holds. That connection is null off X11, and the window functions then
// skip their xcb part or fall back to Qt's geometry. Requests for the window manager go through
// SendToWindowManager, which only queues them, so its callers flush. The wish to stay on top is
// kept as a property on the widget, written by SetWindowAbove and read by RestoreWindowAbove.
xcb_connection_t* XConnection() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool OnX11() {
    return XConnection() != nullptr;
}

uint32_t XRootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The first lookup of a name waits for the server's reply; later ones come from the cache. The
// statics have no lock, so calls must stay on one thread.
uint32_t XAtom(xcb_connection_t* c, const char* name) {
    static xcb_connection_t* cachedFor = nullptr;
    static std::unordered_map<std::string, xcb_atom_t> cache;
    // Atom numbers belong to one server, so a different connection empties the cache.
    if (cachedFor != c) {
        cache.clear();
        cachedFor = c;
    }
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    // Without a reply the result is XCB_ATOM_NONE, and that is cached like any other value.
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    cache.emplace(name, a);
    return a;
}

void SendToWindowManager(xcb_connection_t* c, uint32_t window, uint32_t type,
                         const uint32_t (&data)[5]) {
    xcb_client_message_event_t ev;
    // xcb sends the whole 32-byte event, so fields not set below must be zero.
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    std::memcpy(ev.data.data32, data, sizeof data);
    // The event goes to the root window with both substructure masks, which is how a window
    // manager gets to see it; ev.window says which window is meant.
    xcb_send_event(c, 0, XRootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

static const char* const kAbove = "qxbarAbove";

static void requestAbove(QWidget* window, bool above) {
    xcb_connection_t* c = XConnection();
    if (!c)
        return;
    SendToWindowManager(c, uint32_t(window->winId()), XAtom(c, "_NET_WM_STATE"),
                        {above ? 1u : 0u /* add, remove */, XAtom(c, "_NET_WM_STATE_ABOVE"), 0,
                         1 /* from an application */, 0});
    xcb_flush(c);
}

// Only requests, never Qt's own flag: a flag changed on a shown window re-creates it, and
// the two together disagree when the window manager drops the state.
void SetWindowAbove(QWidget* window, bool above) {
    if (!window)
        return;
    // Stored even while the window is hidden, so that RestoreWindowAbove can send the request once
    // it is visible.
    window->setProperty(kAbove, above);
    if (window->isVisible())
        requestAbove(window, above);
}

// A widget that never had the property set reads as false, so nothing is sent for it.
void RestoreWindowAbove(QWidget* window) {
    if (window && window->isVisible() && window->property(kAbove).toBool())
        requestAbove(window, true);
}

// Has the server translate the window's own origin (0, 0) into root coordinates, which waits for a
// reply. The window must not be null.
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
        // With no sibling given, this mode puts the window below all its siblings.
        const uint32_t mode = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_STACK_MODE, &mode);
        xcb_flush(c);
    }
}

void RaiseAndRestore(QWidget* window) {
    if (!window)
        return;
    // Only for a minimised window, since showNormal would also undo a maximised state.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    if (xcb_connection_t* c = XConnection()) {
        // From a pager: the window manager should honour it.
        SendToWindowManager(c, uint32_t(window->winId()), XAtom(c, "_NET_ACTIVE_WINDOW"),
                            {2, 0, 0, 0, 0});
        xcb_flush(c);
    }
}

} // namespace qxbar
