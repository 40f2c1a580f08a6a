// The bar's own connection to the Wayland compositor (beside Qt's): the globals it binds,
// the outputs, the seat's pointer and keyboard, and the socket on the Qt event loop.
#pragma once

#include "wayland_input.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_cursor_theme;
struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct xdg_activation_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
class QSocketNotifier;

namespace qxbar::wayland {

struct OutputInfo {
    uint32_t Id = 0;     // the registry's name of the global
    QString Name;        // "HEADLESS-1", "DP-2": what the bar's Monitor key names
    QString Description; // the compositor's words for it
    int32_t Scale = 1;
    QSize PixelSize; // the current mode
};

// What receives the input of one of our surfaces (the panel, later its pop-ups).
class SurfaceInput {
  public:
    virtual ~SurfaceInput() = default;
    // Position is surface-local; the receiver turns it into its own coordinates.
    virtual void PointerInput(PointerEvent event) = 0;
    virtual void KeyInput(const KeyEvent& event) = 0;
    // An output came, went or changed its scale.
    virtual void OutputsUpdated() {}
};

class WaylandConnection : public QObject {
  public:
    // Connects to displayName (empty: $WAYLAND_DISPLAY) and learns the globals and outputs.
    // nullptr with *error said when there is no compositor there.
    static std::unique_ptr<WaylandConnection> Open(const QString& displayName, QString* error);
    ~WaylandConnection() override;

    bool Connected() const { return !m_lost; }
    bool HasLayerShell() const { return m_layerShell != nullptr; }
    uint32_t LayerShellVersion() const { return m_layerShellVersion; }
    std::vector<OutputInfo> Outputs() const;

    // Outputs came, went or changed (name, mode, scale).
    std::function<void()> OutputsChanged;
    // The compositor went away or ended the connection: called once, after which nothing
    // more is read or sent.
    std::function<void(const QString& why)> Disconnected;

    // For the surfaces of this room.
    wl_display* Display() const { return m_display; }
    wl_compositor* Compositor() const { return m_compositor; }
    wl_shm* Shm() const { return m_shm; }
    zwlr_layer_shell_v1* LayerShell() const { return m_layerShell; }
    xdg_wm_base* WmBase() const { return m_wmBase; }
    xdg_activation_v1* Activation() const { return m_activation; }
    wl_seat* Seat() const { return m_seat; }
    // The serial of the last press or key, which grabs and moves must quote.
    uint32_t LastInputSerial() const { return m_lastInputSerial; }
    wl_output* OutputNamed(const QString& name) const;
    const OutputInfo* InfoOf(wl_output* output) const;
    void AddSurface(wl_surface* surface, SurfaceInput* input);
    void RemoveSurface(wl_surface* surface);
    // The pointer's picture over our surfaces, by cursor theme name ("left_ptr", "fleur").
    void SetCursor(const char* name);
    // The cursor theme and size (the desktop's XCURSOR_THEME and XCURSOR_SIZE, which the
    // caller reads); empty and 24 are libwayland-cursor's default theme.
    void SetCursorTheme(const QByteArray& theme, int size);
    // Sends what is queued now, rather than when the event loop next waits.
    void Flush();
    // A token of xdg_activation_v1 for a program about to start, quoting the last press or
    // key and surface (may be null); empty when the compositor offers none or gives none
    // within timeoutMs, which this waits at most (nothing else of the bar runs meanwhile).
    QByteArray ActivationToken(wl_surface* surface, int timeoutMs);

    // Internal: the listeners of the C interfaces call these.
    struct Output;
    void globalAdded(wl_registry* registry, uint32_t id, const char* interface, uint32_t version);
    void globalRemoved(uint32_t id);
    void outputDone(Output& output);
    void seatCapabilities(uint32_t caps);
    void pointerEnter(uint32_t serial, wl_surface* surface, double x, double y);
    void pointerLeave(wl_surface* surface);
    void pointerMotion(uint32_t time, double x, double y);
    void pointerButton(uint32_t serial, uint32_t time, uint32_t button, bool pressed);
    void pointerAxis(uint32_t time, uint32_t axis, double value);
    void pointerAxisDiscrete(uint32_t axis, int32_t steps);
    void pointerFrame();
    void keyboardKeymap(uint32_t format, int fd, uint32_t size);
    void keyboardEnter(uint32_t serial, wl_surface* surface);
    void keyboardLeave(wl_surface* surface);
    void keyboardKey(uint32_t serial, uint32_t time, uint32_t key, bool pressed);
    void keyboardModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);

  private:
    WaylandConnection() = default;
    void readable();
    void beforeSleep();
    void lose(const QString& why);
    SurfaceInput* inputOf(wl_surface* surface) const;
    void applyCursor();
    void sendPointer(wl_surface* surface, PointerEvent::Kind kind, uint32_t time = 0,
                     Qt::MouseButton button = Qt::NoButton, QPoint angleDelta = {});
    void outputsUpdated();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    uint32_t m_seatVersion = 0;
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    uint32_t m_layerShellVersion = 0;
    xdg_wm_base* m_wmBase = nullptr;
    xdg_activation_v1* m_activation = nullptr;
    std::vector<std::unique_ptr<Output>> m_outputs;
    std::vector<std::pair<wl_surface*, SurfaceInput*>> m_surfaces;

    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    bool m_lost = false;

    // Pointer state: the surface it is over, where, which buttons are held, the wheel
    // turned since the last frame.
    wl_surface* m_pointerSurface = nullptr;
    uint32_t m_pointerEnterSerial = 0;
    QPointF m_pointerAt;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    QPoint m_wheelSteps, m_wheelPixels;
    bool m_wheelDiscrete = false;
    uint32_t m_wheelTime = 0;
    uint32_t m_lastInputSerial = 0;
    wl_cursor_theme* m_cursorTheme = nullptr;
    int m_cursorThemeScale = 0;
    wl_surface* m_cursorSurface = nullptr;
    const char* m_cursorName = "left_ptr";
    QByteArray m_cursorThemeName;
    int m_cursorSize = 24;

    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_xkbState = nullptr;
    wl_surface* m_keyboardSurface = nullptr;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};

} // namespace qxbar::wayland
