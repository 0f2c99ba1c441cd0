/*
 * Checks when a TMMTimer is armed, on which thread its handler runs and what is guaranteed once it
 * is switched off, given another handler or destroyed. Ticks arrive on the timer service's own
 * thread, so handlers record into atomics and the tests poll them with a time limit. The service
 * is one shared instance: its request count shows whether a call reached it at all, and its
 * refusing switch plays the case of no timer being available. That switch outlasts a single test
 * and is therefore reset after each one in the fixture.
 */
#include "controls/NewCtrls.h"

#include "base/PeriodicTimerService.h"
#include "platform/Component.h"

#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Polls about once a millisecond on the calling thread. The condition is tested before the clock,
// so one that already holds succeeds whatever the timeout. The long default costs time only when a
// test fails.
template <class Predicate> bool waitFor(Predicate done, std::chrono::milliseconds timeout = 10s)
{
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The count belongs to the shared service and keeps what earlier tests added, so only differences
// between two readings mean anything. Starts and cancels both count.
std::uint64_t serviceRequests() { return PeriodicTimerService::instance().requestCount(); }

// What a tick handler saw; outlives the timers in each test.
struct Ticks {
    // Written on the service thread and read on the test's thread, hence atomic.
    std::atomic<int> count{0};
    std::atomic<QObject*> sender{nullptr};
    std::atomic<std::thread::id> thread{};

    // The handler keeps a pointer to this object, which must outlive any timer using it. The count
    // is raised last, so a test that sees a tick counted also sees its sender and thread.
    TNotifyEvent handler()
    {
        return [this](QObject* from) {
            sender = from;
            thread = std::this_thread::get_id();
            ++count;
        };
    }
};

class TMMTimerTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so a refusing service never leaks into
    // the next test.
    void TearDown() override { PeriodicTimerService::instance().setRefusing(false); }

    Ticks ticks;
};

}  // namespace

TEST_F(TMMTimerTest, CreatedInCodeItIsIdleAndANeverArmedTimerLeavesTheServiceAlone)
{
    const std::uint64_t requests = serviceRequests();
    {
        // The inner scope destroys the timer before the count is read again, so the destructor is
        // covered as well: it must not cancel what was never started.
        TMMTimer timer;
        EXPECT_TRUE(timer.Enabled());
        EXPECT_EQ(timer.Interval(), 1000u);
        EXPECT_FALSE(timer.OnTimer());
        EXPECT_FALSE(timer.isArmed());

        // A handler alone does not start an enabled timer.
        timer.setOnTimer(ticks.handler());
        EXPECT_FALSE(timer.isArmed());
    }
    EXPECT_EQ(serviceRequests(), requests);
    EXPECT_EQ(ticks.count, 0);
}

TEST_F(TMMTimerTest, TicksArriveOnTheServiceThreadWithTheTimerAsSender)
{
    TMMTimer timer;
    timer.setOnTimer(ticks.handler());
    timer.setInterval(2);
    ASSERT_TRUE(timer.isArmed());
    ASSERT_TRUE(waitFor([&] { return ticks.count >= 3; }));
    // Switched off before the recorded values are read, so that they no longer change.
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isArmed());
    EXPECT_EQ(ticks.sender.load(), &timer);
    EXPECT_NE(ticks.thread.load(), std::this_thread::get_id());
}

TEST_F(TMMTimerTest, AnAssignedHandlerWaitsForTheNextChangeOfEnabled)
{
    TMMTimer timer;
    timer.setInterval(2);  // no handler yet: nothing to arm
    EXPECT_FALSE(timer.isArmed());
    timer.setOnTimer(ticks.handler());
    EXPECT_FALSE(timer.isArmed());
    // Enabled is already true, so setting it to true directly would be no change and arm nothing;
    // it has to go off and on again.
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isArmed());
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isArmed());
    EXPECT_TRUE(waitFor([&] { return ticks.count >= 1; }));

    // Clearing the handler leaves the timer armed; its ticks simply do nothing.
    timer.setOnTimer(nullptr);
    EXPECT_TRUE(timer.isArmed());
    // Read only after the setter has returned, from when on the old handler may no longer be
    // called. The pause that follows spans about five periods of 2 ms.
    const int counted = ticks.count;
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks.count, counted);
}

TEST_F(TMMTimerTest, IntervalZeroRunsNothingUntilAPeriodIsSet)
{
    TMMTimer timer;
    timer.setOnTimer(ticks.handler());
    timer.setInterval(0);
    EXPECT_FALSE(timer.isArmed());
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks.count, 0);

    // Handler and Enabled are already in place, so the change from 0 to 2 is enough to arm.
    timer.setInterval(2);
    EXPECT_TRUE(timer.isArmed());
    EXPECT_TRUE(waitFor([&] { return ticks.count >= 1; }));
}

TEST_F(TMMTimerTest, TheSameValueDoesNothingAndANewIntervalRearms)
{
    TMMTimer timer;
    timer.setOnTimer(ticks.handler());
    timer.setInterval(2);
    ASSERT_TRUE(timer.isArmed());

    const std::uint64_t requests = serviceRequests();
    timer.setEnabled(true);
    timer.setInterval(2);
    EXPECT_EQ(serviceRequests(), requests) << "an unchanged value restarted the timer";
    EXPECT_TRUE(timer.isArmed());

    timer.setInterval(3);
    // The running 2 ms timer is cancelled and one of 3 ms started, which makes two requests.
    EXPECT_EQ(serviceRequests(), requests + 2) << "expected one cancel and one start";
    EXPECT_TRUE(timer.isArmed());
    // Ticks of the old period may already be counted, so the wait is for one more than now rather
    // than for a first one.
    const int counted = ticks.count;
    EXPECT_TRUE(waitFor([&] { return ticks.count > counted; }));
}

namespace {

struct FormCase {
    bool storedEnabled;
    bool armedOnceRead;
};

class TMMTimerFormTest : public ::testing::TestWithParam<FormCase> {};

}  // namespace

TEST_P(TMMTimerFormTest, ReadingTheFormArmsOnlyAnEnabledTimer)
{
    Ticks ticks;
    QObject form;
    // The form owns the timer and is declared after the ticks, so it is destroyed first and the
    // timer is gone before the counters its handler writes to.
    auto* timer = new TMMTimer(&form);
    // The form's description goes through the property writers in their published order, the
    // handler last; none of them can arm before the handler is there.
    EXPECT_TRUE(timer->setProperty("Enabled", GetParam().storedEnabled));
    // The variant is built from std::uint32_t explicitly; a bare 2 would make it an int.
    EXPECT_TRUE(timer->setProperty("Interval", QVariant::fromValue<std::uint32_t>(2)));
    timer->setOnTimer(ticks.handler());
    EXPECT_FALSE(timer->isArmed());

    // This call, not any of the setters before it, arms the timer.
    finishReading(&form);
    EXPECT_EQ(timer->isArmed(), GetParam().armedOnceRead);
    // With Enabled stored as false nothing may run until it is switched on by hand. After that
    // both cases expect ticks, so they share the last check.
    if (!GetParam().storedEnabled) {
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(ticks.count, 0);
        timer->setEnabled(true);
        EXPECT_TRUE(timer->isArmed());
    }
    EXPECT_TRUE(waitFor([&] { return ticks.count >= 1; }));
}

INSTANTIATE_TEST_SUITE_P(StoredEnabled, TMMTimerFormTest,
                         ::testing::Values(FormCase{true, true}, FormCase{false, false}),
                         [](const auto& info) { return std::string(info.param.storedEnabled ? "On" : "Off"); });

TEST_F(TMMTimerTest, ReadingTheFormPassesOnNoTimerAvailable)
{
    QObject form;
    auto* timer = new TMMTimer(&form);
    timer->setInterval(2);
    timer->setOnTimer(ticks.handler());
    // Refusal begins only after the properties are set, so the exception can come from
    // finishReading alone.
    PeriodicTimerService::instance().setRefusing(true);
    EXPECT_THROW(finishReading(&form), EMMTimerError);
    EXPECT_FALSE(timer->isArmed());
    EXPECT_EQ(timer->Interval(), 2u);
}

TEST_F(TMMTimerTest, NoTimerAvailableKeepsTheValueAndOnlyARealChangeTriesAgain)
{
    TMMTimer timer;
    timer.setOnTimer(ticks.handler());
    timer.setInterval(2);
    // Switched off first so that setting it to true below is a real change and goes to the
    // service.
    timer.setEnabled(false);
    PeriodicTimerService::instance().setRefusing(true);

    try {
        timer.setEnabled(true);
        FAIL() << "no EMMTimerError";
    } catch (const EMMTimerError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("No timer available"));
    }
    // The new value is stored although the call threw, so the timer is enabled but not armed.
    // Setting true once more is then no change: it makes no request and cannot throw, even with
    // the service willing again.
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.isArmed());

    PeriodicTimerService::instance().setRefusing(false);
    const std::uint64_t requests = serviceRequests();
    EXPECT_NO_THROW(timer.setEnabled(true));
    EXPECT_FALSE(timer.isArmed());
    EXPECT_EQ(serviceRequests(), requests);

    timer.setEnabled(false);
    EXPECT_NO_THROW(timer.setEnabled(true));
    EXPECT_TRUE(timer.isArmed());
    EXPECT_TRUE(waitFor([&] { return ticks.count >= 1; }));

    // A new Interval is refused the same way and stays stored.
    PeriodicTimerService::instance().setRefusing(true);
    EXPECT_THROW(timer.setInterval(5), EMMTimerError);
    EXPECT_EQ(timer.Interval(), 5u);
    EXPECT_FALSE(timer.isArmed());
}

TEST_F(TMMTimerTest, SwitchedOffInsideItsHandlerNoTickFollows)
{
    TMMTimer timer;
    timer.setOnTimer([&](QObject* sender) {
        // Called on the service thread from inside the tick itself, so switching off must not wait
        // for the running handler to end.
        static_cast<TMMTimer*>(sender)->setEnabled(false);
        // Deadlines pass while the handler is still busy; none of them may fire later.
        std::this_thread::sleep_for(10ms);
        // Counted after the pause, so by the time the test sees 1 the deadlines missed meanwhile
        // have passed. The 30 ms that follow leave room for some fifteen periods in which a late
        // tick would show.
        ++ticks.count;
    });
    timer.setInterval(2);
    ASSERT_TRUE(waitFor([&] { return ticks.count >= 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks.count, 1);
    EXPECT_FALSE(timer.isArmed());
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(TMMTimerTest, DestroyedWhileTickingNoTickOutlivesIt)
{
    for (int round = 0; round < 10; ++round) {
        std::atomic<bool> inside{false};
        std::atomic<int> count{0};
        auto timer = std::make_unique<TMMTimer>();
        timer->setOnTimer([&](QObject*) {
            inside = true;
            std::this_thread::sleep_for(5ms);
            ++count;
            inside = false;
        });
        timer->setInterval(1);
        // Waits until the handler is in its pause, so that the timer is destroyed in the middle of
        // a tick.
        ASSERT_TRUE(waitFor([&] { return inside.load(); }));
        // The destructor has to wait for the running handler: the flag is cleared as the handler's
        // last act, so finding it still set would mean a tick outlived its timer.
        timer.reset();
        EXPECT_FALSE(inside) << "round " << round;
        const int counted = count;
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(count, counted) << "round " << round;
    }
}

TEST_F(TMMTimerTest, AReplacedHandlerIsNeverCalledAgain)
{
    Ticks second;
    TMMTimer timer;
    timer.setOnTimer(ticks.handler());
    timer.setInterval(1);
    ASSERT_TRUE(timer.isArmed());
    for (int round = 0; round < 5; ++round) {
        // The two recorders swap roles each round: round 0 goes from ticks to second, round 1 back
        // again.
        Ticks& from = round % 2 == 0 ? ticks : second;
        Ticks& to = round % 2 == 0 ? second : ticks;
        const int before = from.count;
        ASSERT_TRUE(waitFor([&] { return from.count > before; }));
        timer.setOnTimer(to.handler());
        // Taken after the setter has returned, so any later increase would be a call of the
        // replaced handler. Waiting for two ticks of the new one gives such a call time to show.
        const int fromCount = from.count;
        const int toCount = to.count;
        ASSERT_TRUE(waitFor([&] { return to.count >= toCount + 2; }));
        EXPECT_EQ(from.count, fromCount) << "round " << round;
    }
}
