// Whole-file reads that never block: regular files only, opened non-blocking, size capped.
#include "platform/safe_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

bool ReadRegularFile(const QString& path, QByteArray& out, qint64 cap) {
    out.clear();
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= cap;
    if (ok) {
        QByteArray data;
        data.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        // The file may shrink while we read; growing beyond what fstat said is cut off.
        while (done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            done += n;
        }
        if (ok) {
            data.truncate(done);
            out = std::move(data);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace qxbar
