// The one-bar-per-display check: a lock file in $XDG_RUNTIME_DIR held while the bar runs.
#include "platform/instance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qxbar {

static QString lockPath() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QDir::tempPath().toLocal8Bit();
    QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        display = qgetenv("QT_QPA_PLATFORM");
    display.replace('/', '_');
    return QString::fromLocal8Bit(runtime) +
           QStringLiteral("/qxbar-%1-%2.lock").arg(QString::fromLocal8Bit(display)).arg(getuid());
}

// Every running instance holds a shared lock; an exclusive try fails while any other
// holds it. The descriptor stays open (and locked) for the life of the process.
bool AnotherInstanceRunning() {
    static int fd = -2;
    static bool another = false;
    if (fd != -2)
        return another;
    fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return another = false;
    another = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::flock(fd, LOCK_SH);
    return another;
}

} // namespace qxbar
