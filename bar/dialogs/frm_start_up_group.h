// "Edit QXBar StartUp Group": the [Startup] lines edited one at a time and written back on OK;
// it brings the bar setup back however it closes.
#pragma once

#include "model/settings.h"
#include "platform/controls/spinner_control.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"

#include <vector>

namespace qxbar {

class frmStartUpGroup : public Form {
    Q_OBJECT
  public:
    frmStartUpGroup();

    // The editor lives once: the open one brought forward, or null when none is open.
    static frmStartUpGroup* BringForward();

    void spnButtonNumber_SpinDown();
    void spnButtonNumber_SpinUp();
    void btnButtonOps_Click(int index);
    void txtPrgmInfo_GotFocus(int index);
    void txtPrgmInfo_LostFocus(int index);
    void txtPrgmInfo_Change(int index);
    void txtSizePosition_GotFocus(int index);
    void txtSizePosition_LostFocus(int index);
    void optSize_Click(int index);
    void btnProgramOps_Click(int index);
    void btnOK_Can_Sav_Click(int index);

    Label* lblButtonNo = nullptr;
    SpinnerControl* spnButtonNumber = nullptr;
    ControlArray<CommandButton> btnButtonOps;
    ControlArray<TextBox> txtPrgmInfo;
    ControlArray<CommandButton> btnProgramOps;
    ControlArray<OptionButton> optSize;
    ControlArray<Label> lblSizePosition;
    ControlArray<TextBox> txtSizePosition;
    ControlArray<CommandButton> btnOK_Can_Sav;

    std::vector<ButtonAction> StartupLines;
    int CurrentLine = 0;

  protected:
    void Form_Load() override;
    void Form_Paint(QPainter& painter) override;
    void Form_Unload() override;

  private:
    void showLine();
    // Enter on OK raises no LostFocus: the box being typed in is taken first.
    void commitFocusedBox();
    // False, with the message naming the line and field, when a line cannot be written as shown.
    bool canBeSaved();
    bool m_showing = false;
    // The file the lines were read from, and are saved into: the bar may load another one
    // while the window is open, whose start-up group these lines are not.
    QString m_iniPath;
};

} // namespace qxbar
