/*
 * Checks a button with rounded corners by painting it into images and reading single pixels, and
 * by sending it mouse and keyboard events. The fixtures differ in what they need: the stop button
 * sits on a green backdrop so that its cut-off corners can be seen and clicked through, the
 * caption tests use a lone button that is never shown, and the focus tests need an active window.
 * Expected bevel colours come from the button's own bevelColours, which has a test against fixed
 * values, so the pixel tests only have to settle which colour goes where. Repaints are counted
 * with an event filter.
 */
#include "controls/RndRectBtn.h"

#include "platform/ColorToRGB.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Converts the pixel to a TColor, so that it can be compared directly with the colour constants
// and the bevel colours.
TColor pixel(const QImage& image, QPoint at) { return fromQColor(image.pixelColor(at)); }

// A window under the button that counts the presses it receives itself.
class Backdrop : public QWidget {
public:
    Backdrop()
    {
        // Large enough to leave backdrop on all sides: a button of 33 x 29 placed at 10, 10 ends
        // before column 43 and row 39.
        setFixedSize(60, 50);
        QPalette colours = palette();
        // Green occurs in neither the purple face nor its bevel, so a green pixel can only be the
        // backdrop.
        colours.setColor(QPalette::Window, toQColor(clGreen));
        setPalette(colours);
        setAutoFillBackground(true);
    }

    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// The stop buttons' settings: 33 x 29, an ellipse of 40 x 40 (an oval), no focus mark.
class StopButtonTest : public ::testing::Test {
protected:
    static constexpr QPoint origin{10, 10};

    // The backdrop owns the button. A failed ASSERT in here makes googletest skip the test body,
    // so the tests can rely on a window that is on screen.
    void SetUp() override
    {
        button = new TRndRectBtn(&backdrop);
        button->setGeometry(QRect(origin, QSize(33, 29)));
        button->setEllipseWidth(40);
        button->setEllipseHeight(40);
        button->setFocusMark(false);
        button->setColor(clPurple);
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    }

    // The backdrop with the button on it, so the cut-off corners show the backdrop.
    QImage grabButton()
    {
        // The parent is grabbed rather than the button, because only the parent's picture contains
        // what lies behind the corners.
        const QImage image = backdrop.grab().toImage();
        // At any other ratio the image would have more pixels than the widget has units, and the
        // rectangle cut out below would be the wrong part.
        EXPECT_EQ(image.devicePixelRatio(), 1.0);
        return image.copy(QRect(origin, button->size()));
    }

    Backdrop backdrop;
    TRndRectBtn* button = nullptr;
};

}  // namespace

// In these rows each channel is worked out by itself. Shadow is three quarters and dark shadow
// half of the face, rounded down: 0xFF gives 191 = 0xBF and 127 = 0x7F. Highlight lies about three
// quarters of the way to white and light about one third: 0 gives 0xC0 and 0x55. So black keeps
// visible light edges while its shadows vanish, and white the other way round.
TEST(RndRectBtnBevel, ColoursFollowTheFace)
{
    struct Case {
        TColor face, highlight, light, shadow, darkShadow;
    };
    const Case cases[] = {
        {clPurple, 0xE0C0E0, 0xAB55AB, 0x600060, 0x400040},
        {clFuchsia, 0xFFC0FF, 0xFF55FF, 0xBF00BF, 0x7F007F},
        {clWhite, 0xFFFFFF, 0xFFFFFF, 0xBFBFBF, 0x7F7F7F},
        {clBlack, 0xC0C0C0, 0x555555, 0x000000, 0x000000},
        // Channels apart: red in the low byte stays there.
        {0x102030, 0xC4C8CC, 0x606B75, 0x0C1824, 0x081018},
    };
    for (const Case& c : cases) {
        const TRndRectBtn::BevelColours colours = TRndRectBtn::bevelColours(c.face);
        EXPECT_EQ(colours.highlight, c.highlight) << std::hex << c.face;
        EXPECT_EQ(colours.light, c.light) << std::hex << c.face;
        EXPECT_EQ(colours.shadow, c.shadow) << std::hex << c.face;
        EXPECT_EQ(colours.darkShadow, c.darkShadow) << std::hex << c.face;
    }
}

TEST_F(StopButtonTest, BevelIsRaisedAtRestAndSunkenWhilePushed)
{
    const TRndRectBtn::BevelColours bevel = TRndRectBtn::bevelColours(clPurple);
    // The face is 33 x 29, so the outer lines are columns 0 and 32 and rows 0 and 28, the bands
    // lie one pixel further in, and the face begins at the second. Pushing swaps highlight with
    // dark shadow and light with shadow, while the face keeps its colour.
    struct Probe {
        QPoint at;
        TColor atRest;
        TColor pushed;
    };
    // Across the middle row and column: outer line, then band, then the face.
    const Probe probes[] = {
        {{0, 14}, bevel.highlight, bevel.darkShadow},
        {{1, 14}, bevel.light, bevel.shadow},
        {{2, 14}, clPurple, clPurple},
        {{32, 14}, bevel.darkShadow, bevel.highlight},
        {{31, 14}, bevel.shadow, bevel.light},
        {{30, 14}, clPurple, clPurple},
        {{16, 0}, bevel.highlight, bevel.darkShadow},
        {{16, 1}, bevel.light, bevel.shadow},
        {{16, 28}, bevel.darkShadow, bevel.highlight},
        {{16, 27}, bevel.shadow, bevel.light},
        {{16, 14}, clPurple, clPurple},
    };
    const QImage atRest = grabButton();
    // Sets the pushed look directly, without a mouse event, so nothing is clicked.
    button->setDown(true);
    const QImage pushed = grabButton();
    for (const Probe& probe : probes) {
        EXPECT_EQ(pixel(atRest, probe.at), probe.atRest) << "at rest, " << probe.at.x() << "," << probe.at.y();
        EXPECT_EQ(pixel(pushed, probe.at), probe.pushed) << "pushed, " << probe.at.x() << "," << probe.at.y();
    }
}

TEST_F(StopButtonTest, TheOvalsCornersShowAndReachTheWindowBeneath)
{
    const QImage image = grabButton();
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(32, 0), QPoint(0, 28), QPoint(31, 27)})
        EXPECT_EQ(pixel(image, corner), clGreen) << corner.x() << "," << corner.y();

    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QWindow* window = backdrop.windowHandle();
    ASSERT_NE(window, nullptr);
    // Sent to the window and not to the button, so that Qt has to find the widget under the point
    // and takes the button's mask into account. At 11, 11 the point is inside the button's
    // rectangle but outside its shape, and the backdrop gets the press.
    QTest::mouseClick(window, Qt::LeftButton, {}, origin + QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(backdrop.presses, 1);

    // The same route at the button's middle, 26, 24, clicks the button, and the backdrop's count
    // stays at 1.
    QTest::mouseClick(window, Qt::LeftButton, {}, origin + QPoint(16, 14));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(backdrop.presses, 1);
}

TEST(RndRectBtnShape, FollowsTheSizeAndTheEllipse)
{
    // The points lie where the outline is decided. For 75 x 25 with a 20 x 20 ellipse the corner
    // radius is 10, so the straight edges are met at 10, 0 and 0, 10, and on the far side at 75 -
    // 1 - 10 = 64 in the last row, 24.
    struct Case {
        QSize size;
        int ellipseWidth, ellipseHeight;
        std::vector<QPoint> inside, outside;
    };
    const Case cases[] = {
        // The default 75 x 25 with 20 x 20 corners.
        {{75, 25}, 20, 20, {{10, 0}, {0, 10}, {74, 12}, {64, 24}}, {{0, 0}, {74, 0}, {0, 24}, {74, 24}}},
        // Oval: the ellipse is limited to the button.
        {{33, 29}, 40, 40, {{16, 0}, {0, 14}, {32, 14}, {16, 28}}, {{2, 2}, {30, 2}, {2, 26}, {30, 26}}},
        // Either ellipse size 0: a plain rectangle.
        {{33, 29}, 0, 40, {{0, 0}, {32, 0}, {0, 28}, {32, 28}}, {}},
        {{33, 29}, 40, 0, {{0, 0}, {32, 28}}, {}},
    };
    for (const Case& c : cases) {
        QWidget parent;
        auto* button = new TRndRectBtn(&parent);
        button->setEllipseWidth(c.ellipseWidth);
        button->setEllipseHeight(c.ellipseHeight);
        button->resize(c.size);
        // Qt holds back the resize event of a hidden widget until it is shown, so the mask is read
        // only after this.
        parent.show();
        const QRegion shape = button->mask();
        const auto name = QStringLiteral("%1x%2 ellipse %3x%4")
                              .arg(c.size.width())
                              .arg(c.size.height())
                              .arg(c.ellipseWidth)
                              .arg(c.ellipseHeight)
                              .toStdString();
        // The shape has to touch all four sides. This also rules out an empty mask for the plain
        // rectangles, for which no outside points are listed.
        EXPECT_EQ(shape.boundingRect(), QRect(QPoint(0, 0), c.size)) << name;
        for (const QPoint& p : c.inside)
            EXPECT_TRUE(shape.contains(p)) << name << " " << p.x() << "," << p.y();
        for (const QPoint& p : c.outside)
            EXPECT_FALSE(shape.contains(p)) << name << " " << p.x() << "," << p.y();
        // Mirror images left to right and top to bottom.
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                // Column x is mirrored to width - 1 - x, so with a width of 33 column 2 pairs with
                // column 30.
                const bool in = shape.contains(QPoint(x, y));
                ASSERT_EQ(in, shape.contains(QPoint(c.size.width() - 1 - x, y))) << name;
                ASSERT_EQ(in, shape.contains(QPoint(x, c.size.height() - 1 - y))) << name;
            }
    }

    // Reshaped when the size changes.
    QWidget parent;
    auto* button = new TRndRectBtn(&parent);
    button->setEllipseWidth(40);
    button->setEllipseHeight(40);
    button->resize(33, 29);
    parent.show();
    button->resize(60, 50);
    EXPECT_EQ(button->mask().boundingRect(), QRect(0, 0, 60, 50));
    // With the size no longer limiting the ellipse the corner radius is 20. The centre of pixel 3,
    // 3 is 16.5 from the corner's centre each way, and 2 x 16.5 x 16.5 = 544.5 is more than 400,
    // so it is cut off.
    EXPECT_FALSE(button->mask().contains(QPoint(3, 3)));
}

namespace {

// A captioned button on a plain face, with text drawn without smoothing so that the caption's
// pixels are exactly the colours it is drawn in.
class CaptionTest : public ::testing::Test {
protected:
    // The button has no parent and is never shown; grab paints it all the same. The caption is
    // made black so that it can be told from the purple face and its bevel.
    void SetUp() override
    {
        button.setText(QStringLiteral("Go"));
        QFont font = button.font();
        font.setPixelSize(15);
        font.setStyleStrategy(QFont::NoAntialias);
        button.setFont(font);
        QPalette colours = button.palette();
        colours.setColor(QPalette::ButtonText, Qt::black);
        button.setPalette(colours);
        button.setColor(clPurple);
        button.resize(75, 25);
    }

    // The bounding box of the pixels of one colour in the middle of the face, clear of the
    // bevel.
    static QRect pixelsOf(const QImage& image, const QColor& colour)
    {
        // Starts as a null rectangle, which uniting with the first matching pixel turns into that
        // pixel. If none matches it stays empty, and callers test for that.
        QRect box;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 8; x < image.width() - 8; ++x)
                if (image.pixelColor(x, y) == colour)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    TRndRectBtn button;
};

}  // namespace

TEST_F(CaptionTest, CentredMovedWhenPushedAndEmbossedWhenDisabled)
{
    const QImage atRest = button.grab().toImage();
    const QRect text = pixelsOf(atRest, Qt::black);
    ASSERT_FALSE(text.isEmpty());
    // Centred: as much face to the left of the caption as to its right, give or take the
    // rounding of half a pixel and the glyphs' own side bearings.
    EXPECT_NEAR(text.left(), 75 - 1 - text.right(), 3);

    button.setDown(true);
    const QImage pushed = button.grab().toImage();
    // The whole caption moves one pixel right and one down, and its size stays the same.
    EXPECT_EQ(pixelsOf(pushed, Qt::black), text.translated(1, 1));

    button.setDown(false);
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    EXPECT_TRUE(pixelsOf(disabled, Qt::black).isEmpty());
    // The grey caption stands exactly where the black one stood at rest, not at the pushed
    // position.
    EXPECT_EQ(pixelsOf(disabled, toQColor(clGrayText)), text);
    const QRect highlight = pixelsOf(disabled, toQColor(clHighlightText));
    ASSERT_FALSE(highlight.isEmpty());
    // The light copy lies one pixel right of and below the grey one. Where the two overlap a pixel
    // can show only one of them, so only the corner that sticks out is compared.
    EXPECT_EQ(highlight.bottomRight(), text.bottomRight() + QPoint(1, 1));
    // A disabled button never looks pushed, even while held down.
    button.setDown(true);
    // Column 0 at half height is the outer line of the left edge, which is highlight when raised
    // and would be dark shadow when pushed.
    EXPECT_EQ(pixel(button.grab().toImage(), QPoint(0, 12)), TRndRectBtn::bevelColours(clPurple).highlight);
}

namespace {

class FocusMarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(100, 60);
        button = new TRndRectBtn(&window);
        button->setGeometry(10, 10, 75, 25);
        button->setColor(clSilver);
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(colours);
        window.show();
        // The window has to be active before setFocus, or hasFocus would stay false and no ring
        // would be drawn.
        ASSERT_TRUE(activateForTest(window));
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
    }

    QImage grabButton() { return button->grab().toImage(); }

    // The pixels in which two pictures differ.
    static std::vector<QPoint> differences(const QImage& a, const QImage& b)
    {
        // Expects two pictures of the same size. Points are collected row by row, from left to
        // right.
        std::vector<QPoint> points;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    points.emplace_back(x, y);
        return points;
    }

    // Every other pixel of a mark: those where x + y is odd.
    static std::vector<QPoint> dotsOf(const QRegion& mark, QSize size)
    {
        // Scans in the same order as differences, so the two lists can be compared directly,
        // element by element.
        std::vector<QPoint> points;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if ((x + y) % 2 == 1 && mark.contains(QPoint(x, y)))
                    points.emplace_back(x, y);
        return points;
    }

    QWidget window;
    TRndRectBtn* button = nullptr;
};

}  // namespace

TEST_F(FocusMarkTest, RoundedDottedRingOnlyWithFocusMarkOn)
{
    const QImage marked = grabButton();
    // The button keeps the focus here, so the two pictures differ by the mark alone. Clearing the
    // focus afterwards must change nothing further.
    button->setFocusMark(false);
    const QImage unmarked = grabButton();
    button->clearFocus();
    EXPECT_TRUE(differences(unmarked, grabButton()).empty()) << "a mark with FocusMark off";

    // The ring is one pixel wide, 3 pixels in from the edge, every other pixel inverted.
    const QRegion ring
        = TRndRectBtn::roundRectRegion(3, 3, 72, 22, 14, 14) - TRndRectBtn::roundRectRegion(4, 4, 71, 21, 12, 12);
    // Checks the ring itself before it is used as the yardstick. The inner region, given 71 and 21
    // as its right and bottom, already leaves out column 70 and row 20, so the points there belong
    // to the ring.
    for (const QPoint p : {QPoint(37, 3), QPoint(3, 12), QPoint(38, 20), QPoint(70, 12)})
        EXPECT_TRUE(ring.contains(p)) << p.x() << "," << p.y();
    // The first point is missing because the ring's corner is rounded; the others lie one pixel to
    // the inside or outside of the line.
    for (const QPoint p : {QPoint(3, 3), QPoint(37, 4), QPoint(37, 2), QPoint(4, 12)})
        EXPECT_FALSE(ring.contains(p)) << p.x() << "," << p.y();
    const std::vector<QPoint> dots = differences(marked, unmarked);
    EXPECT_EQ(dots, dotsOf(ring, marked.size()));
    // The masks drop the alpha byte, which the complement would flip as well. A silver pixel of
    // 0xC0C0C0, for example, has to become 0x3F3F3F.
    for (const QPoint& dot : dots)
        EXPECT_EQ(marked.pixel(dot) & 0xFFFFFF, ~unmarked.pixel(dot) & 0xFFFFFF);
}

TEST_F(FocusMarkTest, WithoutAnEllipseTheMarkIsADottedRectangle)
{
    // A zero width alone is enough to make the shape a rectangle; the ellipse height keeps its
    // default.
    button->setEllipseWidth(0);
    const QImage marked = grabButton();
    button->setFocusMark(false);
    const QImage unmarked = grabButton();
    // Three pixels in on each side: 75 - 6 = 69 by 25 - 6 = 19. Taking away the same rectangle
    // shrunk by one leaves a line one pixel wide.
    const QRect frame(3, 3, 69, 19);
    const QRegion outline = QRegion(frame) - QRegion(frame.adjusted(1, 1, -1, -1));
    const std::vector<QPoint> dots = differences(marked, unmarked);
    EXPECT_EQ(dots, dotsOf(outline, marked.size()));
    for (const QPoint& dot : dots)
        EXPECT_EQ(marked.pixel(dot) & 0xFFFFFF, ~unmarked.pixel(dot) & 0xFFFFFF);
}

namespace {

QMouseEvent leftButton(QEvent::Type type, QPoint at)
{
    // Qt reports the buttons still held after the event, so a release of the left button carries
    // none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
}

}  // namespace

TEST(RndRectBtnInput, ADoubleClickIsTwoPressesAndTwoClicks)
{
    // The desktop reports the second press of a double-click as the double-click alone; Qt's
    // own platforms send a press before it. Both must come out as two clicks.
    const std::vector<std::vector<QEvent::Type>> sequences = {
        {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease},
        {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
         QEvent::MouseButtonRelease},
    };
    for (const auto& sequence : sequences) {
        // A new button for each sequence, so that no pressed state or count is left over from the
        // one before.
        QWidget parent;
        auto* button = new TRndRectBtn(&parent);
        parent.show();
        QSignalSpy presses(button, &QAbstractButton::pressed);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        for (const QEvent::Type type : sequence) {
            QMouseEvent event = leftButton(type, QPoint(37, 12));
            // sendEvent delivers at once, so the signals have been counted when the loop ends and
            // no event loop has to run.
            QApplication::sendEvent(button, &event);
        }
        // In the sequence of four the double-click has to act as a press itself; in the sequence
        // of five it follows a press and must not add a third.
        EXPECT_EQ(presses.count(), 2) << sequence.size() << " events";
        EXPECT_EQ(clicks.count(), 2) << sequence.size() << " events";
    }
}

TEST(RndRectBtnInput, TheKeyboardClicksTheFocusedButton)
{
    QWidget window;
    auto* button = new TRndRectBtn(&window);
    window.show();
    ASSERT_TRUE(activateForTest(window));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 2);
    // The counts run on through the test. The keypad modifier merely tells where the key is and
    // must not stop the click, unlike the Ctrl and Shift held below, which leave the count at 3.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.count(), 3) << "the keypad's Enter is an Enter too";
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(clicks.count(), 3) << "an Enter held with Ctrl or Shift is not a click";
}

namespace {

// Counts paint events on their way to the watched widget. It returns false so that the widget
// still receives and handles them. Qt drops a filter object when it is destroyed, so a local
// counter may go before the button does.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

TEST_F(StopButtonTest, OnlyANewValueRepaints)
{
    PaintCounter counter;
    button->installEventFilter(&counter);
    // The first call of each row sets the value the fixture has already set, the second a
    // different one. Each row changes only its own property, so the values the later rows count as
    // the same still hold.
    struct Setter {
        const char* name;
        std::function<void()> same;
        std::function<void()> changed;
    };
    const Setter setters[] = {
        {"Color", [&] { button->setColor(clPurple); }, [&] { button->setColor(clFuchsia); }},
        {"EllipseWidth", [&] { button->setEllipseWidth(40); }, [&] { button->setEllipseWidth(30); }},
        {"EllipseHeight", [&] { button->setEllipseHeight(40); }, [&] { button->setEllipseHeight(30); }},
        {"FocusMark", [&] { button->setFocusMark(false); }, [&] { button->setFocusMark(true); }},
    };
    for (const Setter& setter : setters) {
        // Lets paints still pending from the window's showing or from the previous row arrive
        // before the count is reset.
        QTest::qWait(20);
        counter.paints = 0;
        const QRegion shape = button->mask();
        setter.same();
        // Nothing to wait for but the absence of a paint: give one every chance to arrive.
        QTest::qWait(100);
        EXPECT_EQ(counter.paints, 0) << setter.name;
        EXPECT_EQ(button->mask(), shape) << setter.name;
        setter.changed();
        // This repaint may come through the event loop, so it is waited for; the wait ends with
        // the first paint.
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000)) << setter.name;
    }
}

TEST_F(StopButtonTest, ANewDefaultLookRepaintsAtOnceAndLooksTheSame)
{
    PaintCounter counter;
    button->installEventFilter(&counter);
    // Without the focus the button has the look it was given when it lost it: not default.
    button->clearFocus();
    QTest::qWait(20);
    const QImage before = grabButton();
    // Reset after the picture is taken, because grabbing paints the button too and would be
    // counted.
    counter.paints = 0;
    button->SetButtonStyle(true);
    // No events are processed between the call and this check, so the paint must have happened
    // inside SetButtonStyle.
    EXPECT_EQ(counter.paints, 1) << "no immediate repaint";
    button->SetButtonStyle(true);
    EXPECT_EQ(counter.paints, 1) << "repainted without a change";
    // Compared last, since this grab would raise the count as well.
    EXPECT_EQ(grabButton(), before);
}

TEST(RndRectBtnColour, FollowsTheParentUntilAssigned)
{
    QWidget parent;
    QPalette colours = parent.palette();
    colours.setColor(QPalette::Window, toQColor(clTeal));
    parent.setPalette(colours);
    // Declared after its parent and so destroyed before it, which takes it off the parent's list
    // of children; otherwise the parent would delete an object on the stack.
    TRndRectBtn button(&parent);
    EXPECT_EQ(button.Color(), clTeal);
    // The pixel is in the middle of a button without a caption, so it shows the plain face: the
    // inherited colour is really painted and not just reported.
    EXPECT_EQ(pixel(button.grab().toImage(), QPoint(37, 12)), clTeal);

    // From here on the colour is the button's own, and the olive given to the parent next must not
    // reach it.
    button.setColor(clNavy);
    colours.setColor(QPalette::Window, toQColor(clOlive));
    parent.setPalette(colours);
    EXPECT_EQ(button.Color(), clNavy);
    EXPECT_EQ(pixel(button.grab().toImage(), QPoint(37, 12)), clNavy);
}
