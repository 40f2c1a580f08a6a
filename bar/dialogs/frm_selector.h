// "Select File To Run": drives, directories and files, a type filter and the window size;
// the chosen file runs once, as a button's action would.
#pragma once

#include "dialogs/directory_lister.h"
#include "dialogs/file_controls.h"
#include "model/settings.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"

#include <functional>

namespace qxbar {

class frmSelector : public Form {
    Q_OBJECT
  public:
    using ActionRunner = std::function<QString(const ButtonAction&)>;
    // run runs the chosen record (RunButtonAction unless a test watches what is run); list
    // reads a directory (ListDirectory unless a test stands in a mount that does not answer).
    explicit frmSelector(ActionRunner run = {}, DirectoryLister::ListFunction list = ListDirectory);

    int16_t SelectorMode = RunNormal;
    QString StartDrive;

    TextBox* txtFileName = nullptr;
    FileListBox* File1 = nullptr;
    DirListBox* Dir1 = nullptr;
    Label* lblCurrentDir = nullptr;
    DriveListBox* Drive1 = nullptr;
    ComboBox* cboExtensions = nullptr;
    ControlArray<OptionButton> optSize;
    ControlArray<TextBox> txtSizePosition;
    ControlArray<Label> lblSizePosition;
    ControlArray<Label> lblSelectorLabels;
    ControlArray<CommandButton> btnOKCancel;

    // True while a directory or a drive is being read (a slow mount does not block).
    bool Reading() const { return m_dirLister.Busy() || m_driveLister.Busy(); }

    void btnOKCancel_Click(int index);
    void File1_Click();
    void File1_DblClick();
    void Dir1_Change();
    void Drive1_Change();
    void cboExtensions_Click();
    void optSize_Click(int index);
    void txtFileName_Change();
    void txtFileName_GotFocus();

  protected:
    void Form_Load() override;

  private:
    void buildControls();
    void restoreTitle();
    void okPressed();
    void directoryListed(const DirectoryListing& listing);
    void driveListed(const DirectoryListing& listing);

    ActionRunner m_run;
    DirectoryLister m_dirLister;
    DirectoryLister m_driveLister;
    DirectoryListing m_lastListing;
};

} // namespace qxbar
