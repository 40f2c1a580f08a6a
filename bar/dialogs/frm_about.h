// "About QX's Button Bar": the version, live system figures, the corner picture and its
// animation, and the buttons that quit, restart, set up, help or leave the session.
#pragma once

#include "dialogs/about_logic.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"
#include "platform/forms/form_support.h"
#include "platform/system/system_figures.h"

#include <memory>

class QTimer;

namespace qxbar {

// A line control: a one-pixel horizontal line in its colour.
class LineControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE SetBorderColor)
  public:
    explicit LineControl(QWidget* parent = nullptr);
    QColor BorderColor() const { return m_colour; }
    void SetBorderColor(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QColor m_colour{128, 128, 128};
};

class frmAbout : public Form {
    Q_OBJECT
  public:
    // figures: where the system figures come from (this machine unless a test feeds them).
    explicit frmAbout(std::unique_ptr<SystemFiguresSource> figures = {});
    ~frmAbout() override;

    bool bAnimate = false;
    int16_t nTick = 0;

    ControlArray<CommandButton> btnAbout;
    ControlArray<ImageControl> imgSmily;
    ControlArray<LineControl> effectLine;
    Label* lblResources = nullptr;
    Label* lblSystem = nullptr;
    QTimer* tmrSmile = nullptr;

    void btnAbout_Click(int index);
    void imgSmily_Click(int index);
    void lblResources_Click();
    void tmrSmile_Timer();
    void ShowResources();

  protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildDesignControls();
    void placeControls();
    QImage barPicture() const;

    std::unique_ptr<SystemFiguresSource> m_figures;
    QWidget* m_text = nullptr;
    QWidget* m_linePlace = nullptr;
};

} // namespace qxbar
