#include "zoom/Zoom.h"
#include "Unit2.h"
#include "controls/URLLabel.h"
#include "support/WindowFixture.h"
#include "zoom/ZoomHost.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What the desktop shows of a window: the offscreen platform's copy of its backing store.
// Empty when the window never reached the screen.
QImage onScreen(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    window->repaint();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Every pixel of image as an n x n square, written out the slow, obvious way.
QImage blownUp(const QImage& image, int n)
{
    const QImage small = image.convertToFormat(QImage::Format_RGB32);
    QImage big(small.width() * n, small.height() * n, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, small.pixel(x / n, y / n));
    return big;
}

// Empty when equal; otherwise where and how they first differ.
std::string difference(const QImage& actual, const QImage& expected)
{
    if (actual.isNull() || expected.isNull())
        return "no picture";
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height())
            .toStdString();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16)
                    .toStdString();
    return {};
}

// The main window's client area sits below the menu bar.
QPoint clientOrigin(const TForm1& form) { return form.centralWidget()->mapTo(&form, QPoint(0, 0)); }

// The player's mouse and keys go to the hosts' windows, through Qt's handling of the desktop's
// input (modal blocking, shortcuts, the focus window), as a real click or key press would.

// Records the presses that reach a widget itself.
struct PressRecorder : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

class Zoomed : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { TZoom::instance().setFactor(1); }
};

TEST(Zoom, AtTheDesignedSizeNothingStandsInBetween)
{
    Window w;
    ASSERT_TRUE(waitFor([&] { return w.form->isVisible(); }));
    EXPECT_EQ(TZoom::instance().factor(), 1);
    EXPECT_EQ(TZoom::instance().hostOf(w.form.get()), nullptr);
    EXPECT_FALSE(w.form->testAttribute(Qt::WA_DontShowOnScreen));
    // The window's own rendering is what the desktop shows, so it can stand for the 1x grab.
    EXPECT_EQ(difference(onScreen(w.form.get()), w.form->grab().toImage().convertToFormat(QImage::Format_RGB32)), "");
}

TEST_P(Zoomed, WindowIsTheDesignedPictureInSquaresAtRestAndMidGame)
{
    const int n = GetParam();
    Window w;
    TForm1& form = *w.form;
    ASSERT_TRUE(waitFor([&] { return form.isVisible(); }));
    const QImage atRest1x = onScreen(&form);
    ASSERT_EQ(atRest1x.size(), form.size() * form.devicePixelRatio());

    TZoom::instance().setFactor(n);
    TZoomHost* host = TZoom::instance().hostOf(&form);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->size(), form.size() * n);
    EXPECT_EQ(host->windowTitle(), form.windowTitle());
    EXPECT_EQ(difference(onScreen(host), blownUp(atRest1x, n)), "") << "at rest, " << n << "x";

    // Mid-game: spinning, one reel stopped (its button purple, the others fuchsia).
    w.draws = {3};
    const QPoint go = (clientOrigin(form) + QPoint(141, 61)) * n;
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, go);
    ASSERT_TRUE(form.isSpinTimerOn()) << "a click on the scaled Go starts a game";
    ASSERT_TRUE(waitFor([&] { return w.state().reel(2).ReelPos != 128; }));
    w.form->BT2Click();
    ASSERT_TRUE(waitFor([&] { return w.state().reel(1).ReelPos < 100; }));
    // No event is processed between the two pictures, so no tick comes between them either.
    const QImage shown = onScreen(host);
    const QImage designed = form.grab().toImage();
    EXPECT_EQ(difference(shown, blownUp(designed, n)), "") << "mid-game, " << n << "x";
    EXPECT_TRUE(form.isSpinTimerOn());
}

TEST_P(Zoomed, OvalCornersPassClicksThroughAndTheScaledCentrePresses)
{
    const int n = GetParam();
    Window w;
    TForm1& form = *w.form;
    TZoom::instance().setFactor(n);
    TZoomHost* host = TZoom::instance().hostOf(&form);
    ASSERT_NE(host, nullptr);

    ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }));

    PressRecorder beneath;
    form.centralWidget()->installEventFilter(&beneath);
    QSignalSpy clicks(form.BT2, &QPushButton::clicked);
    const QPoint button = clientOrigin(form) + QPoint(45, 47);  // BT2's top left, outside its oval

    // The corner pixel of the button's rectangle, and the far end of its scaled square.
    for (const QPoint corner : {button * n, button * n + QPoint(n - 1, n - 1)}) {
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, corner);
        EXPECT_EQ(clicks.count(), 0) << "corner " << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(beneath.presses, 2) << "the corner clicks land on the window beneath";

    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, (button + QPoint(16, 14)) * n);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(beneath.presses, 2);
    EXPECT_TRUE(form.BT2->hasFocus()) << "a press focuses the stop button, as at 1x";
    form.centralWidget()->removeEventFilter(&beneath);
}

INSTANTIATE_TEST_SUITE_P(Factors, Zoomed, ::testing::Values(2, 3, 4));

TEST(Zoom, KeysChangeTheZoomAtOnceAndTheGameRunsOn)
{
    Window w;
    TForm1& form = *w.form;
    ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }));
    w.draws = {3};
    w.clickGo();
    ASSERT_TRUE(form.isSpinTimerOn());

    QTest::keyClick(form.windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 2);
    TZoomHost* host = TZoom::instance().hostOf(&form);
    ASSERT_NE(host, nullptr);
    // Keys now reach the game through the host: zoom keys, and the focused stop button's space.
    ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }));
    QTest::keyClick(host->windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 3);
    EXPECT_EQ(host->size(), form.size() * 3);
    ASSERT_TRUE(form.BT1->hasFocus());
    QTest::keyClick(host->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(w.state().reel(1).Spinning, 0) << "space pressed the focused stop button";
    EXPECT_TRUE(form.isSpinTimerOn()) << "the spin went on through both changes";

    QTest::keyClick(host->windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 2);
    QTest::keyClick(host->windowHandle(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 1);
    EXPECT_EQ(TZoom::instance().hostOf(&form), nullptr);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.testAttribute(Qt::WA_DontShowOnScreen));

    w.clickStop(2);
    w.clickStop(3);
    ASSERT_TRUE(waitFor([&] { return w.settled(); })) << "the same game ends normally at 1x";
    EXPECT_EQ(w.state().StopCount, 3);
}

TEST_F(Zoomed, AboutBoxAndMessageBoxAreZoomedToo)
{
    constexpr int n = 3;
    Window w;
    TForm1& form = *w.form;
    TZoom::instance().setFactor(n);

    bool aboutSeen = false;
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = form.findChild<TFhelp*>();
        TZoomHost* host = dialog ? TZoom::instance().hostOf(dialog) : nullptr;
        if (host) {
            aboutSeen = true;
            EXPECT_EQ(host->size(), QSize(TFhelp::kClientWidth, TFhelp::kClientHeight) * n);
            EXPECT_EQ(difference(onScreen(host), blownUp(dialog->grab().toImage(), n)), "");
            EXPECT_TRUE(host->isModal()) << "the box blocks the game's window as at 1x";

            // The link lights up under the pointer and opens on a click, at its scaled place.
            QStringList opened;
            TURLLabel::setOpener([&](const QString& target) {
                opened << target;
                return true;
            });
            const QPoint link = dialog->URLLabel1->geometry().center() * n;
            QTest::mouseMove(host->windowHandle(), link);
            EXPECT_EQ(dialog->URLLabel1->fontColor(), clRed);
            EXPECT_EQ(host->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, link);
            EXPECT_EQ(opened, QStringList{QString::fromLatin1(TFhelp::kHomePage)});
            QTest::mouseMove(host->windowHandle(), QPoint(2, 2));
            EXPECT_EQ(dialog->URLLabel1->fontColor(), clBlue);
            TURLLabel::setOpener({});
            QTest::keyClick(host->windowHandle(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible()) << "Escape reaches the box through its host and closes it";
        } else if (dialog) {
            dialog->reject();
        }
    });
    QTimer::singleShot(15000, &form, [&] {
        if (auto* dialog = form.findChild<TFhelp*>())
            dialog->reject();
    });
    form.About1Click();
    EXPECT_TRUE(aboutSeen);
    // The keys go back to the game's window once the box has gone.
    ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }));
    QSignalSpy stops(form.BT1, &QPushButton::clicked);
    QTest::keyClick(TZoom::instance().hostOf(&form)->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(stops.count(), 1);

    bool messageSeen = false;
    QTimer::singleShot(0, &form, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            TZoomHost* host = box && box->isVisible() ? TZoom::instance().hostOf(box) : nullptr;
            if (!host)
                continue;
            messageSeen = true;
            EXPECT_EQ(host->size(), box->size() * n);
            EXPECT_EQ(difference(onScreen(host), blownUp(box->grab().toImage(), n)), "");
            QTest::keyClick(host->windowHandle(), Qt::Key_Return);
            EXPECT_FALSE(box->isVisible()) << "Enter presses its focused OK";
        }
    });
    QTimer::singleShot(15000, &form, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                box->reject();
    });
    QMessageBox::critical(&form, QStringLiteral("PoteSlot"), QStringLiteral("No timer available"));
    EXPECT_TRUE(messageSeen);
}

}  // namespace
