#include "controls/NewCtrls.h"

#include "base/PeriodicTimerService.h"

TMMTimer::TMMTimer(QObject* owner) : TComponent(owner) {}

TMMTimer::~TMMTimer()
{
    // Switched off straight in the storage, then the timer this component armed last is
    // cancelled. The cancel waits for a tick of it that is still running on the service thread,
    // even one whose handler already switched the timer off, so no tick touches this component
    // once its memory goes away. A component that never armed makes no call at all.
    m_enabled.store(false, std::memory_order_relaxed);
    m_timerId.store(0, std::memory_order_release);
    if (const std::uint32_t last = m_lastArmedId.load(std::memory_order_acquire); last != 0)
        PeriodicTimerService::instance().cancel(last);
}

void TMMTimer::setEnabled(bool enabled)
{
    if (enabled == Enabled())
        return;
    m_enabled.store(enabled, std::memory_order_relaxed);
    RearmTimer();
}

void TMMTimer::setInterval(std::uint32_t interval)
{
    if (interval == Interval())
        return;
    m_interval.store(interval, std::memory_order_relaxed);
    RearmTimer();
}

const TNotifyEvent& TMMTimer::OnTimer() const { return m_onTimer[m_currentOnTimer.load(std::memory_order_acquire)]; }

void TMMTimer::setOnTimer(TNotifyEvent handler)
{
    // No tick reads the spare slot: ticks that started before the last switch have finished,
    // because that switch waited for them.
    const int spare = 1 - m_currentOnTimer.load(std::memory_order_relaxed);
    m_onTimer[spare] = std::move(handler);
    PeriodicTimerService::instance().whileNotTicking(m_lastArmedId.load(std::memory_order_acquire), [this, spare] {
        m_currentOnTimer.store(spare, std::memory_order_release);
    });
}

void TMMTimer::Loaded()
{
    TComponent::Loaded();
    RearmTimer();
}

void TMMTimer::TimerTick()
{
    const TNotifyEvent& handler = m_onTimer[m_currentOnTimer.load(std::memory_order_acquire)];
    if (handler)
        handler(this);
}

void TMMTimer::MMTimerCallback(std::uint32_t /*id*/, void* user) { static_cast<TMMTimer*>(user)->TimerTick(); }

void TMMTimer::RearmTimer()
{
    PeriodicTimerService& service = PeriodicTimerService::instance();
    if (const std::uint32_t id = m_timerId.exchange(0, std::memory_order_acq_rel); id != 0)
        service.cancel(id);
    if (!Enabled() || Interval() == 0 || !OnTimer())
        return;
    const std::uint32_t id = service.start(Interval(), &TMMTimer::MMTimerCallback, this);
    if (id == 0)
        throw EMMTimerError();
    m_lastArmedId.store(id, std::memory_order_release);
    m_timerId.store(id, std::memory_order_release);
}
