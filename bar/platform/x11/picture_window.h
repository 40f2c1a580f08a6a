// A window the X server paints from its background picture: shown in a few requests and no
// round trip, without Qt's window machinery.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

namespace qxbar {

class PictureWindow {
  public:
    // Above the managed windows; clicks go through it to what lies below when the server
    // can shape input. Without a title it carries no name, class or type: nothing looking
    // for the program's windows finds it. Null when not on X11 or when the server's pixel
    // format is not one this code writes; the caller then shows a widget.
    static std::unique_ptr<PictureWindow> Show(const QRect& nativeGeometry, const QImage& picture,
                                               const QString& title);
    ~PictureWindow();
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    uint32_t Id() const { return m_window; }
    bool PassesInput() const { return m_passesInput; }

  private:
    PictureWindow() = default;
    uint32_t m_window = 0, m_pixmap = 0;
    bool m_passesInput = false;
};

// The picture the server draws into window wherever it is exposed, until cleared: what
// shows the moment the window maps, before its program paints. False when the server's
// pixel format is not one this code writes.
bool SetBackgroundPicture(uint32_t window, const QImage& picture);
void ClearBackgroundPicture(uint32_t window);

} // namespace qxbar
