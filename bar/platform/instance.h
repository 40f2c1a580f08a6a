// One bar per user and X display: a lock in $XDG_RUNTIME_DIR tells instances apart.
#pragma once

#include <QString>
#include <sys/types.h>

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

} // namespace qxbar
