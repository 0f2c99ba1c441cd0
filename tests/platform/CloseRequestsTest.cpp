#include "platform/CloseRequests.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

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

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Another program on the same X server, as a window manager or a task bar is: it asks a window to
// close the way they do, with a WM_DELETE_WINDOW client message. A marker message sent after it
// arrives after it, and tells once the request has been read.
class OutsideClient : public QAbstractNativeEventFilter {
public:
    OutsideClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
        m_marker = atom("POTESLOT_TEST_MARKER");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~OutsideClient() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_disconnect(m_connection);
    }

    // Asks the window to close, then waits until Qt has read and handled that request.
    void askToClose(const QWidget& window)
    {
        const auto id = static_cast<xcb_window_t>(window.winId());
        send(id, m_protocols, m_deleteWindow);
        send(id, m_marker, 0);
        xcb_flush(m_connection);
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_markerSeen; }, 5000)) << "the X server never passed it on";
        m_markerSeen = false;
        QCoreApplication::processEvents();  // what Qt queued on reading it
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
            || reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_marker)
            return false;
        m_markerSeen = true;
        return true;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, qstrlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    void send(xcb_window_t window, xcb_atom_t type, xcb_atom_t what)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = what;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
    xcb_atom_t m_marker = XCB_ATOM_NONE;
    bool m_markerSeen = false;
};

// Shows the window and runs `whileOpen` from inside the event loop of a modal box of its own, as
// the About box runs; the box closes afterwards unless `whileOpen` closed it.
void withABoxOpen(Window& window, const std::function<void(QDialog&)>& whileOpen)
{
    window.resize(160, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog box(&window);
    box.setModal(true);
    QTimer::singleShot(0, &box, [&] {
        whileOpen(box);
        box.reject();
    });
    box.exec();
}

class CloseRequestsUnderX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onX11())
            GTEST_SKIP() << "the close requests taken here are an X window manager's; run under a private X server";
        outside = std::make_unique<OutsideClient>();
    }
    std::unique_ptr<OutsideClient> outside;
};

TEST_F(CloseRequestsUnderX, QtDropsACloseRequestForAWindowBehindAModalBox)
{
    Window window;
    withABoxOpen(window, [&](QDialog&) { outside->askToClose(window); });
    EXPECT_EQ(window.closes, 0) << "Qt itself delivers it after all: nothing to mend";
}

TEST_F(CloseRequestsUnderX, ACloseRequestReachesTheWindowWhileItsModalBoxIsOpen)
{
    Window window;
    new CloseRequests(&window);
    withABoxOpen(window, [&](QDialog&) { outside->askToClose(window); });
    EXPECT_EQ(window.closes, 1);
}

TEST_F(CloseRequestsUnderX, ACloseRequestForTheBoxItselfIsLeftToQt)
{
    Window window;
    new CloseRequests(&window);
    bool boxClosed = false;
    withABoxOpen(window, [&](QDialog& box) {
        QObject::connect(&box, &QDialog::finished, &box, [&] { boxClosed = true; });
        outside->askToClose(box);
    });
    EXPECT_TRUE(boxClosed);
    EXPECT_EQ(window.closes, 0);
}

TEST_F(CloseRequestsUnderX, WithoutABoxTheRequestIsQtsToDeliverOnce)
{
    Window window;
    new CloseRequests(&window);
    window.resize(160, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    outside->askToClose(window);
    EXPECT_EQ(window.closes, 1);
}

// A Wayland compositor's close (the task bar's, the compositor's own key) reaches Qt as a close
// of the window itself, which Qt delivers past a modal box: nothing is taken for it.
TEST(CloseRequests, QtDeliversTheCloseOfTheWindowItselfPastAModalBox)
{
    Window window;
    withABoxOpen(window, [&](QDialog&) {
        window.windowHandle()->close();
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(window.closes, 1);
}

}  // namespace
