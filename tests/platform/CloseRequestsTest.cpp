#include "platform/CloseRequests.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

// A window that counts the close requests that reach its own handling.
class Window : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// The window system asks to close the window (its close box, the window manager, the compositor)
// while a modal box of its own is open in front of it. Returns how many closes reached it.
int closesWithABoxOpen(Window& window)
{
    window.resize(160, 100);
    window.show();
    QDialog box(&window);
    box.setModal(true);
    // Queued, as the platforms deliver it, and handled as the box's event loop runs.
    QTimer::singleShot(0, &box, [&] { QWindowSystemInterface::handleCloseEvent(window.windowHandle()); });
    QTimer::singleShot(200, &box, &QDialog::reject);
    box.exec();
    return window.closes;
}

TEST(CloseRequests, QtDropsACloseRequestForAWindowBehindAModalBox)
{
    Window window;
    EXPECT_EQ(closesWithABoxOpen(window), 0) << "Qt itself delivers it after all: nothing to mend";
}

TEST(CloseRequests, ACloseRequestReachesTheWindowWhileItsModalBoxIsOpen)
{
    Window window;
    new CloseRequests(&window);
    EXPECT_EQ(closesWithABoxOpen(window), 1);
}

TEST(CloseRequests, WithoutABoxTheRequestIsQtsToDeliverOnce)
{
    Window window;
    new CloseRequests(&window);
    window.show();
    QWindowSystemInterface::handleCloseEvent(window.windowHandle());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closes, 1);
}

}  // namespace
