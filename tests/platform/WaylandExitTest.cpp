#include "platform/WaylandExit.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool onWayland() { return QGuiApplication::platformName() == QLatin1String("wayland"); }

TEST(WaylandExitTest, TheCompositorAnswersOnlyOnWayland) { EXPECT_EQ(settleWaylandBeforeExit(), onWayland()); }

// Reading the display beside Qt's threads must leave them reading: a read left prepared, or an
// event of Qt's taken off its queue, would keep the next window from ever being shown.
TEST(WaylandExitTest, QtGoesOnReadingTheDisplayAfterwards)
{
    if (!onWayland())
        GTEST_SKIP() << "only a Wayland client reads a display beside Qt's threads";
    QWidget first;
    first.resize(40, 30);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    ASSERT_TRUE(settleWaylandBeforeExit());

    QWidget second;
    second.resize(40, 30);
    second.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_TRUE(settleWaylandBeforeExit());
}

}  // namespace
