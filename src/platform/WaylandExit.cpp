/*
 * A thread sleeps on a condition variable until the destructor raises a flag and joins it, or the
 * patience runs out and it ends the process.
 */
#include "platform/WaylandExit.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

WaylandExitWatchdog::~WaylandExitWatchdog()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the wake-up cannot fall between the thread's test and its sleep.
        m_standDown = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WaylandExitWatchdog::armOnWayland(int status)
{
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("wayland"))
        arm(status, kPatience);
}

void WaylandExitWatchdog::arm(int status, std::chrono::milliseconds patience)
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this, status, patience] {
        std::unique_lock lock(m_mutex);
        // A flag raised before this wait begins still ends it at once.
        if (m_wake.wait_for(lock, patience, [this] { return m_standDown; }))
            return;
        // No destructor is run: the one that hangs is among them.
        std::fflush(nullptr);
        std::_Exit(status);
    });
}
