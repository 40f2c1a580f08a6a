// The instance lock: which DISPLAY values are one display, and which lock files are refused.
#include "platform/instance.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qxbar;

TEST(Instance, LocalFormsOfADisplayAreOneDisplay) {
    struct {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", ":0"},
        {":0.0", ":0"},
        {":0.1", ":0"}, // another screen of the same server
        {"unix:0", ":0"},
        {"unix:0.0", ":0"},
        {" :0 ", ":0"},
        {"/tmp/.X11-unix/X0", ":0"},
        {"/tmp/.X11-unix/X12.0", ":12"},
        {":12", ":12"},
        {"localhost:0", "localhost:0"}, // TCP: may be another server
        {"localhost:10.0", "localhost:10"},
        {"otherhost:0.0", "otherhost:0"},
        {"offscreen", "offscreen"}, // no display: the platform's name
        {"", ""},
        {":x", ":x"}, // no display number: kept as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayKey(c.display), c.key) << c.display;

    EXPECT_EQ(InstanceLockPath("/run/user/5", ":0.0", 5), "/run/user/5/qxbar-:0-5.lock");
    EXPECT_EQ(InstanceLockPath("/run/user/5", "unix:0", 5),
              InstanceLockPath("/run/user/5", ":0", 5));
    EXPECT_NE(InstanceLockPath("/run/user/5", ":0", 5), InstanceLockPath("/run/user/5", ":1", 5));
    EXPECT_NE(InstanceLockPath("/tmp", ":0", 5), InstanceLockPath("/tmp", ":0", 6));
    // A socket path that is not a display stays inside the directory.
    EXPECT_EQ(InstanceLockPath("/tmp", "/var/sock", 5), "/tmp/qxbar-_var_sock-5.lock");
}

TEST(Instance, ALockFileIsCreatedPrivateAndLocks) {
    qxtest::TempHome home;
    const QString path = home.file("qxbar-:0-1.lock");
    const int fd = OpenInstanceLock(path);
    ASSERT_GE(fd, 0) << strerror(errno);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(flock(fd, LOCK_SH), 0);
    // A second opener of the same file sees the first.
    const int other = OpenInstanceLock(path);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
    close(fd);
}

// Anyone may place a file in a shared temporary directory: a link, a FIFO, a directory or
// a file of another user there is never taken for the lock.
TEST(Instance, PlantedLockFilesAreRefused) {
    qxtest::TempHome home;
    const QString target = qxtest::writeFile(home.file("victim"), "keep");
    const QString link = home.file("link.lock");
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = home.file("fifo.lock");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = home.file("dir.lock");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString dangling = home.file("dangling.lock");
    ASSERT_TRUE(QFile::link(home.file("not-there"), dangling));

    for (const QString& path : {link, fifo, directory, dangling}) {
        errno = 0;
        EXPECT_EQ(OpenInstanceLock(path), -1) << path.toStdString();
        EXPECT_NE(errno, 0);
    }
    EXPECT_EQ(qxtest::readFile(target), "keep");
    EXPECT_FALSE(QFile::exists(home.file("not-there"))) << "a link was followed to create";
}

// The owner check needs a file of another user that this one could open for writing:
// only root can make one (CI runs as root).
TEST(Instance, AnotherUsersLockFileIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    qxtest::TempHome home;
    const QString foreign = qxtest::writeFile(home.file("foreign.lock"), "");
    ASSERT_EQ(chmod(QFile::encodeName(foreign).constData(), 0666), 0);
    ASSERT_EQ(chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    errno = 0;
    EXPECT_EQ(OpenInstanceLock(foreign), -1);
    EXPECT_EQ(errno, EPERM);
}
