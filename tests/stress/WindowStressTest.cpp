// The real main window through hundreds of games on the real 30 ms spin timer, headless: stops
// at random ticks, repaints and window grabs in the middle of spins, the About box opened and
// closed while the reels run, and a quit in the middle of a spin at the end of every session.
// After every game: every reel settled on the symbol its press chose and shows that picture, the
// game was judged (the right show runs, MissCount follows), the spin timer is off and no stale
// tick moves anything afterwards.
//
// The games are split into sessions that CTest runs side by side; each session has its own seed.

#include "Unit2.h"
#include "art/Pictures.h"
#include "support/SanitizerBuild.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

namespace {

// The games wait on the real timer, so a sanitizer slows them little; they are halved there only
// to leave room for the rest of the suite.
constexpr int kSessions = 8;
constexpr int kGamesPerSession = kSanitized ? 12 : 25;  // 200 games in a plain build, 96 under a sanitizer

const std::array<QRect, 3> kReelWindows = {QRect(10, 10, 32, 32), QRect(46, 10, 32, 32), QRect(82, 10, 32, 32)};

QImage stripCell(int offset)
{
    static const QImage strip = QImage(QString::fromLatin1(Pictures::reelStrip)).convertToFormat(QImage::Format_RGB32);
    return strip.copy(0, offset % 128, 32, 32);
}

// The symbol a stop lands on, from where the reel was when its button was hit: one to two
// symbols further down the strip.
int landingFor(int pos)
{
    if (pos >= 96)
        return 64;
    if (pos >= 64)
        return 32;
    if (pos >= 32)
        return 0;
    return 96;
}

// Runs the event loop, blocking while nothing happens, and calls step once for every spin tick
// the window has handled, until step says the game is done. A heartbeat keeps the loop awake so
// that a window whose ticks have stopped fails instead of hanging.
bool playTicks(const TForm1& form, const std::function<bool(int tick)>& step, int limitMs = 20000)
{
    QTimer heartbeat;
    heartbeat.start(50);
    QElapsedTimer clock;
    clock.start();
    int seen = -1;
    for (;;) {
        const int tick = form.game().state().TickCount;
        if (tick != seen || !form.isSpinTimerOn()) {
            seen = tick;
            if (step(tick))
                return true;
        }
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Opens the About box from the menu while the reels spin and closes it again after a while,
// from inside its own modal loop; the spin ticks go on being handled meanwhile.
void aboutWhileSpinning(TForm1& form, int openForMs, int& seenOpen)
{
    QTimer::singleShot(openForMs, &form, [&seenOpen] {
        if (auto* dialog = qobject_cast<TFhelp*>(QApplication::activeModalWidget())) {
            ++seenOpen;
            dialog->close();
        }
    });
    form.About1->trigger();
}

class WindowStress : public ::testing::TestWithParam<int> {};

TEST_P(WindowStress, HundredsOfGamesSettleAreJudgedAndLeaveNoStaleTick)
{
    const int session = GetParam();
    std::mt19937 rng(7919u * static_cast<unsigned>(session + 1));
    Window w;
    TForm1& form = *w.form;
    int aboutOpened = 0, aboutAsked = 0, wins = 0, nearMisses = 0;

    for (int game = 0; game < kGamesPerSession; ++game) {
        SCOPED_TRACE(testing::Message() << "session " << session << ", game " << game);
        const int draw = static_cast<int>(rng() % 6);
        w.draws = {draw};
        const int missesBefore = w.state().MissCount;
        w.clickGo();
        ASSERT_TRUE(form.isSpinTimerOn());
        ASSERT_EQ(w.state().MissCount, missesBefore + 1);

        // When each stop button is hit, counted in spin ticks of this game.
        std::array<int, 3> pressAt{};
        for (int& t : pressAt)
            t = static_cast<int>(rng() % 16);
        const int aboutAt = game % 4 == 1 ? static_cast<int>(rng() % 12) : -1;
        std::array<int, 3> landing = {-1, -1, -1};  // -1: a tick slipped in, the press position is unknown
        std::array<int, 3> order{};
        int stops = 0;
        bool aboutDone = aboutAt < 0;

        const bool played = playTicks(form, [&](int tick) {
            for (int i = 1; i <= 3; ++i) {
                if (landing[static_cast<std::size_t>(i - 1)] != -1 || w.state().reel(i).Spinning == 0
                    || tick < pressAt[static_cast<std::size_t>(i - 1)])
                    continue;
                const int pos = w.state().reel(i).ReelPos;
                w.clickStop(i);
                if (w.state().TickCount == tick)
                    landing[static_cast<std::size_t>(i - 1)] = landingFor(pos);
                order[static_cast<std::size_t>(stops++)] = i;
            }
            switch (rng() % 8) {
            case 0: form.repaint(); break;
            case 1: (void)form.grab(); break;
            case 2: form.update(); break;
            default: break;
            }
            if (!aboutDone && tick >= aboutAt) {
                aboutDone = true;
                ++aboutAsked;
                aboutWhileSpinning(form, 20 + static_cast<int>(rng() % 150), aboutOpened);
            }
            return stops == 3 && w.settled();
        });
        ASSERT_TRUE(played) << "the game did not settle; TickCount " << w.state().TickCount;

        // Settled on the chosen symbols, and the window shows them.
        const TSlotState s = w.state();
        std::array<int, 3> target{};
        for (int i = 1; i <= 3; ++i) {
            const int pos = s.reel(i).ReelPos;
            EXPECT_TRUE(isAtRest(pos)) << "reel " << i << " at " << pos;
            target[static_cast<std::size_t>(i - 1)] = pos % 128;
            if (const int want = landing[static_cast<std::size_t>(i - 1)]; want != -1) {
                EXPECT_EQ(pos % 128, want) << "reel " << i;
            }
            EXPECT_EQ(w.shown(kReelWindows[static_cast<std::size_t>(i - 1)]), stripCell(pos)) << "reel " << i;
        }
        EXPECT_FALSE(form.MMTimer1->isArmed());

        // Judged: the show the line calls for runs, and MissCount says so.
        const bool win = target[0] == target[1] && target[1] == target[2];
        const auto targetOf
            = [&](int nth) { return target[static_cast<std::size_t>(order[static_cast<std::size_t>(nth)] - 1)]; };
        const bool nearMiss = !win && targetOf(0) == targetOf(1) && targetOf(2) != targetOf(0);
        EXPECT_EQ(form.Timer1->isActive(), win);
        EXPECT_EQ(form.Timer2->isActive(), nearMiss);
        EXPECT_EQ(s.MissCount, win ? 0 : missesBefore + 1);
        wins += win;
        nearMisses += nearMiss;

        // No stale tick: nothing of the spin moves once the game has settled.
        const int ticksAtEnd = s.TickCount;
        QTest::qWait(static_cast<int>(rng() % 30));
        ASSERT_EQ(w.state().TickCount, ticksAtEnd) << "a tick came after the game settled";
        for (int i = 1; i <= 3; ++i)
            ASSERT_EQ(w.state().reel(i).ReelPos, s.reel(i).ReelPos);
        ASSERT_TRUE(w.messages.isEmpty()) << w.messages.join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(form.findChildren<TFhelp*>().isEmpty()) << "an About box outlived its closing";
    }
    EXPECT_EQ(aboutOpened, aboutAsked) << "an About box never came up";

    // Quit in the middle of a spin, through the event loop as the menu would.
    w.draws = {static_cast<int>(rng() % 6)};
    w.clickGo();
    const int quitAt = 1 + static_cast<int>(rng() % 20);
    ASSERT_TRUE(waitFor([&] { return w.state().TickCount >= quitAt; }));
    QTimer::singleShot(0, &form, [&form] { form.Exit1->trigger(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.MMTimer1->isArmed());
    EXPECT_FALSE(form.isSpinTimerOn());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(form.Timer2->isActive());
    const int ticksAtQuit = w.state().TickCount;
    QTest::qWait(100);
    EXPECT_EQ(w.state().TickCount, ticksAtQuit) << "a tick came after quitting";

    std::printf("window stress session %d: %d games (%d wins, %d near misses), About box %d times, quit at tick %d\n",
                session, kGamesPerSession, wins, nearMisses, aboutOpened, ticksAtQuit);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowStress, ::testing::Range(0, kSessions));

}  // namespace
