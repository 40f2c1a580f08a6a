// The instance lock: one file per user and display, locked by every running bar.
#include "platform/instance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

namespace {

// "N" or "N.S" after the colon; anything else is no display number.
QString displayNumber(const QString& rest) {
    static const QRegularExpression number(QStringLiteral("^(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = number.match(rest);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool isLocalHost(const QString& host) {
    return host.isEmpty() || host == QLatin1String("unix") ||
           host.startsWith(QLatin1String("unix/"));
}

QString lockPath() {
    QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (directory.isEmpty())
        directory = QDir::tempPath();
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("QT_QPA_PLATFORM");
    return InstanceLockPath(directory, display, getuid());
}

} // namespace

QString DisplayKey(const QString& display) {
    const QString text = display.trimmed();
    if (text.startsWith(u'/')) {
        static const QRegularExpression socket(QStringLiteral("/X(\\d+)(\\.\\d+)?$"));
        const QRegularExpressionMatch m = socket.match(text);
        return m.hasMatch() ? u':' + m.captured(1) : text;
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
