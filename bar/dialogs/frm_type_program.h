// "Enter Program to Run": a typed command line runs once; Browse swaps to the selector.
#pragma once

#include "model/settings.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"

#include <functional>

class QFrame;

namespace qxbar {

class frmTypeProgram : public Form {
    Q_OBJECT
  public:
    using ActionRunner = std::function<QString(const ButtonAction&)>;
    // run runs the typed record (RunButtonAction unless a test watches what is run).
    explicit frmTypeProgram(ActionRunner run = {});

    int16_t TypedMode = RunNormal;

    Label* lblFileName = nullptr;
    TextBox* txtFileName = nullptr;
    ControlArray<OptionButton> optSize;
    ControlArray<TextBox> txtSizePosition;
    ControlArray<Label> lblSizePosition;
    ControlArray<CommandButton> btnOK_Brw_Cncl;
    ControlArray<QFrame> lneFX;

    void optSize_Click(int index);
    void txtFileName_Change();
    void btnOK_Brw_Cncl_Click(int index);

  protected:
    void Form_Load() override;

  private:
    void buildControls();
    void applyHeight(bool tall);
    void okPressed();
    // False, with a message naming the box, when Custom cannot place the window as shown.
    bool placeCanBeUsed();

    ActionRunner m_run;
    QWidget* m_sizeFields = nullptr;
};

// Window height in pixels for a height in twips, never less than the laid-out content
// needs at the current font (so no caption is cut at a large font or scale).
int FormHeightPixels(int twips, int contentMinimum);

} // namespace qxbar
