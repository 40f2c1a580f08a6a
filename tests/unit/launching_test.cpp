// LaunchAction with real processes: programs, documents, the viewer, messages, bad input.
#include "window/launching.h"

#include "platform/launched_windows.h"
#include "platform/process.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar;

namespace {

// One sandbox per process: GIO reads the XDG directories once. The recorder is on PATH
// as "qxrec"; *.qxtest opens in it, *.qxorphan has no application.
struct Sandbox {
    qxtest::TempHome home;
    QString record;
    bool mimeReady = false;

    Sandbox() {
        mimeReady = qxtest::InstallMimeTypes(home, {{"application/x-qxbar-test", "*.qxtest"},
                                                    {"application/x-qxbar-orphan", "*.qxorphan"}});
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        qxtest::writeFile(data + "/applications/qxbar-opener.desktop",
                          "[Desktop Entry]\nType=Application\nName=Opener\nExec=" +
                              qxtest::helperPath("recorder").toUtf8() +
                              " --opened %f\nMimeType=application/x-qxbar-test;\n");
        qxtest::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                          "[Default Applications]\n"
                          "application/x-qxbar-test=qxbar-opener.desktop\n");
        QDir().mkpath(home.file("bin"));
        QFile::link(qxtest::helperPath("recorder"), home.file("bin/qxrec"));
        qputenv("PATH", home.file("bin").toUtf8() + ":/usr/bin:/bin");
        record = home.file("record.jsonl");
        qputenv("QXBAR_RECORD", record.toUtf8());
    }
};

Sandbox& sandbox() {
    static std::unique_ptr<Sandbox> one = std::make_unique<Sandbox>();
    return *one;
}

QList<QJsonObject> readRecords() {
    return qxtest::readRecords(sandbox().record);
}
QList<QJsonObject> waitForRecords(int count) {
    return qxtest::waitForRecords(sandbox().record, count);
}

using qxtest::argvOf;

ButtonAction action(const QString& command, const QString& dir = QString(), int16_t mode = 1) {
    ButtonAction a;
    a.Name = "Test";
    a.CommandLine = command;
    a.StartDir = dir;
    a.RunMode = mode;
    return a;
}

using qxtest::childProcesses;

class LaunchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox().mimeReady) << "update-mime-database failed";
        QFile::remove(sandbox().record);
        m_work = sandbox().home.file("work");
        QDir().mkpath(m_work);
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_work);
        config().UseViewer = true;
        config().ViewerAction = ButtonAction();
    }
    void TearDown() override {
        QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 10000);
        QDir::setCurrent(m_saved);
    }
    QString m_work;
    QString m_saved;
};

} // namespace

TEST_F(LaunchTest, EachFailureGivesItsMessageAndStartsNothing) {
    qxtest::writeFile(m_work + "/lonely.qxorphan", "x");
    const QString garbage = qxtest::writeFile(m_work + "/garbage.bin", "\x7f\x01\x02");
    QFile::setPermissions(garbage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(m_work + "/folder");
    struct {
        QString command;
        bool useViewer;
        QString viewer;
        QString message;
    } cases[] = {
        {"", true, "", "No file specified"},
        {"qxbar-no-such-program --flag", true, "qxrec", "Could Not Find File"},
        {"/nowhere/tool", true, "qxrec", "Could Not Find File"},
        {"missing.qxtest", true, "qxrec", "Could Not Find File"},
        {"lonely.qxorphan", false, "qxrec", "No Association Exists for The Selected File"},
        {"garbage.bin", false, "qxrec", "No Association Exists for The Selected File"},
        {"lonely.qxorphan", true, "/nowhere/viewer",
         "Couldn't start file with default file viewer."},
        {"lonely.qxorphan", true, "", "Couldn't start file with default file viewer."},
        {"lonely.qxorphan", true, "qxrec 'unbalanced",
         "Couldn't start file with default file viewer."},
        {"folder", true, "qxrec", "Is a directory"}, // with no application for folders
        {m_work, true, "qxrec", "Is a directory"},
        {"qxrec 'unbalanced", true, "qxrec", "The command line has an unmatched quote."},
        {"qxrec trailing\\", true, "qxrec", "The command line ends with a backslash."},
    };
    for (const auto& c : cases) {
        config().UseViewer = c.useViewer;
        config().ViewerAction = action(c.viewer);
        EXPECT_EQ(LaunchAction(action(c.command, m_work)), c.message) << c.command.toStdString();
        EXPECT_EQ(UnreapedChildren(), 0) << c.command.toStdString();
    }
    EXPECT_EQ(childProcesses(), 0);
    EXPECT_TRUE(readRecords().isEmpty());
}

TEST_F(LaunchTest, ArgumentsReachTheProgramLiterallyWithoutAShell) {
    const QString marker = m_work + "/shell-ran";
    const QString big(100000, u'x');
    struct {
        QString command;
        QStringList argv;
    } cases[] = {
        {"qxrec a 'b c' \"d e\" f\\ g", {"qxrec", "a", "b c", "d e", "f g"}},
        {"qxrec ; rm -rf ~", {"qxrec", ";", "rm", "-rf", "~"}},
        {"qxrec $(touch " + marker + ") `touch " + marker + "` && touch " + marker,
         {"qxrec", "$(touch", marker + ")", "`touch", marker + "`", "&&", "touch", marker}},
        {"qxrec \"$HOME\" '*' ~", {"qxrec", "$HOME", "*", "~"}},
        {"qxrec " + big, {"qxrec", big}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchAction(action(c.command, m_work)), "") << c.command.left(60).toStdString();
    const QList<QJsonObject> records = waitForRecords(int(std::size(cases)));
    ASSERT_EQ(records.size(), int(std::size(cases)));
    QList<QStringList> seen;
    for (const QJsonObject& r : records)
        seen << argvOf(r);
    for (const auto& c : cases)
        EXPECT_TRUE(seen.contains(c.argv)) << c.command.left(60).toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(LaunchTest, StartDirectoryIsEnteredAndKeptOrLeftAlone) {
    const QString target = sandbox().home.file("target dir");
    QDir().mkpath(target);
    QFile::link(qxtest::helperPath("recorder"), target + "/local-tool");
    const QString aFile = qxtest::writeFile(m_work + "/not-a-dir", "x");

    // Entered, and still the current directory afterwards.
    ASSERT_EQ(LaunchAction(action("qxrec one", target)), "");
    EXPECT_EQ(QDir::currentPath(), target);
    // A name with a slash is taken in the start directory.
    ASSERT_EQ(LaunchAction(action("./local-tool two", target)), "");
    // A missing directory, a file, or none leave the current directory as it was.
    QDir::setCurrent(m_work);
    for (const QString& dir : {sandbox().home.file("missing"), aFile, QString()}) {
        ASSERT_EQ(LaunchAction(action("qxrec stay", dir)), "") << dir.toStdString();
        EXPECT_EQ(QDir::currentPath(), m_work);
    }
    const QList<QJsonObject> records = waitForRecords(5);
    ASSERT_EQ(records.size(), 5);
    for (const QJsonObject& r : records) {
        const QString arg = argvOf(r).value(1);
        EXPECT_EQ(r["cwd"].toString(), arg == "stay" ? m_work : target) << arg.toStdString();
    }
}

TEST_F(LaunchTest, DocumentsOpenInTheirDefaultApplicationOrTheViewer) {
    const QString docs = sandbox().home.file("docs");
    qxtest::writeFile(docs + "/letter.qxtest", "a");
    qxtest::writeFile(docs + "/my letter.qxtest", "b");
    qxtest::writeFile(docs + "/lonely.qxorphan", "c");
    qxtest::writeFile(docs + "/two words.qxorphan", "d");
    config().ViewerAction = action("qxrec --viewer");

    EXPECT_EQ(LaunchAction(action("letter.qxtest", docs)), "");
    EXPECT_EQ(LaunchAction(action("my letter.qxtest", docs)), "");     // blanks in the name
    EXPECT_EQ(LaunchAction(action("\"my letter.qxtest\"", docs)), ""); // a quoted name
    EXPECT_EQ(LaunchAction(action("lonely.qxorphan", docs)), "");
    EXPECT_EQ(LaunchAction(action("two words.qxorphan", docs)), "");
    const QList<QJsonObject> records = waitForRecords(5);
    ASSERT_EQ(records.size(), 5);
    QList<QStringList> seen;
    for (const QJsonObject& r : records) {
        seen << argvOf(r);
        EXPECT_EQ(r["cwd"].toString(), docs);
        EXPECT_FALSE(r["env"]["DESKTOP_STARTUP_ID"].toString().isEmpty());
    }
    const QString opener = qxtest::helperPath("recorder");
    EXPECT_EQ(seen.count({opener, "--opened", docs + "/letter.qxtest"}), 1);
    EXPECT_EQ(seen.count({opener, "--opened", docs + "/my letter.qxtest"}), 2);
    EXPECT_EQ(seen.count({"qxrec", "--viewer", "lonely.qxorphan"}), 1);
    EXPECT_EQ(seen.count({"qxrec", "--viewer", "two words.qxorphan"}), 1);
}

TEST_F(LaunchTest, RunModesStartTheProgramAndWaitForNothingOffX11) {
    for (int16_t mode : {1, 2, 3, 4, 0, 9}) {
        ButtonAction a = action("qxrec mode" + QString::number(mode), m_work, mode);
        a.X = 10, a.Y = 20, a.Width = 300, a.Height = 200;
        EXPECT_EQ(LaunchAction(a), "");
    }
    EXPECT_EQ(waitForRecords(6).size(), 6);
    EXPECT_EQ(PendingWindowWaits(), 0);
    EXPECT_EQ(WindowStyleFor(2), 2);
    EXPECT_EQ(WindowStyleFor(3), 3);
    for (int mode : {0, 1, 4, 5, -1})
        EXPECT_EQ(WindowStyleFor(mode), 1) << mode;
}

TEST_F(LaunchTest, ManyLaunchesLeaveNoZombieAndNoDescriptor) {
    const auto descriptors = [] {
        return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size();
    };
    const qsizetype before = descriptors();
    constexpr int kLaunches = 150;
    qxtest::writeFile(m_work + "/doc.qxtest", "x");
    for (int i = 0; i < kLaunches; ++i)
        ASSERT_EQ(
            LaunchAction(action(i % 3 ? "qxrec " + QString::number(i) : "doc.qxtest", m_work)), "");
    const QList<QJsonObject> records = waitForRecords(kLaunches);
    ASSERT_EQ(records.size(), kLaunches);
    for (const QJsonObject& r : records)
        EXPECT_EQ(r["fds"].toArray(), (QJsonArray{0, 1, 2}));
    QTRY_COMPARE_WITH_TIMEOUT(UnreapedChildren(), 0, 20000);
    EXPECT_EQ(childProcesses(), 0);
    EXPECT_EQ(descriptors(), before);
}
