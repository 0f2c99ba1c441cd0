/*
 * Plays the main window through real clicks and keys and checks it in two ways: by the game's
 * state and timers, and by the pixels on its surface, compared with cells cut from the same
 * picture resources. Each test builds its own Window and, where the outcome matters, fills `draws`
 * before pressing Go, since the game that Go starts uses them. The timers run in real time, so the
 * tests wait for a state with waitFor rather than for a fixed delay. The switch that makes the
 * timer service refuse is shared by the whole process, so a test that sets it must also clear it.
 */
#include "art/Pictures.h"
#include "controls/MainMenu.h"
#include "platform/ColorToRGB.h"
#include "support/ActiveWindow.h"
#include "support/Needs.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Indexed from 0 while the game numbers its reels from 1, so reel i is kReel[i - 1]. The reels
// stand 36 apart and are 32 wide, which leaves 4 pixels between them.
const QRect kReel[3] = {QRect(10, 10, 32, 32), QRect(46, 10, 32, 32), QRect(82, 10, 32, 32)};
// One pixel smaller each way than a reel; mascotFrame cuts the same 31 x 31, as images of
// different sizes never compare equal.
const QRect kMascotBox(124, 10, 31, 31);

// The strip repeats after 128 rows, four cells of 32, so position 128 gives the cell at row 0 and
// 64 gives the cell at row 64. The conversion to RGB32 is needed because images in different
// formats do not compare equal.
QImage stripCell(int offset)
{
    return QImage(QString::fromLatin1(Pictures::reelStrip))
        .convertToFormat(QImage::Format_RGB32)
        .copy(0, offset % 128, 32, 32);
}

// Frames lie 32 rows apart though only 31 x 31 of each is kept: frame 2 starts at row 64, not 62.
QImage mascotFrame(const char* sheet, int frame)
{
    return QImage(QString::fromLatin1(sheet)).convertToFormat(QImage::Format_RGB32).copy(0, frame * 32, 31, 31);
}

// Qt's own title bar on Wayland draws a maximise box whatever the window says, and its click asks
// the window to maximise: the fixed-size window stays as it is.
TEST(MainWindow, AMaximiseRequestLeavesTheWindowAsItIs)
{
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    const QSize size = w.form->size();
    // The request goes to the QWindow, as a title bar's would, and not through the widget. The
    // exclusive-or sets the maximised bit because the window starts without it.
    w.form->windowHandle()->setWindowStates(w.form->windowHandle()->windowStates() ^ Qt::WindowMaximized);
    // A compositor answers the request in its own time.
    EXPECT_TRUE(waitFor([&] { return !(w.form->windowHandle()->windowStates() & Qt::WindowMaximized); }, 5000));
    EXPECT_FALSE(w.form->isMaximized());
    EXPECT_EQ(w.form->size(), size);
}

// The design's face is drawn with the metric-compatible IPAPGothic, which has every glyph.
TEST(MainWindow, DrawsInTheDesignFace)
{
    NEEDS_DESIGN_FONT();
    Window w;
    const QFont font = w.form->font();
    // QFont::family() would only repeat the name asked for; QFontInfo tells which font was really
    // matched.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
    // One character from each script the window uses: kanji, hiragana and half-width katakana.
    // Text with a missing glyph would be drawn from some other font, with other metrics.
    for (const char32_t c : {U'終', U'説', U'ぽ', U'ｽ'})
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(c)) << "U+" << std::hex << static_cast<unsigned>(c);
}

TEST(MainWindow, IsBuiltAsDesigned)
{
    Window w;
    TForm1& f = *w.form;
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("ぽてまるｽﾛｯﾄ"));
    EXPECT_EQ(f.centralWidget()->size(), QSize(166, 81));
    EXPECT_EQ(f.minimumSize(), f.maximumSize()) << "not resizable";
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);

    const auto actions = f.menuBar()->actions();
    ASSERT_EQ(actions.size(), 2);
    // Shown as designed; the access keys show in keyboard mode only.
    EXPECT_EQ(TMainMenu::bareText(actions[0]->text()), QString::fromUtf8("終了"));
    EXPECT_EQ(TMainMenu::bareText(actions[1]->text()), QString::fromUtf8("説明"));
    EXPECT_EQ(QKeySequence::mnemonic(actions[0]->text()), QKeySequence(Qt::ALT | Qt::Key_Q));
    EXPECT_EQ(QKeySequence::mnemonic(actions[1]->text()), QKeySequence(Qt::ALT | Qt::Key_A));
    // With no submenu, choosing the item triggers its action directly.
    EXPECT_EQ(actions[0]->menu(), nullptr);

    EXPECT_EQ(f.font().pixelSize(), 15);

    EXPECT_EQ(f.GoButton->text(), QStringLiteral("Go"));
    EXPECT_EQ(f.GoButton->geometry(), QRect(123, 46, 36, 31));
    // A click on Go must leave the focus on the stop buttons, which the keyboard test relies on.
    EXPECT_EQ(f.GoButton->focusPolicy(), Qt::NoFocus);
    const QRect stops[3] = {QRect(9, 47, 33, 29), QRect(45, 47, 33, 29), QRect(81, 47, 33, 29)};
    for (int i = 1; i <= 3; ++i) {
        TRndRectBtn* b = f.stopButton(i);
        EXPECT_EQ(b->geometry(), stops[i - 1]);
        EXPECT_EQ(b->Color(), clPurple);
        EXPECT_EQ(b->EllipseWidth(), 40);
        EXPECT_EQ(b->EllipseHeight(), 40);
        EXPECT_FALSE(b->FocusMark());
    }
    EXPECT_EQ(f.BT1->nextInFocusChain(), f.BT2);
    EXPECT_EQ(f.BT2->nextInFocusChain(), f.BT3);

    EXPECT_EQ(f.Timer1->interval(), 200);
    EXPECT_EQ(f.Timer2->interval(), 200);
    // Qt's default timers may step 5 % early or late; the shows step every 200 ms.
    EXPECT_EQ(f.Timer1->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(f.Timer2->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(f.MMTimer1->Interval(), 30u);
    EXPECT_FALSE(f.MMTimer1->isArmed()) << "armed by the design, switched off by FormCreate";
    EXPECT_FALSE(f.Timer1->isActive());

    // At rest: the standing mascot in every reel on its black frame, the idle face, a green ground.
    for (const QRect& r : kReel)
        EXPECT_EQ(w.shown(r), stripCell(0));
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::idleSheet, 0));
    // (9, 9) is one pixel outside the first reel's corner at (10, 10), so it samples the frame.
    // (120, 70) falls between the third stop button, which ends at x = 113, and Go, which starts
    // at 123.
    EXPECT_EQ(f.surface().pixelColor(9, 9), QColor(Qt::black));
    EXPECT_EQ(f.surface().pixelColor(0, 0), toQColor(clGreen));
    EXPECT_EQ(f.surface().pixelColor(120, 70), toQColor(clGreen));
}

TEST(MainWindow, WholeGameByClicksSettlesOnALineAndIsJudgedOnce)
{
    Window w;
    w.draws = {1};
    w.clickGo();
    EXPECT_TRUE(w.form->isSpinTimerOn());
    EXPECT_EQ(w.form->BT1->Color(), clFuchsia);
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::watchSheet, 0));

    ASSERT_TRUE(waitFor([&] { return w.state().TickCount >= 30; })) << "the spin timer does not tick";
    w.clickGo();  // refused: every reel still accepts a stop
    // The accepted Go counts one miss in advance and a win sets the count back to 0. A second
    // start here would have made it 2.
    EXPECT_EQ(w.state().MissCount, 1);

    for (int i = 1; i <= 3; ++i) {
        w.clickStop(i);
        EXPECT_EQ(w.form->stopButton(i)->Color(), clPurple);
        const int pressedAt = w.state().TickCount;
        // The gap of five ticks lets each reel stop from a different place. There is none after
        // the third stop, because the spin timer is switched off once the line settles and the
        // awaited ticks might never come.
        if (i < 3) {
            ASSERT_TRUE(waitFor([&] { return w.state().TickCount >= pressedAt + 5; }));
        }
    }
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    const int ticksAtEnd = w.state().TickCount;

    for (int i = 1; i <= 3; ++i) {
        const auto& reel = w.state().reel(i);
        EXPECT_TRUE(isAtRest(reel.ReelPos)) << "reel " << i << " at " << reel.ReelPos;
        EXPECT_EQ(w.shown(kReel[i - 1]), stripCell(reel.StopTarget)) << "reel " << i;
    }
    EXPECT_FALSE(w.form->MMTimer1->isArmed());

    // No stale tick moves the line on or judges it again.
    QTest::qWait(200);
    EXPECT_EQ(w.state().TickCount, ticksAtEnd);
    EXPECT_TRUE(w.messages.isEmpty());
}

TEST(MainWindow, AWinDancesAndColoursTheButtonsUntilTheNextGo)
{
    Window w;
    w.draws = {3};
    w.clickGo();
    // Stopped before the first tick, all three rest on 64 from 128.
    for (int i = 1; i <= 3; ++i)
        w.clickStop(i);
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    EXPECT_TRUE(w.form->Timer1->isActive());
    EXPECT_EQ(w.state().MissCount, 0);
    // The dance is already running, but its first picture comes with Timer1's first timeout, 200
    // ms later, so the face is still idle here.
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::idleSheet, 0));

    // Each colour lasts for one 200 ms step of Timer1, so the checks that belong to it must follow
    // at once. The mascot's frames 0, 1 and 2 go with red, fuchsia and yellow on the first button.
    ASSERT_TRUE(waitFor([&] { return w.form->BT1->Color() == clRed; }));
    EXPECT_EQ(w.form->BT2->Color(), clBlue);
    EXPECT_EQ(w.form->BT3->Color(), clYellow);
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::danceSheetA, 0));
    ASSERT_TRUE(waitFor([&] { return w.form->BT1->Color() == clFuchsia; }));
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::danceSheetA, 1));
    ASSERT_TRUE(waitFor([&] { return w.form->BT1->Color() == clYellow; }));
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::danceSheetA, 2));
    for (const QRect& r : kReel)
        EXPECT_EQ(w.shown(r), stripCell(64));

    w.draws = {0};
    w.clickGo();
    // Go must end the dance itself, or Timer1 would go on recolouring the buttons during the new
    // game.
    EXPECT_FALSE(w.form->Timer1->isActive());
    EXPECT_EQ(w.state().MissCount, 1);
}

TEST(MainWindow, ANearMissShowsTheTenseFaceThenSulksAndEndsIdle)
{
    Window w;
    w.draws = {0};
    w.clickGo();
    w.clickStop(1);
    w.clickStop(2);  // both from 128: they agree on 64
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::watchSheet, 1));
    // Positions count down from 128. A stop pressed at 128 would bring reel 3 to 64 as well and
    // make a win, so the test lets it run on first.
    ASSERT_TRUE(waitFor([&] { return w.state().reel(3).ReelPos < 90; }));
    w.clickStop(3);
    // Fatal on purpose: if the third reel matched, Timer1's dance would run and the checks on the
    // sulk below would mean nothing.
    ASSERT_NE(w.state().reel(3).StopTarget, 64);
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));
    EXPECT_TRUE(w.form->Timer2->isActive());

    ASSERT_TRUE(waitFor([&] { return w.shown(kMascotBox) == mascotFrame(Pictures::sulkSheet, 1); }));
    // Timer2's show ends by itself, unlike the dance, which lasts until the next Go.
    ASSERT_TRUE(waitFor([&] { return !w.form->Timer2->isActive(); }));
    EXPECT_EQ(w.shown(kMascotBox), mascotFrame(Pictures::idleSheet, 0));
    EXPECT_EQ(w.form->BT3->Color(), clPurple);
}

TEST(MainWindow, StopButtonsWorkFromTheKeyboardInTabOrder)
{
    Window w;
    ASSERT_TRUE(activateForTest(*w.form));
    ASSERT_EQ(QApplication::focusWidget(), w.form->BT1) << "first in tab order";

    w.draws = {0};
    w.clickGo();
    ASSERT_EQ(QApplication::focusWidget(), w.form->BT1) << "Go never takes the focus";
    // The focus widget is asked for afresh before each key, since Tab moves it. Space, Return and
    // Enter each press one button, so all three keys are covered in a single game.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(w.state().reel(1).Spinning, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.form->BT2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.state().reel(2).Spinning, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.form->BT3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(w.state().reel(3).Spinning, 0);
    EXPECT_EQ(w.state().StopCount, 3);
}

TEST(MainWindow, RepaintShowsTheTrueStateNotAFreshMachine)
{
    Window w;
    w.draws = {2};
    w.clickGo();
    // Cell 64 differs from the cell 0 that a new window shows, so a repaint that drew a fresh
    // machine would fail below.
    w.clickStop(1);  // 128 -> 64
    ASSERT_TRUE(waitFor([&] { return w.state().reel(2).ReelPos < 90 && w.state().reel(3).ReelPos < 90; }));
    w.clickStop(2);
    w.clickStop(3);
    ASSERT_TRUE(waitFor([&] { return w.settled(); }));

    // Cover and uncover: what is painted is still the game's own line and colours.
    const QImage before = w.form->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    w.form->hide();
    w.form->show();
    w.form->repaint();
    const QImage after = w.form->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Checked against the game's own targets and not just the earlier grab, which could be wrong
    // in the same way.
    for (int i = 1; i <= 3; ++i) {
        const QRect r = kReel[i - 1];
        EXPECT_EQ(after.copy(r), stripCell(w.state().reel(i).StopTarget)) << "reel " << i;
    }
    EXPECT_EQ(after.copy(kMascotBox), before.copy(kMascotBox));

    // Mid-spin, live stop buttons stay fuchsia through a repaint.
    w.draws = {2};
    w.clickGo();
    // repaint() paints before it returns, where update() would only queue the painting.
    w.form->repaint();
    EXPECT_EQ(w.form->BT1->Color(), clFuchsia);
}

TEST(MainWindow, QuittingWhileSpinningStopsEveryTimer)
{
    Window w;
    w.clickGo();
    ASSERT_TRUE(waitFor([&] { return w.state().TickCount > 3; }));
    ASSERT_TRUE(w.form->MMTimer1->isArmed());
    w.form->Exit1->trigger();
    EXPECT_FALSE(w.form->MMTimer1->isArmed());
    EXPECT_FALSE(w.form->isSpinTimerOn());
    EXPECT_FALSE(w.form->Timer1->isActive());
    EXPECT_FALSE(w.form->Timer2->isActive());
    // Read after the quit, so a tick still waiting in the event queue would show as a higher count
    // once qWait runs the loop.
    const int ticks = w.state().TickCount;
    QTest::qWait(100);
    EXPECT_EQ(w.state().TickCount, ticks);
}

TEST(MainWindow, NoWindowWhenTheSpinTimerCannotBeHadAtStartUp)
{
    PeriodicTimerService::instance().setRefusing(true);
    // EXPECT_THROW reports a failure and carries on, so the next line still lifts the refusal for
    // the tests that follow; an ASSERT would leave the function first.
    EXPECT_THROW({ TForm1 form; }, EMMTimerError);
    PeriodicTimerService::instance().setRefusing(false);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->metaObject()->className();
}

TEST(MainWindow, TimerRefusedAtGoIsReportedAndTheNextGoTriesAgain)
{
    Window w;
    // Only after the window is built, because a refusal during construction throws and there would
    // be no window to test.
    PeriodicTimerService::instance().setRefusing(true);
    w.clickGo();
    ASSERT_EQ(w.messages, QStringList{QStringLiteral("No timer available")});
    // The game has started although no timer drives it, so its reels still wait for their stops.
    EXPECT_EQ(w.state().reel(1).Spinning, 1);
    QTest::qWait(100);
    EXPECT_EQ(w.state().TickCount, 0) << "the reels do not move";

    // Go is refused while the reels still accept a stop, so all three are stopped before the next
    // try.
    for (int i = 1; i <= 3; ++i)
        w.clickStop(i);
    PeriodicTimerService::instance().setRefusing(false);
    w.clickGo();
    EXPECT_TRUE(w.form->MMTimer1->isArmed());
    ASSERT_TRUE(waitFor([&] { return w.state().TickCount > 0; }));
    // Still the one message from the first Go: the second try succeeded and reported nothing.
    EXPECT_EQ(w.messages.size(), 1);
}

}  // namespace
