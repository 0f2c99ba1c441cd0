#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While a modal box is open, Qt drops the window system's close request for the windows it
// blocks: on X11 the window manager's WM_DELETE_WINDOW (the close box, the task bar's Close, a
// close asked for by another program), on Wayland the compositor's close and the close box Qt
// draws itself. This hands such a request for one top-level window to the window's own close
// handling, as if no box were open. Lives as long as the window (its parent).
class CloseRequests : public QObject {
public:
    explicit CloseRequests(QWidget* window);
    ~CloseRequests() override;

    // Whether a close request for the window's platform window was handed on; false when Qt is
    // to handle the request itself.
    bool handOn(QObject* platformWindow);

private:
    QPointer<QWidget> m_window;
};
