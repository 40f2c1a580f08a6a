// Helpers shared by the tests: temporary trees, file writers, paths of built helpers.
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxtest {

// Gives tests a throwaway home, small file helpers, and a harness that kills a writing child to
// look for torn files. TempHome saves the variables in this table, points them elsewhere, and puts
// the old values back when destroyed, so a variable it sets must also be listed here.
// InstallMimeTypes relies on that environment and needs a living TempHome. The file helpers report
// no errors: a file that cannot be opened reads as empty, and the record and kill functions build
// on that.
static const char* const kRedirected[] = {"HOME",
                                          "XDG_CONFIG_HOME",
                                          "XDG_DATA_HOME",
                                          "XDG_RUNTIME_DIR",
                                          "XDG_CACHE_HOME",
                                          "QXBAR_WINDOWS_DIR",
                                          "QXBAR_EXIT_COMMAND",
                                          "QXBAR_RESTART_COMMAND",
                                          "QXBAR_REBOOT_COMMAND",
                                          "QXBAR_EXITRUN_COMMAND"};

TempHome::TempHome() {
    for (const char* name : kRedirected)
        m_saved.append({name, qgetenv(name)});
    QDir root(m_dir.path());
    root.mkpath("config/qxbar/windows");
    root.mkpath("data");
    root.mkpath("runtime");
    root.mkpath("cache");
    // The XDG rules ask for a runtime directory that only its owner can enter, mode 0700.
    QFile::setPermissions(root.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath("cache").toUtf8());
    qputenv("QXBAR_WINDOWS_DIR", root.filePath("config/qxbar/windows").toUtf8());
    // A test that reaches the session's end runs "false", never a real log-out or reboot;
    // tests that check those commands set their own recorders.
    for (const char* name : {"QXBAR_EXIT_COMMAND", "QXBAR_RESTART_COMMAND", "QXBAR_REBOOT_COMMAND",
                             "QXBAR_EXITRUN_COMMAND"})
        qputenv(name, "false");
}

TempHome::~TempHome() {
    for (const auto& [name, value] : m_saved) {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing, so the two are restored differently.
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

bool InstallMimeTypes(const TempHome& home, const QList<QPair<QString, QString>>& typesAndGlobs) {
    const QString sys = home.file("sysdata");
    QDir().mkpath(sys);
    QFile::link("/usr/share/mime", sys + "/mime");
    qputenv("XDG_DATA_DIRS", sys.toUtf8());
    qputenv("XDG_CONFIG_DIRS", home.file("sysconfig").toUtf8());
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    QByteArray xml =
        "<?xml version=\"1.0\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const auto& [type, glob] : typesAndGlobs)
        xml += "  <mime-type type=\"" + type.toUtf8() +
               "\"><comment>test</comment><glob pattern=\"" + glob.toUtf8() + "\"/></mime-type>\n";
    xml += "</mime-info>\n";
    writeFile(data + "/mime/packages/qxbar-test.xml", xml);
    // The package file must be on disk before this runs. A missing or crashing tool gives a
    // negative code, so that also counts as false.
    return QProcess::execute("update-mime-database", {data + "/mime"}) == 0;
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // On failure nothing is written and the path is returned all the same; a test notices when it
    // reads the file back.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString helperPath(const QString& name) {
    return QStringLiteral(QXBAR_TEST_BIN_DIR "/") + name;
}
QString fixturePath(const QString& name) {
    return QStringLiteral(QXBAR_FIXTURES "/") + name;
}

QList<QJsonObject> readRecords(const QString& path) {
    QList<QJsonObject> records;
    QList<QByteArray> lines = readFile(path).split('\n');
    // split returns at least one element even for a missing file, so there is always one to
    // remove. "a\nb" gives a and b, and b is dropped; "a\nb\n" gives a, b and an empty tail.
    lines.removeLast(); // a record still being written has no line end yet
    for (const QByteArray& line : lines)
        if (!line.trimmed().isEmpty())
            records << QJsonDocument::fromJson(line).object();
    return records;
}

QList<QJsonObject> waitForRecords(const QString& path, int count, int timeoutMs) {
    QList<QJsonObject> records;
    const QDeadlineTimer deadline(timeoutMs);
    // The file is read before the clock is checked, so the last look comes after the time is up.
    // The list may be shorter or longer than count.
    while ((records = readRecords(path)).size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return records;
}

int childProcesses() {
    int count = 0;
    // The kernel lists a child under the thread that started it, so the files of all threads are
    // summed.
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        count += int(QString::fromLatin1(readFile("/proc/self/task/" + task + "/children"))
                         .split(' ', Qt::SkipEmptyParts)
                         .size());
    return count;
}

QStringList argvOf(const QJsonObject& record) {
    QStringList argv;
    for (const QJsonValue& v : record.value("argv").toArray())
        argv << v.toString();
    return argv;
}

int KillWriterAtRandom(const QString& file, int rounds, std::chrono::microseconds maxDelay,
                       unsigned seed, const std::function<void(int i)>& write,
                       const std::vector<QByteArray>& whole,
                       const std::function<void()>& afterKill) {
    const QByteArray start = readFile(file);
    std::mt19937 random(seed);
    int changed = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return changed;
        }
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The kill normally lands in this loop. A child that gets through it leaves by _exit,
            // which skips the exit handlers and destructors copied from the test process.
            for (int i = 0; i < 100000; ++i)
                write(i);
            ::_exit(0);
        }
        // Killing at a random moment is the point.
        if (round == rounds - 1) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (readFile(file) == start && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            // Gives 0 to maxDelay - 1 microseconds, so maxDelay must be at least 1. The seed fixes
            // the delays, not the point the child has reached.
            const auto delay = random() % std::mt19937::result_type(maxDelay.count());
            std::this_thread::sleep_for(std::chrono::microseconds(long(delay)));
        }
        ::kill(child, SIGKILL);
        // Reaping the child before the file is read ensures that it can write nothing more during
        // the check.
        int status = 0;
        ::waitpid(child, &status, 0);
        if (afterKill)
            afterKill();
        const QByteArray now = readFile(file);
        // An early kill leaves the file as it began, so whole must hold the starting text as well
        // as the written ones.
        EXPECT_TRUE(std::find(whole.begin(), whole.end(), now) != whole.end())
            << "round " << round << ": torn file of " << now.size() << " bytes";
        // Compared with the very first content, not the round before: a file that changes in round
        // 2 of 5 and stays changed counts 4.
        changed += now != start;
    }
    return changed;
}

} // namespace qxtest
