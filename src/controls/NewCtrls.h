#pragma once

#include "platform/Component.h"
#include "platform/Exception.h"
#include "platform/NotifyEvent.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdint>

// The service had no periodic timer to give.
class EMMTimerError : public Exception {
public:
    EMMTimerError() : Exception(std::string(QT_TRANSLATE_NOOP("TForm1", "No timer available"))) {}
};

// A timer component like the form's message timer, but driven by the periodic timer service:
// OnTimer runs on the service's own thread, every Interval milliseconds, on a steady rhythm
// that does not wait for the user-interface thread. Serialising the handler with the rest of
// the program is the handler owner's business.
//
// It arms only when a change of Enabled or Interval, or Loaded(), finds Enabled on, a non-zero
// Interval and a handler; assigning OnTimer alone never arms or cancels.
//
// Switching the timer off, setting OnTimer and destroying it wait for a tick that is running on
// the service thread, so whoever does that from another thread must not hold a lock the handler
// is waiting for. A handler may switch its own timer off or change Interval, but not delete it.
class TMMTimer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(std::uint32_t Interval READ Interval WRITE setInterval)

public:
    explicit TMMTimer(QObject* owner = nullptr);
    ~TMMTimer() override;

    bool Enabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled);

    std::uint32_t Interval() const { return m_interval.load(std::memory_order_relaxed); }
    void setInterval(std::uint32_t interval);

    const TNotifyEvent& OnTimer() const;
    void setOnTimer(TNotifyEvent handler);

    void Loaded() override;

    // One tick: calls OnTimer with this component as sender, if a handler is assigned.
    virtual void TimerTick();

    bool isArmed() const { return m_timerId.load(std::memory_order_acquire) != 0; }

private:
    static void MMTimerCallback(std::uint32_t id, void* user);
    void RearmTimer();

    std::atomic<std::uint32_t> m_timerId{0};  // TimerID
    // The last timer this component armed. A handler that switches its own timer off leaves
    // TimerID at 0 while its tick is still running; waiting on this id still finds that tick.
    std::atomic<std::uint32_t> m_lastArmedId{0};
    std::atomic<std::uint32_t> m_interval{1000};
    // Two slots so that a new handler is stored while a tick may still be calling the old one;
    // the switch happens while no tick runs, and the tick reads the slot without a lock. The old
    // handler stays alive until the next assignment, so a handler may replace itself (once per
    // tick) without destroying the function it is running in.
    std::array<TNotifyEvent, 2> m_onTimer;
    std::atomic<int> m_currentOnTimer{0};
    std::atomic<bool> m_enabled{true};
};
