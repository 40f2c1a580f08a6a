// xdg_popup on the panel's layer surface: positioner, configure, grab and dismissal.
#include "popup_surface.h"

#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

namespace qxbar::wayland {

namespace {

// Drives one xdg_popup from creation to dismissal. Show builds the wl_surface, xdg_surface and
// popup and commits without a buffer; the compositor answers with popupConfigure and then
// configure, whose ack permits the first draw. Present may come before or after that, since the
// picture is kept and draw does nothing until both are there. The C listeners get the object back
// through their data pointer, and the connection routes input to it by surface.
PopupSurface* popup(void* data) {
    return static_cast<PopupSurface*>(data);
}

void surfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
    popup(data)->configure(serial);
}
const xdg_surface_listener kSurfaceListener = {surfaceConfigure};

void popupConfigure(void* data, xdg_popup*, int32_t x, int32_t y, int32_t width, int32_t height) {
    popup(data)->popupConfigure(x, y, width, height);
}
void popupDone(void* data, xdg_popup*) {
    popup(data)->done();
}
// Answers a reposition request, which is not made here; the slot is filled because libwayland
// aborts on an event whose handler is null.
void popupRepositioned(void*, xdg_popup*, uint32_t) {}
const xdg_popup_listener kPopupListener = {popupConfigure, popupDone, popupRepositioned};

} // namespace

PopupSurface::PopupSurface(WaylandConnection& connection)
    : m_connection(connection), m_buffers(connection.Shm()) {
    m_buffers.Released = [this] {
        if (m_drawWaiting) {
            // Cleared before draw, which sets it again if no buffer is free.
            m_drawWaiting = false;
            draw();
        }
    };
}

PopupSurface::~PopupSurface() {
    Hide();
}

bool PopupSurface::Show(zwlr_layer_surface_v1* parent, QRect place, int scale, bool grab) {
    Hide();
    // Checked after Hide, so a refused Show still leaves the earlier pop-up closed.
    if (!parent || !m_connection.WmBase() || !m_connection.Connected() || place.isEmpty())
        return false;
    m_size = place.size();
    m_scale = scale;
    m_surface = wl_compositor_create_surface(m_connection.Compositor());
    m_connection.AddSurface(m_surface, this);
    m_xdgSurface = xdg_wm_base_get_xdg_surface(m_connection.WmBase(), m_surface);
    xdg_surface_add_listener(m_xdgSurface, &kSurfaceListener, this);

    xdg_positioner* positioner = xdg_wm_base_create_positioner(m_connection.WmBase());
    xdg_positioner_set_size(positioner, place.width(), place.height());
    // A point at the wanted corner, the pop-up below and right of it; moved, then flipped,
    // when the output's edge is in the way (the toolkit kept it on its screen already).
    xdg_positioner_set_anchor_rect(positioner, place.x(), place.y(), 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
    m_popup = xdg_surface_get_popup(m_xdgSurface, nullptr, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(m_popup, &kPopupListener, this);
    // The popup was made with a null parent; the layer surface must adopt it before the first
    // commit.
    zwlr_layer_surface_v1_get_popup(parent, m_popup);
    if (grab && m_connection.Seat())
        xdg_popup_grab(m_popup, m_connection.Seat(), m_connection.LastInputSerial());
    else {
        // A notice or tooltip takes no clicks.
        wl_region* none = wl_compositor_create_region(m_connection.Compositor());
        wl_surface_set_input_region(m_surface, none);
        wl_region_destroy(none);
    }
    // The first commit carries no buffer: it asks for a configure, and attaching one sooner is a
    // protocol error.
    m_configured = false;
    wl_surface_commit(m_surface);
    m_connection.Flush();
    return true;
}

void PopupSurface::Hide() {
    // Role objects go before the surface they sit on; xdg-shell makes the reverse order a protocol
    // error.
    if (m_popup)
        xdg_popup_destroy(m_popup);
    if (m_xdgSurface)
        xdg_surface_destroy(m_xdgSurface);
    if (m_surface) {
        m_connection.RemoveSurface(m_surface);
        wl_surface_destroy(m_surface);
    }
    m_popup = nullptr;
    m_xdgSurface = nullptr;
    m_surface = nullptr;
    m_configured = false;
    m_drawWaiting = false;
}

void PopupSurface::Present(const QImage& picture) {
    m_picture = picture;
    draw();
}

void PopupSurface::configure(uint32_t serial) {
    xdg_surface_ack_configure(m_xdgSurface, serial);
    m_configured = true;
    draw();
}

void PopupSurface::popupConfigure(int32_t, int32_t, int32_t width, int32_t height) {
    // Zero or less keeps the size asked for in Show.
    if (width > 0 && height > 0)
        m_size = QSize(width, height);
}

void PopupSurface::done() {
    // Hidden first, so the handler sees Shown() false and may call Show again.
    Hide();
    if (Dismissed)
        Dismissed();
}

void PopupSurface::draw() {
    if (!m_configured || !m_surface || m_picture.isNull())
        return;
    // A 200x150 pop-up at scale 2 gets a 400x300 buffer.
    const QSize device = m_size * m_scale;
    if (!m_buffers.Commit(m_surface, device, m_scale, m_picture, QRect(QPoint(), device)))
        m_drawWaiting = true;
}

void PopupSurface::PointerInput(PointerEvent event) {
    if (Pointer)
        Pointer(event);
}

void PopupSurface::KeyInput(const KeyEvent& event) {
    if (Key)
        Key(event);
}

} // namespace qxbar::wayland
