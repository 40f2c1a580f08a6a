// Auto-hide of a docked bar: it gives its edge back when the pointer has left it and comes
// back for the pointer at that edge, a drag over it, the hot key or a launch from a key.
#pragma once

#include <QObject>
#include <QRect>

class QTimer;
class QWidget;

namespace qxbar {

// The most a hidden bar leaves on screen, in device pixels.
inline constexpr int kHiddenStripDevicePixels = 3;

// The strip's side in logical pixels at a device pixel ratio: at least one logical pixel and
// never more than kHiddenStripDevicePixels device pixels (one pixel still catches the pointer
// at the edge; below a ratio of 3 that is all the room there is).
int HiddenStripPixels(double devicePixelRatio);

// True for the docked locations (1 Top .. 4 Left). Floating and fixed bars never hide: a
// floating one has no edge to come back from, and a fixed one stands where it was put.
bool LocationHides(int location);

// What a hidden bar keeps of `shown`: the strip of `strip` pixels along its location's edge
// (a Top bar its top rows, a Right bar its right columns ...). `shown` itself at a location
// that never hides.
QRect HiddenStrip(int location, const QRect& shown, int strip);

// Watches the bar's own window (pointer entering and leaving, drags, focus) and decides when
// it hides. Event-driven: one single-shot timer, started only when the pointer leaves or the
// bar shows, so nothing runs while nothing happens.
class AutoHide : public QObject {
    Q_OBJECT
  public:
    explicit AutoHide(QWidget* bar);

    // Auto_Hide and its delay in ms. Turned on, the bar hides once the delay has passed with
    // the pointer off it; turned off, a hidden bar comes back.
    void Configure(bool enabled, int delayMilliseconds);
    // Where the bar stands when shown, at its location; Placement follows.
    void SetShownGeometry(int location, const QRect& shown);
    // Where the bar is to be put now: its shown geometry, or the strip while hidden.
    QRect Placement() const;
    bool Hidden() const { return m_hidden; }
    // Back at once (hot key, a launch from a key): it stays while it has the keyboard or the
    // pointer, and hides again after the delay otherwise.
    void Reveal();

  signals:
    // Placement changed: the bar is to be put there.
    void placementChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void hideLater();
    void timeUp();
    void setHidden(bool hidden);

    QWidget* m_bar = nullptr;
    QTimer* m_timer = nullptr;
    QRect m_shown;
    int m_location = 1;
    bool m_enabled = false;
    bool m_hidden = false;
    bool m_dragOver = false;
    bool m_keyReveal = false; // revealed by a key: the keyboard focus keeps it shown
};

} // namespace qxbar
