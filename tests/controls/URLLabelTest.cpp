// QTest's mouse functions go through the window as the platform's own events do, so the press
// grabs the pointer for the widget under it.
#define QTEST_QPA_MOUSE_HANDLING

#include "controls/URLLabel.h"

#include "platform/ColorToRGB.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the desktop's browser: records what it was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

class URLLabelTest : public ::testing::Test {
protected:
    static constexpr QSize labelSize{150, 20};

    void SetUp() override
    {
        window.resize(200, 60);
        label = new TURLLabel(QStringLiteral("https://example.org/"), &window);
        label->setGeometry(QRect(QPoint(10, 10), labelSize));
        label->setFontColor(clBlue);
        // Where the platform lets a program move the pointer, park it away from the window and
        // let the pointer notifications of earlier tests drain, so that only this test's own
        // events arrive. A Wayland client cannot move it and gets no stray events from it.
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            QCursor::setPos(-1000, -1000);
        QCoreApplication::processEvents();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        TURLLabel::setOpener([this](const QString& target) {
            opened.push_back(target);
            return openerSucceeds;
        });
    }

    void TearDown() override { TURLLabel::setOpener({}); }

    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), label->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(label, &event);
    }

    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(label, &event);
    }

    void press(Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at(5, 5);
        QMouseEvent event(QEvent::MouseButtonPress, at, label->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(label, &event);
    }

    // Lets go with the pointer at `pointer` (label coordinates), as the label sees it while it
    // holds the pointer from the press.
    void release(QPoint pointer, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at(pointer);
        QMouseEvent event(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &event);
    }

    void expectColour(TColor colour, const char* when)
    {
        EXPECT_EQ(label->fontColor(), colour) << when;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), toQColor(colour)) << when;
    }

    QWidget window;
    TURLLabel* label = nullptr;
    std::vector<QString> opened;
    bool openerSucceeds = true;
};

}  // namespace

TEST_F(URLLabelTest, StartsAsALinkWithItsDefaults)
{
    TURLLabel fresh;
    EXPECT_FALSE(fresh.Executable());
    EXPECT_TRUE(fresh.HotTrack());
    EXPECT_EQ(fresh.HotColor(), clAqua);
    EXPECT_EQ(fresh.PushedColor(), clRed);
    EXPECT_EQ(fresh.cursor().shape(), Qt::PointingHandCursor);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("https://example.org/"));
}

TEST_F(URLLabelTest, ColoursFollowThePointerAndThePresses)
{
    const QPoint inside(5, 5);
    const QPoint outside(labelSize.width() + 20, 5);
    enter();
    expectColour(clAqua, "entered");
    press();
    expectColour(clRed, "pressed");
    release(inside);
    expectColour(clAqua, "released inside");
    leave();
    expectColour(clBlue, "left");

    // Dragged off before letting go: back to the colour from before the pointer came.
    enter();
    press();
    release(outside);
    expectColour(clBlue, "released outside");
}

// Through the window as the platform delivers it: the press grabs the pointer for the label, so
// the release off the label still reaches it, with its position outside.
TEST_F(URLLabelTest, DraggedOffThroughTheWindowRestoresTheRememberedColour)
{
    const QPoint onLabel = label->geometry().center();
    const QPoint offLabel(onLabel.x(), label->geometry().bottom() + 15);
    enter();
    QTest::mousePress(&window, Qt::LeftButton, {}, onLabel);
    expectColour(clRed, "pressed");
    QTest::mouseMove(&window, offLabel);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, offLabel);
    expectColour(clBlue, "released off the label");

    enter();
    QTest::mousePress(&window, Qt::LeftButton, {}, onLabel);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, onLabel);
    expectColour(clAqua, "released on the label");
}

TEST_F(URLLabelTest, TheLastColumnAndRowAreInsideTheEdgesBeyondAreNot)
{
    struct Case {
        QPoint pointer;
        TColor expected;
    };
    const int w = labelSize.width();
    const int h = labelSize.height();
    const Case cases[] = {
        {{0, 0}, clAqua},     {{w - 1, h - 1}, clAqua}, {{w, h / 2}, clBlue},
        {{w / 2, h}, clBlue}, {{-1, h / 2}, clBlue},    {{w / 2, -1}, clBlue},
    };
    enter();
    for (const Case& c : cases) {
        press();
        release(c.pointer);
        EXPECT_EQ(label->fontColor(), c.expected) << c.pointer.x() << "," << c.pointer.y();
    }
}

TEST_F(URLLabelTest, HotTrackSwitchedOnOverTheLabelFallsBackToTheRememberedColour)
{
    // Never entered while hot-tracking: the remembered colour is black.
    label->setHotTrack(false);
    enter();
    expectColour(clBlue, "entered without hot tracking");
    label->setHotTrack(true);
    expectColour(clBlue, "hot tracking switched on");
    leave();
    expectColour(clBlack, "left");

    // Otherwise the colour remembered at the last hot-tracked entry.
    label->setFontColor(clBlue);
    enter();
    leave();
    label->setHotTrack(false);
    label->setFontColor(clGreen);
    enter();
    label->setHotTrack(true);
    press();
    release(QPoint(-10, -10));
    expectColour(clBlue, "released outside");
}

TEST_F(URLLabelTest, ANewHotColourShowsFromTheNextNotification)
{
    enter();
    label->setHotColor(clYellow);
    label->setPushedColor(clLime);
    expectColour(clAqua, "colours changed while over the label");
    press();
    expectColour(clLime, "pressed");
    release(QPoint(5, 5));
    expectColour(clYellow, "released");
}

TEST_F(URLLabelTest, WithoutHotTrackTheColourNeverChangesButPressesStillOpen)
{
    label->setHotTrack(false);
    label->setExecutable(true);
    enter();
    press();
    release(QPoint(5, 5));
    press();
    release(QPoint(-10, -10));
    leave();
    expectColour(clBlue, "after every notification");
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(URLLabelTest, EveryPressOfAnyButtonOpensTheCaptionOnce)
{
    label->setExecutable(true);
    enter();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const std::size_t before = opened.size();
        press(button);
        EXPECT_EQ(opened.size(), before + 1) << "button " << button;
        expectColour(clRed, "pressed");
        release(QPoint(5, 5), button);
    }
    EXPECT_EQ(opened, std::vector<QString>(3, QStringLiteral("https://example.org/")));

    label->setText(QString());
    press();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened.back(), QString()) << "an empty caption is passed on like any other";
}

TEST_F(URLLabelTest, NothingOpensWithExecutableOff)
{
    enter();
    press(Qt::LeftButton);
    release(QPoint(5, 5));
    press(Qt::RightButton);
    EXPECT_TRUE(opened.empty());
    expectColour(clRed, "pressed");
}

TEST_F(URLLabelTest, AFailedOpenChangesNothing)
{
    label->setExecutable(true);
    openerSucceeds = false;
    enter();
    EXPECT_NO_THROW(press());
    EXPECT_EQ(opened.size(), 1u);
    expectColour(clRed, "pressed");
    release(QPoint(5, 5));
    expectColour(clAqua, "released inside");
    EXPECT_TRUE(label->Executable());
}

TEST_F(URLLabelTest, TheDesktopGetsTheWholeCaptionAsOneAddress)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    TURLLabel::setOpener({});  // the desktop's own opener
    const QString caption = QStringLiteral("https://example.org/a b;c?x=1&y=$(true)");
    label->setText(caption);
    label->setExecutable(true);
    press();
    press(Qt::RightButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 2u);
    EXPECT_EQ(catcher.urls.front(), QUrl::fromUserInput(caption));
}

#include "URLLabelTest.moc"
