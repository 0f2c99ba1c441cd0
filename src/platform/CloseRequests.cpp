#include "platform/CloseRequests.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <vector>

namespace {

// Every window system event of the process passes here before Qt handles it; only close
// requests for a window of ours that a modal box blocks are taken.
class CloseRequestHandler final : public QWindowSystemEventHandler {
public:
    static CloseRequestHandler& instance()
    {
        static CloseRequestHandler handler;
        return handler;
    }

    void add(CloseRequests* requests)
    {
        if (m_requests.empty())
            QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
        m_requests.push_back(requests);
    }
    void remove(CloseRequests* requests)
    {
        std::erase(m_requests, requests);
        if (m_requests.empty())
            QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this);
    }

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override
    {
        if (event->type == QWindowSystemInterfacePrivate::Close) {
            QWindow* window = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window;
            for (CloseRequests* requests : m_requests)
                if (window && requests->handOn(window))
                    return true;
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    std::vector<CloseRequests*> m_requests;
};

}  // namespace

CloseRequests::CloseRequests(QWidget* window) : QObject(window), m_window(window)
{
    CloseRequestHandler::instance().add(this);
}

CloseRequests::~CloseRequests() { CloseRequestHandler::instance().remove(this); }

bool CloseRequests::handOn(QObject* platformWindow)
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || handle != platformWindow)
        return false;
    // Without a modal box in front Qt delivers the request itself.
    if (!QWindowPrivate::get(handle)->blockedByModalWindow)
        return false;
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
    return true;
}
