#include "platform/CloseRequests.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

CloseRequests::CloseRequests(QWidget* window) : QObject(window), m_window(window)
{
    // Only the X11 platform has a window manager's close request to take; elsewhere this stays idle.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_protocols = internAtom(x11->connection(), "WM_PROTOCOLS");
    m_deleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    if (m_protocols != XCB_ATOM_NONE && m_deleteWindow != XCB_ATOM_NONE)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseRequests::~CloseRequests()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool CloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit only tells that another client sent the event, as a window manager does.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_DESTROY_NOTIFY)
        return takeDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
    if (type == 0) {
        // Qt's own requests on the X window another client destroyed (hiding it, destroying it
        // again) fail: that is known, and no news to the player.
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        return m_destroyed != 0 && error->resource_id == m_destroyed;
    }
    if (type != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (request->format != 32 || request->type != m_protocols || request->data.data32[0] != m_deleteWindow)
        return false;
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || handle->winId() != request->window)
        return false;
    // Without a modal box in front Qt delivers the request itself.
    if (!blockedByModalBox())
        return false;
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
    return true;
}

bool CloseRequests::takeDestroyed(std::uint32_t window)
{
    // The window's own X window: a window Qt has let go of (or never made) has none, and asking
    // for its id would make one.
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || handle->handle() == nullptr || handle->winId() != window)
        return false;
    // Another client destroyed it (xdotool windowclose, a misbehaving window manager): the window
    // is gone from the screen for good, so it is closed as by its close box, box in front or not:
    // the main window quits the game. Qt still holds the X window as its own; it lets go of it
    // here, and a window shown again later gets a new one.
    m_destroyed = window;
    QCloseEvent close;
    QCoreApplication::sendEvent(m_window, &close);
    if (close.isAccepted() && m_window)
        m_window->hide();
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->destroy();
    return true;
}

bool CloseRequests::blockedByModalBox() const
{
    const QWindow* handle = m_window->windowHandle();
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal || modal == handle)
        return false;
    // A window-modal box blocks only the windows it was opened for.
    return modal->modality() == Qt::ApplicationModal || handle->isAncestorOf(modal, QWindow::IncludeTransients);
}
