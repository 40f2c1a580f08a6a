// The file-open dialog behind AskFileName: a Qt file dialog whose patterns ignore letter case and
// that can list programs by their execute permission; tests answer it through a hook.
#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;

namespace qxbar {

struct FileFilter {
    QString Description;
    QStringList Patterns;     // "*.ico", matched in any letter case
    bool Executables = false; // files the user may execute are listed too

    bool operator==(const FileFilter&) const = default;
};

// "Description|pattern;pattern|Description|pattern" as filters; a description without its
// pattern list is left out.
QList<FileFilter> ParseFileFilters(const QString& filterText);

// True when the dialog lists info under filter: every directory; a file whose name matches one
// of the patterns in any letter case, or, for an Executables filter, that the user may execute.
bool FileFilterAccepts(const FileFilter& filter, const QFileInfo& info);

// The dialog, ready to show, in directory, with filter number filterIndex (from 1) selected.
// defaultExt is not added to a typed name: on Linux an ending is no kind of file.
std::unique_ptr<QFileDialog> MakeFileDialog(const QList<FileFilter>& filters, int filterIndex,
                                            const QString& title, const QString& defaultExt,
                                            const QString& directory);

// Shows the dialog modally: the chosen file as it is named, "" when cancelled. With a hook
// set, the hook answers instead and no dialog opens.
QString OpenFileDialog(const QString& filterText, const QList<FileFilter>& filters, int filterIndex,
                       const QString& title, const QString& defaultExt);

// Tests answer file dialogs without a person: the hook gets the caller's filter text (as given
// to AskFileName), the filter index, the title and the default extension. An empty hook
// restores the real dialog.
using FileDialogHook = std::function<QString(const QString& filterText, int filterIndex,
                                             const QString& title, const QString& defaultExt)>;
void SetFileDialogHook(FileDialogHook hook);

// The hook's answer when one is set; other file dialogs of the program ask it first as well.
std::optional<QString> HookedFileDialogAnswer(const QString& filterText, int filterIndex,
                                              const QString& title, const QString& defaultExt);

} // namespace qxbar
