#include "platform/CloseRequests.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

}  // namespace

CloseRequests::CloseRequests(QWidget* window) : QObject(window), m_window(window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_protocolsAtom = internAtom(x11->connection(), "WM_PROTOCOLS");
    m_deleteWindowAtom = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    if (m_protocolsAtom == 0 || m_deleteWindowAtom == 0)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_installed = true;
}

CloseRequests::~CloseRequests()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    QWindow* handle = m_window->windowHandle();
    if (!handle || client->window != handle->winId() || client->type != m_protocolsAtom || client->format != 32
        || client->data.data32[0] != m_deleteWindowAtom)
        return false;
    // Without a modal box in front Qt delivers the request itself.
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal || modal == handle)
        return false;
    handle->close();
    return true;
}
