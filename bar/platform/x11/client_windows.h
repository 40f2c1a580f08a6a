// The session's top-level windows as the window manager lists them (_NET_CLIENT_LIST), each
// with what tells whose it is, followed by events (X11); raising and minimising one of them.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct xcb_connection_t;

namespace qxbar {

// What a window says about the program that made it.
struct WindowIdentity {
    qint64 pid = -1;         // _NET_WM_PID, else the X-Resource client pid
    QByteArray startupId;    // _NET_STARTUP_ID
    QByteArray instanceName; // WM_CLASS: its first string
    QByteArray className;    // WM_CLASS: its second string
    QByteArray desktopId;    // _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE
};

// The identities of windows, in their order, read in one round trip (and one more for the
// X-Resource pids of the windows that set no _NET_WM_PID). A window gone gives an empty one.
std::vector<WindowIdentity> ReadWindowIdentities(xcb_connection_t* connection,
                                                 const std::vector<uint32_t>& windows);

// Follows _NET_CLIENT_LIST through the root window's property events: nothing polls, and a
// window manager that keeps no such list simply gives no windows. The process's own windows
// are left out.
class ClientWindows : public QObject, public QAbstractNativeEventFilter {
  public:
    using Windows = std::unordered_map<uint32_t, WindowIdentity>;
    // Told of the windows that came and went since the last time (either may be empty).
    using Change = std::function<void(const std::vector<uint32_t>& opened,
                                      const std::vector<uint32_t>& closed)>;

    explicit ClientWindows(Change change, QObject* parent = nullptr);
    ~ClientWindows() override;

    // Starts following; the windows already listed come as opened at once. False off X11.
    bool Start();
    void Stop();
    bool Started() const { return m_started; }
    const Windows& Open() const { return m_windows; }
    // The last of these windows the window manager made active; 0 when none is (the pointer
    // went to the desktop). The process's own windows taking the focus leave it as it was,
    // so a click on the bar still knows which window was active before it.
    uint32_t LastActiveWindow() const { return m_lastActive; }
    // The windows from bottom to top (_NET_CLIENT_LIST_STACKING, else _NET_CLIENT_LIST).
    std::vector<uint32_t> StackingOrder();
    // Asks the window manager to activate the window (raised, restored when minimised) or to
    // minimise it.
    void Activate(uint32_t window);
    void Minimize(uint32_t window);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

  private:
    void readList();
    void readActive();
    std::vector<uint32_t> windowList(const char* property);

    Change m_change;
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_clientList = 0, m_activeWindow = 0;
    uint32_t m_rootMask = 0;
    bool m_started = false;
    Windows m_windows;
    std::unordered_set<uint32_t> m_own; // listed windows of this process
    uint32_t m_lastActive = 0;
};

} // namespace qxbar
