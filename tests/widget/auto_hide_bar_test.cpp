// Auto-hide on a loaded bar (offscreen): it hides once the pointer is away for the delay,
// comes back for the pointer, a drag, a key and a setting turned off, and never hides
// floating, fixed or without the setting.
#include "buttonbar/auto_hide.h"
#include "buttonbar/button_input.h"
#include "input_fixture.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QMimeData>

using namespace qxbar;

namespace {

class AutoHideBarTest : public InputFixture {
  protected:
    // Loads the options with four buttons, the pointer far from the bar, and shows it.
    void start(const QByteArray& options) {
        QCursor::setPos(600, 500);
        load("[Options]\r\nNum_Buttons=4\r\nUse_HotKey=NO\r\n" + options);
        m_bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_bar.get()));
        m_shown = m_bar->AutoHider()->Hidden() ? QRect() : m_bar->geometry();
    }
    bool hidden() const { return m_bar->AutoHider()->Hidden(); }
    void enter() {
        QEnterEvent event(QPointF(5, 1), QPointF(5, 1), QPointF(5, 1));
        QApplication::sendEvent(m_bar.get(), &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(m_bar.get(), &event);
    }
    QRect m_shown;
};

} // namespace

TEST_F(AutoHideBarTest, HidesToTheStripAndComesBackForThePointer) {
    start("Location=1\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=50\r\n");
    ASSERT_FALSE(m_shown.isNull()) << "shown first, hidden only after the delay";
    QTRY_VERIFY(hidden());
    const int strip = HiddenStripPixels(m_bar->devicePixelRatioF());
    EXPECT_EQ(m_bar->WantedGeometry(), QRect(m_shown.topLeft(), QSize(m_shown.width(), strip)));
    QTRY_COMPARE(m_bar->height(), strip);

    enter();
    EXPECT_FALSE(hidden()) << "the pointer at the edge brings it back at once";
    EXPECT_EQ(m_bar->WantedGeometry(), m_shown);
    QCursor::setPos(m_shown.center());
    leave(); // a leave the pointer did not make: it is still over the bar
    QTest::qWait(150);
    EXPECT_FALSE(hidden());
    QCursor::setPos(600, 500);
    leave();
    QTRY_VERIFY(hidden());
}

TEST_F(AutoHideBarTest, ADragOverTheStripBringsItBackUntilItLeaves) {
    start("Location=3\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=30\r\n");
    QTRY_VERIFY(hidden());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/file.txt")});
    QDragEnterEvent enter(QPoint(5, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_bar.get(), &enter);
    EXPECT_FALSE(hidden());
    EXPECT_TRUE(enter.isAccepted()) << "the bar still takes the files";
    QTest::qWait(120);
    EXPECT_FALSE(hidden()) << "stays while the drag is over it";
    QDragLeaveEvent leaveEvent;
    QApplication::sendEvent(m_bar.get(), &leaveEvent);
    QTRY_VERIFY(hidden());
}

TEST_F(AutoHideBarTest, AKeyRevealsItForAsLongAsItHasTheKeyboard) {
    start("Location=4\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=30\r\n");
    QTRY_VERIFY(hidden());
    QApplication::setActiveWindow(m_bar.get());
    m_bar->RevealBar(); // the hot key
    EXPECT_FALSE(hidden());
    QTest::qWait(120);
    EXPECT_FALSE(hidden()) << "typed into after the hot key: it stays";
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(hidden()); // the keyboard went elsewhere

    // A --button request is a launch from a key: back, and away again after the delay.
    EXPECT_EQ(m_bar->Input()->RunPlainActionRequest(2), QString());
    EXPECT_FALSE(hidden());
    QTRY_VERIFY(hidden());

    config().AutoHide = false;
    m_bar->ConfigureAutoHide();
    EXPECT_FALSE(hidden()) << "turned off while hidden: back";
    EXPECT_EQ(m_bar->WantedGeometry(), m_shown);
    leave();
    QTest::qWait(100);
    EXPECT_FALSE(hidden());
}

TEST_F(AutoHideBarTest, OnlyDockedBarsWithTheSettingHide) {
    const char* cases[] = {
        "Location=5\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=20\r\n", // floating
        "Location=6\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=20\r\n",
        "Location=7\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=20\r\n", // fixed
        "Location=8\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=20\r\n",
        "Location=1\r\nAuto_Hide=NO\r\nAuto_Hide_Delay=20\r\n",
        "Location=1\r\nAuto_Hide_Delay=20\r\n", // the default is NO
    };
    for (const char* options : cases) {
        start(options);
        const QRect before = m_bar->WantedGeometry();
        leave();
        QTest::qWait(100);
        EXPECT_FALSE(hidden()) << options;
        EXPECT_EQ(m_bar->WantedGeometry(), before) << options;
    }
}

TEST_F(AutoHideBarTest, AReloadToAFloatingPlaceShowsTheBarWhole) {
    start("Location=1\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=20\r\n");
    QTRY_VERIFY(hidden());
    start("Location=5\r\nAuto_Hide=YES\r\nAuto_Hide_Delay=20\r\n");
    EXPECT_FALSE(hidden());
    EXPECT_GT(m_bar->height(), 20);
}

// Ctrl+P is the keyboard's way to move the bar: the moved bar is seen at its new place while it
// has the keyboard, also when it comes from a place that never hides, and hides once the
// keyboard goes elsewhere.
TEST_F(AutoHideBarTest, ABarMovedByItsKeysStaysInSightWhileItHasTheKeyboard) {
    const struct {
        const char* from;
        Qt::KeyboardModifiers keys;
        int to;
    } cases[] = {
        {"Location=1\r\n", Qt::ControlModifier, 2},                     // Top to Right
        {"Location=2\r\n", Qt::ControlModifier | Qt::ShiftModifier, 1}, // Right back to Top
        {"Location=8\r\n", Qt::ControlModifier, 1},                     // a fixed bar to the top
    };
    for (const auto& each : cases) {
        start(QByteArray(each.from) + "Auto_Hide=YES\r\nAuto_Hide_Delay=30\r\n");
        QApplication::setActiveWindow(m_bar.get());
        QTest::keyClick(m_bar.get(), Qt::Key_P, each.keys);
        ASSERT_EQ(config().BarLocation, each.to) << each.from;
        QTest::qWait(150);
        EXPECT_FALSE(hidden()) << each.from << " to " << each.to;
        if (!LocationHides(each.to))
            continue;
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY2(hidden(), each.from);
    }
}
