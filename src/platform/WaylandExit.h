#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Qt 6.4's Wayland client reads the display on two threads of its own: the event thread, which
// reads for the GUI thread, and the thread that reads frame callbacks. When the application object
// is destroyed while the event thread is still waiting to be scheduled after the GUI thread woke it
// to read, it ends without taking up or cancelling the read prepared for it; the frame thread's
// next read then waits for it forever, and so does the destructor that joins the frame thread.
//
// This bounds that wait from outside Qt: armed just before the application object goes, it ends
// the process with the status it was ending with anyway should the destruction not finish in
// time, and stands down when it is itself destroyed. Nothing of the display is touched, so it
// holds for whichever Qt release and whichever of its threads hangs.
class WaylandExitWatchdog {
public:
    static constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(2);

    WaylandExitWatchdog() = default;
    WaylandExitWatchdog(const WaylandExitWatchdog&) = delete;
    WaylandExitWatchdog& operator=(const WaylandExitWatchdog&) = delete;
    ~WaylandExitWatchdog();

    // Arms the watchdog when the platform is wayland, the one where the destruction can hang.
    void armOnWayland(int status);
    // Arms it whatever the platform: unless destroyed within `patience`, it ends the process with
    // `status`. Arming twice keeps the first.
    void arm(int status, std::chrono::milliseconds patience);

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_standDown = false;
    std::thread m_thread;
};
