/*
 * Sends a sync request to the compositor and waits, up to a deadline, for its answer on a private
 * event queue. The listener sets a flag on the waiting function's stack, which ends the loop; a
 * broken connection or spent patience ends it too. Each prepared read is either carried out or
 * cancelled before the loop goes on.
 */
#include "platform/WaylandExit.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <poll.h>

namespace {

void answered(void* data, wl_callback* callback, std::uint32_t)
{
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener answerListener = {answered};

wl_display* waylandDisplay()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

}  // namespace

bool settleWaylandBeforeExit(std::chrono::milliseconds patience)
{
    wl_display* display = waylandDisplay();
    if (!display || wl_display_get_error(display) != 0)
        return false;

    // A queue of our own, so that reading here dispatches nothing of Qt's.
    wl_event_queue* queue = wl_display_create_queue(display);
    // A new object inherits the queue of the proxy it is made through, so the wrapper puts the
    // callback on ours from birth and leaves the display's own queue alone.
    auto* onQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(onQueue), queue);
    wl_callback* sync = wl_display_sync(onQueue);
    wl_proxy_wrapper_destroy(onQueue);
    bool done = false;
    wl_callback_add_listener(sync, &answerListener, &done);

    // libwayland's way of reading beside other threads, with a deadline on the wait.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool broken = false;
    while (!done && !broken) {
        // Non-zero means events already wait on our queue: dispatch them, then try again.
        if (wl_display_prepare_read_queue(display, queue) != 0) {
            broken = wl_display_dispatch_queue_pending(display, queue) < 0;
            continue;
        }
        wl_display_flush(display);
        // Rounded up, so 0.4 ms left still polls for 1 ms instead of giving up.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd socket = {wl_display_get_fd(display), POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&socket, 1, static_cast<int>(left.count())) : 0;
        if (ready > 0) {
            broken = wl_display_read_events(display) < 0 || wl_display_dispatch_queue_pending(display, queue) < 0;
        } else {
            // A prepared read left pending would block the other threads that read the display.
            wl_display_cancel_read(display);
            if (!(ready < 0 && errno == EINTR))
                break;  // out of patience, or poll failed
        }
    }
    // Once answered, the listener has already destroyed the callback.
    if (!done)
        wl_callback_destroy(sync);  // its answer, should it still come, is dropped
    wl_event_queue_destroy(queue);
    return done;
}
