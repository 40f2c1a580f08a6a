// The session's top-level windows as the window manager lists them (_NET_CLIENT_LIST), each
// with what tells whose it is, followed by events (X11); raising and minimising one of them.
#include "platform/x11/client_windows.h"

#include "platform/x11/windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>
#if __has_include(<xcb/res.h>)
#include <xcb/res.h>
// Set only where the header exists at build time. Without it the X-Resource code below is left
// out, and a window that sets no _NET_WM_PID keeps pid -1.
#define QXBAR_HAVE_XRES 1
#endif

namespace qxbar {

namespace {

#ifdef QXBAR_HAVE_XRES
// The X-Resource client library is loaded at run time: the bar runs without it, it then
// only knows windows by their properties.
struct XRes {
    // The types come from the header through decltype, which names the functions without calling
    // them, so the program needs no link to the library.
    decltype(&xcb_res_query_client_ids) query = nullptr;
    decltype(&xcb_res_query_client_ids_reply) reply = nullptr;
    decltype(&xcb_res_query_client_ids_ids_iterator) ids = nullptr;
    decltype(&xcb_res_client_id_value_value) value = nullptr;
    decltype(&xcb_res_client_id_value_value_length) length = nullptr;
    // A data symbol, not a function: the key by which xcb looks up the extension on a connection.
    xcb_extension_t* extension = nullptr;

    static const XRes& get() {
        // Loaded once, on first use; a failed load is remembered too and not tried again. The
        // handle is never closed, because the pointers lead into the library for the rest of the
        // process.
        static const XRes library = [] {
            XRes x;
            void* handle = ::dlopen("libxcb-res.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return x;
            x.query =
                reinterpret_cast<decltype(x.query)>(::dlsym(handle, "xcb_res_query_client_ids"));
            x.reply = reinterpret_cast<decltype(x.reply)>(
                ::dlsym(handle, "xcb_res_query_client_ids_reply"));
            x.ids = reinterpret_cast<decltype(x.ids)>(
                ::dlsym(handle, "xcb_res_query_client_ids_ids_iterator"));
            x.value = reinterpret_cast<decltype(x.value)>(
                ::dlsym(handle, "xcb_res_client_id_value_value"));
            x.length = reinterpret_cast<decltype(x.length)>(
                ::dlsym(handle, "xcb_res_client_id_value_value_length"));
            x.extension = static_cast<xcb_extension_t*>(::dlsym(handle, "xcb_res_id"));
            return x;
        }();
        return library;
    }
    bool usable(xcb_connection_t* c) const {
        // One missing symbol rules out the whole library, so callers need no null checks of their
        // own after this.
        if (!query || !reply || !ids || !value || !length || !extension)
            return false;
        // The library being installed says nothing about the server, which must offer the
        // extension as well. The reply belongs to xcb's cache and must not be freed.
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
        return data && data->present;
    }
};

// Fills in the pids still missing. identities must hold one entry for each of windows, at the same
// index.
void readClientPids(xcb_connection_t* c, const std::vector<uint32_t>& windows,
                    std::vector<WindowIdentity>& identities) {
    const XRes& xres = XRes::get();
    if (!xres.usable(c))
        return;
    std::vector<std::pair<std::size_t, xcb_res_query_client_ids_cookie_t>> asked;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // A _NET_WM_PID of 0 counts as missing, like the default -1.
        if (identities[i].pid > 0)
            continue;
        // The server finds the client from any resource it owns, so the window's own id is enough
        // to name it.
        xcb_res_client_id_spec_t spec{windows[i], XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        asked.emplace_back(i, xres.query(c, 1, &spec));
    }
    // Replies are collected only after every request is sent, so the wait is one round trip and
    // not one per window. Each kept index leads its reply back to the right identity.
    for (const auto& [i, cookie] : asked) {
        xcb_res_query_client_ids_reply_t* reply = xres.reply(c, cookie, nullptr);
        if (!reply)
            continue;
        xcb_res_client_id_value_iterator_t it = xres.ids(reply);
        // The answer may be empty or lack a pid; the value is read only once an entry, its mask
        // and at least one 32-bit word are there.
        if (it.rem > 0 && (it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xres.length(it.data) >= 1)
            identities[i].pid = *xres.value(it.data);
        std::free(reply);
    }
}
#endif

// A text property's bytes (at most 1 KiB: no identity is longer).
QByteArray takeText(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    QByteArray text;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        // A missing property answers with format 0 and a window that is gone with no reply; both
        // give empty text.
        if (reply->format == 8)
            text = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return text;
}

// The length counts 32-bit units: 256 of them are 1024 bytes. Any type is accepted, since such
// text may be stored as STRING or UTF8_STRING.
xcb_get_property_cookie_t askText(xcb_connection_t* c, uint32_t window, const char* name) {
    return xcb_get_property(c, 0, window, XAtom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
}

} // namespace

std::vector<WindowIdentity> ReadWindowIdentities(xcb_connection_t* c,
                                                 const std::vector<uint32_t>& windows) {
    struct Asked {
        xcb_get_property_cookie_t pid, startupId, wmClass, gtkId, kdeFile;
    };
    // Five requests go out per window before the first reply is awaited; the loop after this one
    // collects them in the same order.
    std::vector<Asked> asked;
    asked.reserve(windows.size());
    for (const uint32_t w : windows)
        asked.push_back(
            {xcb_get_property(c, 0, w, XAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
             askText(c, w, "_NET_STARTUP_ID"),
             xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
             askText(c, w, "_GTK_APPLICATION_ID"), askText(c, w, "_KDE_NET_WM_DESKTOP_FILE")});
    std::vector<WindowIdentity> identities(windows.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        WindowIdentity& id = identities[i];
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, asked[i].pid, nullptr)) {
            // The value length is in bytes, so 4 means one whole cardinal. Otherwise pid stays -1.
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
                id.pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
            std::free(reply);
        }
        id.startupId = takeText(c, asked[i].startupId);
        // WM_CLASS is two strings, each ending in a zero byte.
        const QByteArray wmClass = takeText(c, asked[i].wmClass);
        // For the bytes "xterm\0XTerm\0" split is 5, rest is "XTerm\0" and the class is "XTerm".
        // With no zero byte at all the whole text is the instance name and the class stays empty.
        const qsizetype split = wmClass.indexOf('\0');
        id.instanceName = split < 0 ? wmClass : wmClass.left(split);
        if (split >= 0) {
            const QByteArray rest = wmClass.mid(split + 1);
            id.className = rest.left(rest.indexOf('\0') < 0 ? rest.size() : rest.indexOf('\0'));
        }
        id.desktopId = takeText(c, asked[i].gtkId);
        // Taken even when the GTK id is set: a reply nobody collects would stay queued in the
        // connection.
        const QByteArray kdeFile = takeText(c, asked[i].kdeFile);
        if (id.desktopId.isEmpty())
            id.desktopId = kdeFile;
    }
#ifdef QXBAR_HAVE_XRES
    readClientPids(c, windows, identities);
#endif
    return identities;
}

ClientWindows::ClientWindows(Change change, QObject* parent)
    : QObject(parent), m_change(std::move(change)) {}

// Its owner is going too: nobody is told of the windows it leaves.
ClientWindows::~ClientWindows() {
    // Cleared before Stop, which would otherwise report every open window as closed.
    m_change = nullptr;
    Stop();
}

bool ClientWindows::Start() {
    if (m_started)
        return true;
    m_connection = XConnection();
    if (!m_connection)
        return false;
    m_root = XRootWindow(m_connection);
    m_clientList = XAtom(m_connection, "_NET_CLIENT_LIST");
    m_activeWindow = XAtom(m_connection, "_NET_ACTIVE_WINDOW");
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr);
    if (!attributes)
        return false;
    // Setting an event mask replaces this client's whole selection on the window, so the present
    // one is kept, both to add to and to put back in Stop.
    m_rootMask = attributes->your_event_mask;
    std::free(attributes);
    // Qt listens to the root's properties already; the selection only makes sure of it.
    const uint32_t mask = m_rootMask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (mask != m_rootMask)
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_started = true;
    // Read after the events are selected, so a change in between still brings an event. The list
    // comes before the active window because readActive accepts only windows already in m_windows.
    // The callback may run in here, with m_started already true.
    readList();
    readActive();
    return true;
}

void ClientWindows::Stop() {
    if (!m_started || !QCoreApplication::instance())
        return; // without the application its X connection is gone too
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // Undone only if Start added the bit; otherwise the selection was there before and Qt still
    // needs it.
    if (!(m_rootMask & XCB_EVENT_MASK_PROPERTY_CHANGE))
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &m_rootMask);
    xcb_flush(m_connection);
    m_started = false;
    // The ids are copied out and the state emptied first, so the callback already finds Open()
    // empty.
    std::vector<uint32_t> closed;
    for (const auto& [window, identity] : m_windows)
        closed.push_back(window);
    m_windows.clear();
    m_own.clear();
    m_lastActive = 0;
    if (!closed.empty() && m_change)
        m_change({}, closed);
}

// Also serves _NET_ACTIVE_WINDOW, which is a list of one. A missing property or one of another
// type gives an empty list.
std::vector<uint32_t> ClientWindows::windowList(const char* property) {
    std::vector<uint32_t> windows;
    // A length far beyond any session's windows: 65536 of them.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, XAtom(m_connection, property), XCB_ATOM_WINDOW, 0,
                         65536),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        windows.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

// Only the windows new to the list are read: a list of hundreds costs one read of the list.
void ClientWindows::readList() {
    const std::vector<uint32_t> listed = windowList("_NET_CLIENT_LIST");
    const std::unordered_set<uint32_t> now(listed.begin(), listed.end());
    std::vector<uint32_t> fresh, closed;
    // With A and B known and B and C listed, C is fresh and A is closed. The process's own windows
    // are remembered in m_own so that they are not read again at each change.
    for (const uint32_t w : listed)
        if (!m_windows.count(w) && !m_own.count(w))
            fresh.push_back(w);
    for (const auto& [window, identity] : m_windows)
        if (!now.count(window))
            closed.push_back(window);
    for (const uint32_t w : closed)
        m_windows.erase(w);
    // An own id that left the list is forgotten, so the same number listed later is read afresh.
    std::erase_if(m_own, [&](uint32_t w) { return !now.count(w); });
    if (std::find(closed.begin(), closed.end(), m_lastActive) != closed.end())
        m_lastActive = 0;
    const std::vector<WindowIdentity> identities = ReadWindowIdentities(m_connection, fresh);
    const qint64 self = ::getpid();
    std::vector<uint32_t> opened;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        // A window whose pid stayed unknown has -1 and so counts as another program's.
        if (identities[i].pid == self) {
            m_own.insert(fresh[i]);
            continue;
        }
        m_windows.emplace(fresh[i], identities[i]);
        opened.push_back(fresh[i]);
    }
    // Called after the maps are up to date: opened windows can be looked up in Open(), closed ones
    // no longer can.
    if ((!opened.empty() || !closed.empty()) && m_change)
        m_change(opened, closed);
}

void ClientWindows::readActive() {
    const std::vector<uint32_t> active = windowList("_NET_ACTIVE_WINDOW");
    const uint32_t window = active.empty() ? 0 : active.front();
    // A non-zero window not in m_windows, such as one of the bar's own, matches neither branch and
    // leaves the last one standing.
    if (m_windows.count(window))
        m_lastActive = window;
    else if (window == 0 && !QGuiApplication::focusWindow())
        m_lastActive = 0; // the desktop took the focus; the bar's own focus keeps the last
}

std::vector<uint32_t> ClientWindows::StackingOrder() {
    if (!m_started)
        return {};
    std::vector<uint32_t> order = windowList("_NET_CLIENT_LIST_STACKING");
    return order.empty() ? windowList("_NET_CLIENT_LIST") : order;
}

// m_lastActive is not touched here; it follows when the window manager changes _NET_ACTIVE_WINDOW.
void ClientWindows::Activate(uint32_t window) {
    if (!m_started)
        return;
    // Source 2, a pager: the user asked for it, so the window manager lets it take the focus.
    SendToWindowManager(m_connection, window, m_activeWindow, {2, XCB_CURRENT_TIME, 0, 0, 0});
    // xcb only buffers requests, so without a flush this one could wait until something else is
    // sent.
    xcb_flush(m_connection);
}

void ClientWindows::Minimize(uint32_t window) {
    if (!m_started)
        return;
    SendToWindowManager(m_connection, window, XAtom(m_connection, "WM_CHANGE_STATE"),
                        {3 /* IconicState */, 0, 0, 0, 0});
    xcb_flush(m_connection);
    // A minimised window is active no more, whatever the window manager gives the focus to.
    if (m_lastActive == window)
        m_lastActive = 0;
}

bool ClientWindows::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (!m_started || type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client: 156 & 0x7f is 28, PropertyNotify, just as
    // for one from the server.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // Property events of other windows on this connection pass through here too.
    if (e->window != m_root)
        return false;
    // readList waits for the server's replies and may call m_change, all within the handling of
    // this event.
    if (e->atom == m_clientList)
        readList();
    else if (e->atom == m_activeWindow)
        readActive();
    return false; // Qt sees every event as usual
}

} // namespace qxbar
