/*
 * Exercises the one shared timer service with real threads and real time. Each test that expects
 * ticks hands a callback and a pointer to a record on its own stack to start(), waits until the
 * callback has reported through that record, then checks what was seen. Between them the tests
 * cover refused starts, cancelling from outside and inside a tick, keeping ticks out for a while,
 * and the deadlines after an overrun. As the service outlives each test, timers must be cancelled
 * and settings put back before a test ends.
 */
#include "base/PeriodicTimerService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = PeriodicTimerService::Clock;

namespace {

PeriodicTimerService& service() { return PeriodicTimerService::instance(); }

// Generous on purpose: the tests run side by side on small, busy machines.
template <class Predicate> bool waitFor(Predicate done, std::chrono::milliseconds timeout = 10s)
{
    const auto giveUp = Clock::now() + timeout;
    // The condition is tried before the clock is read, so it is evaluated at least once even if
    // the thread was held up past the timeout.
    while (!done()) {
        if (Clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Written on the service thread while the test thread polls, hence the atomics.
struct TickLog {
    std::atomic<int> ticks{0};
    std::atomic<std::uint32_t> id{0};
    std::atomic<bool> onServiceThread{false};
    std::atomic<std::thread::id> thread{};
};

void logTick(std::uint32_t id, void* user)
{
    auto* log = static_cast<TickLog*>(user);
    log->id = id;
    log->thread = std::this_thread::get_id();
    log->onServiceThread = PeriodicTimerService::instance().onServiceThread();
    // Counted last, so a test that sees the count rise finds the id, thread and flag of that tick
    // already stored.
    ++log->ticks;
}

// Cancels the timer when a test leaves early, before the data its callback uses goes away.
struct Armed {
    // Declared after the record the callback uses, so it is destroyed first. Tests also cancel
    // explicitly, and a failed start leaves 0 here, so cancel has to accept an ended timer and 0.
    std::uint32_t id;
    ~Armed() { PeriodicTimerService::instance().cancel(id); }
};

}  // namespace

TEST(PeriodicTimerService, TicksComeOnTheServiceThreadWithTheirIdAndUserData)
{
    TickLog log;
    const Armed armed{service().start(2, &logTick, &log)};
    const std::uint32_t id = armed.id;
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitFor([&] { return log.ticks >= 3; }));
    service().cancel(id);
    EXPECT_EQ(log.id, id);
    EXPECT_NE(log.thread.load(), std::this_thread::get_id());
    EXPECT_TRUE(log.onServiceThread);
    EXPECT_FALSE(service().onServiceThread());
}

TEST(PeriodicTimerService, GivesNoTimerWhenRefusingOrForAZeroPeriod)
{
    TickLog log;
    service().setRefusing(true);
    EXPECT_EQ(service().start(5, &logTick, &log), 0u);
    // Refusal is switched off before the next start, so the 0 expected there can come only from
    // the zero period.
    service().setRefusing(false);
    EXPECT_EQ(service().start(0, &logTick, &log), 0u);

    // The period is a full second because only the ids matter here, not the ticks.
    const std::uint32_t first = service().start(1000, &logTick, &log);
    const std::uint32_t second = service().start(1000, &logTick, &log);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    service().cancel(first);
    service().cancel(second);
}

namespace {

struct SlowTick {
    std::atomic<bool> inside{false};
    std::atomic<int> ticks{0};
};

void slowTick(std::uint32_t, void* user)
{
    auto* slow = static_cast<SlowTick*>(user);
    slow->inside = true;
    // A long tick on a 1 ms period leaves a wide window for the test thread, which polls about
    // every millisecond, to catch the callback inside.
    std::this_thread::sleep_for(20ms);
    ++slow->ticks;
    slow->inside = false;
}

}  // namespace

TEST(PeriodicTimerService, CancelFromAnotherThreadWaitsForTheRunningTick)
{
    SlowTick slow;
    const Armed armed{service().start(1, &slowTick, &slow)};
    const std::uint32_t id = armed.id;
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitFor([&] { return slow.inside.load(); }));
    service().cancel(id);
    // Had cancel returned during the 20 ms tick, inside would still be true.
    EXPECT_FALSE(slow.inside);
    const int ticks = slow.ticks;
    // 30 ms is many periods and longer than one whole tick, so a timer still alive would raise the
    // count.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(slow.ticks, ticks);
}

TEST(PeriodicTimerService, WhileNotTickingKeepsTheTickOut)
{
    SlowTick slow;
    const Armed armed{service().start(1, &slowTick, &slow)};
    const std::uint32_t id = armed.id;
    ASSERT_NE(id, 0u);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(waitFor([&] { return slow.inside.load(); }));
        // Starts as true so that the check below also fails if whileNotTicking never runs the
        // function or returns before it has run.
        bool sawTick = true;
        service().whileNotTicking(id, [&] {
            sawTick = slow.inside;
            // Long enough for the next deadline to pass: the tick must still wait for us.
            std::this_thread::sleep_for(3ms);
            // A tick let in during the 3 ms sleep would still be in its own 20 ms sleep, so this
            // second look would see it.
            sawTick = sawTick || slow.inside;
        });
        EXPECT_FALSE(sawTick) << "round " << round;
    }
    service().cancel(id);
}

namespace {

struct SelfCancelling {
    std::atomic<int> ticks{0};
};

// The cancel comes from the timer's own callback, where waiting for the running tick to end would
// never finish. The count rises only after the cancel and the sleep, so the test's wait also
// proves that cancel returned.
void cancelOwnTimer(std::uint32_t id, void* user)
{
    auto* self = static_cast<SelfCancelling*>(user);
    PeriodicTimerService::instance().cancel(id);
    // Several deadlines pass while we are still inside the tick; none may fire afterwards.
    std::this_thread::sleep_for(10ms);
    ++self->ticks;
}

}  // namespace

TEST(PeriodicTimerService, CancelInsideTheTickEndsTheTimerWithoutWaitingForItself)
{
    SelfCancelling self;
    const Armed armed{service().start(2, &cancelOwnTimer, &self)};
    const std::uint32_t id = armed.id;
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitFor([&] { return self.ticks >= 1; }));
    // Fifteen periods of 2 ms, in which a timer that survived its own cancel would tick again.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(self.ticks, 1);
}

namespace {

// The vector is shared between the service thread and the polling test, so mutex guards it. Ticks
// count from 0: the third one blocks, and nine more follow it before the test stops waiting.
struct DeadlineLog {
    static constexpr int wanted = 12;
    static constexpr int blockingTick = 2;
    std::chrono::milliseconds period{20};
    std::mutex mutex;
    std::vector<Clock::time_point> deadlines;
};

void recordDeadline(std::uint32_t, void* user)
{
    auto* log = static_cast<DeadlineLog*>(user);
    std::size_t index = 0;
    {
        std::lock_guard lock(log->mutex);
        index = log->deadlines.size();
        // The planned deadline is stored, not the current time, so late wake-ups on a busy machine
        // do not blur the spacing.
        log->deadlines.push_back(PeriodicTimerService::tickDeadline());
    }
    // Sleeps 20 * 7 / 2 = 70 ms, past the deadlines at +20, +40 and +60 but short of +80. The lock
    // is already released, so the test can go on polling.
    if (index == DeadlineLog::blockingTick)
        std::this_thread::sleep_for(log->period * 7 / 2);
}

}  // namespace

TEST(PeriodicTimerService, AnOverrunGetsOneLateTickAndTheRhythmKeepsItsPhase)
{
    DeadlineLog log;
    // The start falls somewhere between before and after, so the first deadline must lie between
    // those two moments plus one period.
    const auto before = Clock::now();
    const Armed armed{service().start(20, &recordDeadline, &log)};
    const std::uint32_t id = armed.id;
    const auto after = Clock::now();
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(log.mutex);
        return log.deadlines.size() >= DeadlineLog::wanted;
    }));
    service().cancel(id);

    std::lock_guard lock(log.mutex);
    const std::vector<Clock::time_point>& d = log.deadlines;
    const Clock::duration period = log.period;
    EXPECT_GE(d.front(), before + period);
    EXPECT_LE(d.front(), after + period);
    for (std::size_t i = 1; i < d.size(); ++i) {
        EXPECT_GT(d[i], d[i - 1]) << "tick " << i;
        // Gaps may be several periods long but must be whole multiples of 20 ms, so a rhythm
        // restarted from the end of the late tick would fail.
        EXPECT_EQ((d[i] - d.front()) % period, Clock::duration::zero()) << "tick " << i;
    }
    // The blocked tick held the thread for three and a half periods: the three deadlines it
    // covered are not made up for one by one.
    const Clock::time_point blocked = d[DeadlineLog::blockingTick];
    const auto firstAfter = d[DeadlineLog::blockingTick + 1];
    // The next tick may carry the deadline at +60 at the earliest, so those at +20 and +40 must
    // have been dropped.
    EXPECT_GE(firstAfter, blocked + 3 * period);
    // Counts deadlines after the blocked one up to +60. One late tick at +60 gives 1, making up
    // for each would give 3, and 0 is accepted for a thread that woke even later.
    int catchUp = 0;
    for (const Clock::time_point deadline : d)
        catchUp += deadline > blocked && deadline <= blocked + 3 * period;
    EXPECT_LE(catchUp, 1);
}
