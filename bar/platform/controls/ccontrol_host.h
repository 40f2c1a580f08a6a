// The custom-control host: loads control libraries, gives them windows, services and the
// window operations they call, and turns Qt events into the messages they expect.
#pragma once

#include "ccontrol_interface.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

class QKeyEvent;
class QPainter;

namespace qxbar {

namespace ccontrol {

// ---- Loader ----

// Directories searched for control libraries, in order: $QXBAR_CONTROL_PATH (colon
// separated), the program's directory (the build tree keeps the library beside the program),
// and the install layout's library directory relative to the program (../lib/.../qxbar).
QStringList searchDirectories();
// Loads the library that provides className (once) and returns its registered model, or
// nullptr when it cannot be found, loaded or registered.
const CCModel* loadControlClass(const QString& className);
// Full path of the loaded library for className; empty when not loaded.
QString loadedLibraryPath(const QString& className);
// Calls WEP of every loaded library and unloads it; live controls go inert. Runs by itself
// when the application ends.
void unloadLibraries();

// ---- Test hooks ----

// With a manual clock, timers fire only inside advanceClock, in due order.
void setManualClock(bool manual);
void advanceClock(int milliseconds);
// Bitmaps and device contexts alive in the host, and timers running, for leak checks.
int liveGdiObjects();
int liveTimers();

} // namespace ccontrol

// A window of a custom control class. Its private data, timers and messages live here.
class CustomControl : public QWidget {
    Q_OBJECT

  public:
    explicit CustomControl(const QString& className, QWidget* parent = nullptr);
    ~CustomControl() override;

    // False when the class's library could not be loaded; the control then stays blank.
    bool isLoaded() const;
    const CCModel* model() const;
    CCHWND handle() const { return m_window; }

    // The control's "Value" property, kept in its private data.
    int16_t value() const;
    void setValue(int16_t value);

    // Paints through WM_PAINT with a device context the host supplies (no focus mark).
    void paintInto(QPainter& painter);
    // Sends a message to the control procedure.
    int32_t sendMessage(uint16_t message, uint16_t wordParam, int32_t longParam);

    QSize sizeHint() const override { return QSize(17, 25); }

  signals:
    // A control event fired by the library: its index in the event list and its name.
    void fired(int index, const QString& name);

  protected:
    virtual void eventFired(int index, const QString& name);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    friend class CustomControlHost;
    void sendMouse(uint16_t message, QMouseEvent* event);
    void releaseLeftButton();
    void paintFocusMark(QPainter& painter);
    bool sendKey(uint16_t message, QKeyEvent* event, uint32_t flags);

    CCControl* m_control = nullptr;
    CCHWND m_window = 0;
    QPainter* m_paintPainter = nullptr;
    QKeyEvent* m_keyEvent = nullptr;
    bool m_invalid = false;
    bool m_leftDown = false;
};

} // namespace qxbar
