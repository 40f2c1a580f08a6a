// The instance lock: one file per user and display, locked by every running bar.
#include "platform/system/instance.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qxbar {

namespace {

constexpr qsizetype kRequestLimit = 128;

bool allDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "N" or "N.S" after the colon; anything else is no display number. Read by hand: a regular
// expression here would bring its compiler's pages into every bar's memory.
QString displayNumber(QStringView rest) {
    const qsizetype dot = rest.indexOf(u'.');
    const QStringView number = dot < 0 ? rest : rest.left(dot);
    if (!allDigits(number) || (dot >= 0 && !allDigits(rest.mid(dot + 1))))
        return QString();
    return number.toString();
}

bool isLocalHost(const QString& host) {
    return host.isEmpty() || host == QLatin1String("unix") ||
           host.startsWith(QLatin1String("unix/"));
}

QString runtimeDirectory() {
    const QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return directory.isEmpty() ? QDir::tempPath() : directory;
}

QString displayName() {
    // A Wayland session without XWayland has no DISPLAY: its socket names the display, the
    // same before the toolkit starts (--raise) as in the bar.
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    return display.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : display;
}

QString lockPath() {
    return InstanceLockPath(runtimeDirectory(), displayName(), getuid());
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return true;
}

// The socket at path is this user's own socket (anyone may place a file in /tmp).
bool ownSocket(const QByteArray& path, struct stat* st = nullptr) {
    struct stat own {};
    if (::lstat(path.constData(), &own) != 0)
        return false;
    if (st)
        *st = own;
    return S_ISSOCK(own.st_mode) && own.st_uid == ::geteuid();
}

// The request line of a connection, read for a short while: a start sends it at once.
QByteArray readRequestLine(int connection) {
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    while (line.size() < kRequestLimit && !line.contains('\n')) {
        const int left = 500 - int(clock.elapsed());
        pollfd p{connection, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) != 1)
            break;
        char chunk[kRequestLimit];
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        line.append(chunk, n);
    }
    const qsizetype end = line.indexOf('\n');
    return end < 0 ? line : line.left(end);
}

// Accepts the waiting connections: each of this user is a request, answered "ok" or "no"
// and the refusal. A handler that opens a window queues that, so the start is answered.
void answerRequests(int listener, const InstanceRequestHandler& handle) {
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            return;
        ucred peer{};
        socklen_t length = sizeof peer;
        const bool mine = ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
                          peer.uid == ::geteuid();
        if (!mine) {
            ::close(connection);
            continue;
        }
        const InstanceRequest request = ParseInstanceRequest(readRequestLine(connection));
        QString refusal = request.refusal;
        if (refusal.isEmpty() && handle)
            refusal = handle(request);
        const QByteArray reply =
            refusal.isEmpty() ? QByteArray("ok\n") : "no " + refusal.toUtf8() + '\n';
        [[maybe_unused]] const ssize_t n =
            ::send(connection, reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL);
        ::close(connection);
    }
}

// Its own text, quoted in a refusal, cannot put control characters on a terminal.
QString quoted(const QByteArray& text) {
    QString shown = QString::fromUtf8(text.left(32));
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return u'"' + shown + (text.size() > 32 ? QStringLiteral("...\"") : QStringLiteral("\""));
}

} // namespace

QString DisplayKey(const QString& display) {
    const QString text = display.trimmed();
    if (text.startsWith(u'/')) {
        // A socket's path: ".../XN" or ".../XN.S".
        const qsizetype slash = text.lastIndexOf(u'/');
        const QString number = text.mid(slash + 1, 1) == u"X"
                                   ? displayNumber(QStringView(text).mid(slash + 2))
                                   : QString();
        return number.isEmpty() ? text : u':' + number;
    }
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0)
        return text;
    const QString number = displayNumber(text.mid(colon + 1));
    if (number.isEmpty())
        return text;
    const QString host = text.left(colon);
    return (isLocalHost(host) ? QString() : host) + u':' + number;
}

QString InstanceLockPath(const QString& directory, const QString& display, uid_t uid) {
    QString key = DisplayKey(display);
    key.replace(u'/', u'_');
    return directory + QStringLiteral("/qxbar-%1-%2.lock").arg(key).arg(uid);
}

QString InstanceSocketPath(const QString& directory, const QString& display, uid_t uid) {
    QString path = InstanceLockPath(directory, display, uid);
    path.chop(5); // ".lock"
    return path + QStringLiteral(".sock");
}

InstanceRequest ParseInstanceRequest(const QByteArray& line) {
    InstanceRequest request;
    if (line.isEmpty() || line == "show") {
        request.kind = InstanceRequest::Show;
        return request;
    }
    if (line.startsWith("button ")) {
        const QByteArray number = line.mid(7);
        // Digits only (no sign, no space), few enough to be a number of buttons.
        if (!number.isEmpty() && number.size() <= 5 &&
            std::all_of(number.begin(), number.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            request.kind = InstanceRequest::Button;
            request.button = number.toInt();
        } else {
            request.refusal = QStringLiteral("not a button number: ") + quoted(number);
        }
        return request;
    }
    request.refusal = QStringLiteral("not a request the bar takes: ") + quoted(line);
    return request;
}

QByteArray ButtonRequestLine(const QString& number) {
    return "button " + number.toUtf8();
}

bool ServeInstanceRequests(QObject* owner, InstanceRequestHandler handle, QString* error) {
    return ServeInstanceRequestsAt(InstanceSocketPath(runtimeDirectory(), displayName(), getuid()),
                                   owner, std::move(handle), error);
}

bool ServeShowRequestsAt(const QString& path, QObject* owner, std::function<void()> onShow,
                         QString* error) {
    return ServeInstanceRequestsAt(
        path, owner,
        [onShow = std::move(onShow)](const InstanceRequest& request) {
            if (request.kind != InstanceRequest::Show)
                return QStringLiteral("this bar runs no buttons for other starts");
            if (onShow)
                onShow();
            return QString();
        },
        error);
}

bool ServeInstanceRequestsAt(const QString& path, QObject* owner, InstanceRequestHandler handle,
                             QString* error) {
    auto failed = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    sockaddr_un address;
    if (!socketAddress(path, address))
        return failed(QStringLiteral("the name is too long for a socket"));
    const QByteArray name = QFile::encodeName(path);
    // Only the first bar serves, so a socket of ours found here is a killed bar's. Anything
    // else in its place is left alone.
    struct stat old {};
    if (::lstat(name.constData(), &old) == 0) {
        if (!ownSocket(name))
            return failed(QStringLiteral("something else than a socket of this user is there"));
        ::unlink(name.constData());
    }
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return failed(errorText(errno));
    // Private from its first moment: connecting needs write permission on the socket.
    const mode_t mask = ::umask(0077);
    const int bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    ::umask(mask);
    if (bound != 0 || ::listen(listener, 8) != 0) {
        const int why = bound != 0 ? bindError : errno;
        ::close(listener);
        return failed(errorText(why));
    }
    struct stat made {};
    ::lstat(name.constData(), &made);
    auto* notifier = new QSocketNotifier(listener, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [listener, handle = std::move(handle)] { answerRequests(listener, handle); });
    // The socket goes with its owner, unless another bar's has replaced it since.
    QObject::connect(notifier, &QObject::destroyed, [listener, name, made] {
        struct stat now {};
        if (::lstat(name.constData(), &now) == 0 && now.st_ino == made.st_ino &&
            now.st_dev == made.st_dev)
            ::unlink(name.constData());
        ::close(listener);
    });
    return true;
}

bool AskRunningInstanceToShow(QString* error, int timeoutMs) {
    return SendInstanceRequest("show", error, timeoutMs) == InstanceAnswer::Done;
}

bool AskInstanceAtToShow(const QString& path, QString* error, int timeoutMs) {
    return SendInstanceRequestAt(path, "show", error, timeoutMs) == InstanceAnswer::Done;
}

InstanceAnswer SendInstanceRequest(const QByteArray& request, QString* error, int timeoutMs) {
    return SendInstanceRequestAt(InstanceSocketPath(runtimeDirectory(), displayName(), getuid()),
                                 request, error, timeoutMs);
}

InstanceAnswer SendInstanceRequestAt(const QString& path, const QByteArray& request, QString* error,
                                     int timeoutMs) {
    auto failed = [&](const QString& why, InstanceAnswer answer = InstanceAnswer::Unreached) {
        if (error)
            *error = why;
        return answer;
    };
    // One line: a newline inside would end the request early and send the rest as garbage.
    if (request.contains('\n') || request.size() >= kRequestLimit)
        return failed(QStringLiteral("not a request the bar takes: ") + quoted(request),
                      InstanceAnswer::Refused);
    sockaddr_un address;
    if (!socketAddress(path, address))
        return failed(path + QStringLiteral(": the name is too long for a socket"));
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer clock;
    clock.start();
    QString why;
    // A bar that has just taken the lock may not listen yet: it is given a moment.
    for (;;) {
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && !ownSocket(name))
            return failed(path + QStringLiteral(": not a socket of this user; not used"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return failed(errorText(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const QByteArray line = request + '\n';
            [[maybe_unused]] const ssize_t sent =
                ::send(fd, line.constData(), std::size_t(line.size()), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            QByteArray reply;
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                const int left = std::max(200, timeoutMs - int(clock.elapsed()));
                char chunk[256];
                if (::poll(&p, 1, left) != 1)
                    break;
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0 || reply.size() > 1024)
                    break;
                reply.append(chunk, n);
            }
            ::close(fd);
            if (reply == "ok\n")
                return InstanceAnswer::Done;
            if (reply.startsWith("no ") && reply.endsWith('\n'))
                return failed(QString::fromUtf8(reply.mid(3).chopped(1)), InstanceAnswer::Refused);
            return failed(path + QStringLiteral(": the running bar did not answer"));
        }
        why = errorText(errno);
        ::close(fd);
        if (clock.elapsed() >= timeoutMs)
            return failed(path + QStringLiteral(": ") + why);
        ::usleep(50 * 1000);
    }
}

bool InstanceRunsOnDisplay() {
    const int fd = ::open(QFile::encodeName(lockPath()).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

QString InstanceDisplayName() {
    return displayName();
}

int OpenInstanceLock(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Every running instance holds a shared lock; an exclusive try fails while any other
// holds it. The descriptor stays open (and locked) for the life of the process. A lock
// that cannot be used tells nothing about other bars: this one runs as if alone.
bool AnotherInstanceRunning() {
    static int fd = -2;
    static bool another = false;
    if (fd != -2)
        return another;
    const QString path = lockPath();
    fd = OpenInstanceLock(path);
    if (fd < 0) {
        std::fprintf(stderr, "qxbar: cannot use the instance lock %s: %s\n",
                     QFile::encodeName(path).constData(), std::strerror(errno));
        return another = false;
    }
    another = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::flock(fd, LOCK_SH);
    return another;
}

} // namespace qxbar
