// bench_growth: whether memory grows with the games played, on the headless platform.
//   bench_growth [--games N]     (40 000 by default)
// The heap in use and the resident size are sampled 40 times over the run; the figure is the
// least-squares slope over the samples after the first tenth (start-up caches filling), with
// its noise floor: the slope's standard error, what the scatter of the samples alone allows.
// BENCH_FAULT=leak loses 256 bytes every game, which the slope must show.
// The games are played as fast as the window can take them, through its own handlers: "Go",
// the stop buttons at pseudo-random ticks in a pseudo-random order, a spin tick handed over
// through TimerActive for every step (the real spin timer runs too, as it does in play), and
// the win and near-miss shows stepped through their timers' handlers. The draws and the stops
// come from a fixed-seed generator, so every run plays the same games.
#include "GridFigures.h"
#include "ProbeSupport.h"

#include "Unit1.h"
#include "controls/NewCtrls.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Lcg {
public:
    std::uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state = 20240601u;
};

struct Tally {
    int wins = 0;
    int nearMisses = 0;
    long ticks = 0;
};

void playGame(TForm1& form, Lcg& random, Tally& tally)
{
    const auto& s = form.game().state();
    form.GoButtonClick();
    std::array<int, 3> stopAt{};
    for (int& t : stopAt)
        t = random.below(40);
    const std::array<void (TForm1::*)(), 3> stops = {&TForm1::BT1Click, &TForm1::BT2Click, &TForm1::BT3Click};
    for (int tick = 0; form.isSpinTimerOn() && tick < 500; ++tick) {
        for (int reel = 0; reel < 3; ++reel) {
            if (stopAt[static_cast<std::size_t>(reel)] == tick)
                (form.*stops[static_cast<std::size_t>(reel)])();
        }
        const int before = s.TickCount;
        form.TimerActive(form.MMTimer1);
        for (int i = 0; i < 100 && s.TickCount == before && form.isSpinTimerOn(); ++i)
            QCoreApplication::processEvents();
        ++tally.ticks;
    }
    if (form.Timer1->isActive()) {
        ++tally.wins;
        for (int i = 0; i < 8; ++i)
            form.Timer1Timer();
    }
    if (form.Timer2->isActive()) {
        ++tally.nearMisses;
        for (int i = 0; i < 8 && form.Timer2->isActive(); ++i)
            form.Timer2Timer();
    }
    QCoreApplication::processEvents();
    if (bench::faultIs("leak")) {
        // Never freed: the planted leak. Written through a volatile pointer, or the compiler
        // drops an allocation that nothing reads and nothing is lost at all.
        static char* volatile lost = nullptr;
        lost = new char[256];
        std::memset(lost, 1, 256);
    }
}

struct Memory {
    long rssKb;
    long heapBytes;
};

Memory memoryNow()
{
    const struct mallinfo2 heap = mallinfo2();
    return {bench::procField("/proc/self/smaps_rollup", "Rss"), static_cast<long>(heap.uordblks + heap.hblkhd)};
}

}  // namespace

int main(int argc, char** argv)
{
    const int games = static_cast<int>(bench::option(argc, argv, "--games", 40'000));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mapInterfaceFace();

    TForm1 form;
    Lcg random;
    form.setDraw([&random] { return random.below(6); });
    form.show();
    QCoreApplication::processEvents();

    Tally tally;
    const std::int64_t start = bench::nowNs();
    Memory after10{};
    Memory after1000{};
    std::vector<Memory> series;  // 40 samples over the run, to tell a plateau from a leak
    std::vector<int> seriesGame;
    const int every = std::max(1, games / 40);
    bench::plantedFault();
    for (int game = 1; game <= games; ++game) {
        playGame(form, random, tally);
        if (game == std::min(10, games))
            after10 = memoryNow();
        if (game == std::min(1000, games))
            after1000 = memoryNow();
        if (game % every == 0) {
            series.push_back(memoryNow());
            seriesGame.push_back(game);
        }
    }
    const Memory end = memoryNow();
    const double seconds = static_cast<double>(bench::nowNs() - start) / 1e9;

    bench::result("probe", "growth");
    bench::result("games", games);
    bench::result("wins", tally.wins);
    bench::result("near_misses", tally.nearMisses);
    bench::result("ticks", static_cast<double>(tally.ticks));
    bench::result("seconds", seconds);
    bench::result("rss_10_kb", static_cast<double>(after10.rssKb));
    bench::result("rss_1000_kb", static_cast<double>(after1000.rssKb));
    bench::result("rss_end_kb", static_cast<double>(end.rssKb));
    bench::result("heap_10_b", static_cast<double>(after10.heapBytes));
    bench::result("heap_1000_b", static_cast<double>(after1000.heapBytes));
    bench::result("heap_end_b", static_cast<double>(end.heapBytes));
    // The slope and its standard error over the samples after the first tenth of the run.
    const auto slope = [&](auto pick, const char* key, double scale) {
        std::vector<double> xs, ys;
        for (std::size_t i = series.size() / 10; i < series.size(); ++i) {
            xs.push_back(seriesGame[i]);
            ys.push_back(static_cast<double>(pick(series[i])));
        }
        const double b = bench::leastSquaresSlope(xs, ys);
        double mx = 0, my = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            mx += xs[i];
            my += ys[i];
        }
        const double n = static_cast<double>(xs.size());
        mx /= n;
        my /= n;
        double sxx = 0, sres = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            sxx += (xs[i] - mx) * (xs[i] - mx);
            const double r = ys[i] - (my + b * (xs[i] - mx));
            sres += r * r;
        }
        const double se = xs.size() > 2 && sxx > 0 ? std::sqrt(sres / (n - 2) / sxx) : 0;
        bench::result(std::string(key) + "_slope", b * scale);
        bench::result(std::string(key) + "_slope_se", se * scale);
        bench::result(std::string(key) + "_from_game", xs.empty() ? 0 : xs.front());
    };
    slope([](const Memory& m) { return m.heapBytes; }, "heap_b_per_game", 1.0);
    slope([](const Memory& m) { return m.rssKb; }, "rss_kb_per_1000_games", 1000.0);
    std::string rss, heap;
    for (const Memory& m : series) {
        rss += (rss.empty() ? "" : ",") + std::to_string(m.rssKb);
        heap += (heap.empty() ? "" : ",") + std::to_string(m.heapBytes);
    }
    bench::result("rss_series_kb", rss);
    bench::result("heap_series_b", heap);
    return 0;
}
