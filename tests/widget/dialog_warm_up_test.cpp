// The dialogs' warm-up: run once by the event loop after a quiet moment, and never a window.
#include "dialogs/dialog_warm_up.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace qxbar;

TEST(DialogWarmUp, RunsOnceFromTheLoopAfterAQuietMomentWithoutAWindow) {
    const qsizetype windows = QGuiApplication::allWindows().size();
    const qsizetype widgets = QApplication::topLevelWidgets().size();
    QElapsedTimer since;
    since.start();
    ScheduleDialogWarmUp();
    ScheduleDialogWarmUp(); // a second call must not add a second run
    // Not in the bar's first moments, when its picture and the window manager come first.
    QTest::qWait(100);
    EXPECT_FALSE(DialogWarmUpDone());
    EXPECT_TRUE(QTest::qWaitFor([] { return DialogWarmUpDone(); }, 5000));
    EXPECT_GE(since.elapsed(), 300);
    EXPECT_FALSE(WarmUpDialogs()) << "it ran already";
    EXPECT_EQ(QGuiApplication::allWindows().size(), windows) << "a window was made";
    EXPECT_EQ(QApplication::topLevelWidgets().size(), widgets);
}
