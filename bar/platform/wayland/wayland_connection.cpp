// The bar's own Wayland connection: registry, outputs, seat input, and the socket read
// when it is readable and flushed before the event loop sleeps (no polling, no timers).
#include "wayland_connection.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-activation-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

namespace qxbar::wayland {

// Keeps one Wayland connection running inside Qt's event loop and turns its events into calls on
// the bar's surfaces. Open connects, binds the globals it knows and hooks the socket up to two
// notifiers and the dispatcher; after that the C listeners forward events to methods of the
// connection, or gather output properties in this struct until done. Pointer and key handlers
// update shared state (focused surface, buttons, modifiers, last serial) and look up the receiver
// among the surfaces registered with AddSurface. An error in readable or beforeSleep ends in lose,
// which reports it once.
struct WaylandConnection::Output {
    WaylandConnection* owner = nullptr;
    wl_output* output = nullptr;
    uint32_t version = 0;
    OutputInfo info;   // as last completed by done
    OutputInfo coming; // events since the last done
};

namespace {

// ---- wl_output ----

void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}

void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* o = static_cast<WaylandConnection::Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT)
        o->coming.PixelSize = QSize(width, height);
}

void outputDone(void* data, wl_output*) {
    auto* o = static_cast<WaylandConnection::Output*>(data);
    o->owner->outputDone(*o);
}

void outputScale(void* data, wl_output*, int32_t factor) {
    static_cast<WaylandConnection::Output*>(data)->coming.Scale = factor > 0 ? factor : 1;
}

void outputName(void* data, wl_output*, const char* name) {
    static_cast<WaylandConnection::Output*>(data)->coming.Name = QString::fromUtf8(name);
}

void outputDescription(void* data, wl_output*, const char* text) {
    static_cast<WaylandConnection::Output*>(data)->coming.Description = QString::fromUtf8(text);
}

// Entries stand in the protocol's event order, and none may be null even where nothing is done:
// libwayland aborts when an event meets an empty slot.
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputName, outputDescription};

// ---- wl_seat, wl_pointer, wl_keyboard ----

WaylandConnection* self(void* data) {
    return static_cast<WaylandConnection*>(data);
}

void seatCapabilities(void* data, wl_seat*, uint32_t caps) {
    self(data)->seatCapabilities(caps);
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

void pointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
    self(data)->pointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
    self(data)->pointerLeave(surface);
}
void pointerMotion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
    self(data)->pointerMotion(time, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void pointerButton(void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button,
                   uint32_t state) {
    self(data)->pointerButton(serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void pointerAxis(void* data, wl_pointer*, uint32_t time, uint32_t axis, wl_fixed_t value) {
    self(data)->pointerAxis(time, axis, wl_fixed_to_double(value));
}
void pointerFrame(void* data, wl_pointer*) {
    self(data)->pointerFrame();
}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void* data, wl_pointer*, uint32_t axis, int32_t steps) {
    self(data)->pointerAxisDiscrete(axis, steps);
}
// Only sent from version 8 on, which is not bound: wheel steps come as axis_discrete.
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120};

void keyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    self(data)->keyboardKeymap(format, fd, size);
}
void keyboardEnter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
    self(data)->keyboardEnter(serial, surface);
}
void keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
    self(data)->keyboardLeave(surface);
}
void keyboardKey(void* data, wl_keyboard*, uint32_t serial, uint32_t time, uint32_t key,
                 uint32_t state) {
    self(data)->keyboardKey(serial, time, key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
void keyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group) {
    self(data)->keyboardModifiers(depressed, latched, locked, group);
}
// The repeat rate is not used: the compositor sends a held key as a single press, and no repeats
// are made here.
void keyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                                keyboardKey,    keyboardModifiers, keyboardRepeat};

// ---- xdg_wm_base: a client that does not answer pings is declared hung ----

void wmBasePing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener = {wmBasePing};

// ---- wl_registry ----

void registryGlobal(void* data, wl_registry* registry, uint32_t id, const char* interface,
                    uint32_t version) {
    self(data)->globalAdded(registry, id, interface, version);
}
void registryGlobalRemove(void* data, wl_registry*, uint32_t id) {
    self(data)->globalRemoved(id);
}
const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

// Binds at the lower of what the compositor offers and what this code handles: offered 9, wanted 5
// gives 5. More than offered is a protocol error, and more than wanted could bring events the
// listener tables have no entry for. The version reached is handed back through bound where later
// code must choose by it.
template <typename T>
T* bind(wl_registry* registry, uint32_t id, const wl_interface* iface, uint32_t offered,
        uint32_t wanted, uint32_t* bound = nullptr) {
    const uint32_t v = std::min(offered, wanted);
    if (bound)
        *bound = v;
    return static_cast<T*>(wl_registry_bind(registry, id, iface, v));
}

// For EPROTO the display also knows the object concerned, giving text such as "protocol error 3 on
// xdg_surface@12"; a null interface shows as a question mark. Other codes are errno values. With
// no code recorded EPIPE stands in, so the text is that of a closed connection.
QString describeError(wl_display* display) {
    const int code = wl_display_get_error(display);
    if (code == EPROTO) {
        const wl_interface* iface = nullptr;
        uint32_t id = 0;
        const uint32_t which = wl_display_get_protocol_error(display, &iface, &id);
        return QStringLiteral("protocol error %1 on %2@%3")
            .arg(which)
            .arg(QString::fromLatin1(iface ? iface->name : "?"))
            .arg(id);
    }
    return QString::fromLocal8Bit(std::strerror(code ? code : EPIPE));
}

} // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Open(const QString& displayName,
                                                           QString* error) {
    std::unique_ptr<WaylandConnection> c(new WaylandConnection);
    const QByteArray name = displayName.toLocal8Bit();
    c->m_display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!c->m_display) {
        // libwayland looked for the socket $WAYLAND_DISPLAY names (wayland-0 without it).
        if (error)
            *error = QStringLiteral("no Wayland compositor at %1: %2")
                         .arg(name.isEmpty() ? QStringLiteral("the session's Wayland display")
                                             : QStringLiteral("\"%1\"").arg(displayName),
                              QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    c->m_registry = wl_display_get_registry(c->m_display);
    wl_registry_add_listener(c->m_registry, &kRegistryListener, c.get());
    // The globals, then what the bound ones say at once (outputs, seat capabilities).
    if (wl_display_roundtrip(c->m_display) < 0 || wl_display_roundtrip(c->m_display) < 0) {
        if (error)
            *error = QStringLiteral("the Wayland compositor ended the connection: %1")
                         .arg(describeError(c->m_display));
        return nullptr;
    }
    // These two are required. Seat, layer shell, xdg_wm_base and activation may stay null, and
    // their users have to test for that, as PopupSurface::Show does with WmBase().
    if (!c->m_compositor || !c->m_shm) {
        if (error)
            *error = QStringLiteral("the Wayland compositor offers no wl_compositor or wl_shm");
        return nullptr;
    }

    const int fd = wl_display_get_fd(c->m_display);
    c->m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, c.get());
    connect(c->m_readNotifier, &QSocketNotifier::activated, c.get(),
            [p = c.get()] { p->readable(); });
    c->m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, c.get());
    // A socket is writable nearly all the time, so this notifier would wake the loop over and
    // over; beforeSleep enables it while unsent data waits.
    c->m_writeNotifier->setEnabled(false);
    connect(c->m_writeNotifier, &QSocketNotifier::activated, c.get(),
            [p = c.get()] { p->beforeSleep(); });
    // Sends what handlers have queued before the loop blocks, so a request needs no Flush of its
    // own to get out.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(c->thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, c.get(),
                [p = c.get()] { p->beforeSleep(); });
    return c;
}

WaylandConnection::~WaylandConnection() {
    // Deleted by hand although they are children: Qt would delete them after this body, when
    // wl_display_disconnect has already closed the descriptor they watch.
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_xkbState)
        xkb_state_unref(m_xkbState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    if (m_xkb)
        xkb_context_unref(m_xkb);
    if (!m_display)
        return;
    // Proxies go before the display they belong to. Surfaces and buffers others made through this
    // connection have to be gone by now too, so a PopupSurface must not outlive it.
    if (m_cursorSurface)
        wl_surface_destroy(m_cursorSurface);
    if (m_cursorTheme)
        wl_cursor_theme_destroy(m_cursorTheme);
    if (m_pointer)
        wl_pointer_destroy(m_pointer);
    if (m_keyboard)
        wl_keyboard_destroy(m_keyboard);
    if (m_seat)
        wl_seat_destroy(m_seat);
    for (auto& o : m_outputs)
        wl_output_destroy(o->output);
    if (m_layerShell)
        zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_wmBase)
        xdg_wm_base_destroy(m_wmBase);
    if (m_activation)
        xdg_activation_v1_destroy(m_activation);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

std::vector<OutputInfo> WaylandConnection::Outputs() const {
    std::vector<OutputInfo> list;
    for (const auto& o : m_outputs) {
        if (!o->info.Name.isEmpty() || o->info.PixelSize.isValid())
            list.push_back(o->info);
    }
    return list;
}

wl_output* WaylandConnection::OutputNamed(const QString& name) const {
    for (const auto& o : m_outputs) {
        // Without the first test an empty name would match an output whose name is still unknown.
        if (!name.isEmpty() && o->info.Name == name)
            return o->output;
    }
    return nullptr;
}

// The pointer leads into the connection's own record: it changes in place with the output's next
// done and dangles once globalRemoved erases the output, so it is not for keeping.
const OutputInfo* WaylandConnection::InfoOf(wl_output* output) const {
    for (const auto& o : m_outputs) {
        if (o->output == output)
            return &o->info;
    }
    return nullptr;
}

// The receiver is not owned. RemoveSurface must run before the receiver or the surface goes,
// because events are delivered through this pointer.
void WaylandConnection::AddSurface(wl_surface* surface, SurfaceInput* input) {
    m_surfaces.emplace_back(surface, input);
}

void WaylandConnection::RemoveSurface(wl_surface* surface) {
    std::erase_if(m_surfaces, [surface](const auto& e) { return e.first == surface; });
    if (m_pointerSurface == surface)
        m_pointerSurface = nullptr;
    if (m_keyboardSurface == surface)
        m_keyboardSurface = nullptr;
}

SurfaceInput* WaylandConnection::inputOf(wl_surface* surface) const {
    for (const auto& [s, input] : m_surfaces) {
        if (s == surface)
            return input;
    }
    return nullptr;
}

// More than a flush: beforeSleep first dispatches events already read, so listeners may run inside
// this call.
void WaylandConnection::Flush() {
    beforeSleep();
}

namespace {

void tokenDone(void* data, xdg_activation_token_v1*, const char* token) {
    *static_cast<std::optional<QByteArray>*>(data) = QByteArray(token);
}
const xdg_activation_token_v1_listener kTokenListener = {tokenDone};

} // namespace

// Asks for a token and blocks the calling thread until it comes or timeoutMs is over, running a
// small read loop on a private queue. An empty result covers a lost connection, a compositor
// without xdg_activation_v1, a timeout and a read error, so the caller cannot tell them apart.
QByteArray WaylandConnection::ActivationToken(wl_surface* surface, int timeoutMs) {
    if (m_lost || !m_activation)
        return {};
    // The answer comes on a queue of its own, so that waiting for it runs none of the
    // bar's other handlers; what else is read meanwhile waits on the usual queue for the
    // event loop (dispatched before it next sleeps).
    wl_event_queue* queue = wl_display_create_queue(m_display);
    // A new proxy inherits the queue of the one that creates it. Going through a wrapper puts the
    // token on the private queue from birth and leaves m_activation itself where it was.
    auto* activation = static_cast<xdg_activation_v1*>(wl_proxy_create_wrapper(m_activation));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(activation), queue);
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation);
    wl_proxy_wrapper_destroy(activation);
    std::optional<QByteArray> answer;
    xdg_activation_token_v1_add_listener(token, &kTokenListener, &answer);
    // The serial ties the request to the user's latest input, which the compositor may demand
    // before it lets a window be activated; zero is taken as no input yet.
    if (m_seat && m_lastInputSerial)
        xdg_activation_token_v1_set_serial(token, m_lastInputSerial, m_seat);
    if (surface)
        xdg_activation_token_v1_set_surface(token, surface);
    xdg_activation_token_v1_commit(token);
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = wl_display_get_fd(m_display);
    while (!answer) {
        if (wl_display_dispatch_queue_pending(m_display, queue) < 0 || answer)
            break;
        // Succeeds when the queue is empty, and from then on a read or a cancel is owed; the exits
        // below that do not read therefore cancel.
        if (wl_display_prepare_read_queue(m_display, queue) != 0)
            continue; // more of ours arrived meanwhile: dispatch it first
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            break;
        }
        pollfd ready = {fd, POLLIN, 0};
        // Taken afresh on each pass, so unrelated traffic cannot stretch the wait: with 500 ms
        // given and 180 used, poll gets 320.
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || ::poll(&ready, 1, int(left)) <= 0) {
            wl_display_cancel_read(m_display);
            break;
        }
        if (wl_display_read_events(m_display) < 0)
            break; // the connection's own reading finds the fault and says so
    }
    // The token goes before its queue, and before answer leaves scope, since the listener writes
    // to it.
    xdg_activation_token_v1_destroy(token);
    wl_event_queue_destroy(queue);
    return answer.value_or(QByteArray());
}

// ---- the socket ----

void WaylandConnection::readable() {
    if (m_lost)
        return;
    // The notifier saw data or a hang-up, so this reads without waiting.
    if (wl_display_dispatch(m_display) < 0)
        lose(describeError(m_display));
}

void WaylandConnection::beforeSleep() {
    if (m_lost)
        return;
    // Dispatch first: events may sit in the queue without new data on the socket, for example
    // after ActivationToken read them, and their handlers may add requests that the flush then
    // sends.
    if (wl_display_dispatch_pending(m_display) < 0) {
        lose(describeError(m_display));
        return;
    }
    if (wl_display_flush(m_display) < 0) {
        if (errno == EAGAIN) {
            // The socket is full: the rest goes when the compositor has read some.
            m_writeNotifier->setEnabled(true);
            return;
        }
        lose(describeError(m_display));
        return;
    }
    m_writeNotifier->setEnabled(false);
}

// Keeps the first reason; later calls return at once. Nothing is torn down here, the proxies stay
// until the destructor, but m_lost stops readable, beforeSleep and ActivationToken from using the
// display.
void WaylandConnection::lose(const QString& why) {
    if (m_lost)
        return;
    m_lost = true;
    // After a hang-up the descriptor stays readable, so an enabled notifier would fire without
    // end.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    // Later, from the event loop: the receiver may well delete this connection.
    QTimer::singleShot(0, this, [this, why] {
        if (Disconnected)
            Disconnected(why);
    });
}

// ---- globals ----

void WaylandConnection::globalAdded(wl_registry* registry, uint32_t id, const char* interface,
                                    uint32_t version) {
    // For the single kinds the first global is bound and later ones are ignored; outputs are
    // collected one by one. Other interfaces fall through.
    const std::string_view name(interface);
    if (name == wl_compositor_interface.name && !m_compositor) {
        m_compositor = bind<wl_compositor>(registry, id, &wl_compositor_interface, version, 4);
    } else if (name == wl_shm_interface.name && !m_shm) {
        m_shm = bind<wl_shm>(registry, id, &wl_shm_interface, version, 1);
    } else if (name == wl_seat_interface.name && !m_seat) {
        // Version 5 brings pointer frames and discrete wheel steps; m_seatVersion tells
        // pointerAxis whether frames will come.
        m_seat = bind<wl_seat>(registry, id, &wl_seat_interface, version, 5, &m_seatVersion);
        wl_seat_add_listener(m_seat, &kSeatListener, this);
    } else if (name == wl_output_interface.name) {
        auto o = std::make_unique<Output>();
        o->owner = this;
        // Set in both copies, since outputDone overwrites info with coming and globalRemoved finds
        // the output by this number.
        o->info.Id = o->coming.Id = id;
        o->output = bind<wl_output>(registry, id, &wl_output_interface, version, 4, &o->version);
        // The listener keeps the address of the Output itself; the vector holds pointers, so
        // growing it does not move the struct.
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        m_outputs.push_back(std::move(o));
    } else if (name == zwlr_layer_shell_v1_interface.name && !m_layerShell) {
        m_layerShell = bind<zwlr_layer_shell_v1>(registry, id, &zwlr_layer_shell_v1_interface,
                                                 version, 4, &m_layerShellVersion);
    } else if (name == xdg_wm_base_interface.name && !m_wmBase) {
        m_wmBase = bind<xdg_wm_base>(registry, id, &xdg_wm_base_interface, version, 3);
        xdg_wm_base_add_listener(m_wmBase, &kWmBaseListener, this);
    } else if (name == xdg_activation_v1_interface.name && !m_activation) {
        m_activation =
            bind<xdg_activation_v1>(registry, id, &xdg_activation_v1_interface, version, 1);
    }
}

void WaylandConnection::globalRemoved(uint32_t id) {
    for (auto it = m_outputs.begin(); it != m_outputs.end(); ++it) {
        if ((*it)->info.Id != id)
            continue;
        if ((*it)->version >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release((*it)->output);
        else
            wl_output_destroy((*it)->output);
        // Erased before telling the others, so that OutputNamed and InfoOf no longer find it while
        // they react. The loop must end here, as the iterator is now invalid.
        m_outputs.erase(it);
        outputsUpdated();
        return;
    }
}

void WaylandConnection::outputDone(Output& o) {
    // Copied, with coming left as it is: a later change may send the scale alone, and the name and
    // size gathered earlier must remain.
    o.info = o.coming;
    outputsUpdated();
}

void WaylandConnection::outputsUpdated() {
    // A copy: a surface may be made or dropped in answer.
    const auto surfaces = m_surfaces;
    for (const auto& [surface, input] : surfaces)
        input->OutputsUpdated();
    if (OutputsChanged)
        OutputsChanged();
}

// ---- seat ----

void WaylandConnection::seatCapabilities(uint32_t caps) {
    // Capabilities come as the full current set, so a missing bit means the device went. Comparing
    // the set with the devices held makes a repeated event change nothing.
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &kPointerListener, this);
    } else if (!pointer && m_pointer) {
        wl_pointer_destroy(m_pointer);
        m_pointer = nullptr;
        m_pointerSurface = nullptr;
        m_buttons = Qt::NoButton;
    }
    if (keyboard && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
    } else if (!keyboard && m_keyboard) {
        wl_keyboard_destroy(m_keyboard);
        m_keyboard = nullptr;
        m_keyboardSurface = nullptr;
    }
}

void WaylandConnection::SetCursorTheme(const QByteArray& theme, int size) {
    m_cursorThemeName = theme;
    m_cursorSize = size > 0 ? size : 24;
    if (m_cursorTheme)
        wl_cursor_theme_destroy(m_cursorTheme);
    // Null makes applyCursor load the new theme, now or at the next enter if the pointer is
    // elsewhere.
    m_cursorTheme = nullptr;
    applyCursor();
}

void WaylandConnection::SetCursor(const char* name) {
    m_cursorName = name;
    applyCursor();
}

void WaylandConnection::applyCursor() {
    // The cursor can be set while the pointer is over one of our surfaces; otherwise the name is
    // remembered and pointerEnter applies it.
    if (!m_pointer || !m_pointerSurface)
        return;
    // One image serves all outputs, so the largest scale decides: with outputs at 1 and 2, a size
    // of 24 is loaded as 48, and the compositor shrinks it on the first.
    int scale = 1;
    for (const auto& o : m_outputs)
        scale = std::max(scale, o->info.Scale);
    if (!m_cursorTheme || m_cursorThemeScale != scale) {
        if (m_cursorTheme)
            wl_cursor_theme_destroy(m_cursorTheme);
        m_cursorTheme = wl_cursor_theme_load(
            m_cursorThemeName.isEmpty() ? nullptr : m_cursorThemeName.constData(),
            m_cursorSize * scale, m_shm);
        m_cursorThemeScale = scale;
    }
    wl_cursor* cursor =
        m_cursorTheme ? wl_cursor_theme_get_cursor(m_cursorTheme, m_cursorName) : nullptr;
    if (!cursor && m_cursorTheme)
        cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "left_ptr");
    if (!cursor || cursor->image_count == 0) {
        // No theme installed: hide nothing, leave the compositor's picture.
        return;
    }
    // The first frame is used, so an animated cursor stands still. Its buffer belongs to the theme
    // and is not destroyed here.
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer)
        return;
    if (!m_cursorSurface)
        m_cursorSurface = wl_compositor_create_surface(m_compositor);
    wl_surface_set_buffer_scale(m_cursorSurface, scale);
    wl_surface_attach(m_cursorSurface, buffer, 0, 0);
    wl_surface_damage(m_cursorSurface, 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(m_cursorSurface);
    // The serial has to be that of the latest enter, or the compositor ignores the request. The
    // hotspot is in surface units: pixel 10 at scale 2 becomes 5.
    wl_pointer_set_cursor(m_pointer, m_pointerEnterSerial, m_cursorSurface,
                          int32_t(image->hotspot_x) / scale, int32_t(image->hotspot_y) / scale);
}

// Fills an event from the shared pointer state, so callers update m_pointerAt and m_buttons first.
// The surface is a parameter because pointerLeave has already cleared m_pointerSurface; without a
// registered receiver the event is dropped.
void WaylandConnection::sendPointer(wl_surface* surface, PointerEvent::Kind kind, uint32_t time,
                                    Qt::MouseButton button, QPoint angleDelta) {
    SurfaceInput* input = inputOf(surface);
    if (!input)
        return;
    PointerEvent e;
    e.Type = kind;
    e.Position = m_pointerAt;
    e.Button = button;
    e.Buttons = m_buttons;
    e.Modifiers = m_modifiers;
    e.AngleDelta = angleDelta;
    e.Time = time;
    input->PointerInput(e);
}

void WaylandConnection::pointerEnter(uint32_t serial, wl_surface* surface, double x, double y) {
    m_pointerSurface = surface;
    m_pointerEnterSerial = serial;
    m_pointerAt = QPointF(x, y);
    applyCursor();
    sendPointer(surface, PointerEvent::Kind::Enter);
}

void WaylandConnection::pointerLeave(wl_surface* surface) {
    if (m_pointerSurface == surface)
        m_pointerSurface = nullptr;
    // Buttons held as the pointer left are released where we cannot see them.
    m_buttons = Qt::NoButton;
    sendPointer(surface, PointerEvent::Kind::Leave);
}

void WaylandConnection::pointerMotion(uint32_t time, double x, double y) {
    m_pointerAt = QPointF(x, y);
    sendPointer(m_pointerSurface, PointerEvent::Kind::Motion, time);
}

void WaylandConnection::pointerButton(uint32_t serial, uint32_t time, uint32_t code, bool pressed) {
    // Recorded before the button is looked up, so a press with no Qt counterpart still counts as
    // input; releases count as well.
    m_lastInputSerial = serial;
    const Qt::MouseButton button = ButtonFromEvdev(code);
    if (button == Qt::NoButton)
        return;
    // Updated before sending, as Qt has it: a press includes its own button in Buttons, a release
    // no longer does.
    if (pressed)
        m_buttons |= button;
    else
        m_buttons &= ~Qt::MouseButtons(button);
    sendPointer(m_pointerSurface, pressed ? PointerEvent::Kind::Press : PointerEvent::Kind::Release,
                time, button);
}

void WaylandConnection::pointerAxis(uint32_t time, uint32_t axis, double value) {
    // Continuous units: about 15 per wheel notch on wlroots, 10 on weston. Sent with
    // the frame, or at once by a seat too old to have frames.
    QPoint delta = axis == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? QPoint(int(-value * 8), 0)
                                                             : QPoint(0, int(-value * 8));
    // Wayland counts downward as positive and Qt upward, hence the minus; 8 turns a notch of 15
    // into Qt's 120, so one notch down adds (0, -120). Sums are kept because a frame may hold
    // several axis events.
    m_wheelPixels += delta;
    m_wheelTime = time;
    if (m_seatVersion < WL_POINTER_FRAME_SINCE_VERSION)
        pointerFrame();
}

void WaylandConnection::pointerAxisDiscrete(uint32_t axis, int32_t steps) {
    // One step is 120, Qt's unit for a notch: 2 steps down give -240. The same turn also arrives
    // through pointerAxis, so the flag makes pointerFrame take these steps and not add both.
    m_wheelDiscrete = true;
    if (axis == WL_POINTER_AXIS_HORIZONTAL_SCROLL)
        m_wheelSteps.rx() -= steps * 120;
    else
        m_wheelSteps.ry() -= steps * 120;
}

void WaylandConnection::pointerFrame() {
    const QPoint delta = m_wheelDiscrete ? m_wheelSteps : m_wheelPixels;
    m_wheelSteps = m_wheelPixels = QPoint();
    m_wheelDiscrete = false;
    // Frames also close plain motion and clicks, where there is no wheel movement to report.
    if (!delta.isNull())
        sendPointer(m_pointerSurface, PointerEvent::Kind::Wheel, m_wheelTime, Qt::NoButton, delta);
}

// ---- keyboard ----

void WaylandConnection::keyboardKeymap(uint32_t format, int fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        ::close(fd);
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return;
    if (!m_xkb)
        m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The text may lack its terminating zero; xkb takes a length.
    xkb_keymap* keymap =
        m_xkb ? xkb_keymap_new_from_buffer(m_xkb, static_cast<const char*>(map),
                                           strnlen(static_cast<const char*>(map), size),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
              : nullptr;
    munmap(map, size);
    // A keymap that does not compile leaves the former one in use.
    if (!keymap)
        return;
    if (m_xkbState)
        xkb_state_unref(m_xkbState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_xkbState = xkb_state_new(m_keymap);
    m_modifiers = ModifiersFromXkb(m_xkbState);
}

void WaylandConnection::keyboardEnter(uint32_t serial, wl_surface* surface) {
    m_lastInputSerial = serial;
    m_keyboardSurface = surface;
}

void WaylandConnection::keyboardLeave(wl_surface* surface) {
    if (m_keyboardSurface == surface)
        m_keyboardSurface = nullptr;
    // Without the focus no modifier changes come: none are known to be held.
    m_modifiers = Qt::NoModifier;
}

void WaylandConnection::keyboardKey(uint32_t serial, uint32_t time, uint32_t key, bool pressed) {
    m_lastInputSerial = serial;
    if (!m_xkbState)
        return;
    SurfaceInput* input = inputOf(m_keyboardSurface);
    if (!input)
        return;
    KeyEvent e;
    e.Pressed = pressed;
    // xkb keycodes are evdev codes plus 8: the A key is 30 in evdev and 38 here.
    e.Keycode = key + 8;
    e.Keysym = xkb_state_key_get_one_sym(m_xkbState, e.Keycode);
    e.Key = KeyFromKeysym(e.Keysym);
    e.Modifiers = m_modifiers;
    e.Time = time;
    char text[64];
    // Returns the length needed, not the length written; text of 64 bytes or more would be cut,
    // possibly inside a character, and is left out.
    const int n = xkb_state_key_get_utf8(m_xkbState, e.Keycode, text, sizeof text);
    if (n > 0 && size_t(n) < sizeof text)
        e.Text = QString::fromUtf8(text, n);
    input->KeyInput(e);
}

void WaylandConnection::keyboardModifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                                          uint32_t group) {
    if (!m_xkbState)
        return;
    // The compositor's masks are the source of this state; keyboardKey reads it and feeds no key
    // events in, which would track modifiers twice. The group goes in as the locked layout, with
    // the other two at 0, so that keysyms follow a layout switch.
    xkb_state_update_mask(m_xkbState, depressed, latched, locked, 0, 0, group);
    m_modifiers = ModifiersFromXkb(m_xkbState);
}

} // namespace qxbar::wayland
