// The drive, directory and file list boxes of the program file selector.
#include "dialogs/file_controls.h"

#include <QSignalBlocker>

namespace qxbar {

// Turns drives and directory listings into rows, and the user's choices into a drive, a path or a
// file name. A new drive or path is raised as Change; a listing comes in later through
// ShowListing, where the directory list ignores one for another path and the file list takes what
// it gets. Refilling is kept silent, by a flag in the drive box and by blocked signals in the two
// lists, so that it does not look like a choice.
DriveListBox::DriveListBox(QWidget* parent) : ComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            emit Change();
    });
}

void DriveListBox::SetDrives(const QStringList& drives) {
    // The first item added to an empty combo box becomes the current one, which would raise Change
    // for a drive nobody chose.
    m_quiet = true;
    clear();
    addItems(drives);
    m_quiet = false;
}

void DriveListBox::SetDrive(const QString& drive) {
    int index = findText(drive, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A drive missing from the list is appended rather than refused, so Drive can still report it.
    if (index < 0) {
        addItem(drive);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void DriveListBox::RestoreDrive(const QString& drive) {
    m_quiet = true;
    SetDrive(drive);
    m_quiet = false;
}

DirListBox::DirListBox(QWidget* parent) : ListBox(parent) {
    setUniformItemSizes(true);
    connect(this, &ListBox::DblClick, this, &DirListBox::OpenSelected);
}

// A row that does not exist gives an empty path; OpenSelected relies on this when no row is
// current.
QString DirListBox::EntryPath(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(Qt::UserRole).toString() : QString();
}

void DirListBox::OpenSelected() {
    const QString path = EntryPath(currentRow());
    if (!path.isEmpty())
        SetPath(path);
}

void DirListBox::SetPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    // The ancestors appear at once, so the new path is visible while its listing is still being
    // read.
    showAncestors();
    emit Change();
}

void DirListBox::showAncestors() {
    const QSignalBlocker quiet(this); // filling the list is no Click
    clear();
    QString sofar;
    const QStringList parts = m_path.split(u'/', Qt::SkipEmptyParts);
    auto add = [this](const QString& shown, const QString& path, int depth) {
        auto* entry = new QListWidgetItem(QString(depth * 2, u' ') + shown, this);
        entry->setData(Qt::UserRole, path);
    };
    add(QStringLiteral("/"), QStringLiteral("/"), 0);
    // For /usr/lib the rows are "/", "usr" with the path /usr and "lib" with the path /usr/lib,
    // indented by 0, 2 and 4 blanks.
    for (int i = 0; i < parts.size(); ++i) {
        sofar += u'/' + parts[i];
        add(parts[i], sofar, i + 1);
    }
    m_ancestors = count();
    setCurrentRow(m_ancestors - 1);
}

void DirListBox::ShowListing(const DirectoryListing& listing) {
    if (listing.path != m_path)
        return;
    // Starting again from the ancestors makes a second listing of the same path replace the
    // subdirectories instead of adding to them.
    showAncestors();
    const QSignalBlocker quiet(this);
    // One level below the path's own row: /usr/lib has two parts, so its subdirectories get depth
    // 3 and six blanks.
    const int depth = int(m_path.split(u'/', Qt::SkipEmptyParts).size()) + 1;
    // The root already ends in a slash, so its children become /usr and not //usr.
    const QString base = m_path.endsWith(u'/') ? m_path : m_path + u'/';
    setUpdatesEnabled(false);
    for (const DirectoryEntry& entry : listing.entries) {
        // Hidden directories stay hidden, as the hidden files do in the file list.
        if (!entry.directory || entry.name.startsWith('.'))
            continue;
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + entry.shown, this);
        item->setData(Qt::UserRole, base + entry.shown);
    }
    setUpdatesEnabled(true);
}

FileListBox::FileListBox(QWidget* parent) : ListBox(parent) {
    setUniformItemSizes(true);
    m_pattern = ParseFilePattern(kAllFilesPattern);
}

bool FileListBox::SetPattern(const QString& pattern) {
    const FilePattern parsed = ParseFilePattern(pattern);
    if (!parsed.valid)
        return false;
    m_pattern = parsed;
    refill();
    return true;
}

void FileListBox::ShowListing(const DirectoryListing& listing) {
    // The whole listing is kept, so that SetPattern can filter it anew without another read of the
    // directory.
    m_listing = listing;
    refill();
}

void FileListBox::refill() {
    QStringList names;
    for (const DirectoryEntry& entry : m_listing.entries)
        if (!entry.directory && MatchesPattern(m_pattern, entry.name, entry.executable))
            names << entry.shown;
    const QSignalBlocker quiet(this); // a refilled list raises no Click
    setUpdatesEnabled(false);
    clear();
    addItems(names);
    setUpdatesEnabled(true);
}

QString FileListBox::FileName() const {
    const QListWidgetItem* entry = currentItem();
    return entry ? entry->text() : QString();
}

} // namespace qxbar
