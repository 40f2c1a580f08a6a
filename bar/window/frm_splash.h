// The small window shown while the configuration loads.
#pragma once

#include <QIcon>
#include <QWidget>

namespace qxbar {

class frmSplash : public QWidget {
    Q_OBJECT
  public:
    explicit frmSplash(const QIcon& icon);
    static constexpr int DesignWidth = 5880;  // twips
    static constexpr int DesignHeight = 1020; // twips
    static QString Caption() { return QStringLiteral("Loading QX's Button Bar"); }
    static QRect Label1Rect(); // pixels

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QIcon m_icon;
};

} // namespace qxbar
