#pragma once

#include <chrono>

// Call last before the application object is destroyed; does nothing unless the platform is
// wayland.
//
// Qt 6.4's Wayland client reads the display on two threads of its own: the event thread, which
// reads for the GUI thread, and the thread that reads frame callbacks. Each time the event thread
// has read, the GUI thread dispatches and calls wl_display_prepare_read() on its behalf, then wakes
// it to poll and read. When the application object is destroyed while the event thread is still
// waiting to be scheduled after such a wake-up, it sees the quit flag first and ends without
// reading or cancelling that prepared read; the frame thread's next wl_display_read_events() then
// waits for it forever, and so does the destructor that joins the frame thread.
//
// This makes one round trip to the compositor on a queue of our own and returns once its answer
// is read. No one can read the display while a prepared read is pending, so by then the event
// thread has taken up the read prepared for it and is back waiting for the GUI thread; the
// destructor finds it there and stops it cleanly, as long as no event is processed in between.
// Gives up after `patience` if the compositor does not answer, leaving things as they were.
// Returns whether the compositor answered: false off Wayland, on a broken connection, or when
// patience ran out.
bool settleWaylandBeforeExit(std::chrono::milliseconds patience = std::chrono::seconds(1));
