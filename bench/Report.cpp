// bench_report: turns the probes' key=value files into the table of ratios.
//   bench_report RESULTS_DIR
// RESULTS_DIR holds machine.txt, growth.txt, callgrind.txt, ticks.csv (Google Benchmark's csv), and
// the runs: run1/, run2/, ... each with ir.txt (instructions per tick at each zoom, and of a start-
// up), nobus.txt (the start-up with no session bus) and, for each of idle/ and load/, the start-ups
// (startup), the spinning windows at each zoom Z (app.zZ, ui.zZ, server_app.zZ, server_ui.zZ), BL-
// floor beside them (floor at 1x, floor.zZ above), the program at 1x beside each pair (app1.zZ),
// and the bare timer and rest windows beside the 1x pair (service, rest_app, rest_qt), and idle/
// the 1x pair alone (alone_beside_app, alone_beside_ui, alone_apart_app, alone_apart_ui), all .txt.
// A directory with no runs is read as one run (the suite's own fault tests write one).
//
// Each figure is the median over the runs, with its range; a ratio is taken run by run, ours
// against the baseline that ran beside it, and a goal holds only when it holds in every run. A
// figure that is missing shows as n/a; a goal whose figure is missing does not hold. A floor,
// where one is kept, is named in the goal, and a row it decides says so. A probe that ran with a
// planted fault (BENCH_FAULT) is named above the table: such a run is a test of the suite, not a
// measurement.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Figures = std::map<std::string, std::string>;

std::string g_dir;
std::vector<std::string> g_runs;  // the run folders, or just the results folder
std::map<std::string, Figures> g_files;

const Figures& fileAt(const std::string& path)
{
    auto it = g_files.find(path);
    if (it != g_files.end())
        return it->second;
    Figures figures;
    std::ifstream in(path + ".txt");
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            figures[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return g_files[path] = std::move(figures);
}

std::optional<double> number(const Figures& f, const std::string& key)
{
    const auto it = f.find(key);
    if (it == f.end())
        return std::nullopt;
    try {
        return std::stod(it->second);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// One figure over the runs: one value a run, missing where that run has none.
using Series = std::vector<std::optional<double>>;

// The figure in every run; a file no run has is read once from the results folder itself
// (start-up, growth: figures that are medians of their own).
Series series(const std::string& name, const std::string& key)
{
    Series s;
    bool any = false;
    for (const std::string& run : g_runs) {
        s.push_back(number(fileAt(run + "/" + name), key));
        any = any || !fileAt(run + "/" + name).empty();
    }
    if (!any)
        return {number(fileAt(g_dir + "/" + name), key)};
    return s;
}

Series none() { return {}; }

// Whether any run has the file: the zooms a run left out get no rows.
bool present(const std::string& name)
{
    for (const std::string& run : g_runs)
        if (!fileAt(run + "/" + name).empty())
            return true;
    return false;
}

Series map(const Series& s, double (*f)(double))
{
    Series out;
    for (const auto& v : s)
        out.push_back(v ? std::optional<double>(f(*v)) : std::nullopt);
    return out;
}

double magnitude(double v) { return std::fabs(v); }
double millions(double v) { return v / 1e6; }

// Run by run; a series of one value stands for every run.
template <typename F> Series pairwise(const Series& a, const Series& b, F f)
{
    Series out;
    const std::size_t n = std::max(a.size(), b.size());
    if (a.empty() || b.empty())
        return out;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& x = a.size() == 1 ? a[0] : i < a.size() ? a[i] : std::nullopt;
        const auto& y = b.size() == 1 ? b[0] : i < b.size() ? b[i] : std::nullopt;
        out.push_back(x && y ? f(*x, *y) : std::nullopt);
    }
    return out;
}

std::optional<double> ratioOf(double ours, double base)
{
    if (base != 0)
        return ours / base;
    if (ours == 0)
        return 1.0;
    return std::nullopt;  // some against none
}

struct Spread {
    double median = 0;
    double lo = 0;
    double hi = 0;
    std::size_t count = 0;
    bool complete = false;  // a value in every run
};

std::optional<Spread> spread(const Series& s)
{
    std::vector<double> v;
    for (const auto& x : s)
        if (x)
            v.push_back(*x);
    if (v.empty())
        return std::nullopt;
    std::sort(v.begin(), v.end());
    Spread r;
    const std::size_t n = v.size();
    r.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    r.lo = v.front();
    r.hi = v.back();
    r.count = n;
    r.complete = n == s.size();
    return r;
}

// Google Benchmark's csv: "name",iterations,real_time,cpu_time,time_unit,...
std::optional<double> benchmarkTime(const std::string& name)
{
    std::ifstream in(g_dir + "/ticks.csv");
    std::string line;
    const std::string quoted = "\"" + name + "\",";
    while (std::getline(in, line)) {
        if (line.rfind(quoted, 0) != 0)
            continue;
        std::stringstream fields(line.substr(quoted.size()));
        std::string iterations, real;
        std::getline(fields, iterations, ',');
        std::getline(fields, real, ',');
        try {
            return std::stod(real);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string format(double v)
{
    char text[64];
    const double a = std::fabs(v);
    if (a != 0 && a < 10)
        std::snprintf(text, sizeof text, "%.2f", v);
    else if (a < 1000)
        std::snprintf(text, sizeof text, "%.1f", v);
    else
        std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

// The median, and its range over the runs when there is more than one.
std::string format(const std::optional<Spread>& s, const std::string& unit)
{
    if (!s)
        return "n/a";
    std::string text = format(s->median);
    if (s->count > 1 && s->lo != s->hi)
        text += " [" + format(s->lo) + "–" + format(s->hi) + "]";
    return unit.empty() ? text : text + " " + unit;
}

int g_goals = 0;
int g_held = 0;
std::vector<std::string> g_missed;

// AtMost: ours/baseline at most limit in every run. Plus: ours at most the baseline + limit in
// every run. Equal / Below: our figure itself equal to, or at most, limit in every run (the
// baseline column is informative). Difference: no goal, ours minus the baseline shown in place of
// the ratio.
enum class Goal { None, AtMost, Plus, Equal, Below, Difference };

struct Floor {
    double value = 0;  // 0: none
};

// One row. A floor, where one is given: below it both figures are the harness's own noise, so
// a ratio of them means nothing, and a run where ours is under the floor holds whatever the
// ratio; the goal column names the floor and the verdict says when it decided.
void row(const std::string& figure, const std::string& when, const Series& ours, const Series& base,
         const std::string& baseName, const std::string& unit, Goal goal, double limit, Floor floor = {})
{
    const bool plus = goal == Goal::Plus || goal == Goal::Difference;
    const Series ratio = pairwise(
        ours, base, [plus](double o, double b) { return plus ? std::optional<double>(o - b) : ratioOf(o, b); });
    std::string holds;
    if (goal != Goal::None && goal != Goal::Difference) {
        ++g_goals;
        bool known = !ours.empty();
        bool ok = known;
        bool byFloor = false;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (!ours[i]) {
                known = false;
                break;
            }
            const double o = *ours[i];
            bool runOk = false;
            if (goal == Goal::Equal)
                runOk = o == limit;
            else if (goal == Goal::Below)
                runOk = o <= limit;
            else {
                const auto& b = base.size() == 1 ? base[0] : i < base.size() ? base[i] : std::nullopt;
                if (!b) {
                    known = false;
                    break;
                }
                const auto r = plus ? std::optional<double>(o - *b) : ratioOf(o, *b);
                runOk = r && *r <= limit;
                if (!runOk && floor.value > 0 && o <= floor.value) {
                    runOk = true;
                    byFloor = true;
                }
            }
            ok = ok && runOk;
        }
        holds = !known ? "?" : !ok ? "**no**" : byFloor ? "yes, by the floor" : "yes";
        if (known && ok)
            ++g_held;
        else
            g_missed.push_back(figure + " (" + when + ")");
    }
    char text[64];
    switch (goal) {
    case Goal::AtMost: std::snprintf(text, sizeof text, "≤ %.3g ×", limit); break;
    case Goal::Plus: std::snprintf(text, sizeof text, "≤ baseline + %.3g", limit); break;
    case Goal::Equal: std::snprintf(text, sizeof text, "= %.3g", limit); break;
    case Goal::Below: std::snprintf(text, sizeof text, "≤ %s %s", format(limit).c_str(), unit.c_str()); break;
    case Goal::None:
    case Goal::Difference: std::snprintf(text, sizeof text, "—"); break;
    }
    std::string goalColumn = text;
    if (floor.value > 0)
        goalColumn += " (or ours ≤ " + format(floor.value) + " " + unit + ": floor)";
    const auto b = spread(base);
    const std::string baseColumn = b ? format(b, unit) + " (" + baseName + ")" : baseName.empty() ? "—" : "n/a";
    const auto r = spread(ratio);
    std::string ratioColumn = r ? format(r, "") : "—";
    if (r && plus)
        ratioColumn = (r->median >= 0 ? "+" : "") + ratioColumn;
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", figure.c_str(), when.c_str(),
                format(spread(ours), unit).c_str(), baseColumn.c_str(), ratioColumn.c_str(), goalColumn.c_str(),
                holds.c_str());
}

std::vector<std::string> runFolders(const std::string& dir)
{
    std::vector<std::pair<int, std::string>> runs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind("run", 0) == 0 && name.size() > 3
            && name.find_first_not_of("0123456789", 3) == std::string::npos)
            runs.emplace_back(std::stoi(name.substr(3)), entry.path().string());
    }
    std::sort(runs.begin(), runs.end());
    std::vector<std::string> folders;
    for (const auto& [n, path] : runs)
        folders.push_back(path);
    if (folders.empty())
        folders.push_back(dir);
    return folders;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_report RESULTS_DIR\n");
        return 2;
    }
    g_dir = argv[1];
    g_runs = runFolders(g_dir);
    const Figures& machine = fileAt(g_dir + "/machine");
    const auto m = [&](const char* key) {
        const auto it = machine.find(key);
        return it == machine.end() ? std::string("?") : it->second;
    };
    std::printf("Machine: %s, %s cores (nproc), Linux %s, Qt %s; %s; loaded = %s busy threads beside it; "
                "machine load average before the run: %s. Each figure: the median of %zu interleaved run(s) "
                "[its range].\n\n",
                m("cpu").c_str(), m("nproc").c_str(), m("kernel").c_str(), m("qt").c_str(), m("date").c_str(),
                m("load_threads").c_str(), m("loadavg").c_str(), g_runs.size());
    std::vector<std::string> faults;
    const auto nameFault = [&](const std::string& name, const char* key) {
        for (const std::string& run : g_runs) {
            const Figures& f = fileAt(run + "/" + name);
            const auto it = f.find(key);
            if (it != f.end()) {
                std::printf("**Planted fault `%s` in %s: this run tests the suite, it measures nothing.**\n\n",
                            it->second.c_str(), name.c_str());
                return;
            }
        }
        const Figures& f = fileAt(g_dir + "/" + name);
        const auto it = f.find(key);
        if (it != f.end())
            std::printf("**Planted fault `%s` in %s: this run tests the suite, it measures nothing.**\n\n",
                        it->second.c_str(), name.c_str());
    };
    for (const std::string when : {"idle/", "load/"}) {
        for (int z = 1; z <= 4; ++z) {
            nameFault(when + "app.z" + std::to_string(z), "fault");
            nameFault(when + "app1.z" + std::to_string(z), "fault");
        }
        for (const char* probe : {"service", "rest_app", "rest_qt", "startup"})
            nameFault(when + probe, "fault");
    }
    nameFault("growth", "fault");
    nameFault("ir", "fault");
    nameFault("nobus", "nobus_fault");  // the no-bus runs prefix each key with the run's name
    std::printf("| Figure | When | ぽてまる | Baseline | Ratio | Goal | Holds |\n");
    std::printf("|---|---|---|---|---|---|---|\n");

    for (const std::string when : {"idle", "load"}) {
        const bool idle = when == "idle";
        const Goal countGoal = idle ? Goal::Equal : Goal::AtMost;
        const double countLimit = idle ? 0 : 1.0;
        const std::string floorRun = when + "/floor";
        for (int z = 1; z <= 4; ++z) {
            const std::string zs = std::to_string(z);
            const std::string at = when + " " + zs + "×";
            const std::string floorBeside = z == 1 ? floorRun : floorRun + ".z" + zs;
            const std::string app = when + "/app.z" + zs;
            const std::string ui = when + "/ui.z" + zs;
            const std::string sapp = when + "/server_app.z" + zs;
            const std::string sui = when + "/server_ui.z" + zs;
            if (!present(app) && !present(ui))
                continue;
            const auto both = [&](const std::string& figure, const std::string& a, const std::string& u,
                                  const std::string& key, const std::string& unit, Goal goal, double limit) {
                row(figure, at, series(a, key), series(u, key), "BL-UI", unit, goal, limit);
            };
            // What the player sees: frames as the X server received them, read from another process.
            both("Frame interval deviation at the server p50", sapp, sui, "server_dev_p50_us", "µs", Goal::AtMost, 0.5);
            both("Frame interval deviation at the server p99", sapp, sui, "server_dev_p99_us", "µs", Goal::AtMost, 0.8);
            both("Frames at the server", sapp, sui, "server_frames", "", Goal::None, 0);
            both("Missed frames at the server", sapp, sui, "server_missed", "", countGoal, countLimit);
            both("Doubled frames at the server", sapp, sui, "server_doubled", "", countGoal, countLimit);
            // What each frame makes the server take in: the reels' rectangles, no more.
            both("Damaged area per frame at the server p50", sapp, sui, "server_area_p50_px", "px", Goal::AtMost, 1.0);
            // The lateness a player sees, from the same point on both sides: the deadline.
            both("Deadline to the server p50", sapp, sui, "server_due_p50_us", "µs", Goal::AtMost, 0.5);
            both("Deadline to the server p99", sapp, sui, "server_due_p99_us", "µs", Goal::None, 0);
            // Where the reels are drawn: the end of each repaint that shows a new tick.
            both("Missed frames where drawn", app, ui, "paint_missed", "", countGoal, countLimit);
            both("Doubled frames where drawn", app, ui, "paint_doubled", "", countGoal, countLimit);
            both("Deadline to repaint end p50", app, ui, "due_screen_p50_us", "µs", Goal::AtMost, 0.5);
            both("Deadline to repaint end p99", app, ui, "due_screen_p99_us", "µs", Goal::None, 0);
            both("Wake-up to repaint end p50", app, ui, "screen_p50_us", "µs", Goal::None, 0);
            // The tick's wake-up, on the thread the timer wakes, against the kernel's own floor
            // (BL-floor, beside it). BL-UI's is shown too, without a goal: its clock starts on
            // its GUI thread and ours on the timer's, so the two are not taken at one point.
            row("Tick lateness behind the grid p50", at, series(app, "late_p50_us"), series(floorBeside, "late_p50_us"),
                "BL-floor", "µs", Goal::AtMost, 1.2);
            row("Tick lateness behind the grid p99", at, series(app, "late_p99_us"), series(floorBeside, "late_p99_us"),
                "BL-floor", "µs", Goal::AtMost, 1.2);
            both("Tick lateness behind the grid p50", app, ui, "late_p50_us", "µs", Goal::None, 0);
            both("Tick lateness behind the grid max", app, ui, "late_max_us", "µs", Goal::None, 0);
            both("Deadlines with no tick", app, ui, "missed", "", countGoal, countLimit);
            both("Catch-up ticks (two in one period)", app, ui, "doubled", "", countGoal, countLimit);
            // Drift: the least-squares slope of the lateness, times 1000 ticks. A creep of 1 µs a
            // tick would be 1000 µs here; the goal is that absolute figure.
            const Series drift = map(series(app, "drift_slope_ns_per_tick"), magnitude);
            row("Drift (slope × 1000 ticks)", at, drift, map(series(ui, "drift_slope_ns_per_tick"), magnitude), "BL-UI",
                "µs", Goal::Below, 1000);
            row("Drift of the frames where drawn (slope × 1000)", at,
                map(series(app, "paint_drift_slope_ns_per_tick"), magnitude),
                map(series(ui, "paint_drift_slope_ns_per_tick"), magnitude), "BL-UI", "µs", Goal::None, 0);
            // What spinning costs.
            both("CPU over 10 s spinning (Xvfb)", app, ui, "cpu_10s_ms", "ms", Goal::AtMost, 1.0);
            // Against 1x spinning beside it in the same seconds: runs minutes apart differ on this
            // machine by more than the goal allows. At 1x-3x, where a tick costs the same
            // instructions as at 1x, the row shows how far the measure itself reads apart.
            row("CPU over 10 s spinning (Xvfb), against the program at 1× beside it", at, series(app, "cpu_10s_ms"),
                series(when + "/app1.z" + zs, "cpu_10s_ms"), "ぽてまる 1×", "ms", z == 4 ? Goal::AtMost : Goal::None,
                1.3);
            both("Wake-ups per tick, whole process", app, ui, "wakeups_per_tick", "", Goal::Plus, 1.0);
            both("Wake-ups per tick, GUI thread", app, ui, "gui_wakeups_per_tick", "", Goal::None, 0);
            row("Wake-ups per tick, timer thread", at, series(app, "timer_wakeups_per_tick"), none(), "", "",
                Goal::None, 0);
            both("Wake-ups per tick, other threads", app, ui, "other_wakeups_per_tick", "", Goal::None, 0);
            if (idle) {
                row("Instructions per tick (xcb, whole process, callgrind)", "any " + zs + "×",
                    series("ir", "app_z" + zs + "_ir_per_tick"), series("ir", "ui_z" + zs + "_ir_per_tick"), "BL-UI",
                    "", Goal::AtMost, 1.0);
                if (z == 4)
                    row("Instructions per tick (xcb, whole process, callgrind), against the program at 1×", "any 4×",
                        series("ir", "app_z4_ir_per_tick"), series("ir", "app_z1_ir_per_tick"), "ぽてまる 1×", "",
                        Goal::AtMost, 2.0);
            }
        }
        // The 1x pair alone, both windows on one processor, the X server free to run beside them
        // and then on a processor of its own: what the windows' threads switch without a server
        // that the kernel wakes on the processor they draw on. No goals: the rows tell the
        // wake-ups the program makes from those the machine adds.
        for (const char* where : {"beside", "apart"}) {
            const std::string aapp = when + "/alone_" + where + "_app";
            const std::string aui = when + "/alone_" + where + "_ui";
            if (!idle || (!present(aapp) && !present(aui)))
                continue;
            const std::string at = std::string("idle 1×, the pair alone, X server ") + where;
            row("Wake-ups per tick, whole process", at, series(aapp, "wakeups_per_tick"),
                series(aui, "wakeups_per_tick"), "BL-UI", "", Goal::Difference, 0);
            row("Wake-ups per tick, GUI thread", at, series(aapp, "gui_wakeups_per_tick"),
                series(aui, "gui_wakeups_per_tick"), "BL-UI", "", Goal::None, 0);
            row("Wake-ups per tick, timer thread", at, series(aapp, "timer_wakeups_per_tick"), none(), "", "",
                Goal::None, 0);
            row("Deadline to repaint end p50", at, series(aapp, "due_screen_p50_us"), series(aui, "due_screen_p50_us"),
                "BL-UI", "µs", Goal::None, 0);
        }
        // The bare timer service against the kernel's floor: clock_nanosleep to each deadline.
        row("Bare service lateness p50", when, series(when + "/service", "late_p50_us"),
            series(floorRun, "late_p50_us"), "BL-floor", "µs", Goal::AtMost, 1.2);
        row("Bare service lateness p99", when, series(when + "/service", "late_p99_us"),
            series(floorRun, "late_p99_us"), "BL-floor", "µs", Goal::AtMost, 1.2);
        row("Bare service deadlines with no tick", when, series(when + "/service", "missed"),
            series(floorRun, "missed"), "BL-floor", "", countGoal, countLimit);
        row("Bare service drift (slope × 1000 ticks)", when,
            map(series(when + "/service", "drift_slope_ns_per_tick"), magnitude),
            map(series(floorRun, "drift_slope_ns_per_tick"), magnitude), "BL-floor", "µs", Goal::Below, 1000);
        row("CPU over 10 s at rest", when, series(when + "/rest_app", "rest_cpu_10s_ms"),
            series(when + "/rest_qt", "rest_cpu_10s_ms"), "BL-Qt", "ms", Goal::AtMost, 1.0, Floor{0.2});
        row("GUI-thread wake-ups over 10 s at rest", when, series(when + "/rest_app", "rest_gui_wakeups"),
            series(when + "/rest_qt", "rest_gui_wakeups"), "BL-Qt", "", Goal::None, 0);
        row("Timer-thread wake-ups over 10 s at rest", when, series(when + "/rest_app", "rest_service_wakeups"), none(),
            "", "", Goal::Equal, 0);
        row("Start-up to first frame (Xvfb, warm, median of its runs)", when,
            series(when + "/startup", "app_startup_ms"), series(when + "/startup", "blqt_startup_ms"), "BL-Qt", "ms",
            idle ? Goal::AtMost : Goal::None, 1.05);
        if (idle) {
            row("Instructions per tick, rules alone", "any", series("callgrind", "core_ir_per_tick"), none(), "", "",
                Goal::None, 0);
            const auto bt = [](const char* name) {
                const auto v = benchmarkTime(name);
                return v ? Series{v} : Series{};
            };
            row("Wall time per spin tick in-process (offscreen, 1×)", "idle", bt("spinTick/app"), bt("spinTick/blui"),
                "BL-UI", "µs", Goal::None, 0);
            row("Instructions of a start-up, to first frame and exit (callgrind, Xvfb)", "any",
                map(series("ir", "app_startup_ir"), millions), map(series("ir", "blqt_startup_ir"), millions), "BL-Qt",
                "M", Goal::None, 0);
            row("Peak RSS at first frame", "idle", series("idle/startup", "app_rss_peak_kb"),
                series("idle/startup", "blqt_rss_peak_kb"), "BL-Qt", "KiB", Goal::AtMost, 1.1);
            row("USS at first frame", "idle", series("idle/startup", "app_uss_kb"),
                series("idle/startup", "blqt_uss_kb"), "BL-Qt", "KiB", Goal::None, 0);
        }
    }
    // No session bus and no usable HOME, as under a bare service manager: the program must start
    // in the time it takes where a bus is there, and leave no bus behind; BL-Qt shows what plain
    // Qt does there.
    row("Start-up with no session bus (Xvfb, HOME missing)", "idle", series("nobus", "nobus_app_startup_ms"),
        series("nobus", "withbus_app_startup_ms"), "with a bus", "ms", Goal::AtMost, 1.25);
    row("Processes left by a start-up with no session bus", "idle", series("nobus", "nobus_home_app_processes_left"),
        series("nobus", "nobus_home_blqt_processes_left"), "BL-Qt", "", Goal::Equal, 0);
    // Growth: slopes over the games after the first tenth, with the slope's standard error (the
    // noise floor) in the baseline column. One chunk lost every game would be 32 bytes or more.
    const auto games = series("growth", "games");
    row("Heap growth per game (" + (games.empty() || !games[0] ? std::string("n/a") : format(*games[0])) + " games)",
        "any", series("growth", "heap_b_per_game_slope"), series("growth", "heap_b_per_game_slope_se"), "noise floor ±",
        "B", Goal::Below, 1.0);
    row("RSS growth per 1000 games", "any", series("growth", "rss_kb_per_1000_games_slope"),
        series("growth", "rss_kb_per_1000_games_slope_se"), "noise floor ±", "KiB", Goal::None, 0);

    std::printf("\n%d of %d goals hold in every run.", g_held, g_goals);
    if (!g_missed.empty()) {
        std::printf(" Missed:");
        for (std::size_t i = 0; i < g_missed.size(); ++i)
            std::printf("%s %s", i ? ";" : "", g_missed[i].c_str());
        std::printf(".");
    }
    std::printf("\n");
    return 0;
}
