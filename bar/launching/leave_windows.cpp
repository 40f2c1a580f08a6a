// Leaving the session: the confirmation, the exit-and-run program, the refusal message.
#include "launching/leave_windows.h"

#include "model/shared_routines.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/session.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace qxbar {

namespace {

// Runs the talk with the user that comes before the session ends, then hands the ending itself to
// ExitWindows or ExitWindowsExec. A request passes the reentry flag, the question and, for
// exit-and-run, the file dialog, whose answer is split into program and parameters; a No or an
// empty answer stops it with nothing changed. The dialog shows its files through a proxy model
// that can hide those without execute permission.
const QString kAllFilesFilter = QStringLiteral("All Files (*)");
const QString kExecutablesFilter = QStringLiteral("Executables (*)");

// Keeps directories and, while the executables filter is chosen, the files that may run.
class ExecutableFilter : public QSortFilterProxyModel {
  public:
    // The parent owns the model, so it lives exactly as long as the dialog it serves.
    explicit ExecutableFilter(QObject* parent) : QSortFilterProxyModel(parent) {}
    void setExecutablesOnly(bool only) {
        if (only == m_only)
            return;
        m_only = only;
        // The proxy keeps its earlier verdict on each row, so without this the list would go on
        // showing the old choice.
        invalidateFilter();
    }

  protected:
    // Directories pass even in executables mode, or the user could not walk to a program in
    // another directory. With a source that is no QFileSystemModel there is no file information to
    // judge by, so every row passes.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!m_only || !files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        const QFileInfo info = files->fileInfo(index);
        return info.isDir() || info.isExecutable();
    }

  private:
    bool m_only = false;
};

// Set while a request to leave is under way, from the question to the end of the wait.
bool s_leaving = false;

// Modes other than reboot and restart, exit-and-run among them, share the "end" wording.
QString question(int mode) {
    const QString start = QStringLiteral("Do you really want to ");
    switch (mode) {
    case EW_REBOOTSYSTEM:
        return start + "reboot " + LineBreak + "your computer?";
    case EW_RESTARTWINDOWS:
        return start + "restart" + LineBreak + " your Windows session?";
    default:
        return start + "end " + LineBreak + "your Windows session?";
    }
}

void refused() {
    ShowMessage(QStringLiteral("One (or more) application(s) refused to terminate."), 16,
                QStringLiteral("Error Exiting Windows"));
}

// Each early return here comes back to LeaveWindows, which then clears s_leaving; keeping the
// steps in a function of their own means no path can leave the flag set.
void leave(int mode, bool confirm) {
    if (mode == EW_REBOOTSYSTEM)
        confirm = true;
    if (confirm &&
        AskMessage(question(mode), MB_ICONSTOP + MB_YESNO, QStringLiteral("EXIT WINDOWS")) == IDNO)
        return;
    // The program is asked for before anything is closed, so cancelling the dialog leaves the
    // session as it was.
    if (mode == EW_EXITANDRUN) {
        const QString answer =
            AskProgramFileName(QStringLiteral("Select File to Run Outside Windows"));
        if (answer.isEmpty())
            return;
        QString program, parameters;
        SplitRunAnswer(answer, program, parameters);
        if (ExitWindowsExec(program, parameters) == 0)
            refused();
        return;
    }
    // Zero is the failure answer, here as from ExitWindowsExec above.
    if (ExitWindows(mode) == 0)
        refused();
}

} // namespace

void LeaveWindows(int mode, bool confirm) {
    // The wait for the applications runs the event loop, where another click can land.
    if (s_leaving)
        return;
    s_leaving = true;
    leave(mode, confirm);
    s_leaving = false;
}

// Windows offered "*.BAT;*.EXE;*.COM" here; on Linux what may run is told by the
// execute permission, not by the name, and no default extension is added.
QString AskProgramFileName(const QString& title) {
    // An answer from the hook replaces the dialog altogether; an empty one is returned too and
    // counts as a cancel.
    if (const std::optional<QString> answer = HookedFileDialogAnswer(
            QStringLiteral("All Files|*|Executables|*"), 2, title, QString()))
        return *answer;
    QFileDialog dialog(nullptr, title, QDir::currentPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the filter is a model of our own
    dialog.setFileMode(QFileDialog::ExistingFile);
    auto* filter = new ExecutableFilter(&dialog);
    dialog.setProxyModel(filter);
    dialog.setNameFilters({kAllFilesFilter, kExecutablesFilter});
    // Both filters carry the pattern "*", so the name filter itself hides nothing; the caption
    // chosen decides what the proxy lets through.
    QObject::connect(&dialog, &QFileDialog::filterSelected, filter, [filter](const QString& name) {
        filter->setExecutablesOnly(name == kExecutablesFilter);
    });
    dialog.selectNameFilter(kExecutablesFilter);
    // The signal reports the user's choices, so the state for the preselected filter is set by
    // hand.
    filter->setExecutablesOnly(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void SplitRunAnswer(const QString& answer, QString& program, QString& parameters) {
    const qsizetype blank = answer.indexOf(' ');
    // "/opt/tool -a -b" gives "/opt/tool" and "-a -b", later blanks staying in the parameters. If
    // "/opt/my tool" exists, it is the program, with no parameters.
    if (blank < 0 || FileExists(answer)) {
        program = answer;
        parameters.clear();
        return;
    }
    program = answer.left(blank);
    parameters = answer.mid(blank + 1);
}

} // namespace qxbar
