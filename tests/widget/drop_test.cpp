// Files dropped on the bar: real drop events, real programs that record their arguments.
#include "input_fixture.h"

#include "platform/system/process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

using namespace qxbar;

namespace {

class DropTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        load("[Options]\r\nNum_Buttons=5\r\nUse_HotKey=NO\r\n"
             "[Button_01]\r\nLeft=Viewer,\"" +
             recorder() +
             "\" --left,,NORMAL\r\n"
             "Right=Other,\"" +
             recorder() +
             "\" --right,,NORMAL\r\n"
             "[Button_02]\r\nLeft=ENTER PROGRAM\r\n"
             "[Button_03]\r\nLeft=\r\n"
             "[Button_04]\r\nLeft=SELECT PROGRAM\r\n");
        ASSERT_GE(bar().ButtonsShown, 5);
    }

    // Delivers a drop of the uri-list text at point the way a file manager's drop
    // arrives: the drag enters, moves, and drops.
    void drop(const QByteArray& uriList, QPoint point, Qt::KeyboardModifiers modifiers = {}) {
        QMimeData data;
        data.setData("text/uri-list", uriList);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_bar.get(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_bar.get(), &move);
        QDropEvent event(QPointF(point), Qt::CopyAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_bar.get(), &event);
    }
    static QByteArray uris(const QStringList& files) {
        QByteArray text;
        for (const QString& file : files)
            text += QUrl::fromLocalFile(file).toEncoded() + "\r\n";
        return text;
    }
    // A copy of the recorder under another name: a dropped program.
    QString program(const QString& relative) {
        const QString path = m_home.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(qxtest::helperPath("recorder"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

} // namespace

TEST_F(DropTest, TwoFilesOneWithABlankAreTwoArguments) {
    const QString plain = qxtest::writeFile(m_home.file("docs/plain.txt"), "a");
    const QString blank = qxtest::writeFile(m_home.file("docs/with blank.txt"), "b");
    drop(uris({plain, blank}), centreOf(1));
    const QList<QJsonObject> all = waitForRecords(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(argvOf(all[0]),
              QStringList({qxtest::helperPath("recorder"), "--left", plain, blank}));
}

TEST_F(DropTest, CtrlAtTheDropUsesTheRightButtonAction) {
    const QString file = qxtest::writeFile(m_home.file("it's \"quoted\" $HOME.txt"), "q");
    drop(uris({file}), centreOf(1), Qt::ControlModifier);
    const QList<QJsonObject> all = waitForRecords(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(argumentsOf(all)[0], QStringList({"--right", file}));
}

TEST_F(DropTest, ProgramPickerButtonsStartEachFileInItsDirectory) {
    const QString one = program("tools/run me");
    const QString two = program("more/rec2");
    drop(uris({one, two}), centreOf(2));
    QList<QJsonObject> all = waitForRecords(2);
    ASSERT_EQ(all.size(), 2);
    std::sort(all.begin(), all.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("argv").toArray()[0].toString() < b.value("argv").toArray()[0].toString();
    });
    EXPECT_EQ(argvOf(all[0]), QStringList{two});
    EXPECT_EQ(all[0].value("cwd").toString(), m_home.file("more"));
    EXPECT_EQ(argvOf(all[1]), QStringList{one});
    EXPECT_EQ(all[1].value("cwd").toString(), m_home.file("tools"));

    drop(uris({one}), centreOf(4));
    all = waitForRecords(3);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(argvOf(all[2]), QStringList{one});
}

// A drop must start nothing it was not meant to: each of these is followed by one good
// drop, which must then be the only record.
TEST_F(DropTest, MisplacedAndForeignDropsStartNothing) {
    const QString runnable = program("bin/would-run");
    const QRect b1 = m_bar->imgButton(1)->geometry();
    drop(uris({runnable}), centreOf(0));                              // button 0 takes no drops
    drop(uris({runnable}), centreOf(3));                              // a button without an action
    drop(uris({runnable}), QPoint(b1.center().x(), b1.bottom() + 2)); // the margin below
    drop(uris({runnable}), QPoint(m_bar->width() + 50, 5));           // outside the bar
    drop("http://example.com/x.txt\r\nmailto:someone@example.com\r\n", centreOf(1));
    drop("", centreOf(1));
    drop("file://\r\n%%%\r\n", centreOf(1));
    drop(uris({runnable}), centreOf(1));
    const QList<QJsonObject> all = waitForRecords(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(argumentsOf(all)[0], QStringList({"--left", runnable}));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

// A dropped name's bytes reach the program as they are, or, when they are not UTF-8 and
// would arrive changed, nothing runs; a real U+FFFD in a name is no such change.
TEST_F(DropTest, ANameThatIsNotUtf8RunsNothingAndU_FFFDIsText) {
    const QByteArray dir = QFile::encodeName(m_home.file("docs"));
    QDir().mkpath(m_home.file("docs"));
    for (const QByteArray leaf : {"caf\xe9.txt", "caf\xef\xbf\xbd.txt"}) {
        const int fd = ::open((dir + "/" + leaf).constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QByteArray base = "file://" + QUrl::toPercentEncoding(QString::fromUtf8(dir), "/");
    drop(base + "/caf%E9.txt\r\n", centreOf(1));
    drop(base + "/caf%EF%BF%BD.txt\r\n", centreOf(1));
    ASSERT_EQ(waitForRecords(1).size(), 1);
    // Every child started has written its record once it is reaped.
    const QDeadlineTimer deadline(10000);
    while (UnreapedChildren() > 0 && !deadline.hasExpired())
        QTest::qWait(5);
    ASSERT_EQ(UnreapedChildren(), 0);
    const QList<QJsonObject> all = records();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(argumentsOf(all)[0],
              QStringList({"--left", QString::fromUtf8(dir + "/caf\xef\xbf\xbd.txt")}));
}

TEST_F(DropTest, HundredsOfFilesRunTheProgramOnce) {
    QStringList files;
    for (int i = 0; i < 400; ++i)
        files << m_home.file(QStringLiteral("many/file %1.txt").arg(i));
    drop(uris(files), centreOf(1));
    const QList<QJsonObject> all = waitForRecords(1);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(argumentsOf(all)[0], QStringList{"--left"} + files);
}
