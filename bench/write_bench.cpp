// INI writes: one key into a 100-button file (with each way of looking for other writers, and
// hard-linked), the read of its bytes, the lease alone, 300 keys singly or batched.
//   write_bench DIR  (writes DIR/write.ini; prints medians in ms and the renames of each way)
#include "bench_files.h"
#include "platform/ini/ini_document.h"
#include "platform/ini/profile.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    const QByteArray text = bench::HundredButtonIni(true);
    bench::PutFile(file, text);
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

    // The same write looking for other writers each way: the lease is what a write normally
    // takes; the look through /proc is for a file of another owner.
    const struct {
        const char* name;
        qxbar::WriterCheck check;
    } checks[] = {{"no look for other writers", qxbar::WriterCheck::None},
                  {"a read lease", qxbar::WriterCheck::Lease},
                  {"a look through /proc", qxbar::WriterCheck::ProcessScan}};
    for (const auto& way : checks) {
        qxbar::SetProfileWriterCheck(way.check);
        const Figure figure = measure(
            201, [] {},
            [&] {
                qxbar::WritePrivateProfileString("Options", "Location",
                                                 QString::number(1 + flip++ % 8), file);
            });
        std::printf("  with %s: median %.3f ms (min %.3f)\n", way.name, figure.median,
                    figure.minimum);
    }
    qxbar::SetProfileWriterCheck(qxbar::WriterCheck::Lease);
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const Figure lease = measure(
            2001, [] {},
            [&] {
                ::fcntl(fd, F_SETLEASE, F_RDLCK);
                ::fcntl(fd, F_GETLEASE);
                ::fcntl(fd, F_SETLEASE, F_UNLCK);
            });
        ::close(fd);
        std::printf("the lease alone (take, look, give up): median %.4f ms (min %.4f)\n",
                    lease.median, lease.minimum);
        const struct stat st = [&] {
            struct stat s {};
            ::stat(path.c_str(), &s);
            return s;
        }();
        const Figure scan = measure(
            21, [] {}, [&] { qxbar::ProcessHasOpenForWriting(st.st_dev, st.st_ino); });
        std::printf("the look through /proc alone: median %.3f ms (min %.3f)\n", scan.median,
                    scan.minimum);
    }
    {
        // In place, for its other names, under a write lease and a journal.
        const std::string link = path + ".link";
        ::unlink(link.c_str());
        ::link(path.c_str(), link.c_str());
        const Figure linked = measure(
            201, [] {},
            [&] {
                qxbar::WritePrivateProfileString("Options", "Location",
                                                 QString::number(1 + flip++ % 8), file);
            });
        ::unlink(link.c_str());
        std::printf("one key into the same file hard-linked (in place, journal): median %.3f ms "
                    "(min %.3f)\n",
                    linked.median, linked.minimum);
    }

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

    const auto keyOf = [](int i) { return QString(bench::kActionKeys[i % 9]); };
    const auto sectionOf = [](int i) {
        return QStringLiteral("Button_%1").arg(i / 3 % 100, 2, 10, QLatin1Char('0'));
    };
    int round = 0;
    const auto valueOf = [&](int i) {
        return QStringLiteral("New %1,run %2,/tmp,MAX").arg(i).arg(round);
    };
    // The edits alone, in memory: reparsing the whole text after each, and the editor.
    const std::string bytes = text.toStdString();
    std::vector<std::string> sections, keys, values;
    for (int i = 0; i < 300; ++i) {
        sections.push_back(sectionOf(i).toStdString());
        keys.push_back(keyOf(i).toStdString());
        values.push_back(valueOf(i).toStdString());
    }
    const Figure reparsed = measure(
        9, [] {},
        [&] {
            auto at = std::make_unique<qxbar::IniDocument>(bytes);
            for (size_t i = 0; i < 300; ++i)
                if (std::optional<std::string> t = at->withValue(sections[i], keys[i], values[i]))
                    at = std::make_unique<qxbar::IniDocument>(*t);
        });
    const Figure edited = measure(
        9, [] {},
        [&] {
            qxbar::IniEditor editor{qxbar::IniDocument(bytes)};
            for (size_t i = 0; i < 300; ++i)
                editor.setValue(sections[i], keys[i], values[i]);
            [[maybe_unused]] const std::string t = editor.text();
        });
    std::printf("300 keys edited in memory: reparsing after each %.2f ms, editor %.2f ms "
                "(medians)\n",
                reparsed.median, edited.median);

    InodeWatch singleWatch(path);
    const Figure singles = measure(
        9,
        [&] {
            bench::PutFile(file, text), bench::SettleFile(file), singleWatch.sample(),
                singleWatch.m_changes = 0, ++round;
        },
        [&] {
            for (int i = 0; i < 300; ++i) {
                qxbar::WritePrivateProfileString(sectionOf(i), keyOf(i), valueOf(i), file);
                singleWatch.sample();
            }
        });
    std::printf("300 keys, single writes: median %.2f ms (min %.2f), %d renames\n", singles.median,
                singles.minimum, singleWatch.m_changes);
    for (const bool reads : {false, true}) {
        InodeWatch batchWatch(path);
        const Figure batched = measure(
            9,
            [&] {
                bench::PutFile(file, text), bench::SettleFile(file), batchWatch.sample(),
                    batchWatch.m_changes = 0, ++round;
            },
            [&] {
                qxbar::ProfileBatch batch(file);
                for (int i = 0; i < 300; ++i) {
                    qxbar::WritePrivateProfileString(sectionOf(i), keyOf(i), valueOf(i), file);
                    if (reads)
                        qxbar::GetPrivateProfileString(sectionOf(i), keyOf(i), "", 250, file);
                    batchWatch.sample();
                }
                batch.commit();
                batchWatch.sample();
            });
        std::printf("300 keys, one batch%s: median %.2f ms (min %.2f), %d renames\n",
                    reads ? ", a read after each write" : "", batched.median, batched.minimum,
                    batchWatch.m_changes);
    }
    return 0;
}
