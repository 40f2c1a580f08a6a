// The monitors of the desktop and the part of one of them the bar lays itself out in: the
// monitor's geometry less what the desktop's other panels reserve.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QScreen;
class QTimer;

namespace qxbar {

struct MonitorInfo {
    QString Name; // the output name, such as HDMI-1
    QRect Geometry;
    bool Primary = false;
};

// A reservation at the edges of the root window, laid out as _NET_WM_STRUT_PARTIAL.
struct Strut {
    int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
    int32_t LeftStartY = 0, LeftEndY = 0, RightStartY = 0, RightEndY = 0;
    int32_t TopStartX = 0, TopEndX = 0, BottomStartX = 0, BottomEndX = 0;
    bool operator==(const Strut&) const = default;
    bool empty() const { return Left <= 0 && Right <= 0 && Top <= 0 && Bottom <= 0; }
};

// A reservation along whole edges (_NET_WM_STRUT, the work area).
Strut WholeEdgeStrut(int32_t left, int32_t right, int32_t top, int32_t bottom, QSize root);

// The monitor name names; an empty, unknown or garbage name gives the primary, a list
// without a primary its first monitor. Null only for an empty list.
const MonitorInfo* ChooseMonitor(const std::vector<MonitorInfo>& monitors, const QString& name);

// The smallest room a reservation may leave: a strut that would leave less of the monitor
// is ignored, so panels that claim the whole screen cannot make the bar vanish.
inline constexpr int32_t kMinimumScreenSide = 64;

// The monitor less every strut that reaches into it.
QRect ScreenArea(const QRect& monitor, QSize root, const std::vector<Strut>& struts);

// What the work area reserves beyond the known struts (the bar's own and other panels'):
// a window manager's own panel that sets no strut. The work area (within desktop, the
// monitors' bounding box) includes the known struts, so where they reserve as much or more,
// what was learnt before stands, never more than the work area now leaves.
Strut UnexplainedReservation(const QRect& workarea, const QRect& desktop, QSize root,
                             const Strut& known, const Strut& learnt);

// True when the point lies on one of the monitors.
bool OnSomeMonitor(const std::vector<MonitorInfo>& monitors, QPoint point);

// The bar's reservation for its window at a docked location (1 Top .. 4 Left) on its
// monitor, in root pixels. Nothing for other locations, nor for an edge between monitors.
Strut DockStrut(int location, const QRect& window, const QRect& monitor, QSize root);

// --- The live desktop (QScreen and the X server) ---

// The monitors Qt knows, in Qt's logical pixels.
std::vector<MonitorInfo> Monitors();

struct BarScreen {
    QScreen* Screen = nullptr; // the chosen monitor; null without any
    QRect Area;                // logical pixels, origin included
};
// The screen the bar uses now; computed once and kept until InvalidateBarScreen.
BarScreen CurrentBarScreen();
void InvalidateBarScreen();

// The "Monitor" setting; an empty name is the primary monitor.
void SetBarMonitorName(const QString& name);
// The bar's own window and reservation, never counted as another panel's.
void SetOwnPanelWindow(uint32_t window);
void SetOwnReservation(const Strut& strut);
// The docked location whose edge the bar reserves (1 top, 2 right, 3 bottom, 4 left; 0 when
// it reserves none), told before the bar is laid out there: under i3 the bar's own dock strip
// is outermost on its edge, so i3's other docks there do not push the bar in.
void SetOwnDockLocation(int location);
// The reservation of the bar's window (logical pixels) at a docked location, in root pixels.
Strut BarReservation(int location, const QRect& window);

// Says once, shortly after a burst of RandR events, QScreen changes or work area changes has
// settled, that the screen may have changed. The events are those Qt asks for on the root.
class ScreenChangeWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit ScreenChangeWatcher(QObject* parent = nullptr);
    ~ScreenChangeWatcher() override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

  signals:
    void changed();

  private:
    void watch(QScreen* screen);
    void poke();
    void monitorsChanged();
    QTimer* m_settle = nullptr;
    QTimer* m_learn = nullptr;
    int m_randrFirstEvent = -1;
    unsigned m_randrQuery = 0; // the extension's answer, taken when the first event comes
};

} // namespace qxbar
