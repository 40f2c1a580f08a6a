// The drive, directory and file list boxes of the program file selector, over the form's
// list and combo boxes. They show what a listing holds; the form asks for the listings.
#pragma once

#include "dialogs/directory_lister.h"
#include "dialogs/selector_logic.h"
#include "platform/forms/form_controls.h"

namespace qxbar {

// The drives (mount points); Change when the drive becomes different, by the user or code.
class DriveListBox : public ComboBox {
    Q_OBJECT
  public:
    explicit DriveListBox(QWidget* parent = nullptr);
    void SetDrives(const QStringList& drives);
    QString Drive() const { return currentText(); }
    void SetDrive(const QString& drive);
    // Shows drive again without raising Change (the way back from a drive not ready).
    void RestoreDrive(const QString& drive);

  signals:
    void Change();

  private:
    bool m_quiet = false;
};

// The current directory's ancestors from "/" down, then its subdirectories (names starting
// with "." left out, as a file manager does); activating an
// entry (double click, Enter) makes it the path. Change when the path becomes different.
class DirListBox : public ListBox {
    Q_OBJECT
  public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString Path() const { return m_path; }
    void SetPath(const QString& path);
    // The subdirectories of Path from its listing (other listings are ignored).
    void ShowListing(const DirectoryListing& listing);
    // The path of an entry.
    QString EntryPath(int row) const;
    void OpenSelected();

  signals:
    void Change();

  private:
    void showAncestors();
    QString m_path;
    int m_ancestors = 0;
};

// The files of Path matching Pattern. Setting a pattern the list refuses returns false and
// keeps the old one.
class FileListBox : public ListBox {
    Q_OBJECT
  public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString Path() const { return m_listing.path; }
    QString Pattern() const { return m_pattern.text; }
    bool SetPattern(const QString& pattern);
    void ShowListing(const DirectoryListing& listing);
    // The selected file's name, "" when none.
    QString FileName() const;

  private:
    void refill();
    DirectoryListing m_listing;
    FilePattern m_pattern;
};

} // namespace qxbar
