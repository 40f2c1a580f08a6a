// "Configure Button": edits the buttons' actions, pictures, number and order, and saves them.
#pragma once

#include "dialogs/button_setup_logic.h"
#include "platform/controls/spinner_control.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"
#include "platform/forms/form_support.h"
#include "platform/forms/key_chord_box.h"

namespace qxbar {

class frmButtonSetup : public Form {
    Q_OBJECT
  public:
    // Opens on that button; the bar's CurrentButton is the bar's, which its menus change while
    // the dialog is open.
    explicit frmButtonSetup(int button = 0, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Configure Button";

    const ButtonSetupCopy& WorkingCopy() const { return m_copy; }
    int CurrentButton() const { return m_current; }
    // A Ctrl + click on bar button barButton while the dialog is open: the dialog shows that
    // button, the edits so far kept; a button removed in the dialog leaves it where it is.
    void ShowBarButton(int barButton);
    // The bar has loaded its configuration again. From the file this dialog edits: the working
    // copy is laid over what the file now holds, the user's edits kept. From another file: the
    // dialog keeps editing its own, and OK saves there.
    void ConfigurationReloaded();
    // True when OK would write anything: what the bar's end must not drop without asking.
    bool HasUnsavedEdits();
    // OK's save. The dialog stays open when it could not save (it has said why).
    void SaveEdits() { save(false); }
    int MaxButtons() const { return m_maxButtons; }
    int CurrentMouse() const { return m_currentMouse; }
    int CurrentShift() const { return m_currentShift; }

    Label* lblButtonNo = nullptr;
    Label* lblIconName = nullptr;
    SpinnerControl* spnButtonNumber = nullptr;
    ImageControl* imgIconPreview = nullptr;
    KeyChordBox* txtKey = nullptr; // the button's "Key", beside the Name
    ControlArray<CommandButton> btnButtonOps;
    ControlArray<ListBox> lstMouseShift;
    ControlArray<TextBox> txtPrgmInfo;
    ControlArray<CommandButton> btnProgramOps;
    ControlArray<OptionButton> optSize;
    ControlArray<TextBox> txtSizePosition;
    ControlArray<Label> lblSizePosition;
    ControlArray<CommandButton> btnIconOps;
    ControlArray<CommandButton> btnOK_Can_Sav;

    void spnButtonNumber_SpinDown();
    void spnButtonNumber_SpinUp();
    void btnButtonOps_Click(int index);
    void lstMouseShift_Click(int index);
    void btnProgramOps_Click(int index);
    void btnIconOps_Click(int index);
    void btnOK_Can_Sav_Click(int index);

  protected:
    void Form_Load() override;
    void Form_Unload() override;

  private:
    void txtPrgmInfo_LostFocus(int index);
    void txtPrgmInfo_Change(int index);
    void txtSizePosition_LostFocus(int index);
    void optSize_Click(int index);
    void lblIconName_Change();
    void txtKey_Change();
    // While a chord is typed into txtKey the bar lets go of the buttons' keys, which would
    // otherwise run their buttons instead of reaching the field; they come back as it is left.
    void holdButtonKeys(bool hold);
    void ShowCurrentButton();
    void ShowCurrentAction();
    void commitNames();
    void commitFocusedBox();
    void save(bool editIniFile);
    void saveIntoOtherFile();
    void showIcon(const ButtonIcon& icon);
    bool loadPreview(const QString& file, int index);
    static bool holdsPicture(const QString& file);
    ButtonAction& selectedAction();
    ButtonIcon& selectedIcon();
    void buildControls();

    // The settings the working copy was made from: the bar's, until it loads another file.
    Settings m_base;
    ButtonSetupCopy m_copy;
    int16_t m_current = 0;
    int m_maxButtons = 1;
    int m_currentMouse = 1;
    int m_currentShift = 0;
    bool m_buttonKeysLetGo = false;
};

} // namespace qxbar
