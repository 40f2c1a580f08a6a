// An activation token asked of a compositor that never gives one: the wait is bounded and the
// connection goes on working.
#include "platform/wayland/wayland_connection.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qxbar::wayland;

TEST(WaylandActivation, AMuteCompositorCostsTheBoundedWaitAndNoToken) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QProcess compositor;
    compositor.start(qxtest::helperPath("plain_compositor"), {"mute", "mute-activation"});
    ASSERT_TRUE(compositor.waitForReadyRead(5000)) << compositor.readAllStandardError().data();
    ASSERT_EQ(compositor.readLine().trimmed(), "ready");

    QString error;
    const std::unique_ptr<WaylandConnection> connection = WaylandConnection::Open("mute", &error);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    ASSERT_TRUE(connection) << error.toStdString();
    ASSERT_NE(connection->Activation(), nullptr);
    for (int i = 0; i < 2; ++i) { // the second finds nothing left over of the first
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(connection->ActivationToken(nullptr, 200).isEmpty());
        EXPECT_GE(clock.elapsed(), 195);
        EXPECT_LT(clock.elapsed(), 1000);
    }
    EXPECT_TRUE(connection->Connected());
    compositor.kill();
    compositor.waitForFinished();
}
