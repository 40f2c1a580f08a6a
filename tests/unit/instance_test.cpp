// The instance lock: which DISPLAY values are one display, and which lock files are refused.
#include "platform/system/instance.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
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
        {":0.", ":0."},
        {":0.1.2", ":0.1.2"},
        {":.0", ":.0"},
        {":\u0663", ":\u0663"}, // a digit, but not one of a display number
        {"/tmp/.X11-unix/X", "/tmp/.X11-unix/X"},
        {"/tmp/X1/sock", "/tmp/X1/sock"},
        {"/tmp/.X11-unix/Y0", "/tmp/.X11-unix/Y0"},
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

namespace {

// Asks on a thread of its own while this one runs the event loop the server answers on.
bool askWhileServing(const QString& path, QString* why, int timeoutMs = 3000) {
    std::atomic<int> result{-1};
    std::thread asker([&] { result = AskInstanceAtToShow(path, why, timeoutMs) ? 1 : 0; });
    QElapsedTimer clock;
    clock.start();
    while (result < 0 && clock.elapsed() < timeoutMs + 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    asker.join();
    return result == 1;
}

// A socket file left by a killed bar: bound, then its process gone.
void leaveStaleSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(),
                 sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

} // namespace

TEST(Instance, ASecondStartBringsTheServingBarBack) {
    qxtest::TempHome home;
    const QString path = InstanceSocketPath(home.path(), ":5", getuid());
    EXPECT_EQ(path, home.file(QStringLiteral("qxbar-:5-%1.sock").arg(getuid())));
    leaveStaleSocket(path); // a killed bar's socket is replaced, not in the way
    int shown = 0;
    {
        QObject owner;
        QString why;
        ASSERT_TRUE(ServeShowRequestsAt(
            path, &owner, [&] { ++shown; }, &why))
            << why.toStdString();
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << "others may connect";
        EXPECT_TRUE(askWhileServing(path, &why)) << why.toStdString();
        EXPECT_TRUE(askWhileServing(path, &why)) << why.toStdString();
        EXPECT_EQ(shown, 2);
    }
    // The socket goes with its owner; a later start then says why nothing answered.
    EXPECT_FALSE(QFileInfo::exists(path));
    QString why;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(AskInstanceAtToShow(path, &why, 300));
    EXPECT_GE(clock.elapsed(), 300) << "a bar still starting is given its moment";
    EXPECT_TRUE(why.startsWith(path)) << why.toStdString();
}

TEST(Instance, ABarThatListensLateIsStillReached) {
    qxtest::TempHome home;
    const QString path = home.file("late.sock");
    QObject owner;
    int shown = 0;
    QTimer::singleShot(400, &owner, [&] { ServeShowRequestsAt(path, &owner, [&] { ++shown; }); });
    QString why;
    EXPECT_TRUE(askWhileServing(path, &why)) << why.toStdString();
    EXPECT_EQ(shown, 1);
}

// What someone else put where the socket goes is neither removed nor talked to.
TEST(Instance, PlantedSocketPathsAreLeftAlone) {
    qxtest::TempHome home;
    const QString file = qxtest::writeFile(home.file("file.sock"), "keep");
    const QString link = home.file("link.sock");
    ASSERT_TRUE(QFile::link(file, link));
    for (const QString& path : {file, link}) {
        QObject owner;
        QString why;
        EXPECT_FALSE(ServeShowRequestsAt(path, &owner, {}, &why)) << path.toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(AskInstanceAtToShow(path, &why, 200)) << path.toStdString();
        EXPECT_TRUE(why.contains("not a socket of this user")) << why.toStdString();
    }
    EXPECT_EQ(qxtest::readFile(file), "keep");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // A name too long for a socket address is said, not cut short.
    const QString longPath = home.file(QString(200, u'x'));
    QObject owner;
    QString why;
    EXPECT_FALSE(ServeShowRequestsAt(longPath, &owner, {}, &why));
    EXPECT_TRUE(why.contains("too long")) << why.toStdString();
}

TEST(Instance, RequestLinesAreParsedStrictly) {
    struct Case {
        const char* line;
        InstanceRequest::Kind kind;
        int button;
        const char* refusal; // a part of it
    };
    const Case cases[] = {
        {"", InstanceRequest::Show, -1, ""}, // an older start sends nothing
        {"show", InstanceRequest::Show, -1, ""},
        {"button 0", InstanceRequest::Button, 0, ""},
        {"button 17", InstanceRequest::Button, 17, ""},
        {"button 00099", InstanceRequest::Button, 99, ""},
        {"button 999999", InstanceRequest::Refused, -1, "not a button number: \"999999\""},
        {"button x", InstanceRequest::Refused, -1, "not a button number: \"x\""},
        {"button -1", InstanceRequest::Refused, -1, "not a button number"},
        {"button +1", InstanceRequest::Refused, -1, "not a button number"},
        {"button  1", InstanceRequest::Refused, -1, "not a button number"},
        {"button 1 ", InstanceRequest::Refused, -1, "not a button number"},
        {"button ", InstanceRequest::Refused, -1, "not a button number: \"\""},
        {"button", InstanceRequest::Refused, -1, "not a request the bar takes"},
        {"Show", InstanceRequest::Refused, -1, "not a request the bar takes"},
        {"quit", InstanceRequest::Refused, -1, "not a request the bar takes: \"quit\""},
        {"button 1\x1b[2J", InstanceRequest::Refused, -1, "\"1?[2J\""}, // no terminal codes
    };
    for (const Case& c : cases) {
        const InstanceRequest r = ParseInstanceRequest(QByteArray(c.line));
        EXPECT_EQ(r.kind, c.kind) << c.line;
        EXPECT_EQ(r.button, c.button) << c.line;
        EXPECT_TRUE(r.refusal.contains(QString::fromUtf8(c.refusal))) << r.refusal.toStdString();
        EXPECT_EQ(r.refusal.isEmpty(), c.kind != InstanceRequest::Refused) << c.line;
    }
    EXPECT_EQ(ButtonRequestLine("7"), "button 7");
}

namespace {

// Sends on a thread of its own while this one runs the event loop the server answers on.
InstanceAnswer sendWhileServing(const QString& path, const QByteArray& request, QString* why) {
    std::atomic<int> result{-1};
    std::thread sender([&] { result = int(SendInstanceRequestAt(path, request, why, 3000)); });
    QElapsedTimer clock;
    clock.start();
    while (result < 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    return InstanceAnswer(result.load());
}

} // namespace

// The handler sees only well-formed requests; its refusal and the parser's reach the sender,
// and nothing is handled for garbage.
TEST(Instance, ButtonRequestsAreHandledOrRefusedWithTheReason) {
    qxtest::TempHome home;
    const QString path = home.file("button.sock");
    QObject owner;
    QList<int> ran;
    int shown = 0;
    ASSERT_TRUE(ServeInstanceRequestsAt(path, &owner, [&](const InstanceRequest& r) {
        if (r.kind == InstanceRequest::Show) {
            ++shown;
            return QString();
        }
        if (r.button > 2)
            return QStringLiteral("no button %1").arg(r.button);
        ran << r.button;
        return QString();
    }));
    QString why;
    EXPECT_EQ(sendWhileServing(path, "button 2", &why), InstanceAnswer::Done) << why.toStdString();
    EXPECT_EQ(sendWhileServing(path, "button 99", &why), InstanceAnswer::Refused);
    EXPECT_EQ(why, "no button 99");
    EXPECT_EQ(sendWhileServing(path, ButtonRequestLine("x"), &why), InstanceAnswer::Refused);
    EXPECT_EQ(why, "not a button number: \"x\"");
    // A newline would smuggle a second request in: refused before anything is sent.
    EXPECT_EQ(sendWhileServing(path, ButtonRequestLine("1\nshow"), &why), InstanceAnswer::Refused);
    EXPECT_TRUE(why.startsWith("not a request the bar takes")) << why.toStdString();
    EXPECT_EQ(sendWhileServing(path, "show", &why), InstanceAnswer::Done) << why.toStdString();
    EXPECT_EQ(ran, QList<int>{2});
    EXPECT_EQ(shown, 1);
    // A serving bar that only shows refuses buttons rather than bringing itself back.
    const QString showOnly = home.file("show.sock");
    ASSERT_TRUE(ServeShowRequestsAt(showOnly, &owner, [&] { ++shown; }));
    EXPECT_EQ(sendWhileServing(showOnly, "button 1", &why), InstanceAnswer::Refused);
    EXPECT_EQ(shown, 1);
}
