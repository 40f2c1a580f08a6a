// The bar as a layer-shell panel: one layer surface on a chosen output, placed for the bar's
// location, showing the picture the bar's widgets painted, and handing back their input.
#pragma once

#include "layer_placement.h"
#include "shm_buffers.h"
#include "wayland_connection.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

struct wl_surface;
struct zwlr_layer_surface_v1;

namespace qxbar::wayland {

enum class PanelLayer { Bottom, Top };

// A QObject only to be the context of its deferred work.
class PanelSurface : public QObject, public SurfaceInput {
  public:
    explicit PanelSurface(WaylandConnection& connection);
    ~PanelSurface() override;
    PanelSurface(const PanelSurface&) = delete;
    PanelSurface& operator=(const PanelSurface&) = delete;

    // The output by its name; empty, or a name no output has, leaves the choice to the
    // compositor. Takes effect at once on a shown panel (the surface is made anew).
    void SetOutput(const QString& name);
    void SetPlacement(const LayerPlacementRequest& request);
    void SetLayer(PanelLayer layer);
    // On demand: the panel takes the keyboard when clicked, as a window would.
    void SetKeyboardInteractive(bool onDemand);

    void Show();
    void Hide();
    bool Shown() const { return m_shown; }
    // The compositor gave the surface its size and the bar may be drawn.
    bool Configured() const { return m_configured; }

    // The bar's picture, at Scale() device pixels per logical pixel of the bar's size
    // (another size is stretched to fit). Kept and shown again after a re-configure.
    void Present(const QImage& bar);

    // Device pixels per logical pixel of the outputs the surface is on (integer scales).
    int Scale() const { return m_scale; }
    // The output the surface is on; empty before the compositor said.
    QString OutputName() const;
    // The surface's size and the bar's place in it, in logical pixels.
    QSize SurfaceSize() const { return m_size; }
    BarOffset BarPlace() const { return m_offset; }
    // The surface itself; null while the panel is hidden.
    wl_surface* Surface() const { return m_surface; }

    // Configured or re-configured: the bar may Present (again) at Scale(); when it does
    // not, the last picture is shown in the new place.
    std::function<void()> Ready;
    // The scale changed: the bar should paint again at the new one.
    std::function<void(int scale)> ScaleChanged;
    // Pointer and keys, positions in the bar's own coordinates.
    std::function<void(const PointerEvent&)> Pointer;
    std::function<void(const KeyEvent&)> Key;
    // The compositor took the surface away (its output went); it is made anew on the
    // named output if it is back, else where the compositor chooses.
    std::function<void()> Closed;

    // Internal: the listeners of the C interfaces call these.
    void configure(uint32_t serial, uint32_t width, uint32_t height);
    void closed();
    void surfaceEnter(wl_output* output);
    void surfaceLeave(wl_output* output);
    void PointerInput(PointerEvent event) override;
    void KeyInput(const KeyEvent& event) override;
    void OutputsUpdated() override;

    // For the pop-ups of the panel (null while it is hidden).
    zwlr_layer_surface_v1* LayerSurface() const { return m_layerSurface; }

  private:
    void create();
    void destroy();
    void applyState();
    void updateScale();
    void draw();

    WaylandConnection& m_connection;
    QString m_outputName;
    LayerPlacementRequest m_request;
    PanelLayer m_layer = PanelLayer::Top;
    bool m_keyboard = false;
    bool m_shown = false;

    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wl_output* m_askedOutput = nullptr; // nullptr: the compositor's choice
    bool m_presented = false;           // Present ran inside Ready
    bool m_configured = false;
    QSize m_size;
    BarOffset m_offset;
    int m_scale = 1;
    std::vector<wl_output*> m_entered;
    QImage m_picture;
    bool m_drawWaiting = false; // both buffers were with the compositor
    ShmBuffers m_buffers;
};

} // namespace qxbar::wayland
