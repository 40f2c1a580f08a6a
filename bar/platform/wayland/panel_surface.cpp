// The bar's layer surface: placement, configure, wl_shm double buffers and input.
#include "panel_surface.h"

#include <QTimer>
#include <algorithm>
#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>

namespace qxbar::wayland {

namespace {

// The data pointer is the PanelSurface that create() handed to both add_listener calls.
PanelSurface* panel(void* data) {
    return static_cast<PanelSurface*>(data);
}

void layerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                    uint32_t height) {
    panel(data)->configure(serial, width, height);
}
void layerClosed(void* data, zwlr_layer_surface_v1*) {
    panel(data)->closed();
}
// libwayland keeps a pointer to a listener table, not a copy, so the table must outlive the
// surfaces; its entries follow the order of the protocol's events.
const zwlr_layer_surface_v1_listener kLayerListener = {layerConfigure, layerClosed};

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    panel(data)->surfaceEnter(output);
}
void surfaceLeave(void* data, wl_surface*, wl_output* output) {
    panel(data)->surfaceLeave(output);
}
const wl_surface_listener kSurfaceListener = {surfaceEnter, surfaceLeave};

uint32_t layerValue(PanelLayer layer) {
    return layer == PanelLayer::Top ? ZWLR_LAYER_SHELL_V1_LAYER_TOP
                                    : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
}

} // namespace

PanelSurface::PanelSurface(WaylandConnection& connection)
    : m_connection(connection), m_buffers(connection.Shm()) {
    // Second half of the retry that draw() begins: a released buffer runs the postponed draw,
    // once, with the picture held by then.
    m_buffers.Released = [this] {
        if (m_drawWaiting) {
            m_drawWaiting = false;
            draw();
        }
    };
}

PanelSurface::~PanelSurface() {
    destroy();
}

void PanelSurface::SetOutput(const QString& name) {
    m_outputName = name;
    // A layer surface is tied to its output when it is made, so moving means making a new one. The
    // resolved outputs are compared, not the names: a new name that resolves to the same output
    // keeps the surface.
    if (m_surface && m_connection.OutputNamed(name) != m_askedOutput) {
        destroy();
        create();
    }
}

void PanelSurface::SetPlacement(const LayerPlacementRequest& request) {
    m_request = request;
    // Without a surface the request is only stored, and create() applies it. With one, the new
    // state is pending until the commit.
    if (m_layerSurface) {
        applyState();
        wl_surface_commit(m_surface);
    }
}

void PanelSurface::SetLayer(PanelLayer layer) {
    m_layer = layer;
    if (!m_layerSurface)
        return;
    // Older shells fix the layer at creation, so there the surface is made again.
    if (zwlr_layer_surface_v1_get_version(m_layerSurface) >=
        ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION) {
        zwlr_layer_surface_v1_set_layer(m_layerSurface, layerValue(layer));
        wl_surface_commit(m_surface);
    } else {
        destroy();
        create();
    }
}

void PanelSurface::SetKeyboardInteractive(bool onDemand) {
    m_keyboard = onDemand;
    if (m_layerSurface) {
        applyState();
        wl_surface_commit(m_surface);
    }
}

void PanelSurface::Show() {
    m_shown = true;
    if (!m_surface)
        create();
}

void PanelSurface::Hide() {
    m_shown = false;
    // Nothing is kept mapped while hidden; m_picture stays, so a later Show() can draw it again
    // after its configure.
    destroy();
}

QString PanelSurface::OutputName() const {
    for (wl_output* o : m_entered) {
        if (const OutputInfo* info = m_connection.InfoOf(o))
            return info->Name;
    }
    return {};
}

void PanelSurface::create() {
    if (!m_connection.Connected() || !m_connection.LayerShell())
        return;
    m_surface = wl_compositor_create_surface(m_connection.Compositor());
    wl_surface_add_listener(m_surface, &kSurfaceListener, this);
    m_connection.AddSurface(m_surface, this);
    // Null when no output has that name, which leaves the choice of output to the compositor.
    m_askedOutput = m_connection.OutputNamed(m_outputName);
    m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        m_connection.LayerShell(), m_surface, m_askedOutput, layerValue(m_layer), "qxbar");
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &kLayerListener, this);
    m_configured = false;
    m_entered.clear();
    // With m_entered empty the scale comes from the asked output. A change calls ScaleChanged
    // here, but draw() does nothing until the configure.
    updateScale();
    applyState();
    // The first commit carries no buffer: it asks for the configure.
    wl_surface_commit(m_surface);
}

void PanelSurface::destroy() {
    // The layer role goes before its wl_surface, as the protocol wants, and the connection forgets
    // the surface while the pointer is still valid.
    if (m_layerSurface)
        zwlr_layer_surface_v1_destroy(m_layerSurface);
    if (m_surface) {
        m_connection.RemoveSurface(m_surface);
        wl_surface_destroy(m_surface);
    }
    m_layerSurface = nullptr;
    m_surface = nullptr;
    m_configured = false;
    // Otherwise a buffer released later would start a draw meant for the old surface.
    m_drawWaiting = false;
    m_entered.clear();
}

void PanelSurface::applyState() {
    const LayerPlacement p = PlaceLayerSurface(m_request);
    zwlr_layer_surface_v1_set_size(m_layerSurface, uint32_t(std::max(p.Width, 0)),
                                   uint32_t(std::max(p.Height, 0)));
    zwlr_layer_surface_v1_set_anchor(m_layerSurface, p.Anchor);
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, p.ExclusiveZone);
    zwlr_layer_surface_v1_set_margin(m_layerSurface, p.MarginTop, p.MarginRight, p.MarginBottom,
                                     p.MarginLeft);
    // Taking the keyboard on demand came with version 4; before it only "exclusive" exists,
    // which would hold the keyboard from every window, so an older shell gets none.
    const bool onDemand =
        m_keyboard && zwlr_layer_surface_v1_get_version(m_layerSurface) >=
                          ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND_SINCE_VERSION;
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        m_layerSurface, onDemand ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                 : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

void PanelSurface::configure(uint32_t serial, uint32_t width, uint32_t height) {
    // The acknowledgement has to precede the commit that draw() makes for this configure.
    zwlr_layer_surface_v1_ack_configure(m_layerSurface, serial);
    m_configured = true;
    // A zero leaves that dimension to the client, so the bar's own size stands in. For a centred
    // top bar 400 wide, a configured width of 1920 gives an offset of (1920 - 400) / 2 = 760.
    m_size = QSize(width ? int(width) : m_request.Width, height ? int(height) : m_request.Height);
    m_offset = BarOffsetInSurface(m_request, m_size.width(), m_size.height());
    // Only the bar takes clicks; the rest of a docked strip lets them through.
    wl_region* input = wl_compositor_create_region(m_connection.Compositor());
    wl_region_add(input, m_offset.X, m_offset.Y, m_request.Width, m_request.Height);
    wl_surface_set_input_region(m_surface, input);
    wl_surface_set_opaque_region(m_surface, input);
    wl_region_destroy(input);
    // Tells whether Ready led to Present(), which draws by itself. If not, the last picture is
    // drawn for the new size.
    m_presented = false;
    if (Ready)
        Ready();
    if (!m_presented)
        draw();
}

void PanelSurface::closed() {
    destroy();
    if (Closed)
        Closed();
    // Made anew from the event loop, once the output's removal has been read too.
    QTimer::singleShot(0, this, [this] {
        // Checked again because Hide() or Show() may have run in between.
        if (m_shown && !m_surface)
            create();
    });
}

void PanelSurface::OutputsUpdated() {
    // A named output that has come (back): the panel goes there.
    wl_output* wanted = m_connection.OutputNamed(m_outputName);
    // If the named output is absent, the panel stays where it is.
    if (m_surface && wanted && wanted != m_askedOutput) {
        destroy();
        create();
        return;
    }
    updateScale();
}

void PanelSurface::surfaceEnter(wl_output* output) {
    if (std::find(m_entered.begin(), m_entered.end(), output) == m_entered.end())
        m_entered.push_back(output);
    updateScale();
}

void PanelSurface::surfaceLeave(wl_output* output) {
    std::erase(m_entered, output);
    updateScale();
}

void PanelSurface::updateScale() {
    // On several outputs the largest scale wins: with 1 and 2 entered, the picture is drawn at 2.
    int scale = 0;
    for (wl_output* o : m_entered) {
        if (const OutputInfo* info = m_connection.InfoOf(o))
            scale = std::max(scale, info->Scale);
    }
    // Before the surface is on an output: the one asked for, or 1.
    if (scale == 0) {
        const OutputInfo* info = m_connection.InfoOf(m_askedOutput);
        scale = info ? info->Scale : 1;
    }
    if (scale == m_scale)
        return;
    m_scale = scale;
    if (ScaleChanged)
        ScaleChanged(scale);
    // Commits the held picture at the new scale even if no ScaleChanged handler presented a fresh
    // one.
    draw();
}

void PanelSurface::Present(const QImage& bar) {
    m_picture = bar;
    m_presented = true;
    draw();
}

void PanelSurface::draw() {
    if (!m_configured || !m_surface || m_picture.isNull() || !m_connection.Connected())
        return;
    // Buffers are in device pixels, while size and offset are logical. At scale 2 a 1920x30 strip
    // needs 3840x60, and a bar 400 wide at offset 760 lands at x 1520, 800 wide.
    const QSize device = m_size * m_scale;
    if (device.isEmpty())
        return;
    const QRect place(m_offset.X * m_scale, m_offset.Y * m_scale, m_request.Width * m_scale,
                      m_request.Height * m_scale);
    // A refused commit is left for the Released callback; pictures presented meanwhile replace
    // m_picture, so only the newest is drawn.
    if (!m_buffers.Commit(m_surface, device, m_scale, m_picture, place))
        m_drawWaiting = true;
}

void PanelSurface::PointerInput(PointerEvent event) {
    // From the surface's coordinates to the bar's: with an offset of 760, x 800 becomes 40.
    event.Position -= QPointF(m_offset.X, m_offset.Y);
    if (Pointer)
        Pointer(event);
}

void PanelSurface::KeyInput(const KeyEvent& event) {
    if (Key)
        Key(event);
}

} // namespace qxbar::wayland
