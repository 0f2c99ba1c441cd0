#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

class QWidget;

// While a modal box is open, Qt drops the window system's close request for the window behind
// it. On X11 that request is the window manager's WM_DELETE_WINDOW, which the close box, the task
// bar's Close and a close asked for by another program all end in; Wayland's close request is
// not dropped. This filter hands such a request for one top-level window to the window's own
// close handling, as if no box were open.
class CloseRequests : public QObject, public QAbstractNativeEventFilter {
public:
    // Does nothing on platforms other than X11. Lives as long as the window (its parent).
    explicit CloseRequests(QWidget* window);
    ~CloseRequests() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget* m_window;
    std::uint32_t m_protocolsAtom = 0;
    std::uint32_t m_deleteWindowAtom = 0;
    bool m_installed = false;
};
