// The spin tick's clock under load: the periodic timer service and TMMTimer driven from several
// threads at once, with timers armed, re-armed, cancelled at random moments, cancelled from inside
// their own ticks and destroyed while a tick runs. A tick that arrives after its cancel has
// returned is counted (and, under AddressSanitizer, it would touch freed memory); a cancel that
// never returns trips the watchdog; LeakSanitizer checks that nothing is left behind.

#include "base/PeriodicTimerService.h"
#include "controls/NewCtrls.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kThreads = 6;

// Ends the process when a run does not finish in time: a cancel or a destruction that waits
// for ever is a deadlock, and this names the run instead of leaving it to CTest's timeout.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : m_what(std::move(what)),
          m_limit(limit),
          m_thread([this] { watch(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_all();
        m_thread.join();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (!m_finished.wait_for(lock, m_limit, [this] { return m_done; })) {
            std::fprintf(stderr, "deadlock: %s did not finish within %lld s\n", m_what.c_str(),
                         static_cast<long long>(m_limit.count()));
            std::abort();
        }
    }

    std::string m_what;
    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::thread m_thread;  // last: it starts once everything above is set up
};

// Waits for a condition, a bounded time; false if it never came.
template <class Predicate> bool within(std::chrono::milliseconds limit, Predicate done)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

// What went wrong anywhere, summed over all threads.
struct Faults {
    std::atomic<long> lateTicks{0};  // a tick after its cancel (or destruction) returned
    std::atomic<long> refused{0};  // the service gave no timer
    std::atomic<long> tickless{0};  // an armed timer that never ticked within seconds
    std::atomic<long> tickOutlived{0};  // destruction returned while its tick still ran
    std::atomic<long> ticks{0};
    std::atomic<long> armings{0};

    void expectNone() const
    {
        EXPECT_EQ(lateTicks, 0) << "ticks came after their timer had been cancelled";
        EXPECT_EQ(tickOutlived, 0) << "a timer's destruction returned while its tick still ran";
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(tickless, 0) << "armed timers that never ticked";
        EXPECT_GT(ticks, 0);
    }
};

// ---- The service itself ---------------------------------------------------------------------

// The user data of one timer. Timer ids only grow, so "every id below deadBelow has been
// cancelled" is one number per probe, however often the probe is re-armed.
struct Probe {
    Faults* faults = nullptr;
    std::atomic<std::uint32_t> deadBelow{0};
    std::atomic<bool> cancelInTick{false};
    std::atomic<std::uint32_t> cancelledInTick{0};
    std::atomic<int> ticks{0};
    std::atomic<int> inside{0};
    int sleepMicroseconds = 0;
};

void probeTick(std::uint32_t id, void* user)
{
    auto* probe = static_cast<Probe*>(user);
    if (id < probe->deadBelow.load())
        ++probe->faults->lateTicks;
    ++probe->inside;
    ++probe->ticks;
    ++probe->faults->ticks;
    if (probe->sleepMicroseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(probe->sleepMicroseconds));
    if (probe->cancelInTick.load() && probe->cancelledInTick.load() == 0) {
        PeriodicTimerService::instance().cancel(id);
        probe->deadBelow = id + 1;  // this tick is the last one of id
        probe->cancelledInTick = id;
    }
    --probe->inside;
}

void serviceWorker(unsigned seed, int rounds, Faults& faults, std::vector<std::unique_ptr<Probe>>& kept)
{
    PeriodicTimerService& service = PeriodicTimerService::instance();
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        auto probe = std::make_unique<Probe>();
        probe->faults = &faults;
        probe->sleepMicroseconds = rng() % 4 == 0 ? static_cast<int>(rng() % 600) : 0;
        const auto arm = [&] {
            const std::uint32_t id = service.start(1 + rng() % 3, &probeTick, probe.get());
            if (id == 0)
                ++faults.refused;
            ++faults.armings;
            return id;
        };
        const auto cancel = [&](std::uint32_t id) {
            service.cancel(id);
            probe->deadBelow = id + 1;
        };

        std::uint32_t id = arm();
        if (id == 0)
            continue;
        switch (rng() % 5) {
        case 0:  // cancelled at once, most often before its first tick
            cancel(id);
            break;
        case 1: {  // cancelled after a few ticks, often while one is running
            const int wanted = 1 + static_cast<int>(rng() % 3);
            if (!within(5s, [&] { return probe->ticks >= wanted; }))
                ++faults.tickless;
            if (probe->sleepMicroseconds > 0)
                within(5s, [&] { return probe->inside > 0; });
            cancel(id);
            break;
        }
        case 2:  // the tick cancels its own timer; a cancel from here afterwards is harmless
            probe->cancelInTick = true;
            if (!within(5s, [&] { return probe->cancelledInTick != 0; }))
                ++faults.tickless;
            cancel(id);
            break;
        case 3: {  // re-armed several times, with and without waiting for a tick in between
            const int rearms = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < rearms; ++k) {
                if (rng() % 2 == 0)
                    within(5s, [&] { return probe->ticks > 0; });
                cancel(id);
                id = arm();
                if (id == 0)
                    break;
            }
            cancel(id);
            break;
        }
        default:  // left to run a while among the others
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
            cancel(id);
            break;
        }
        if (probe->inside != 0)
            ++faults.tickOutlived;
        // Most probes are freed at once, so a late tick touches freed memory (AddressSanitizer
        // reports it); the rest stay alive a while so a late tick is also counted in a plain build.
        if (rng() % 3 == 0)
            kept.push_back(std::move(probe));
    }
}

TEST(TimerServiceStress, ManyTimersArmedAndCancelledFromManyThreadsNeverTickLate)
{
    Faults faults;
    std::vector<std::vector<std::unique_ptr<Probe>>> kept(kThreads);
    {
        const Watchdog watchdog("the service stress", 120s);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(serviceWorker, 1000u + static_cast<unsigned>(t), 400 / kSlowdown, std::ref(faults),
                                 std::ref(kept[static_cast<std::size_t>(t)]));
        for (std::thread& thread : threads)
            thread.join();
    }
    // Late ticks of the probes still alive would show up here.
    std::this_thread::sleep_for(20ms);
    faults.expectNone();
    std::printf("service stress: %ld timers armed, %ld ticks\n", faults.armings.load(), faults.ticks.load());
}

// ---- TMMTimer -------------------------------------------------------------------------------

// What the handlers of one component saw. It outlives the component, so ticks can be checked
// after the component is gone.
struct Watch {
    Faults* faults = nullptr;
    std::atomic<bool> off{false};  // the owner switched it off, replaced or destroyed it
    std::atomic<bool> switchOffInTick{false};
    std::atomic<bool> switchedOffInTick{false};
    std::atomic<int> ticks{0};
    std::atomic<int> inside{0};
    int sleepMicroseconds = 0;

    TNotifyEvent handler()
    {
        return [this](QObject* sender) {
            if (off.load() || switchedOffInTick.load())
                ++faults->lateTicks;
            ++inside;
            ++ticks;
            ++faults->ticks;
            if (switchOffInTick.load() && !switchedOffInTick.load()) {
                // As a spin tick that settles the last reel: the timer goes off first, then the
                // tick finishes its work.
                static_cast<TMMTimer*>(sender)->setEnabled(false);
                switchedOffInTick = true;
            }
            if (sleepMicroseconds > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(sleepMicroseconds));
            --inside;
        };
    }
};

// How a component's life ends. A handler that switches its own timer off may still be finishing
// its tick when the owner goes on to destroy the component; the cautious owner waits for that
// tick to end first, the impatient one destroys at once and relies on the destruction to wait.
enum class Owner { Cautious, Impatient };

void componentWorker(unsigned seed, int rounds, Faults& faults, Owner owner)
{
    std::mt19937 rng(seed);
    std::vector<std::unique_ptr<Watch>> watches;  // every handler's data, alive to the end
    const auto newWatch = [&] {
        watches.push_back(std::make_unique<Watch>());
        watches.back()->faults = &faults;
        watches.back()->sleepMicroseconds = rng() % 3 == 0 ? static_cast<int>(rng() % 800) : 0;
        return watches.back().get();
    };

    for (int round = 0; round < rounds; ++round) {
        auto timer = std::make_unique<TMMTimer>();
        Watch* watch = newWatch();
        timer->setOnTimer(watch->handler());
        try {
            timer->setInterval(1 + rng() % 3);  // enabled by default: this arms it
        } catch (const EMMTimerError&) {
            ++faults.refused;
            continue;
        }
        ++faults.armings;

        const int steps = 1 + static_cast<int>(rng() % 6);
        for (int step = 0; step < steps; ++step) {
            switch (rng() % 4) {
            case 0:  // off, a pause in which no tick may come, and on again
                within(2s, [&] { return watch->ticks > 0; });
                timer->setEnabled(false);
                watch->off = true;
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
                watch->off = false;
                timer->setEnabled(true);
                ++faults.armings;
                break;
            case 1:  // a new period re-arms
                timer->setInterval(timer->Interval() % 3 + 1);
                ++faults.armings;
                break;
            case 2: {  // a new handler while the old one may be running
                Watch* next = newWatch();
                timer->setOnTimer(next->handler());
                watch->off = true;
                watch = next;
                break;
            }
            default: std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000)); break;
            }
        }
        if (!within(5s, [&] { return watch->ticks > 0; }))
            ++faults.tickless;

        switch (owner == Owner::Impatient ? 0 : rng() % 3) {
        case 0:  // the handler switches its own timer off, then the component goes
            watch->switchOffInTick = true;
            if (!within(5s, [&] { return watch->switchedOffInTick.load(); }))
                ++faults.tickless;
            if (owner == Owner::Cautious)
                within(5s, [&] { return watch->inside == 0; });
            timer.reset();
            if (watch->inside != 0)
                ++faults.tickOutlived;
            break;
        case 1:  // destroyed while its tick runs, if we catch one
            if (watch->sleepMicroseconds > 0)
                within(2s, [&] { return watch->inside > 0; });
            timer.reset();
            if (watch->inside != 0)
                ++faults.tickOutlived;
            break;
        default:  // switched off, then destroyed
            timer->setEnabled(false);
            watch->off = true;
            timer.reset();
            break;
        }
        watch->off = true;
    }
    std::this_thread::sleep_for(10ms);  // a late tick of the last components would come now
}

void runComponents(Owner owner, int rounds)
{
    Faults faults;
    {
        const Watchdog watchdog("the TMMTimer stress", 120s);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(componentWorker, 2000u + static_cast<unsigned>(t), rounds, std::ref(faults), owner);
        for (std::thread& thread : threads)
            thread.join();
    }
    faults.expectNone();
    std::printf("TMMTimer stress: %ld armings, %ld ticks\n", faults.armings.load(), faults.ticks.load());
}

TEST(TMMTimerStress, ComponentsRearmedSwitchedOffInTheirTicksAndDestroyedWhileTickingNeverTickLate)
{
    runComponents(Owner::Cautious, 250 / kSlowdown);
}

// The spin tick's own pattern: the handler switches its timer off and finishes its work, and
// the owner destroys the component as soon as it sees the timer off. The destruction has to wait
// for that last tick, which runs inside the component's handler.
TEST(TMMTimerStress, DestroyedRightAfterItsHandlerSwitchedItOffTheLastTickHasEnded)
{
    runComponents(Owner::Impatient, 100 / kSlowdown);
}

}  // namespace
