// INI writes: one key into a 100-button file, the read of its bytes, 300 keys singly or batched.
//   write_bench DIR  (writes DIR/write.ini; prints medians in ms and the renames of each way)
#include "platform/profile.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kActionKeys[] = {"Left",       "Right",       "Middle",
                                   "Shift-Left", "Shift-Right", "Shift-Middle",
                                   "Alt-Left",   "Alt-Right",   "Alt-Middle"};

QByteArray hundredButtons() {
    QByteArray text = "[Options]\r\nNum_Buttons=100\r\nLocation=1\r\nUse_HotKey=NO\r\n";
    for (int b = 0; b < 100; ++b) {
        text += "[Button_" + QByteArray::number(b).rightJustified(2, '0') +
                "]\r\nIcon=/usr/share/icons/tool" + QByteArray::number(b) + ".png,0\r\n";
        for (const char* key : kActionKeys)
            text += QByteArray(key) + "=Prog " + QByteArray::number(b) + ",prog --n " +
                    QByteArray::number(b) + ",/tmp,NORMAL\r\n";
    }
    return text;
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Median and minimum of runs of one measured step, in ms.
struct Figure {
    double median = 0, minimum = 0;
};

Figure measure(int runs, const std::function<void()>& prepare, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        step();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

// Renames seen as inode changes of the file: each atomic rewrite gives it a new inode.
struct InodeWatch {
    explicit InodeWatch(const std::string& path) : m_path(path) {}
    void sample() {
        struct stat st {};
        if (::stat(m_path.c_str(), &st) == 0 && st.st_ino != m_last) {
            m_last = st.st_ino;
            ++m_changes;
        }
    }
    std::string m_path;
    ino_t m_last = 0;
    int m_changes = -1; // the first sample only learns the starting inode
};

} // namespace

int main(int argc, char** argv) {
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(dir);
    const QString file = dir + "/write.ini";
    const std::string path = QFile::encodeName(file).toStdString();
    const QByteArray text = hundredButtons();
    put(file, text);
    // Warm the page cache and the parse cache as a running bar has them.
    qxbar::GetPrivateProfileString("Options", "Location", "", 250, file);

    int flip = 0;
    const Figure one = measure(
        201, [] {},
        [&] {
            qxbar::WritePrivateProfileString("Options", "Location", QString::number(1 + flip++ % 8),
                                             file);
        });
    std::printf("one key into a %lld-byte 100-button INI: median %.3f ms (min %.3f) over 201 "
                "writes\n",
                static_cast<long long>(text.size()), one.median, one.minimum);

    // What a write's fresh read of the bytes costs by itself: open, fstat, read, close.
    const Figure read = measure(
        201, [] {},
        [&] {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            ::fstat(fd, &st);
            std::string bytes(std::size_t(st.st_size), '\0');
            [[maybe_unused]] ssize_t n = ::read(fd, bytes.data(), bytes.size());
            ::close(fd);
        });
    std::printf("reading its bytes from disk: median %.3f ms (min %.3f)\n", read.median,
                read.minimum);

    const auto keyOf = [](int i) { return QString(kActionKeys[i % 9]); };
    const auto sectionOf = [](int i) {
        return QStringLiteral("Button_%1").arg(i / 3 % 100, 2, 10, QLatin1Char('0'));
    };
    int round = 0;
    InodeWatch singleWatch(path);
    const Figure singles = measure(
        9, [&] { put(file, text), singleWatch.sample(), singleWatch.m_changes = 0, ++round; },
        [&] {
            for (int i = 0; i < 300; ++i) {
                qxbar::WritePrivateProfileString(
                    sectionOf(i), keyOf(i),
                    QStringLiteral("New %1,run %2,/tmp,MAX").arg(i).arg(round), file);
                singleWatch.sample();
            }
        });
    std::printf("300 keys, single writes: median %.2f ms (min %.2f), %d renames\n", singles.median,
                singles.minimum, singleWatch.m_changes);
    InodeWatch batchWatch(path);
    const Figure batched = measure(
        9, [&] { put(file, text), batchWatch.sample(), batchWatch.m_changes = 0, ++round; },
        [&] {
            qxbar::ProfileBatch batch(file);
            for (int i = 0; i < 300; ++i) {
                qxbar::WritePrivateProfileString(
                    sectionOf(i), keyOf(i),
                    QStringLiteral("New %1,run %2,/tmp,MAX").arg(i).arg(round), file);
                batchWatch.sample();
            }
            batch.commit();
            batchWatch.sample();
        });
    std::printf("300 keys, one batch: median %.2f ms (min %.2f), %d renames\n", batched.median,
                batched.minimum, batchWatch.m_changes);
    return 0;
}
