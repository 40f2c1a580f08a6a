// Form run-time habits over Qt widgets: tags, letting events run, twips, the image control.
#pragma once

#include "platform/forms/key_codes.h" // the values ImageControl's events carry

#include <QImage>
#include <QString>
#include <QWidget>

class QObject;

namespace qxbar {

// Every form and control carries a free text tag.
QString Tag(const QObject* object);
void SetTag(QObject* object, const QString& tag);

// Runs pending events, other handlers included, before it returns.
void DoEvents();

// Twips per pixel and the screen in twips: the bar's monitor less other panels' room
// (platform/x11/screens). Twips per pixel is 1440 / logical DPI, so 15 at 96 dpi.
struct ScreenTwips {
    int32_t TwipsPerPixelX = 15;
    int32_t TwipsPerPixelY = 15;
    int32_t Width = 0;  // twips
    int32_t Height = 0; // twips
    int32_t Left = 0;   // twips: where the area starts on the virtual desktop
    int32_t Top = 0;
};
ScreenTwips Screen();

// Where an image control shows its mark (a running program's, on a bar button): none, or
// at the middle of one edge.
enum class MarkEdge { None, Top, Bottom, Left, Right };

// An image control: shows its picture stretched to the control, with or without a
// single-line border (the pressed look of a bar button). A picture that has the
// control's size in device pixels is drawn 1:1 on them, never resampled.
class ImageControl : public QWidget {
    Q_OBJECT
  public:
    explicit ImageControl(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    void setBorder(bool single);
    bool border() const { return m_border; }
    // A small light bar with a dark rim at the edge, readable on any picture.
    void setMark(MarkEdge edge);
    MarkEdge mark() const { return m_mark; }

  signals:
    void mouseDown(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QImage m_picture;
    bool m_border = false;
    MarkEdge m_mark = MarkEdge::None;
};

} // namespace qxbar
