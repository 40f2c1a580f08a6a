// Helpers shared by the tests: temporary trees, small file writers, paths of built helpers.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

// QTest's waiting checks report a failure only inside a QTest run: under GoogleTest a failed
// one returned from the test without a word, and the test passed. These fail the test.
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                    \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(expr); }, timeout))                    \
        << "waited in vain for: " #expr
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                       \
    do {                                                                                           \
        const bool qxtest_arrived =                                                                \
            QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, timeout);            \
        ASSERT_EQ(actual, expected)                                                                \
            << (qxtest_arrived ? "held only for a moment" : "waited in vain");                     \
    } while (false)
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qxtest {

// A temporary directory that also becomes HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_RUNTIME_DIR for the life of the object, so no test can reach the real home.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

  private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

// Makes GIO see only the system's MIME database and the temporary home's own types and
// applications, then registers each (MIME type, glob) pair there. False when the MIME
// database could not be built. GIO reads these once per process: call it once.
bool InstallMimeTypes(const TempHome& home, const QList<QPair<QString, QString>>& typesAndGlobs);

// Writes bytes to path (creating parent directories); returns path.
QString writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Full path of a helper program built beside the tests.
QString helperPath(const QString& name);
QString fixturePath(const QString& name);

// The records the recorder helper wrote to path, one JSON object per line.
QList<QJsonObject> readRecords(const QString& path);
// Waits (running events) until at least count records are there or timeoutMs passed.
QList<QJsonObject> waitForRecords(const QString& path, int count, int timeoutMs = 10000);
// Children of this process, zombies included.
int childProcesses();
// A record's argv as strings, argv[0] included.
QStringList argvOf(const QJsonObject& record);

// Kills, rounds times, a child process that runs write(i) for i = 0, 1, ... with SIGKILL at a
// random moment up to maxDelay after its start; the last round first waits (up to 20 s) for the
// file to change, so a slow machine still sees a write land. After each kill the file must hold
// one of the whole texts (a test failure names the round otherwise). Returns how many rounds
// found the file changed from how it began. afterKill, when given, runs before that look: what
// the next start does.
int KillWriterAtRandom(const QString& file, int rounds, std::chrono::microseconds maxDelay,
                       unsigned seed, const std::function<void(int i)>& write,
                       const std::vector<QByteArray>& whole,
                       const std::function<void()>& afterKill = {});

} // namespace qxtest
