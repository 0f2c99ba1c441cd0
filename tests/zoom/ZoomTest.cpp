/*
 * Drives the real game window and its dialogs through the zoom factors and checks pictures,
 * clicks, accessibility and sizes against the 1x design. The picture tests grab a widget at 1x and
 * at n, enlarge the 1x image in plain squares and compare the two pixel by pixel, so the 1x
 * rendering serves as the reference. The zoom lives in a single TZoom instance shared by the whole
 * process, so the fixtures set it back to 1 after each test. Tests of modal boxes queue their
 * checks on a timer before opening the box, because the opening call blocks. The last two tests
 * only do arithmetic on sizes and need no window.
 */
#include "zoom/Zoom.h"
#include "Unit2.h"
#include "controls/MainMenu.h"
#include "controls/URLLabel.h"
#include "support/ActiveWindow.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// What the desktop shows of a widget: the screen's own pixels where it lies. A Wayland client
// cannot read the screen; there it is what the window draws for the compositor.
QImage onScreen(QWidget* widget)
{
    QWidget* window = widget->window();
    // A window that never appears gives a null image, which difference() reports as "no picture"
    // rather than as a match.
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    // Paints synchronously, so a change of zoom or game state made just before is already in the
    // window when it is grabbed.
    window->repaint();
    // The grab below is relative to the window's own top left corner, not to the screen or the
    // parent widget.
    const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QImage shown = window->screen()->grabWindow(window->winId(), at.x(), at.y(), at.width(), at.height()).toImage();
    if (shown.isNull())
        shown = window->grab(at).toImage();
    // One common format lets pixels be compared as plain numbers: RGB32 always reads back with
    // full alpha.
    return shown.convertToFormat(QImage::Format_RGB32);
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

// Scales the size rather than the bottom right corner, which QRect counts as inside the rectangle.
// The mascot's (124, 10) 31x31 becomes (372, 30) 93x93 at 3x.
QRect times(const QRect& r, int n) { return QRect(r.topLeft() * n, r.size() * n); }

// Empty when equal; otherwise where and how they first differ.
std::string difference(const QImage& actual, const QImage& expected)
{
    // Must come first: two null images have equal sizes and no pixels, so they would otherwise
    // pass as identical.
    if (actual.isNull() || expected.isNull())
        return "no picture";
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height())
            .toStdString();
    // Goes row by row, so the pixel reported is the topmost difference, and the leftmost one in
    // that row. Colours are printed as eight hex digits, alpha first.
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

// The designed pictures of the game's client area, the reels with their frames, the stop buttons
// and the mascot: everything in it but "Go", whose caption is set in the larger font.
constexpr QRect kPictures(0, 0, 120, 81);
constexpr QRect kMascot(124, 10, 31, 31);

// A widget's place on the screen: what the desktop, the pointer and the screen reader see.
QRect screenRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// Records the presses that reach a widget itself.
struct PressRecorder : QObject {
    int presses = 0;
    // Returning false lets the event go on to the widget, so recording changes nothing about how
    // the press is handled.
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

// The parameter is the zoom factor n. Tests using this fixture start at 1x and switch to n
// themselves.
class Zoomed : public ::testing::TestWithParam<int> {
protected:
    // Runs even when an ASSERT leaves the test early, and after the test's local Window is gone,
    // so no later test inherits the zoom.
    void TearDown() override { TZoom::instance().setFactor(1); }
};

// For tests that pick their own factors instead of running once per factor.
class Zoom : public ::testing::Test {
protected:
    void TearDown() override { TZoom::instance().setFactor(1); }
};

TEST_P(Zoomed, TheSameWindowGrowsInPlaceWithItsPicturesInSquares)
{
    const int n = GetParam();
    Window w;
    TForm1& form = *w.form;
    ASSERT_TRUE(waitFor([&] { return form.isVisible(); }));
    QWidget* client = form.centralWidget();
    // The reference has to be taken before the zoom changes; the client's expected size below is
    // derived from it too.
    const QImage atRest1x = onScreen(client);
    ASSERT_EQ(atRest1x.size(), QSize(TForm1::kClientWidth, TForm1::kClientHeight));
    // A window that was destroyed and created again would come back with another native id.
    const WId before = form.winId();
    const QRect placed = form.geometry();

    TZoom::instance().setFactor(n);
    ASSERT_EQ(TZoom::instance().factor(), n);
    EXPECT_EQ(form.winId(), before) << "one window for the game's whole life";
    EXPECT_EQ(form.geometry().topLeft(), placed.topLeft()) << "its top left corner where it was";
    EXPECT_EQ(client->size(), atRest1x.size() * n);
    // Allows n screen pixels of slack, which is one designed pixel: a window 103 high at 1x must
    // be at least 306 high at 3x, not exactly 309.
    EXPECT_GE(form.height(), placed.height() * n - n) << "the menu bar grows with the rest";
    const QImage zoomed = onScreen(client);
    EXPECT_EQ(difference(zoomed.copy(times(kPictures, n)), blownUp(atRest1x.copy(kPictures), n)), "")
        << "at rest, " << n << "x";
    EXPECT_EQ(difference(zoomed.copy(times(kMascot, n)), blownUp(atRest1x.copy(kMascot), n)), "");

    // Mid-game: spinning, one reel stopped (its button purple, the others fuchsia).
    w.draws = {3};
    w.clickGo();
    ASSERT_TRUE(form.isSpinTimerOn());
    // Waits until reel 2 has left 128 before stopping a reel, and then until reel 1 is below 100,
    // so the picture catches reels in motion and not at rest.
    ASSERT_TRUE(waitFor([&] { return w.state().reel(2).ReelPos != 128; }));
    w.form->BT2Click();
    ASSERT_TRUE(waitFor([&] { return w.state().reel(1).ReelPos < 100; }));
    // No event is processed between the two pictures, so no tick comes between them either.
    const QImage shown = onScreen(client);
    // Here the order is reversed: the zoomed picture is taken first and the 1x reference after it,
    // both showing the same reel positions.
    TZoom::instance().setFactor(1);
    const QImage shown1x = onScreen(client);
    EXPECT_EQ(difference(shown.copy(times(kPictures, n)), blownUp(shown1x.copy(kPictures), n)), "")
        << "mid-game, " << n << "x";
    EXPECT_TRUE(form.isSpinTimerOn()) << "the game went on through the zoom";
    EXPECT_EQ(form.geometry(), placed) << "and back, no drift";
}

TEST_P(Zoomed, ClicksLandOnWhatIsDrawnThere)
{
    const int n = GetParam();
    Window w;
    TForm1& form = *w.form;
    TZoom::instance().setFactor(n);
    ASSERT_TRUE(activateForTest(form));

    // Filters the client area's own events. A press that the button takes does not show up here,
    // so the count tells which of the two was hit.
    PressRecorder beneath;
    form.centralWidget()->installEventFilter(&beneath);
    QSignalSpy clicks(form.BT2, &QPushButton::clicked);
    // BT2's top left corner lies outside its oval: the click goes to the window beneath.
    const QPoint corner = form.BT2->mapTo(&form, QPoint(0, 0));
    // Sent to the native window rather than to a widget, so Qt itself has to decide which widget
    // lies under the point at this zoom.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(beneath.presses, 1);
    // The offset is in designed pixels, well inside the oval: (16, 14) becomes (48, 42) at 3x.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, corner + QPoint(16, 14) * n);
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
    TZoom::instance().setFactor(n);

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->rect(), screenRect(&form));
    QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form.centralWidget());
    // Each part is checked in both directions: its interface must report the place where it is
    // drawn, and asking the client area what lies at that place's centre must lead back to the
    // same widget.
    for (QWidget* part : std::initializer_list<QWidget*>{form.GoButton, form.BT1, form.BT2, form.BT3}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(part);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->rect(), screenRect(part)) << part->accessibleName().toStdString();
        const QPoint centre = screenRect(part).center();
        QAccessibleInterface* found = client->childAt(centre.x(), centre.y());
        EXPECT_EQ(found ? found->object() : nullptr, part) << part->accessibleName().toStdString();
    }
    // A reel is a picture on the window, found by its own place too.
    QAccessibleInterface* reel2 = nullptr;
    // A reel has no widget to query, so it is looked up among the client area's children by its
    // accessible name.
    for (int i = 0; i < client->childCount(); ++i)
        if (client->child(i)->text(QAccessible::Name) == QString::fromUtf8("リール2"))
            reel2 = client->child(i);
    ASSERT_NE(reel2, nullptr);
    // Designed at (46, 10) and 32x32, so at 2x it is expected at (92, 20) and 64x64 within the
    // client area.
    EXPECT_EQ(reel2->rect(), QRect(form.centralWidget()->mapToGlobal(QPoint(46, 10) * n), QSize(32, 32) * n));
    const QPoint reelCentre = reel2->rect().center();
    QAccessibleInterface* atReel = client->childAt(reelCentre.x(), reelCentre.y());
    EXPECT_EQ(atReel ? atReel->text(QAccessible::Name) : QString(), QString::fromUtf8("リール2"));

    // The menu's items, where the bar draws them.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.MainMenu1);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->childCount(), 2);
    for (QAction* item : {form.Exit1, form.About1}) {
        // actionGeometry() is relative to the bar, while accessible rectangles are in screen
        // coordinates.
        const QRect drawn(form.MainMenu1->mapToGlobal(form.MainMenu1->actionGeometry(item).topLeft()),
                          form.MainMenu1->actionGeometry(item).size());
        QAccessibleInterface* found = nullptr;
        for (int i = 0; i < bar->childCount(); ++i)
            if (bar->child(i)->object() == item)
                found = bar->child(i);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->rect(), drawn) << TMainMenu::bareText(item->text()).toStdString();
        EXPECT_GE(drawn.height(), 10 * n) << "an item as tall as its text";
    }
}

// Runs each TEST_P above three times. 1 is left out because it is the reference the others are
// measured against.
INSTANTIATE_TEST_SUITE_P(Factors, Zoomed, ::testing::Values(2, 3, 4));

TEST_F(Zoom, KeysChangeTheZoomAtOnceAndTheGameRunsOn)
{
    Window w;
    TForm1& form = *w.form;
    ASSERT_TRUE(activateForTest(form));
    const QSize designed = form.size();
    w.draws = {3};
    w.clickGo();
    ASSERT_TRUE(form.isSpinTimerOn());

    // Ctrl with = must zoom in just as Ctrl with + does: on many keyboards + is the shifted = key.
    QTest::keyClick(form.windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 2);
    QTest::keyClick(form.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 3);
    EXPECT_EQ(form.centralWidget()->size(), QSize(TForm1::kClientWidth, TForm1::kClientHeight) * 3);
    // Space goes to whichever widget has the focus, so the next check means something only if the
    // zoom changes left it on BT1.
    ASSERT_TRUE(form.BT1->hasFocus());
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(w.state().reel(1).Spinning, 0) << "space pressed the focused stop button";
    EXPECT_TRUE(form.isSpinTimerOn()) << "the spin went on through both changes";

    QTest::keyClick(form.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 2);
    QTest::keyClick(form.windowHandle(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(TZoom::instance().factor(), 1);
    EXPECT_EQ(form.size(), designed);

    // Reel 1 was already stopped by the space key, so these two clicks bring StopCount to 3.
    w.clickStop(2);
    w.clickStop(3);
    ASSERT_TRUE(waitFor([&] { return w.settled(); })) << "the same game ends normally at 1x";
    EXPECT_EQ(w.state().StopCount, 3);
}

TEST_F(Zoom, AboutBoxAndMessageBoxOpenAtTheZoomAndStayTiedToTheGame)
{
    constexpr int n = 3;
    // Measured before the zoom is set, because the application's font grows with it.
    const int textAt1x = QFontMetrics(QApplication::font()).height();
    Window w;
    TForm1& form = *w.form;
    TZoom::instance().setFactor(n);
    ASSERT_TRUE(waitFor([&] { return form.isVisible(); }));

    bool aboutSeen = false;
    // Queued before About1Click(), which returns only once the box has closed: the checks run from
    // the box's own event loop. If no visible box is found, aboutSeen stays false and the test
    // fails.
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = form.findChild<TFhelp*>();
        if (!dialog || !dialog->isVisible())
            return;
        aboutSeen = true;
        EXPECT_EQ(dialog->size(), QSize(TFhelp::kClientWidth, TFhelp::kClientHeight) * n);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), form.windowHandle())
            << "the box belongs to the game's own window";
        EXPECT_TRUE(dialog->geometry().contains(form.geometry().center())) << "it opens over the game";
        // The icon, pixel for pixel in squares.
        const QImage icon = onScreen(dialog->Image1).copy(QRect(0, 0, 32 * n, 32 * n));
        const QImage icon1x = dialog->Image1->pixmap().toImage();
        // The icon may have transparent pixels, through which the dialog's background shows.
        // Painting it over that colour first gives the picture expected on the screen.
        QImage onGreen(icon1x.size(), QImage::Format_RGB32);
        onGreen.fill(dialog->palette().color(QPalette::Window));
        QPainter(&onGreen).drawImage(0, 0, icon1x);
        EXPECT_EQ(difference(icon, blownUp(onGreen, n)), "");

        // The link lights up under the pointer and opens on a click, at its place.
        QStringList opened;
        TURLLabel::setOpener([&](const QString& target) {
            opened << target;
            return true;
        });
        const QPoint link = dialog->URLLabel1->geometry().center();
        // Starts away from the link, so that the second move really enters it.
        QTest::mouseMove(dialog->windowHandle(), QPoint(2, 2));
        QTest::mouseMove(dialog->windowHandle(), link);
        EXPECT_EQ(dialog->URLLabel1->fontColor(), clRed);
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, link);
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(TFhelp::kHomePage)});
        // The opener is shared by all links and holds a reference to the local list, so it has to
        // be cleared before this function ends.
        TURLLabel::setOpener({});
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << "Escape closes it";
    });
    // Closes a box that is still open after 15 seconds, so a failed Escape gives a failed test and
    // not a hang.
    QTimer::singleShot(15000, &form, [&] {
        if (auto* dialog = form.findChild<TFhelp*>())
            dialog->reject();
    });
    form.About1Click();
    EXPECT_TRUE(aboutSeen);

    // Qt's own message box is set in the application's font, n times its size.
    bool messageSeen = false;
    // QMessageBox::critical() blocks and hands out no pointer to its box, so the box is found
    // among the top-level widgets while the call is running.
    QTimer::singleShot(0, &form, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            messageSeen = true;
            // Font heights are rounded to whole pixels and need not scale exactly, hence the slack
            // of n.
            EXPECT_GE(box->fontMetrics().height(), textAt1x * n - n);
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
    // Every window has to fit, so the larger About box decides. On 800x600 it takes 576x370 at 2x,
    // but 864 in width at 3x, so a choice of 4 gives 2. On 320x200 its 185 plus 21 for the frame
    // is too high even at 1x, and the result is still 1.
    const std::vector<QSize> windows = {QSize(166, 103), QSize(288, 185)};  // the game and its About box
    const QSize frame(2, 21);
    struct Case {
        QSize screen;
        int choice;
        int inEffect;
    };
    const Case cases[] = {
        {{800, 600}, 4, 2},   {{800, 600}, 1, 1},   {{1024, 768}, 4, 3}, {{1024, 768}, 2, 2},
        {{1280, 1024}, 4, 4}, {{1920, 1080}, 4, 4}, {{640, 480}, 3, 2},  {{320, 200}, 4, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZoom::fittingFactor(c.choice, QRect(QPoint(0, 0), c.screen), windows, frame), c.inEffect)
            << c.screen.width() << "x" << c.screen.height() << " asked " << c.choice;
}

// 166 is the game's width at 1x. At the expected zoom it takes 332 of 3840, 498 of 5120 and 664 of
// 7680 pixels, about a tenth of the screen or a little less. At 2560 a zoom of 2 would take about
// an eighth, and 1 is expected there.
TEST(ZoomChoice, ANewPlayerStartsAtASizeThatSuitsTheScreen)
{
    struct Case {
        int screenWidth;
        int zoom;
    };
    for (const Case c : {Case{1024, 1}, Case{1920, 1}, Case{2560, 1}, Case{3840, 2}, Case{5120, 3}, Case{7680, 4}})
        EXPECT_EQ(TZoom::firstFactorFor(c.screenWidth, 166), c.zoom) << c.screenWidth;
}

}  // namespace
