// Writes kept pending while another program writes the file: tried again when a file closes in
// its directory (inotify) or on a timer, bounded, and flushed before the program ends.
#include "platform/ini/profile_writing.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace qxbar {

namespace profile_detail {

// A write that found another program writing the file: its edits, kept in order, and the view
// that reads of the file see meanwhile.
struct Pending {
    ProfileBatch::State edits;
    bool batch = false; // a save the user asked for is among them
    std::chrono::steady_clock::time_point deadline;
};

thread_local std::vector<std::unique_ptr<Pending>> t_pending;

Pending* pendingFor(const std::string& path) {
    for (const std::unique_ptr<Pending>& p : t_pending)
        if (p->edits.path == path)
            return p.get();
    return nullptr;
}

QString fileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

ProfileWriteResult pendingResult(const std::string& path, bool batch) {
    ProfileWriteResult result{true, fileName(path), {}, batch};
    result.pending = true;
    return result;
}

// Wakes the event loop's thread when a file closes after writing in a directory that a pending
// write waits on, and at least every kPendingPoll. Its objects belong to the application and go
// with it.
class PendingRetry {
  public:
    // The retry of the thread that runs the application's event loop, null on any other thread.
    static PendingRetry* here() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        static PendingRetry* retry = nullptr;
        if (!retry) {
            retry = new PendingRetry(app);
            QObject::connect(app, &QObject::destroyed, [] {
                if (retry && retry->m_inotify >= 0)
                    ::close(retry->m_inotify);
                delete retry;
                retry = nullptr;
            });
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { FlushProfileWrites(); });
        }
        return retry;
    }
    void watch(const std::string& directory) {
        if (m_inotify >= 0) {
            const int wd = ::inotify_add_watch(m_inotify, directory.c_str(),
                                               IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
            if (wd >= 0 && std::find(m_watches.begin(), m_watches.end(), wd) == m_watches.end())
                m_watches.push_back(wd);
        }
        m_timer->start();
    }
    void idle() {
        for (int wd : m_watches)
            ::inotify_rm_watch(m_inotify, wd);
        m_watches.clear();
        m_timer->stop();
    }
    // Waits at most timeout for a close in a watched directory.
    void wait(std::chrono::milliseconds timeout) {
        if (m_inotify < 0) {
            std::this_thread::sleep_for(timeout);
            return;
        }
        pollfd p{m_inotify, POLLIN, 0};
        if (::poll(&p, 1, int(timeout.count())) > 0)
            drain();
    }

  private:
    explicit PendingRetry(QCoreApplication* app)
        : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_timer(new QTimer(app)) {
        m_timer->setInterval(kPendingPoll);
        QObject::connect(m_timer, &QTimer::timeout, [] { retryPendingWrites(); });
        if (m_inotify >= 0) {
            auto* notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, app);
            QObject::connect(notifier, &QSocketNotifier::activated, [this] {
                drain();
                retryPendingWrites();
            });
        }
    }
    void drain() {
        alignas(inotify_event) char events[4096];
        while (::read(m_inotify, events, sizeof events) > 0) {
        }
    }
    static void retryPendingWrites();

    int m_inotify;
    QTimer* m_timer;
    std::vector<int> m_watches;
};

std::string directoryOf(const std::string& path) {
    auto resolved = resolveTarget(path);
    if (const Target* target = std::get_if<Target>(&resolved))
        return target->directory;
    return {};
}

// Tries the pending writes of path once more; a write still finding a writer waits on until its
// deadline. The outcome of one that ends goes to the hook.
ProfileWriteResult retryPending(const std::string& path) {
    Pending* pending = pendingFor(path);
    if (!pending)
        return {true, fileName(path), {}};
    const std::vector<WriteOp>& ops = pending->edits.ops;
    bool busy = false;
    const Failure failed = changeFile(
        path, [&](const IniDocument& d, bool exists) { return replay(ops, d, exists); }, &busy);
    if (busy && std::chrono::steady_clock::now() < pending->deadline)
        return pendingResult(path, pending->batch);
    const bool batch = pending->batch;
    std::erase_if(t_pending, [&](const std::unique_ptr<Pending>& p) { return p.get() == pending; });
    if (t_pending.empty())
        if (PendingRetry* retry = PendingRetry::here())
            retry->idle();
    return report(path, failed, batch);
}

void PendingRetry::retryPendingWrites() {
    std::vector<std::string> paths;
    for (const std::unique_ptr<Pending>& p : t_pending)
        paths.push_back(p->edits.path);
    for (const std::string& path : paths)
        retryPending(path);
}

ProfileWriteResult submit(const std::string& path, std::vector<WriteOp> ops, bool batch,
                          const Edit& edit) {
    if (Pending* pending = pendingFor(path)) {
        // After the pending ones, never before them.
        pending->edits.ops.insert(pending->edits.ops.end(), std::make_move_iterator(ops.begin()),
                                  std::make_move_iterator(ops.end()));
        pending->batch = pending->batch || batch;
        return retryPending(path);
    }
    bool busy = false;
    const Failure failed = changeFile(path, edit, &busy);
    if (!busy)
        return report(path, failed, batch);
    auto pending = std::make_unique<Pending>();
    pending->edits.path = path;
    pending->edits.ops = std::move(ops);
    pending->batch = batch;
    pending->deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_pendingBoundMs.load());
    t_pending.push_back(std::move(pending));
    if (PendingRetry* retry = PendingRetry::here()) {
        retry->watch(directoryOf(path));
        return pendingResult(path, batch);
    }
    // No event loop to wait in: this thread waits, bounded by the deadline.
    for (;;) {
        ProfileWriteResult result = retryPending(path);
        if (!result.pending)
            return result;
        std::this_thread::sleep_for(kPendingPoll / 10);
    }
}

// What a read of a file with pending writes sees: those writes made, then an open batch's.
const IniEditor* withPending(const LoadedFile& file, Pending& pending, ProfileBatch::State* batch,
                             std::unique_ptr<IniEditor>& combined) {
    if (!batch)
        return withBatch(file, pending.edits);
    if (file.state == FileState::Unusable)
        return nullptr;
    const IniDocument missing(std::span<const char>{});
    combined = std::make_unique<IniEditor>(file.document ? *file.document : missing);
    bool exists = file.state == FileState::Readable;
    applyOps(pending.edits.ops, 0, *combined, exists);
    applyOps(batch->ops, 0, *combined, exists);
    return exists ? combined.get() : nullptr;
}

} // namespace profile_detail

using namespace profile_detail;

void FlushProfileWrites() {
    PendingRetry* retry = PendingRetry::here();
    while (!t_pending.empty()) {
        std::vector<std::string> paths;
        for (const std::unique_ptr<Pending>& p : t_pending)
            paths.push_back(p->edits.path);
        for (const std::string& path : paths)
            retryPending(path);
        if (t_pending.empty())
            break;
        if (retry)
            retry->wait(kPendingPoll);
        else
            std::this_thread::sleep_for(kPendingPoll / 10);
    }
}

bool HasPendingProfileWrite(const QString& file) {
    return pendingFor(resolveName(CPath(file).get())) != nullptr;
}

} // namespace qxbar
