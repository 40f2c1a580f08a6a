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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QIcon m_icon;
};

} // namespace qxbar
