// sway's IPC: a rule for a started program's windows, sent as a command.
#include "platform/desktop/sway_windows.h"

#include "platform/desktop/bar_surface.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qxbar {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr size_t kHeader = 6 + 4 + 4;
constexpr uint32_t kRunCommand = 0, kSubscribe = 2, kWindowEvent = 0x80000003;

QByteArray message(uint32_t type, const QByteArray& payload) {
    QByteArray m(kMagic, 6);
    const auto length = uint32_t(payload.size());
    m.append(reinterpret_cast<const char*>(&length), 4);
    m.append(reinterpret_cast<const char*>(&type), 4);
    return m + payload;
}

// A connection to sway's socket with the message sent; -1 when sway is not there. Small
// messages on a local socket: the write does not block.
int sendToSway(const QString& path, const QByteArray& m) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::write(fd, m.constData(), size_t(m.size())) != m.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One command, its connection kept until sway answers: sway drops a connection that hung up
// before it read what was sent there.
class SwayCommand : public QObject {
  public:
    SwayCommand(const QString& socket, const QString& command) {
        m_fd = sendToSway(socket, message(kRunCommand, command.toUtf8()));
        QTimer::singleShot(m_fd < 0 ? 0 : 10000, this, [this] { deleteLater(); });
        if (m_fd < 0)
            return;
        auto* answer = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(answer, &QSocketNotifier::activated, this, &QObject::deleteLater);
    }
    ~SwayCommand() override {
        if (m_fd >= 0)
            ::close(m_fd);
    }

  private:
    int m_fd = -1;
};

// Waits for the program's first window to map and then places it with the command: a rule
// alone cannot, as sway sizes and centres a new floating window after
// its rules ran.
class SwayPlacement : public QObject {
  public:
    SwayPlacement(const QString& socket, qint64 pid, const QString& command)
        : m_socket(socket), m_pid(pid), m_command(command) {
        m_fd = sendToSway(socket, message(kSubscribe, "[\"window\"]"));
        QTimer::singleShot(m_fd < 0 ? 0 : 10000, this, [this] { deleteLater(); });
        if (m_fd < 0)
            return;
        m_events = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_events, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~SwayPlacement() override {
        if (m_fd >= 0)
            ::close(m_fd);
    }

  private:
    void read() {
        char chunk[4096];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n <= 0) {
            deleteLater();
            return;
        }
        m_buffer.append(chunk, n);
        while (size_t(m_buffer.size()) >= kHeader) {
            uint32_t length = 0, type = 0;
            std::memcpy(&length, m_buffer.constData() + 6, 4);
            std::memcpy(&type, m_buffer.constData() + 10, 4);
            if (size_t(m_buffer.size()) < kHeader + length)
                return;
            const QJsonObject event =
                QJsonDocument::fromJson(m_buffer.mid(kHeader, qsizetype(length))).object();
            m_buffer.remove(0, qsizetype(kHeader + length));
            if (type == kWindowEvent && placed(event))
                return;
        }
    }

    bool placed(const QJsonObject& event) {
        const QJsonObject window = event.value(QLatin1String("container")).toObject();
        if (event.value(QLatin1String("change")).toString() != QLatin1String("new") ||
            window.value(QLatin1String("pid")).toInteger(-1) != m_pid)
            return false;
        new SwayCommand(
            m_socket,
            QStringLiteral("[con_id=%1] ").arg(window.value(QLatin1String("id")).toInteger()) +
                m_command);
        deleteLater();
        delete m_events;
        m_events = nullptr;
        return true;
    }

    QString m_socket;
    qint64 m_pid;
    QString m_command;
    int m_fd = -1;
    QSocketNotifier* m_events = nullptr;
    QByteArray m_buffer;
};

} // namespace

void WatchSwayWindow(const LaunchedWindowRequest& request) {
    if (!BarOnWaylandPanel() || request.pid <= 0 || (request.windowStyle == 1 && !request.place))
        return;
    const QString socket = qEnvironmentVariable("SWAYSOCK");
    if (socket.isEmpty()) {
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "qxbar: this Wayland compositor lets no program minimise, "
                                 "maximise or place another's window: the run modes MIN, MAX "
                                 "and CUSTOM start programs as NORMAL\n");
        said = true;
        return;
    }
    // A rule in place before the program's first window maps (the spawn has just returned):
    // floating or hidden from its first configure on; a window made floating once mapped
    // keeps the size it drew itself at for the tile.
    const bool maximised = request.windowStyle == 3 && !request.place;
    if (!request.place && !maximised) {
        new SwayCommand(socket,
                        QStringLiteral("for_window [pid=%1] move scratchpad").arg(request.pid));
        return;
    }
    new SwayCommand(socket, QStringLiteral("for_window [pid=%1] floating enable").arg(request.pid));
    // The size first: sway keeps a floating window's centre when it resizes it. A maximised
    // window covers what the workspace leaves free of panels, as on X11, not just a tile
    // that shrinks as more windows open: for a floating window "ppt" counts in the
    // workspace's size and a position without "absolute" from the workspace's corner.
    const QString place = maximised
                              ? QStringLiteral("resize set 100 ppt 100 ppt, move position 0 0")
                              : QStringLiteral("resize set %1 %2, move absolute position %3 %4")
                                    .arg(request.rect.width())
                                    .arg(request.rect.height())
                                    .arg(request.rect.x())
                                    .arg(request.rect.y());
    new SwayPlacement(socket, request.pid, place);
}

} // namespace qxbar
