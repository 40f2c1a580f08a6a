// "Configure QXBar": every bar-wide setting, applied to the running bar and written on OK; the
// shell installation, written at once.
#pragma once

#include "model/settings.h"
#include "platform/controls/spinner_control.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"

#include <QPointer>

class QGroupBox;

namespace qxbar {

class frmBarSetup : public Form {
    Q_OBJECT
  public:
    frmBarSetup();

    // The bar setup, shown without blocking the bar. While "Configure Button" is open that
    // window is brought forward instead (with a beep): the two are never open together. An
    // open bar setup is brought forward. Null when none was opened.
    static frmBarSetup* Open();
    // The open bar setup, or null.
    static frmBarSetup* Current();

    void btnFinished_Click(int index);
    void chkAll_Click(int index);
    void cboAll_Click(int index);
    void optFileViewerSize_Click(int index);
    void spnButtonSize_SpinDown();
    void spnButtonSize_SpinUp();
    void btnBrowseFileViewer_Click();
    void btnProgImport_Click();
    void btnEditStartup_Click();
    void FillJustificationList();
    // The bar has loaded its configuration again. From the file this window edits: every
    // control the user has not changed shows the reloaded setting. From another file: the
    // window keeps editing its own, and OK saves there without touching the bar.
    void ConfigurationReloaded();
    // True when a control no longer shows what the window opened with (OK would save it):
    // what the bar's end must not drop without asking.
    bool HasUnsavedEdits();
    // OK. The window stays open when a field cannot be saved (it has said which).
    void SaveEdits();

    ControlArray<Label> lblAll;
    ControlArray<CheckBox> chkAll;
    ControlArray<ComboBox> cboAll;
    ControlArray<OptionButton> optFileViewerSize;
    ControlArray<Label> lblSizePosition;
    ControlArray<TextBox> txtSizePosition;
    ControlArray<CommandButton> btnFinished;
    Label* lblButtonSize = nullptr;
    SpinnerControl* spnButtonSize = nullptr;
    ListBox* lstStartupGrp = nullptr;
    CommandButton* btnEditStartup = nullptr;
    TextBox* txtFViewer = nullptr;
    CommandButton* btnBrowseFileViewer = nullptr;
    CommandButton* btnProgImport = nullptr;
    QGroupBox* fraConfirm = nullptr;
    QGroupBox* fraPosition = nullptr;
    // The desktop panel's settings: auto-hide and its delay, the running marks, the theme, the
    // monitor and the reserved edge.
    QGroupBox* fraPanel = nullptr;
    TextBox* txtAutoHideDelay = nullptr;

    int16_t nButtonSize = 32;
    bool bLoading = false;

  protected:
    void Form_Load() override;
    void Form_Paint(QPainter& painter) override;
    void Form_Unload() override;

  private:
    // The viewer as the controls show it, its command line trimmed.
    ButtonAction viewerFromControls();
    // False, with the message naming the field, when the viewer cannot be written as shown.
    bool viewerCanBeSaved();
    // The viewer's boxes still show the viewer the window opened with.
    bool viewerUnchanged();
    void saveAndApply();
    // The controls that still show what they showed at opening take the settings now.
    void showUnchanged(const Settings& now, int startupGroup);
    void showViewer(const ButtonAction& viewer);
    void showPanelChoices(const Settings& now, bool onlyUnchanged);
    // False, with the message, when the delay box holds no delay that can be saved.
    bool delayCanBeSaved();

    QStringList m_monitorItems;

    // What the window opened with: the bar's settings, until it loads another file.
    Settings m_base;
    int m_baseStartupGroup = 0;
};

} // namespace qxbar
