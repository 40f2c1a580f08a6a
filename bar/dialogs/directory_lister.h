// Listing a directory for the program file selector off the user-interface thread, so a
// mount that does not answer (a hung NFS or FUSE file system) never freezes the bar.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>

namespace qxbar {

struct DirectoryEntry {
    QByteArray name;         // as the file system holds it
    QString shown;           // the name decoded for the lists
    bool directory = false;  // a directory, or a link to one
    bool executable = false; // a regular file someone may execute
};

struct DirectoryListing {
    QString path;
    int error = 0;                 // errno of opening the directory; 0 when it was read
    QList<DirectoryEntry> entries; // sorted by shown name ignoring case, "." and ".." left out
    bool ok() const { return error == 0; }
};

// Reads path at once, on the calling thread (it blocks as long as the file system does).
DirectoryListing ListDirectory(const QString& path);

// Lists directories on a thread of their own, one request at a time that counts: a newer
// request makes the result of an older one be dropped, and a thread stuck in a file system
// holds nothing of the window, which can go away meanwhile.
class DirectoryLister : public QObject {
    Q_OBJECT
  public:
    using ListFunction = std::function<DirectoryListing(const QString&)>;
    // list reads one directory (ListDirectory unless a test stands in a file system that
    // does not answer); it runs on the lister's threads.
    explicit DirectoryLister(QObject* parent = nullptr, ListFunction list = ListDirectory);
    ~DirectoryLister() override;
    void List(const QString& path);
    // True from List until its listing arrived.
    bool Busy() const { return m_busy; }

  signals:
    void Listed(const qxbar::DirectoryListing& listing);

  private:
    ListFunction m_list;
    int m_generation = 0;
    bool m_busy = false;
};

} // namespace qxbar

Q_DECLARE_METATYPE(qxbar::DirectoryListing)
