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

// A request of a later start, one line on the socket: "show" (or nothing, as older starts
// send) brings the bar back, "button N" runs button N's plain action. Anything else is
// refused with the reason in refusal, which the asking start prints.
struct InstanceRequest {
    enum Kind { Show, Button, Refused };
    Kind kind = Refused;
    int button = -1;
    QString refusal;
};
InstanceRequest ParseInstanceRequest(const QByteArray& line);
QByteArray ButtonRequestLine(const QString& number);

// Handles one request on the event loop: an empty result is done, else the refusal said to
// the asking start. Nothing is run for a refused request.
using InstanceRequestHandler = std::function<QString(const InstanceRequest&)>;

// The first bar of a display serves the requests of later starts: each connection of this
// user (its credentials checked) is read for one request line, handled and answered. A stale
// socket of a killed bar is replaced; the socket goes with owner. False with the reason in
// error when nothing could be served.
bool ServeInstanceRequests(QObject* owner, InstanceRequestHandler handle, QString* error = nullptr);
bool ServeInstanceRequestsAt(const QString& path, QObject* owner, InstanceRequestHandler handle,
                             QString* error = nullptr);
// Serves "show" only, running onShow.
bool ServeShowRequestsAt(const QString& path, QObject* owner, std::function<void()> onShow,
                         QString* error = nullptr);

// What became of a request sent to the running bar.
enum class InstanceAnswer { Done, Refused, Unreached };

// A later start sends request to the running bar. Waits up to timeoutMs for a bar that is
// still starting to listen. The refusal or the reason it was not reached in error.
InstanceAnswer SendInstanceRequest(const QByteArray& request, QString* error = nullptr,
                                   int timeoutMs = 3000);
InstanceAnswer SendInstanceRequestAt(const QString& path, const QByteArray& request,
                                     QString* error = nullptr, int timeoutMs = 3000);

// A later start asks the running bar to come back. True when it answered; else the reason.
bool AskRunningInstanceToShow(QString* error = nullptr, int timeoutMs = 3000);
bool AskInstanceAtToShow(const QString& path, QString* error = nullptr, int timeoutMs = 3000);

// True when a bar of this user holds the display's lock; unlike AnotherInstanceRunning this
// registers nothing, for a start that only sends a request.
bool InstanceRunsOnDisplay();

// The display the lock and socket are named after, for messages.
QString InstanceDisplayName();

} // namespace qxbar
