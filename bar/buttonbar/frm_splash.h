// The small window shown while the configuration loads.
#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>

namespace qxbar {

class PictureWindow;

class frmSplash : public QWidget {
    Q_OBJECT
  public:
    explicit frmSplash(const QIcon& icon);
    ~frmSplash() override;
    static constexpr int DesignWidth = 5880;  // twips
    static constexpr int DesignHeight = 1020; // twips
    static QString Caption() { return QStringLiteral("Loading QX's Button Bar"); }
    static QRect Label1Rect(); // pixels
    // Label1 as text, drawn into rect; fonts load for it. The splash itself shows the picture
    // of it that the program ships, rendered by this.
    static void PaintCaption(QPainter& painter, const QRect& rect);

    // Shows the splash at once, without waiting: on X11 the server paints it from its
    // picture as it maps, else the widget shows as any window.
    void ShowNow();
    void HideNow();
    QImage Picture(qreal devicePixelRatio) const; // the whole window as it shows
    uint32_t NativeWindow() const;                // 0 when shown as a widget

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void paintDesign(QPainter& painter) const;
    QIcon m_icon;
    std::unique_ptr<PictureWindow> m_native;
};

} // namespace qxbar
