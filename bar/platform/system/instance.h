// One bar per user and X display: a lock in $XDG_RUNTIME_DIR tells instances apart.
#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

class QObject;

namespace qxbar {

// True when another qxbar of this user runs on this display. The first call also
// registers this instance, so later instances see it.
bool AnotherInstanceRunning();

// The part of a DISPLAY value that names the X server. The local forms ":0", ":0.0",
// "unix:0", "unix:0.1" and the socket path "/tmp/.X11-unix/X0" are one display (":0"): the
// screen number chooses a screen of the same server. A TCP display ("localhost:0",
// "host:0") keeps its host, because it may reach another server than the local socket of
// that number (ssh's forwarding listens on localhost:10 beside a local :10).
QString DisplayKey(const QString& display);

// The lock file of a user on a display, in directory.
QString InstanceLockPath(const QString& directory, const QString& display, uid_t uid);

// Opens the lock file, creating it private to the user, without following a symbolic link;
// a file that is not a regular file owned by this user is refused (EPERM), since anyone
// could have placed it in a shared directory. -1 with errno set on failure.
int OpenInstanceLock(const QString& path);

// The socket beside the lock on which the first bar takes "come back" requests.
QString InstanceSocketPath(const QString& directory, const QString& display, uid_t uid);

// The first bar of a display serves the requests of later starts: each connection of this
// user (its credentials checked, nothing read from it) runs onShow on the event loop and
// is answered. A stale socket of a killed bar is replaced; the socket goes with owner. False
// with the reason in error when nothing could be served.
bool ServeShowRequests(QObject* owner, std::function<void()> onShow, QString* error = nullptr);
bool ServeShowRequestsAt(const QString& path, QObject* owner, std::function<void()> onShow,
                         QString* error = nullptr);

// A later start asks the running bar to come back. Waits up to timeoutMs for a bar that is
// still starting to listen. True when it answered; else the reason in error.
bool AskRunningInstanceToShow(QString* error = nullptr, int timeoutMs = 3000);
bool AskInstanceAtToShow(const QString& path, QString* error = nullptr, int timeoutMs = 3000);

} // namespace qxbar
