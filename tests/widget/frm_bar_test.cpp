// The bar window's close request, restart hand-over and resize rule, on a real frmBar.
#include "window/frm_bar.h"

#include "platform/forms.h"
#include "platform/messagebox.h"
#include "platform/program.h"
#include "startup/settings.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

class frmBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config() = Settings{};
        config().IniPath = qxtest::writeFile(m_home.file("qxbar.ini"), "[Options]\r\n");
        bar() = BarState{};
        m_record = m_home.file("record.jsonl");
        qputenv("QXBAR_RECORD", m_record.toUtf8());
        // A restart starts "the program": here the recorder stands in for it.
        OverrideProgramPath(qxtest::helperPath("recorder"));
        SetMessageHandler([this](const QString& text, int style, const QString& title) {
            m_asked << QStringLiteral("%1|%2|%3").arg(title).arg(style).arg(text);
            return m_answer;
        });
    }
    void TearDown() override {
        SetMessageHandler({});
        OverrideProgramPath(QString());
        qunsetenv("QXBAR_RECORD");
    }
    // Closes a fresh bar the way the program's own code does; true when it went.
    bool closeBar(const QString& tag = QString()) {
        frmBar window({});
        window.show();
        SetTag(&window, tag);
        window.close();
        m_tagAfter = Tag(&window);
        return window.lastCloseAccepted();
    }
    QList<QJsonObject> records(int atLeast) {
        return qxtest::waitForRecords(m_record, atLeast, 5000);
    }

    qxtest::TempHome m_home;
    QString m_record;
    QStringList m_asked;
    int m_answer = IDYES;
    QString m_tagAfter;
};

} // namespace

TEST_F(frmBarTest, QuitAsksOnlyWhenConfigured) {
    config().ConfirmBarExit = false;
    EXPECT_TRUE(closeBar());
    EXPECT_TRUE(m_asked.isEmpty());

    config().ConfirmBarExit = true;
    m_answer = IDNO;
    EXPECT_FALSE(closeBar("Something"));
    EXPECT_EQ(m_asked, QStringList{"EXIT QXBAR|20|Do you really want to \r\nquit QXBar"});
    EXPECT_EQ(m_tagAfter, "");
    m_answer = IDYES;
    EXPECT_TRUE(closeBar());
    EXPECT_TRUE(records(0).isEmpty()) << "a plain quit starts nothing";
}

TEST_F(frmBarTest, RestartHandsOverToANewInstance) {
    config().ConfirmBarRestart = true;
    m_answer = IDNO;
    EXPECT_FALSE(closeBar("Restart"));
    EXPECT_EQ(m_asked, QStringList{"EXIT QXBAR|20|Do you really want to \r\nRESTART QXBAR"});
    EXPECT_EQ(m_tagAfter, "") << "a refused restart clears the tag";

    m_asked.clear();
    config().ConfirmBarRestart = false;
    config().ConfirmBarExit = true; // a restart is no quit: no quit question
    EXPECT_TRUE(closeBar("Restart"));
    EXPECT_TRUE(m_asked.isEmpty());
    const QList<QJsonObject> started = records(1);
    ASSERT_EQ(started.size(), 1);
    const QJsonArray argv = started[0]["argv"].toArray();
    ASSERT_EQ(argv.size(), 3);
    EXPECT_EQ(argv[1].toString(), "/I");
    EXPECT_EQ(argv[2].toString(), config().IniPath);
}

TEST_F(frmBarTest, AsTheShellClosingLeavesTheSessionInstead) {
    bar().bShellAtStart = true;
    config().ConfirmWinExit = true;
    m_answer = IDNO;
    EXPECT_FALSE(closeBar());
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_TRUE(m_asked[0].startsWith("EXIT WINDOWS|20|Do you really want to end "))
        << m_asked[0].toStdString();
    bar().bShellAtStart = false;
}

TEST_F(frmBarTest, MaximisedBarIsRestoredAtOnce) {
    frmBar window({});
    window.show();
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}
