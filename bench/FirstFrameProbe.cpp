#include "FirstFrameProbe.h"

#include "ProbeSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#if defined(BENCH_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <thread>
#include <unistd.h>

void syncWithDisplay()
{
#if defined(BENCH_HAVE_XCB)
    // The headless platform offers the X11 interface too, without a connection behind it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

FirstFrameProbe::FirstFrameProbe(std::int64_t launchNs) : m_launchNs(launchNs)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (m_done || event->type() != QEvent::Expose)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    // The window paints and flushes while it handles its expose; run that here to time its end.
    static_cast<QObject*>(watched)->event(event);
    if (!window->isExposed())
        return true;
    syncWithDisplay();
    const std::int64_t end = bench::nowNs();
    m_done = true;
    bench::result("platform", QGuiApplication::platformName().toStdString());
    bench::result("startup_ms", static_cast<double>(end - m_launchNs) / 1e6);
    reportMemory();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    return true;
}

void reportMemory()
{
    bench::result("rss_peak_kb", static_cast<double>(bench::procField("/proc/self/status", "VmHWM")));
    bench::result("rss_kb", static_cast<double>(bench::procField("/proc/self/smaps_rollup", "Rss")));
    // USS, the memory only this process holds: what it would give back by ending. PSS shares
    // the libraries' pages out among whatever else runs, so it moves with the machine.
    const long clean = bench::procField("/proc/self/smaps_rollup", "Private_Clean");
    const long dirty = bench::procField("/proc/self/smaps_rollup", "Private_Dirty");
    bench::result("uss_kb", static_cast<double>(clean >= 0 && dirty >= 0 ? clean + dirty : -1));
}

void measureRest(int seconds, long serviceTid, int afterSeconds)
{
    const long gui = bench::currentTid();
    // The rest is timed from a thread of the harness, so that the window's own threads are not
    // woken even to end it: the figures are taken first, then the GUI thread is told to quit.
    std::thread watch([=] {
        // What the window still does in the time right after its last paint (Qt's caches let go
        // of what they hold then) is not the rest a player leaves it in: the window is read once
        // that time has passed.
        bench::sleepUntilNs(bench::nowNs() + std::int64_t(afterSeconds) * 1'000'000'000);
        const long guiBefore = bench::threadVoluntarySwitches(gui);
        const long serviceBefore = serviceTid ? bench::threadVoluntarySwitches(serviceTid) : 0;
        // The window's CPU only: this thread's own wake-up at the end of the sleep, and its
        // reading of the clocks, are the harness's (they were most of what a quiet window showed).
        const std::int64_t cpuBefore = bench::processCpuNs();
        const std::int64_t ownBefore = bench::threadCpuNs();
        const std::int64_t wallBefore = bench::nowNs();
        bench::sleepUntilNs(wallBefore + std::int64_t(seconds) * 1'000'000'000);
        const std::int64_t own = bench::threadCpuNs() - ownBefore;
        const std::int64_t cpu = bench::processCpuNs() - cpuBefore - own;
        const std::int64_t wall = bench::nowNs() - wallBefore;
        const long guiWakeups = bench::threadVoluntarySwitches(gui) - guiBefore;
        const long serviceWakeups = serviceTid ? bench::threadVoluntarySwitches(serviceTid) - serviceBefore : 0;
        bench::result("rest_after_s", afterSeconds);
        bench::result("rest_s", static_cast<double>(wall) / 1e9);
        bench::resultWindow(wallBefore, wallBefore + wall);
        bench::result("rest_cpu_10s_ms", static_cast<double>(cpu) / 1e6 * 10e9 / static_cast<double>(wall));
        bench::result("rest_gui_wakeups", static_cast<double>(guiWakeups));
        if (serviceTid)
            bench::result("rest_service_wakeups", static_cast<double>(serviceWakeups));
        reportMemory();
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    watch.join();
}
