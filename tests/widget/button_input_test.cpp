// Clicks and keys on a loaded bar (offscreen): the pressed look, Timer1, the key table.
#include "buttonbar/button_input.h"

#include "input_fixture.h"

#include "platform/desktop/passive_notice.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTimer>

using namespace qxbar;

namespace {

class ButtonInputTest : public InputFixture {
  protected:
    QString loadActions() {
        QByteArray text = "[Options]\r\nNum_Buttons=4\r\nUse_HotKey=YES\r\nLocation=8\r\n"
                          "FloatX=40\r\nFloatY=30\r\n[Button_01]\r\n";
        for (const char* key : {"Left", "Right", "Middle", "Shift-Left", "Shift-Right",
                                "Shift-Middle", "Alt-Left", "Alt-Right", "Alt-Middle"})
            text += QByteArray(key) + "=N,\"" + recorder() + "\" " + key + ",,NORMAL\r\n";
        text += "[Button_03]\r\nLeft=Three,\"" + recorder() + "\" three,,NORMAL\r\n";
        return load(text);
    }
    ImageControl* button(int i) const { return m_bar->imgButton(i); }
    // A plain left click on button 3: run after a step that must run nothing, it has to be
    // the only record.
    void expectOnlyTheSentinelRuns(const char* what) {
        QTest::mouseClick(button(3), Qt::LeftButton, {}, QPoint(5, 5));
        const QList<QJsonObject> all = waitForRecords(1);
        EXPECT_EQ(argumentsOf(all), QList<QStringList>{QStringList{"three"}}) << what;
        QFile::remove(m_record);
    }
};

} // namespace

TEST_F(ButtonInputTest, ClicksOnTheButtonControlRunTheirActions) {
    loadActions();
    struct {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } cases[] = {
        {Qt::LeftButton, {}, "Left"},
        {Qt::RightButton, Qt::ShiftModifier, "Shift-Right"},
        {Qt::MiddleButton, Qt::AltModifier, "Alt-Middle"},
        {Qt::MiddleButton, Qt::ControlModifier, "Alt-Middle"}, // Ctrl selects the Alt entry
        {Qt::RightButton, {}, "Right"},                        // no RightButtonForMenus
    };
    for (const auto& c : cases) {
        QFile::remove(m_record);
        QTest::mouseClick(button(1), c.button, c.modifiers, QPoint(10, 10));
        const QList<QJsonObject> all = waitForRecords(1);
        EXPECT_EQ(argumentsOf(all), QList<QStringList>{QStringList{c.expected}}) << c.expected;
        EXPECT_EQ(bar().PressedButton, -1);
        EXPECT_FALSE(button(1)->border());
    }
}

TEST_F(ButtonInputTest, OnePressedButtonAtATimeAndAltUReleasesIt) {
    loadActions();
    QTest::mousePress(button(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button(1)->border());
    EXPECT_EQ(bar().PressedButton, 1);
    EXPECT_TRUE(m_bar->Timer1()->isActive());
    EXPECT_EQ(m_bar->Timer1()->interval(), 100);

    // Another mouse button on another button while one is held presses nothing more.
    m_bar->Input()->imgButton_MouseDown(3, 2, 0, 5, 5);
    EXPECT_FALSE(button(3)->border());
    EXPECT_EQ(bar().PressedButton, 1);

    QTest::keyClick(m_bar.get(), Qt::Key_U, Qt::AltModifier);
    EXPECT_FALSE(button(1)->border());
    EXPECT_EQ(bar().PressedButton, -1);
    EXPECT_FALSE(m_bar->Timer1()->isActive());

    QTest::mouseRelease(button(1), Qt::LeftButton, {}, QPoint(5, 5));
    expectOnlyTheSentinelRuns("a release after Alt+U");
}

TEST_F(ButtonInputTest, ThePressedLookFollowsTheCursorAndAReleaseOffTheButtonRunsNothing) {
    loadActions();
    const QPoint inside = button(1)->mapToGlobal(QPoint(10, 10));
    const QPoint outside = button(1)->mapToGlobal(QPoint(10, button(1)->height() + 20));
    QCursor::setPos(inside);
    QTest::mousePress(button(1), Qt::LeftButton, {}, QPoint(10, 10));
    QCursor::setPos(outside);
    QTRY_VERIFY_WITH_TIMEOUT(!button(1)->border(), 2000);
    QCursor::setPos(inside);
    QTRY_VERIFY_WITH_TIMEOUT(button(1)->border(), 2000);
    QCursor::setPos(outside);
    QTRY_VERIFY_WITH_TIMEOUT(!button(1)->border(), 2000);
    QTest::mouseRelease(button(1), Qt::LeftButton, {}, QPoint(10, button(1)->height() + 20));
    EXPECT_FALSE(m_bar->Timer1()->isActive());
    expectOnlyTheSentinelRuns("a release off the button");
}

TEST_F(ButtonInputTest, CtrlLeftOpensTheSetupAndRunsNothing) {
    loadActions();
    bar().CurrentButton = 0;
    QTest::mouseClick(button(1), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(bar().CurrentButton, 1);
    QTest::mouseClick(button(0), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(bar().CurrentButton, 1); // the bar setup takes no button
    // Shift+Ctrl and Alt with Shift or Ctrl run nothing either.
    QTest::mouseClick(button(1), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, {5, 5});
    QTest::mouseClick(button(1), Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, {5, 5});
    QTest::mouseClick(button(1), Qt::RightButton, Qt::AltModifier | Qt::ControlModifier, {5, 5});
    // Indexes with no button behind them are ignored.
    m_bar->Input()->imgButton_MouseDown(40, 1, 0, 5, 5);
    m_bar->Input()->imgButton_MouseUp(40, 1, 0, 5, 5);
    m_bar->Input()->imgButton_MouseDown(-1, 1, 0, 5, 5);
    EXPECT_EQ(bar().PressedButton, -1);
    expectOnlyTheSentinelRuns("setup clicks and combinations without an action");
}

TEST_F(ButtonInputTest, KeysMoveTheBarAndToggleAlwaysOnTop) {
    const QString ini = loadActions();
    auto location = [&] {
        const QByteArray text = qxtest::readFile(ini);
        const qsizetype at = text.indexOf("\r\nLocation=");
        return at < 0 ? QByteArray() : text.mid(at + 11, text.indexOf('\r', at + 2) - at - 11);
    };
    QTest::keyClick(m_bar.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(location(), "1"); // 8 wraps round to the top
    EXPECT_EQ(config().BarLocation, 1);
    EXPECT_EQ(m_bar->geometry().topLeft(), QGuiApplication::primaryScreen()->geometry().topLeft());
    QTest::keyClick(m_bar.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(location(), "8");
    QTest::keyClick(m_bar.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(location(), "1"); // Ctrl with other keys still steps
    // Keys outside the table do nothing.
    const QByteArray before = qxtest::readFile(ini);
    QTest::keyClick(m_bar.get(), Qt::Key_F5, Qt::AltModifier);
    QTest::keyClick(m_bar.get(), Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(m_bar.get(), Qt::Key_P);
    EXPECT_EQ(qxtest::readFile(ini), before);

    QTest::keyClick(m_bar.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(config().AlwaysOnTop);
    EXPECT_TRUE(qxtest::readFile(ini).contains("\r\nAlways_On_Top=YES\r\n"));
    QTest::keyClick(m_bar.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_FALSE(config().AlwaysOnTop);
    EXPECT_TRUE(qxtest::readFile(ini).contains("\r\nAlways_On_Top=NO\r\n"));
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(ButtonInputTest, NoHotKeyOffX11) {
    loadActions(); // Use_HotKey=YES
    EXPECT_FALSE(m_bar->Input()->HotKeyEnabled());
}

TEST_F(ButtonInputTest, AFailedClickSaysWhyAtTheButtonWithoutTakingTheFocus) {
    load("[Options]\r\nNum_Buttons=3\r\nLocation=1\r\n[Button_01]\r\n"
         "Left=Gone,qxbar-no-such-program --flag,,NORMAL\r\n"
         "Right=Dir,/tmp/,,NORMAL\r\n[Button_02]\r\nLeft=Ok,\"" +
         recorder() + "\" fine,,NORMAL\r\n");
    m_bar->show();
    m_bar->activateWindow();
    QTRY_VERIFY(m_bar->isActiveWindow());
    // Each failure shows its own text next to the button it came from.
    for (const auto& [mouse, text] :
         {std::pair{Qt::LeftButton, "Could Not Find File: qxbar-no-such-program"},
          std::pair{Qt::RightButton, "Is a directory: /tmp/"}}) {
        QTest::mouseClick(button(1), mouse, {}, QPoint(5, 5));
        QTRY_VERIFY(PassiveNotice() != nullptr);
        auto* label = qobject_cast<QLabel*>(PassiveNotice());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        const QRect at(button(1)->mapToGlobal(QPoint(0, 0)), button(1)->size());
        EXPECT_LE(std::abs(label->geometry().top() - at.bottom()), 8) << text;
        EXPECT_TRUE(m_bar->isActiveWindow()) << "the notice took the focus";
    }
    // A click on it closes it; so does its time running out.
    QTest::mouseClick(PassiveNotice(), Qt::LeftButton);
    QTRY_VERIFY(PassiveNotice() == nullptr);
    // A combination with nothing assigned has nothing to say.
    QTest::mouseClick(button(1), Qt::MiddleButton, {}, QPoint(5, 5));
    QTest::mouseClick(button(2), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(PassiveNotice(), nullptr);
    QTest::mouseClick(button(1), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(PassiveNotice() != nullptr);
    QTest::mouseClick(PassiveNotice(), Qt::LeftButton);
    QTRY_VERIFY(PassiveNotice() == nullptr);
    ShowPassiveNotice("short", button(1), 50);
    QTRY_VERIFY(PassiveNotice() == nullptr);
    // The keys still reach the bar, and a launch that works shows nothing.
    QTest::keyClick(m_bar.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(config().BarLocation, 2);
    QTest::mouseClick(button(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(argumentsOf(waitForRecords(1)), QList<QStringList>{QStringList{"fine"}});
    EXPECT_EQ(PassiveNotice(), nullptr);
}

// Off X11 nothing is grabbed; a Key= that names no chord and one a lower button has already
// are said in one message at the load, and not again at a reload that finds them again. A
// key runs its button as a plain left click does (through the same path as --button).
TEST_F(ButtonInputTest, ButtonKeysThatCannotBeUsedAreSaidOnceAcrossReloads) {
    const QByteArray text = "[Options]\r\nNum_Buttons=4\r\nUse_HotKey=NO\r\nLocation=1\r\n"
                            "[Button_01]\r\nLeft=One,\"" +
                            recorder() +
                            "\" one,,NORMAL\r\nKey=Ctrl+Alt+1\r\n"
                            "[Button_02]\r\nKey=Shift+Banana\r\n"
                            "[Button_03]\r\nKey=alt+ctrl+1\r\n";
    load(text);
    QTRY_COMPARE(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0],
              "QXBar|The key \"Shift+Banana\" of button 2 is not used: \"Banana\" is no key name." +
                  LineBreak +
                  "The key Ctrl+Alt+1 of button 3 is also the key of button 1, which keeps it.");
    EXPECT_EQ(config().ButtonKeys,
              (std::vector<QString>{"", "Ctrl+Alt+1", "Shift+Banana", "alt+ctrl+1"}));
    EXPECT_TRUE(m_bar->Input()->GrabbedKeyButtons().empty()) << "nothing is grabbed off X11";
    load(text);
    QTest::qWait(50);
    EXPECT_EQ(m_messages.size(), 1) << m_messages.join("\n").toStdString();
    // A reload without the key takes it out of the settings (and its grab with it).
    load("[Options]\r\nNum_Buttons=2\r\nUse_HotKey=NO\r\nLocation=1\r\n");
    EXPECT_EQ(config().ButtonKeys, (std::vector<QString>{"", ""}));
}

// A button whose plain click is "MENU" opens its menu when run by its key or a --button
// request, as the press does; nothing runs, and the menu is the button's own.
TEST_F(ButtonInputTest, AMenuButtonRunByItsKeyOpensItsMenu) {
    load("[Options]\r\nNum_Buttons=3\r\nUse_HotKey=NO\r\nLocation=1\r\n[Button_02]\r\n"
         "Left=MENU\r\nRight=Two right,\"" +
         recorder() + "\" right,,NORMAL\r\nKey=Ctrl+Alt+2\r\n");
    m_bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_bar.get()));
    QStringList items;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            poll.stop();
            for (const QAction* action : menu->actions())
                items << action->text();
            menu->close();
        }
    });
    poll.start(5);
    EXPECT_EQ(m_bar->Input()->RunPlainActionRequest(2), QString());
    QTRY_VERIFY(!poll.isActive());
    EXPECT_EQ(bar().CurrentButton, 2);
    EXPECT_TRUE(items.contains("Two right\t(Right)")) << items.join('|').toStdString();
    EXPECT_TRUE(records().isEmpty());
}
