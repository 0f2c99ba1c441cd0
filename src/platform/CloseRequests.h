#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

#include <cstdint>

class QWidget;

// While a modal box is open, Qt drops the close request the X window manager sends a window the
// box blocks (WM_DELETE_WINDOW: the close box, the task bar's Close, a close asked for by another
// program). This takes such a request for one top-level window before Qt sees it and hands it to
// the window's own close handling, as if no box were open. A Wayland compositor's close needs no
// help: Qt delivers it past a modal box itself. When another X client destroys the window itself,
// it is closed the same way. Lives as long as the window (its parent).
class CloseRequests : public QObject, public QAbstractNativeEventFilter {
public:
    explicit CloseRequests(QWidget* window);
    ~CloseRequests() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool blockedByModalBox() const;
    bool takeDestroyed(std::uint32_t window);

    QPointer<QWidget> m_window;
    // The X atoms of a close request, none off X11.
    std::uint32_t m_protocols = 0;
    std::uint32_t m_deleteWindow = 0;
    // The X window another client destroyed, whose errors are Qt's affair no more.
    std::uint32_t m_destroyed = 0;
};
