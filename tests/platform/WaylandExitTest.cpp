#include "platform/WaylandExit.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A destruction that never ends, as Qt's Wayland client's can: the process ends all the same,
// with the status it was ending with.
TEST(WaylandExitWatchdogDeathTest, AHungTeardownEndsTheProcessWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WaylandExitWatchdog watchdog;
            watchdog.arm(3, 50ms);
            for (;;)
                std::this_thread::sleep_for(1s);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(WaylandExitWatchdog, ATeardownThatEndsInTimeIsLeftAlone)
{
    {
        WaylandExitWatchdog watchdog;
        watchdog.arm(3, 50ms);
    }
    std::this_thread::sleep_for(150ms);
    SUCCEED() << "the process outlived the watchdog's patience";
}

}  // namespace
