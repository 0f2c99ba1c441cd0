/*
 * Tests the zoom on live windows, mainly by comparing pictures: what onScreen() takes from the
 * platform must equal the designed picture enlarged by blownUp(). Two measures meet here. Widget
 * sizes and test clicks are in designed pixels, while platform window geometry and accessibility
 * rectangles are in screen pixels, n times as many. TZoom is shared by the whole process, so both
 * fixtures set it back to 1 after each test. The last two tests need no window and check only how
 * a factor is worked out from a screen size.
 */
#include "zoom/Zoom.h"
#include "Unit2.h"
#include "controls/URLLabel.h"
#include "support/ActiveWindow.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QBackingStore>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformwindow.h>

#include <gtest/gtest.h>

namespace {

// What the desktop shows of a window, in the screen's own pixels: on the offscreen platform, its
// backing store itself. Empty when the window never reached the screen.
QImage onScreen(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    // Paints at once, so the backing store is current without a return to the event loop.
    window->repaint();
    const QImage shown = window->backingStore()->handle()->toImage();
    // The platform window's geometry is in screen pixels, so at 3x this takes three times the
    // designed width and height. The copy has its own pixels, so a later repaint does not change a
    // picture taken earlier.
    return shown.copy(QRect(QPoint(0, 0), window->windowHandle()->handle()->geometry().size()))
        .convertToFormat(QImage::Format_RGB32);
}

// The window as it is designed, pixel for pixel, whatever the zoom.
QImage designed(QWidget* window)
{
    QImage picture(window->size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(1);
    window->render(&picture);
    return picture;
}

// Every pixel of image as an n x n square, written out the slow, obvious way.
QImage blownUp(const QImage& image, int n)
{
    const QImage small = image.convertToFormat(QImage::Format_RGB32);
    QImage big(small.width() * n, small.height() * n, QImage::Format_RGB32);
    // Whole-number division picks the source pixel: at n = 3, columns 6, 7 and 8 all come from
    // column 2.
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, small.pixel(x / n, y / n));
    return big;
}

// Empty when equal; otherwise where and how they first differ.
std::string difference(const QImage& actual, const QImage& expected)
{
    // Checked first, because two missing pictures have the same size and would count as equal.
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

// A widget's place on the screen, in the screen's own pixels: what the desktop, the pointer and
// the screen reader see. Its window's corner is where the platform put it.
QRect screenRect(const QWidget* widget, int n)
{
    const QWidget* window = widget->window();
    // The platform's corner is already in screen pixels and is not multiplied; only the offset
    // inside the window is. A part at (10, 20) in a window at (100, 50) lies at (130, 110) at 3x.
    const QPoint corner = window->windowHandle()->handle()->geometry().topLeft();
    return QRect(corner + widget->mapTo(window, QPoint(0, 0)) * n, widget->size() * n);
}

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

class Zoom : public ::testing::Test {
protected:
    void TearDown() override { TZoom::instance().setFactor(1); }
};

TEST_P(Zoomed, TheSameWindowGrowsInPlaceIntoTheDesignedPictureInSquares)
{
    const int n = GetParam();
    Window w;
    TForm1& form = *w.form;
    ASSERT_TRUE(waitFor([&] { return form.isVisible(); }));
    // Taken before zooming, as the reference that the zoomed picture at rest is checked against.
    const QImage atRest1x = onScreen(&form);
    ASSERT_EQ(atRest1x.size(), form.size());
    const WId before = form.winId();
    const QPoint corner = form.windowHandle()->handle()->geometry().topLeft();

    TZoom::instance().setFactor(n);
    ASSERT_EQ(TZoom::instance().factor(), n);
    EXPECT_EQ(form.winId(), before) << "one window for the game's whole life";
    EXPECT_EQ(form.windowHandle()->handle()->geometry(), QRect(corner, form.size() * n))
        << "n times larger, its top left corner where it was";
    EXPECT_EQ(difference(onScreen(&form), blownUp(atRest1x, n)), "") << "at rest, " << n << "x";

    // Mid-game: spinning, one reel stopped (its button purple, the others fuchsia).
    w.draws = {3};
    w.clickGo();
    ASSERT_TRUE(form.isSpinTimerOn());
    ASSERT_TRUE(waitFor([&] { return w.state().reel(2).ReelPos != 128; }));
    w.form->BT2Click();
    ASSERT_TRUE(waitFor([&] { return w.state().reel(1).ReelPos < 100; }));
    // No event is processed between the two pictures, so no tick comes between them either.
    const QImage shown = onScreen(&form);
    // The reels have moved since the 1x picture, so the reference is rendered now, from the same
    // state.
    EXPECT_EQ(difference(shown, blownUp(designed(&form), n)), "") << "mid-game, " << n << "x";
    EXPECT_TRUE(form.isSpinTimerOn());

    TZoom::instance().setFactor(1);
    EXPECT_EQ(form.windowHandle()->handle()->geometry(), QRect(corner, form.size())) << "and back, no drift";
}

TEST_P(Zoomed, ClicksLandOnWhatIsDrawnThere)
{
    const int n = GetParam();
    Window w;
    TForm1& form = *w.form;
    TZoom::instance().setFactor(n);
    ASSERT_TRUE(activateForTest(form));

    PressRecorder beneath;
    form.centralWidget()->installEventFilter(&beneath);
    QSignalSpy clicks(form.BT2, &QPushButton::clicked);
    // BT2's top left corner lies outside its oval: the click goes to the window beneath.
    const QPoint corner = form.BT2->mapTo(&form, QPoint(0, 0));
    // Test clicks are given in the designed measure, without n: the same point must hit the same
    // part at each tested factor.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(beneath.presses, 1);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, corner + QPoint(16, 14));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(form.BT2->hasFocus()) << "a press focuses the stop button, as at 1x";
    form.centralWidget()->removeEventFilter(&beneath);
}

TEST_P(Zoomed, TheScreenReaderFindsEveryPartWhereItIsDrawn)
{
    const int n = GetParam();
    Window w;
    TForm1& form = *w.form;
    ASSERT_TRUE(waitFor([&] { return form.isVisible(); }));
    const QPoint at1x = form.pos();
    TZoom::instance().setFactor(n);
    // The platform reports the window's new place through the event queue, as a desktop would.
    ASSERT_TRUE(waitFor([&] { return form.pos() != at1x; })) << "at its place in the designed measure";

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->rect(), screenRect(&form, n));
    QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form.centralWidget());
    for (QWidget* part : std::initializer_list<QWidget*>{form.GoButton, form.BT1, form.BT2, form.BT3}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(part);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->rect(), screenRect(part, n)) << part->accessibleName().toStdString();
        // Hit testing is asked at the centre, in screen pixels like rect(), since the corner of a
        // stop button can lie outside its oval.
        const QPoint centre = screenRect(part, n).center();
        QAccessibleInterface* found = client->childAt(centre.x(), centre.y());
        EXPECT_EQ(found ? found->object() : nullptr, part) << part->accessibleName().toStdString();
    }
    // A reel is a picture on the window, found by its own place too.
    QAccessibleInterface* reel2 = nullptr;
    // A reel has no widget to query, so it is looked up by its accessible name among the client's
    // children.
    for (int i = 0; i < client->childCount(); ++i)
        if (client->child(i)->text(QAccessible::Name) == QString::fromUtf8("リール2"))
            reel2 = client->child(i);
    ASSERT_NE(reel2, nullptr);
    const QPoint reelCentre = reel2->rect().center();
    QAccessibleInterface* atReel = client->childAt(reelCentre.x(), reelCentre.y());
    EXPECT_EQ(atReel ? atReel->text(QAccessible::Name) : QString(), QString::fromUtf8("リール2"));
    EXPECT_EQ(reel2->rect().size(), QSize(32, 32) * n);
}

// 1 is left out: the screen reader test waits for a position different from the one at 1x, which
// would not come.
INSTANTIATE_TEST_SUITE_P(Factors, Zoomed, ::testing::Values(2, 3, 4));

TEST_F(Zoom, KeysChangeTheZoomAtOnceAndTheGameRunsOn)
{
    Window w;
    TForm1& form = *w.form;
    ASSERT_TRUE(activateForTest(form));
    w.draws = {3};
    w.clickGo();
    ASSERT_TRUE(form.isSpinTimerOn());

    // Ctrl with = and Ctrl with + both zoom in, taking the factor from 1 to 2 to 3.
    QTest::keyClick(form.windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 2);
    QTest::keyClick(form.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 3);
    EXPECT_EQ(form.windowHandle()->handle()->geometry().size(), form.size() * 3);
    ASSERT_TRUE(form.BT1->hasFocus());
    // Sent to the window rather than to the button, so it reaches BT1 only if the focus survived
    // both zoom changes.
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(w.state().reel(1).Spinning, 0) << "space pressed the focused stop button";
    EXPECT_TRUE(form.isSpinTimerOn()) << "the spin went on through both changes";

    QTest::keyClick(form.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 2);
    QTest::keyClick(form.windowHandle(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 1);
    EXPECT_EQ(form.windowHandle()->handle()->geometry().size(), form.size());

    // Reel 1 was stopped by the space key, so these two make up the three stops counted at the
    // end.
    w.clickStop(2);
    w.clickStop(3);
    ASSERT_TRUE(waitFor([&] { return w.settled(); })) << "the same game ends normally at 1x";
    EXPECT_EQ(w.state().StopCount, 3);
}

TEST_F(Zoom, AboutBoxAndMessageBoxOpenAtTheZoomAndStayTiedToTheGame)
{
    constexpr int n = 3;
    Window w;
    TForm1& form = *w.form;
    TZoom::instance().setFactor(n);

    bool aboutSeen = false;
    // About1Click() returns only once the box is closed, so the checks are queued beforehand and
    // run inside the box's own event loop.
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = form.findChild<TFhelp*>();
        // Leaving early keeps aboutSeen false, so the test fails at the end instead of using a
        // missing box.
        if (!dialog || !dialog->isVisible())
            return;
        aboutSeen = true;
        EXPECT_EQ(dialog->windowHandle()->handle()->geometry().size(),
                  QSize(TFhelp::kClientWidth, TFhelp::kClientHeight) * n);
        EXPECT_EQ(difference(onScreen(dialog), blownUp(designed(dialog), n)), "");
        EXPECT_EQ(dialog->windowHandle()->transientParent(), form.windowHandle())
            << "the box belongs to the game's own window";

        // The link lights up under the pointer and opens on a click, at its place.
        QStringList opened;
        // Catches the target instead of opening it. The function holds a reference to the local
        // list, so it must be taken out again before this callback ends.
        TURLLabel::setOpener([&](const QString& target) {
            opened << target;
            return true;
        });
        const QPoint link = dialog->URLLabel1->geometry().center();
        // Starts away from the link, so that the next move is one onto it.
        QTest::mouseMove(dialog->windowHandle(), QPoint(2, 2));
        QTest::mouseMove(dialog->windowHandle(), link);
        EXPECT_EQ(dialog->URLLabel1->fontColor(), clRed);
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, link);
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(TFhelp::kHomePage)});
        TURLLabel::setOpener({});
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << "Escape closes it";
    });
    // If the checks leave the box open, this closes it after 15 seconds and the test goes on
    // instead of hanging. With the form as context, the timer is dropped when the form is
    // destroyed sooner.
    QTimer::singleShot(15000, &form, [&] {
        if (auto* dialog = form.findChild<TFhelp*>())
            dialog->reject();
    });
    form.About1Click();
    EXPECT_TRUE(aboutSeen);

    bool messageSeen = false;
    QTimer::singleShot(0, &form, [&] {
        // QMessageBox::critical() hands out no pointer to its box, so it is looked for among the
        // top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            messageSeen = true;
            EXPECT_EQ(box->windowHandle()->handle()->geometry().size(), box->size() * n);
            EXPECT_EQ(difference(onScreen(box), blownUp(designed(box), n)), "");
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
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

// The zoom in effect is the largest that fits, never above the choice.
TEST(ZoomChoice, TheZoomInEffectFitsTheScreen)
{
    const std::vector<QSize> windows = {QSize(166, 103), QSize(288, 185)};  // the game and its About box
    const QSize frame(2, 21);
    struct Case {
        QSize screen;
        int choice;
        int inEffect;
    };
    // The larger window decides. On 800x600 the About box, 288 wide, takes 576 pixels at 2x and
    // fits, but 864 at 3x, so a choice of 4 ends at 2. On 320x200 its height of 185 and the
    // frame's 21 make 206, too tall even at 1x, and the answer is still 1: the factor does not go
    // below the designed size.
    const Case cases[] = {
        {{800, 600}, 4, 2},   {{800, 600}, 1, 1},   {{1024, 768}, 4, 3}, {{1024, 768}, 2, 2},
        {{1280, 1024}, 4, 4}, {{1920, 1080}, 4, 4}, {{640, 480}, 3, 2},  {{320, 200}, 4, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZoom::fittingFactor(c.choice, QRect(QPoint(0, 0), c.screen), windows, frame), c.inEffect)
            << c.screen.width() << "x" << c.screen.height() << " asked " << c.choice;
}

TEST(ZoomChoice, ANewPlayerStartsAtASizeThatSuitsTheScreen)
{
    struct Case {
        int screenWidth;
        int zoom;
    };
    // 166 is the game's designed width, as in the test above. The cases pin where growth begins,
    // above 2560 and no later than 3840, and that a 7680 wide screen gets 4, the largest zoom the
    // keys reach.
    for (const Case c : {Case{1024, 1}, Case{1920, 1}, Case{2560, 1}, Case{3840, 2}, Case{5120, 3}, Case{7680, 4}})
        EXPECT_EQ(TZoom::firstFactorFor(c.screenWidth, 166), c.zoom) << c.screenWidth;
}

}  // namespace
