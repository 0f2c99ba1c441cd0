#include "base/PeriodicTimerService.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
// Written by the service thread just before each callback, read by that callback only.
thread_local PeriodicTimerService::Clock::time_point currentDeadline{};

#if defined(__linux__)
// The kernel's struct sched_attr (its first version); sched_setattr(2) has no glibc wrapper.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};
#endif
}  // namespace

PeriodicTimerService& PeriodicTimerService::instance()
{
    static PeriodicTimerService service;
    return service;
}

PeriodicTimerService::PeriodicTimerService() = default;

PeriodicTimerService::~PeriodicTimerService()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::uint32_t PeriodicTimerService::start(std::uint32_t periodMs, Callback callback, void* user)
{
    m_requests.fetch_add(1, std::memory_order_relaxed);
    if (periodMs == 0 || callback == nullptr)
        return 0;
    std::unique_lock lock(m_mutex);
    if (m_refusing || m_stopping)
        return 0;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return 0;
        }
    }
    const Clock::duration period = std::chrono::milliseconds(periodMs);
    const std::uint32_t id = nextId();
    m_timers.push_back(Timer{id, period, Clock::now() + period, callback, user});
    lock.unlock();
    m_wake.notify_one();
    return id;
}

void PeriodicTimerService::cancel(std::uint32_t id)
{
    m_requests.fetch_add(1, std::memory_order_relaxed);
    if (id == 0)
        return;
    std::unique_lock lock(m_mutex);
    std::erase_if(m_timers, [id](const Timer& timer) { return timer.id == id; });
    // A tick that is running calls us from its own callback when we are on the service thread;
    // waiting for it there would wait for ourselves. Its timer is gone, so none follows.
    if (!onServiceThread())
        m_tickDone.wait(lock, [&] { return m_runningId != id; });
    lock.unlock();
    // The service thread may be asleep until this timer's deadline; let it re-plan (and block
    // without a timeout once no timer is left).
    m_wake.notify_one();
}

void PeriodicTimerService::setRefusing(bool refusing)
{
    std::lock_guard lock(m_mutex);
    m_refusing = refusing;
}

PeriodicTimerService::Clock::time_point PeriodicTimerService::tickDeadline() { return currentDeadline; }

// On a busy machine the scheduler lets a thread that wakes wait until the running thread's time
// slice is over, a few milliseconds, unless the woken one asks for a shorter slice of its own. A
// tick needs tens of microseconds, so a slice of a few hundred µs lets it in at once. Kernels
// before 6.12 take no slice request from a normal thread and leave it as it was.
void PeriodicTimerService::requestPromptWakeups(std::chrono::microseconds slice)
{
#if defined(__linux__)
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = 0;  // SCHED_OTHER, the normal policy: no privileges needed
    attr.nice = getpriority(PRIO_PROCESS, 0);  // keep the thread's niceness
    attr.runtime = static_cast<std::uint64_t>(std::chrono::nanoseconds(slice).count());
    syscall(SYS_sched_setattr, 0, &attr, 0U);
#endif
}

bool PeriodicTimerService::onServiceThread() const
{
    return std::this_thread::get_id() == m_threadId.load(std::memory_order_acquire);
}

std::uint32_t PeriodicTimerService::nextId()
{
    // Ids are never 0 and never one still in use, even after the counter wraps.
    for (;;) {
        ++m_lastId;
        if (m_lastId == 0)
            continue;
        const bool inUse = std::any_of(m_timers.begin(), m_timers.end(),
                                       [this](const Timer& timer) { return timer.id == m_lastId; });
        if (!inUse)
            return m_lastId;
    }
}

void PeriodicTimerService::run()
{
    m_threadId.store(std::this_thread::get_id(), std::memory_order_release);
#if defined(__linux__)
    // The kernel may otherwise add up to 50 µs of slack to each wake-up; a 30 ms spin tick
    // should come when it is due.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    requestPromptWakeups();
#endif
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_holders > 0) {
            m_wake.wait(lock, [this] { return m_holders == 0 || m_stopping; });
            continue;
        }
        if (m_timers.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = std::min_element(m_timers.begin(), m_timers.end(),
                                          [](const Timer& a, const Timer& b) { return a.deadline < b.deadline; });
        const Clock::time_point now = Clock::now();
        if (now < due->deadline) {
            // A copy: the list may change while we sleep. Woken early, by a new timer, a cancel
            // or spuriously, we plan again from the top.
            const Clock::time_point wakeAt = due->deadline;
            m_wake.wait_until(lock, wakeAt);
            continue;
        }
        // Late by a period or more: this tick stands for every deadline that has passed, and the
        // next one is the first deadline still ahead, so the phase is kept and nothing bursts.
        const Clock::duration late = now - due->deadline;
        const auto missed = late / due->period;
        const Clock::time_point deadline = due->deadline + missed * due->period;
        due->deadline = deadline + due->period;

        const Timer tick = *due;
        m_runningId = tick.id;
        currentDeadline = deadline;
        lock.unlock();
        tick.callback(tick.id, tick.user);
        lock.lock();
        m_runningId = 0;
        m_tickDone.notify_all();
    }
}
