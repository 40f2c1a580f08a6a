// The dialogs' warm-up: run once by the event loop when the bar is reached, never before, and
// never a window.
#include "dialogs/dialog_warm_up.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qxbar;

TEST(DialogWarmUp, WaitsForTheBarToBeReachedThenRunsOnceWithoutAWindow) {
    QWidget bar;
    const qsizetype windows = QGuiApplication::allWindows().size();
    const qsizetype widgets = QApplication::topLevelWidgets().size();
    ScheduleDialogWarmUp(&bar);
    ScheduleDialogWarmUp(&bar); // a second call must not add a second watch
    // A bar nobody reaches keeps without the fonts, past its first moments too.
    QTest::qWait(700);
    EXPECT_FALSE(DialogWarmUpDone());

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&bar, &enter);
    EXPECT_FALSE(DialogWarmUpDone()) << "it runs from the loop, not inside the event";
    EXPECT_TRUE(QTest::qWaitFor([] { return DialogWarmUpDone(); }, 5000));
    EXPECT_FALSE(WarmUpDialogs()) << "it ran already";
    EXPECT_EQ(QGuiApplication::allWindows().size(), windows) << "a window was made";
    EXPECT_EQ(QApplication::topLevelWidgets().size(), widgets);
    EXPECT_TRUE(bar.children().isEmpty()) << "the watch stays on the bar";
}
