// Directory listings: entry kinds, odd names, unreadable directories, and a listing that
// blocks in the file system while the window's thread goes on.
#include "dialogs/directory_lister.h"
#include "platform/system/byte_text.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qxbar;

namespace {

QStringList shownNames(const DirectoryListing& listing, bool directories) {
    QStringList names;
    for (const DirectoryEntry& e : listing.entries)
        if (e.directory == directories)
            names << e.shown;
    return names;
}

} // namespace

TEST(ListDirectory, KindsOddNamesAndOrder) {
    qxtest::TempHome home;
    const QByteArray dir = QFile::encodeName(home.file("d"));
    QDir().mkpath(home.file("d/Sub"));
    QDir().mkpath(home.file("d/alpha"));
    for (const QByteArray& name :
         {QByteArray("b file"), QByteArray("quote\"'s"), QByteArray("new\nline"), QByteArray("-rf"),
          QByteArray("bad\xff.txt"), QByteArray("Zed")}) {
        const int fd = ::open((dir + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ::chmod((dir + "/Zed").constData(), 0755);
    ASSERT_EQ(::symlink("Sub", (dir + "/link").constData()), 0);
    ASSERT_EQ(::symlink("missing", (dir + "/dangling").constData()), 0);

    const DirectoryListing listing = ListDirectory(home.file("d"));
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ(shownNames(listing, true), (QStringList{"alpha", "link", "Sub"}));
    const QStringList files = shownNames(listing, false);
    EXPECT_EQ(files.size(), 7);
    EXPECT_TRUE(files.contains("new\nline"));
    EXPECT_TRUE(files.contains("-rf"));
    // A name that is not UTF-8 is shown with its bytes marked, never as a U+FFFD name
    // another file may have: a command line made of it is refused, not run on that file.
    EXPECT_TRUE(files.contains("bad" + QString(QChar(0xDCFF)) + ".txt"));
    bool rawKept = false;
    for (const DirectoryEntry& e : listing.entries) {
        rawKept = rawKept || e.name == QByteArray("bad\xff.txt");
        EXPECT_EQ(BytesFromText(e.shown), e.name);
        EXPECT_EQ(e.executable, e.name == "Zed") << e.name.toStdString();
    }
    EXPECT_TRUE(rawKept);
}

TEST(ListDirectory, Failures) {
    qxtest::TempHome home;
    EXPECT_EQ(ListDirectory(home.file("nowhere")).error, ENOENT);
    qxtest::writeFile(home.file("file"), "x");
    EXPECT_EQ(ListDirectory(home.file("file")).error, ENOTDIR);
    if (::geteuid() != 0) {
        QDir().mkpath(home.file("locked"));
        ::chmod(QFile::encodeName(home.file("locked")).constData(), 0);
        EXPECT_EQ(ListDirectory(home.file("locked")).error, EACCES);
        ::chmod(QFile::encodeName(home.file("locked")).constData(), 0755);
    }
}

// A file system that does not answer, as a hung NFS or FUSE mount: listing /hung blocks
// until the test lets it go; any other path is listed for real.
TEST(DirectoryLister, BlockedListingLeavesTheThreadFree) {
    qxtest::TempHome home;
    QDir().mkpath(home.file("ok/inner"));
    QSemaphore release, returned;
    DirectoryLister lister(nullptr, [&](const QString& path) {
        if (path != QLatin1String("/hung"))
            return ListDirectory(path);
        release.acquire();
        DirectoryListing late;
        late.path = path;
        returned.release();
        return late;
    });
    QSignalSpy spy(&lister, &DirectoryLister::Listed);
    QElapsedTimer clock;
    clock.start();
    lister.List("/hung");
    EXPECT_LT(clock.elapsed(), 500); // List returns while the other thread is stuck
    EXPECT_TRUE(lister.Busy());

    // A newer request is answered while the first is still stuck.
    lister.List(home.file("ok"));
    QTRY_COMPARE(spy.count(), 1);
    const auto listing = spy.at(0).at(0).value<DirectoryListing>();
    EXPECT_EQ(listing.path, home.file("ok"));
    EXPECT_EQ(shownNames(listing, true), QStringList{"inner"});
    EXPECT_FALSE(lister.Busy());

    // Once the stuck one ends, its late answer is dropped.
    release.release();
    ASSERT_TRUE(returned.tryAcquire(1, 5000));
    lister.List(home.file("ok")); // its answer comes after the late one in the queue
    QTRY_COMPARE(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<DirectoryListing>().path, home.file("ok"));
}

// The lister may go while a thread is still stuck: its answer finds nobody and is lost.
TEST(DirectoryLister, GoneWhileStuck) {
    QSemaphore release, returned;
    auto* lister = new DirectoryLister(nullptr, [&](const QString& path) {
        release.acquire();
        DirectoryListing late;
        late.path = path;
        returned.release();
        return late;
    });
    lister->List("/hung");
    delete lister;
    release.release();
    ASSERT_TRUE(returned.tryAcquire(1, 5000));
    QCoreApplication::processEvents(); // the queued answer runs and finds the lister gone
}
