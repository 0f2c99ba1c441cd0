#pragma once

// Standard library only: the benchmarks link this without Qt.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The process's periodic timer service: the spin tick's clock. One service thread, started with
// the first timer, calls each timer's callback every period on absolute deadlines, so the ticks
// keep their rhythm however long a callback takes. A callback that overruns by more than a
// period gets one late tick, not a burst of catch-up ticks, and the next ones stay on the grid.
class PeriodicTimerService {
public:
    using Callback = void (*)(std::uint32_t id, void* user);
    using Clock = std::chrono::steady_clock;

    static PeriodicTimerService& instance();

    PeriodicTimerService();
    ~PeriodicTimerService();
    PeriodicTimerService(const PeriodicTimerService&) = delete;
    PeriodicTimerService& operator=(const PeriodicTimerService&) = delete;

    // Arms a timer whose first tick comes one period from now. Returns its non-zero id, or 0
    // when no timer can be had (a zero period, no service thread, or the service refusing).
    std::uint32_t start(std::uint32_t periodMs, Callback callback, void* user);

    // Once this returns, no callback for id runs or will run. From another thread it waits for
    // a tick of id that is running; from a callback (the service thread) it returns at once,
    // and no further tick of id follows the callback.
    void cancel(std::uint32_t id);

    // Makes start() fail, as a service out of timers would.
    void setRefusing(bool refusing);

    // Runs f while the callback of id is guaranteed not to be running, so a callback's data can
    // be changed without the tick itself taking a lock. On the service thread f runs at once.
    template <class F> void whileNotTicking(std::uint32_t id, F&& f)
    {
        if (id == 0 || onServiceThread()) {
            f();
            return;
        }
        std::unique_lock lock(m_mutex);
        // While we wait, the service thread starts no new tick; otherwise a timer that is
        // always due could keep us out for ever.
        ++m_holders;
        m_tickDone.wait(lock, [&] { return m_runningId != id; });
        // The service thread needs the lock to start the next tick, so holding it keeps it off.
        struct Release {
            PeriodicTimerService& service;
            ~Release()
            {
                --service.m_holders;
                service.m_wake.notify_all();
            }
        } release{*this};
        f();
    }

    // Inside a callback: the deadline this tick was due at. A late tick reports the latest
    // deadline it stands for; the deadlines of a timer are its start plus whole periods.
    static Clock::time_point tickDeadline();

    // How many start and cancel requests the service has taken, for tests and benchmarks.
    std::uint64_t requestCount() const { return m_requests.load(std::memory_order_relaxed); }

    bool onServiceThread() const;

    // Lets the calling thread in promptly when it wakes on a busy machine, by asking for a short
    // time slice. The service thread asks for kTimerSlice itself; the thread that draws the ticks
    // should ask too, for kDrawingSlice: a little longer, so that when a tick wakes it, it waits
    // the few microseconds until the service thread is asleep again instead of throwing it off
    // the processor first (a second switch of the service thread every other tick).
    static constexpr std::chrono::microseconds kTimerSlice{100};
    static constexpr std::chrono::microseconds kDrawingSlice{200};
    static void requestPromptWakeups(std::chrono::microseconds slice = kTimerSlice);

private:
    struct Timer {
        std::uint32_t id;
        Clock::duration period;
        Clock::time_point deadline;
        Callback callback;
        void* user;
    };

    void run();
    std::uint32_t nextId();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // the service thread: timers changed or stopping
    std::condition_variable m_tickDone;  // cancellers: a tick has finished
    std::vector<Timer> m_timers;
    std::uint32_t m_lastId = 0;
    std::uint32_t m_runningId = 0;
    int m_holders = 0;  // callers of whileNotTicking waiting for a tick to end
    bool m_stopping = false;
    bool m_refusing = false;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    std::atomic<std::uint64_t> m_requests{0};
};
