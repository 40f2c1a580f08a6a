// A pop-up of the bar's panel (its menu, a notice, a tooltip): an xdg_popup whose parent is
// the panel's layer surface, showing a picture and handing back the input it gets.
#pragma once

#include "shm_buffers.h"
#include "wayland_connection.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>

struct wl_surface;
struct xdg_surface;
struct xdg_popup;
struct zwlr_layer_surface_v1;

namespace qxbar::wayland {

class PopupSurface : public QObject, public SurfaceInput {
  public:
    explicit PopupSurface(WaylandConnection& connection);
    ~PopupSurface() override;
    PopupSurface(const PopupSurface&) = delete;
    PopupSurface& operator=(const PopupSurface&) = delete;

    // Opens at place (logical pixels from the parent surface's top-left); the compositor
    // moves it to stay on the output. With grab it takes the pointer and keys until it is
    // dismissed (a menu), which needs the serial of the press or key that opened it.
    // False when the panel has no surface or the compositor no xdg_wm_base.
    bool Show(zwlr_layer_surface_v1* parent, QRect place, int scale, bool grab);
    void Hide();
    bool Shown() const { return m_popup != nullptr; }

    // The picture at the scale given to Show; kept and shown once the compositor configured.
    void Present(const QImage& picture);

    // The compositor dismissed it (a click elsewhere, a grab refused).
    std::function<void()> Dismissed;
    // Positions in the pop-up's own coordinates.
    std::function<void(const PointerEvent&)> Pointer;
    std::function<void(const KeyEvent&)> Key;

    // Internal: the listeners of the C interfaces call these.
    void configure(uint32_t serial);
    void popupConfigure(int32_t x, int32_t y, int32_t width, int32_t height);
    void done();
    void PointerInput(PointerEvent event) override;
    void KeyInput(const KeyEvent& event) override;

  private:
    void draw();

    WaylandConnection& m_connection;
    ShmBuffers m_buffers;
    wl_surface* m_surface = nullptr;
    xdg_surface* m_xdgSurface = nullptr;
    xdg_popup* m_popup = nullptr;
    QSize m_size;
    int m_scale = 1;
    bool m_configured = false;
    bool m_drawWaiting = false;
    QImage m_picture;
};

} // namespace qxbar::wayland
