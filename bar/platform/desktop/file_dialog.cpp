// The file-open dialog: filters matched in any letter case, programs listed by permission.
#include "platform/desktop/file_dialog.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <unistd.h>

namespace qxbar {

namespace {

FileDialogHook& hook() {
    static FileDialogHook h;
    return h;
}

QString displayName(const FileFilter& f) {
    return QStringLiteral("%1 (%2)").arg(f.Description, f.Patterns.join(' '));
}

// Lists what the selected filter accepts; the dialog's own name filters are kept empty, since
// they match case-sensitively and know nothing of permissions.
class FilterProxy : public QSortFilterProxyModel {
  public:
    explicit FilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {}
    void setFileFilter(const FileFilter& filter) {
        m_filter = filter;
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        return FileFilterAccepts(m_filter, files->fileInfo(files->index(row, 0, parent)));
    }

  private:
    FileFilter m_filter;
};

// Qt sizes the Size, Type and Date columns for sample texts ("128.88 GB", "mp3Folder") that are
// narrower than what the model shows ("117.7 MiB", "DOS/Windows executable", a date with
// seconds): each is widened to its caption and contents once a folder is listed, and the dialog
// grows (within the screen) so that they stay in view.
void fitDetailColumns(QFileDialog* dialog, QTreeView* view) {
    QHeaderView* header = view->header();
    int needed = header->sectionSize(0);
    for (int column = 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int before = header->sectionSize(column);
        view->resizeColumnToContents(column); // the widest of caption and shown contents
        if (header->sectionSize(column) < before)
            header->resizeSection(column, before);
        needed += header->sectionSize(column);
    }
    const int missing = needed - view->viewport()->width();
    const QScreen* screen = dialog->screen();
    if (missing <= 0 || !dialog->isVisible() || !screen)
        return;
    // Grown about its centre, within the screen; a geometry set in full, so that a window not yet
    // mapped keeps the place the dialog gave it.
    const QRect room = screen->availableGeometry();
    const int frame = dialog->frameGeometry().width() - dialog->width();
    const int width = std::min(dialog->width() + missing, room.width() - frame);
    if (width <= dialog->width())
        return;
    const QRect shown = dialog->geometry(); // without the frame, as setGeometry takes it
    const int left = std::clamp(shown.x() - (width - shown.width()) / 2, room.left(),
                                room.right() + 1 - width - frame);
    dialog->setGeometry(left, shown.y(), width, shown.height());
}

void keepDetailColumnsReadable(QFileDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>("treeView");
    auto* files = dialog->findChild<QFileSystemModel*>();
    if (!view || !files)
        return;
    const auto fit = [dialog, view] { fitDetailColumns(dialog, view); };
    QObject::connect(files, &QFileSystemModel::directoryLoaded, dialog, fit, Qt::QueuedConnection);
    // A folder listed before the dialog showed: fitted again once it has its size, before it
    // maps (a resize between mapping and placing lands the window in the screen's corner).
    class ShowWatcher : public QObject {
      public:
        ShowWatcher(QFileDialog* dialog, std::function<void()> fit)
            : QObject(dialog), m_fit(std::move(fit)) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                m_fit();
            return false;
        }

      private:
        std::function<void()> m_fit;
    };
    dialog->installEventFilter(new ShowWatcher(dialog, fit));
}

} // namespace

QList<FileFilter> ParseFileFilters(const QString& filterText) {
    const QStringList parts = filterText.split('|');
    QList<FileFilter> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.Description = parts[i];
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
            f.Patterns << p.trimmed();
        filters << f;
    }
    return filters;
}

bool FileFilterAccepts(const FileFilter& filter, const QFileInfo& info) {
    if (info.isDir())
        return true;
    for (const QString& pattern : filter.Patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(info.fileName()).hasMatch())
            return true;
    }
    return filter.Executables && info.isFile() &&
           ::access(QFile::encodeName(info.absoluteFilePath()).constData(), X_OK) == 0;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const QList<FileFilter>& filters, int filterIndex,
                                            const QString& title, const QString& defaultExt,
                                            const QString& directory) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, title, directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // No default ending: a Linux program has none, and one added to a typed "rec" names a
    // file that is not there. defaultExt reaches the test hook only.
    Q_UNUSED(defaultExt);
    auto* proxy = new FilterProxy(dialog.get());
    dialog->setProxyModel(proxy);
    QStringList names;
    for (const FileFilter& f : filters)
        names << displayName(f);
    dialog->setNameFilters(names);
    QFileDialog* d = dialog.get();
    auto apply = [d, proxy, filters, names](const QString& name) {
        const qsizetype i = names.indexOf(name);
        proxy->setFileFilter(i >= 0 ? filters[i] : FileFilter{QString(), {"*"}, false});
        if (auto* files = d->findChild<QFileSystemModel*>())
            files->setNameFilters({});
    };
    // Queued: the dialog sets its own name filters when a filter is chosen, then this clears them.
    QObject::connect(d, &QFileDialog::filterSelected, d, apply, Qt::QueuedConnection);
    const int index = filterIndex >= 1 && filterIndex <= names.size() ? filterIndex - 1 : 0;
    if (!names.isEmpty())
        dialog->selectNameFilter(names[index]);
    apply(names.value(index));
    keepDetailColumnsReadable(d);
    return dialog;
}

QString OpenFileDialog(const QString& filterText, const QList<FileFilter>& filters, int filterIndex,
                       const QString& title, const QString& defaultExt) {
    if (const std::optional<QString> answer =
            HookedFileDialogAnswer(filterText, filterIndex, title, defaultExt))
        return *answer;
    auto dialog = MakeFileDialog(filters, filterIndex, title, defaultExt, QDir::currentPath());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().first();
}

void SetFileDialogHook(FileDialogHook h) {
    hook() = std::move(h);
}

std::optional<QString> HookedFileDialogAnswer(const QString& filterText, int filterIndex,
                                              const QString& title, const QString& defaultExt) {
    if (!hook())
        return std::nullopt;
    return hook()(filterText, filterIndex, title, defaultExt);
}

} // namespace qxbar
