// "Import From Program Manager": a menu group and item picked and handed to the window that
// opened the import (the button setup, the start-up group editor or the bar setup).
#pragma once

#include "model/settings.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"
#include "platform/forms/form_support.h"

#include <vector>

namespace qxbar {

// How a receiver is found and written: the window by its caption (ImportReceiverCaption of the
// tag), its controls by object name, an array element with its index: "txtPrgmInfo(3)",
// "optSize(2)", "lblIconName", "txtFViewer", "optFileViewerSize(4)".
QString ControlName(const QString& name, int index = -1);
template <class T> T* FindControl(QWidget* form, const QString& name, int index = -1) {
    return form ? form->findChild<T*>(ControlName(name, index)) : nullptr;
}

class frmPMImport : public Form {
    Q_OBJECT
  public:
    frmPMImport();
    ~frmPMImport() override;

    // Loads an import window for the receiver that tag names ("", "StartUpGroup",
    // "FileViewer") and shows it without waiting; the window releases itself when unloaded.
    static frmPMImport* Open(const QString& tag);

    void cboDDE_Click(int index);
    void btnAll_Click(int index);

    ControlArray<Label> lblAll;
    ControlArray<ComboBox> cboDDE;
    ControlArray<CommandButton> btnAll;
    ImageControl* imgIcon = nullptr;

    std::vector<ButtonAction> ImportActions;
    std::vector<ButtonIcon> ImportIcons;

  protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

  private:
    QWidget* receiver() const;
    void handOverIcon(QWidget* receiver, const ButtonIcon& icon);
    void handOverProgram(QWidget* receiver, const ButtonAction& action);

    // True when this window started the Program Manager and so ends it when it closes.
    bool m_startedProgman = false;
};

} // namespace qxbar
