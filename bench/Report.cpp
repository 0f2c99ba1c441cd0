// bench_report: turns the probes' key=value files into the README's table of ratios.
//   bench_report RESULTS_DIR
// RESULTS_DIR holds machine.txt, growth.txt, callgrind.txt, nobus.txt, ticks.csv (Google Benchmark's csv)
// and, for each of idle/ and load/, the files app, ui, server_app, server_ui, service, sleep,
// rest_app, rest_qt and startup (.txt). Prints a markdown table: our figure, the baseline's,
// their ratio, the goal and whether it holds, then how many goals hold. A figure that is missing
// shows as n/a; a goal whose figure is missing does not hold. A probe that ran with a planted
// fault (BENCH_FAULT) is named above the table: such a run is a test of the suite, not a
// measurement.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Figures = std::map<std::string, std::string>;

std::string g_dir;
std::map<std::string, Figures> g_files;

const Figures& file(const std::string& name)
{
    auto it = g_files.find(name);
    if (it != g_files.end())
        return it->second;
    Figures figures;
    std::ifstream in(g_dir + "/" + name + ".txt");
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            figures[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return g_files[name] = std::move(figures);
}

std::optional<double> value(const std::string& name, const std::string& key)
{
    const Figures& f = file(name);
    const auto it = f.find(key);
    if (it == f.end())
        return std::nullopt;
    try {
        return std::stod(it->second);
    } catch (const std::exception&) {
        return std::nullopt;
    }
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

std::string format(std::optional<double> v, const std::string& unit)
{
    if (!v)
        return "n/a";
    char text[64];
    const double a = std::fabs(*v);
    if (a != 0 && a < 10)
        std::snprintf(text, sizeof text, "%.2f", *v);
    else if (a < 1000)
        std::snprintf(text, sizeof text, "%.1f", *v);
    else
        std::snprintf(text, sizeof text, "%.0f", *v);
    return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

int g_goals = 0;
int g_held = 0;
std::vector<std::string> g_missed;

enum class Goal { None, AtMost, Equal, Below };

// One row. With Goal::AtMost the ratio ours/baseline must not exceed limit; with Goal::Equal
// our figure itself must equal limit (a count) and with Goal::Below it must not exceed limit,
// and the baseline column is informative.
// A floor: below it both figures are the harness's own noise (at rest, the one wake-up of the
// thread that takes the figures costs about that much), so a ratio of them means nothing and
// the goal holds when ours is under the floor too.
void row(const std::string& figure, const std::string& when, std::optional<double> ours, std::optional<double> base,
         const std::string& baseName, const std::string& unit, Goal goal, double limit,
         const std::string& goalText = "", double floor = 0)
{
    std::optional<double> ratio;
    if (ours && base && *base != 0)
        ratio = *ours / *base;
    else if (ours && base && *base == 0 && *ours == 0)
        ratio = 1.0;
    std::string holds = "";
    if (goal != Goal::None) {
        ++g_goals;
        bool ok = false;
        bool known = false;
        if (goal == Goal::AtMost && ratio) {
            known = true;
            ok = *ratio <= limit || (floor > 0 && *ours <= floor);
        } else if (goal == Goal::AtMost && ours && floor > 0 && *ours <= floor) {
            known = true;
            ok = true;
        } else if (goal == Goal::AtMost && ours && base && *base == 0) {
            known = true;  // some against none: no ratio, and more than the baseline
            ok = false;
        } else if (goal == Goal::Equal && ours) {
            known = true;
            ok = *ours == limit;
        } else if (goal == Goal::Below && ours) {
            known = true;
            ok = *ours <= limit;
        }
        holds = !known ? "?" : ok ? "yes" : "**no**";
        if (known && ok)
            ++g_held;
        else
            g_missed.push_back(figure + " (" + when + ")");
    }
    std::string goalColumn = goalText;
    if (goalColumn.empty()) {
        char text[32];
        if (goal == Goal::AtMost)
            std::snprintf(text, sizeof text, "≤ %.3g ×", limit);
        else if (goal == Goal::Equal)
            std::snprintf(text, sizeof text, "= %.3g", limit);
        else if (goal == Goal::Below)
            std::snprintf(text, sizeof text, "≤ %.3g", limit);
        else
            std::snprintf(text, sizeof text, "—");
        goalColumn = text;
    }
    const std::string baseColumn = base ? format(base, unit) + " (" + baseName + ")" : baseName.empty() ? "—" : "n/a";
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", figure.c_str(), when.c_str(), format(ours, unit).c_str(),
                baseColumn.c_str(), ratio ? format(ratio, "").c_str() : "—", goalColumn.c_str(), holds.c_str());
}

std::optional<double> absolute(std::optional<double> v)
{
    return v ? std::optional<double>(std::fabs(*v)) : std::nullopt;
}

std::optional<double> times(std::optional<double> v, double k)
{
    return v ? std::optional<double>(*v * k) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_report RESULTS_DIR\n");
        return 2;
    }
    g_dir = argv[1];
    const Figures& machine = file("machine");
    const auto m = [&](const char* key) {
        const auto it = machine.find(key);
        return it == machine.end() ? std::string("?") : it->second;
    };
    std::printf("Machine: %s, %s cores (nproc), Linux %s, Qt %s; %s; loaded = %s busy threads beside it.\n\n",
                m("cpu").c_str(), m("nproc").c_str(), m("kernel").c_str(), m("qt").c_str(), m("date").c_str(),
                m("load_threads").c_str());
    const auto nameFault = [](const std::string& name, const char* key) {
        const auto it = file(name).find(key);
        if (it != file(name).end())
            std::printf("**Planted fault `%s` in %s: this run tests the suite, it measures nothing.**\n\n",
                        it->second.c_str(), name.c_str());
    };
    for (const std::string when : {"idle/", "load/"}) {
        for (const char* probe : {"app", "ui", "service", "rest_app", "rest_qt", "startup"})
            nameFault(when + probe, "fault");
    }
    nameFault("growth", "fault");
    nameFault("callgrind", "fault");
    nameFault("nobus", "nobus_fault");  // the no-bus runs prefix each key with the run's name
    std::printf("| Figure | When | ぽてまる | Baseline | Ratio | Goal | Holds |\n");
    std::printf("|---|---|---|---|---|---|---|\n");

    for (const std::string when : {"idle", "load"}) {
        const std::string app = when + "/app";
        const std::string ui = when + "/ui";
        const std::string sapp = when + "/server_app";
        const std::string sui = when + "/server_ui";
        const bool idle = when == "idle";
        // What the player sees: frames as the X server received them, read from another process.
        row("Frame interval deviation at the server p50", when, value(sapp, "server_dev_p50_us"),
            value(sui, "server_dev_p50_us"), "BL-UI", "µs", Goal::AtMost, 0.5);
        row("Frame interval deviation at the server p99", when, value(sapp, "server_dev_p99_us"),
            value(sui, "server_dev_p99_us"), "BL-UI", "µs", Goal::AtMost, 0.8);
        row("Frames at the server", when, value(sapp, "server_frames"), value(sui, "server_frames"), "BL-UI", "",
            Goal::None, 0);
        row("Missed frames at the server", when, value(sapp, "server_missed"), value(sui, "server_missed"), "BL-UI", "",
            idle ? Goal::Equal : Goal::AtMost, idle ? 0 : 1.0);
        row("Doubled frames at the server", when, value(sapp, "server_doubled"), value(sui, "server_doubled"), "BL-UI",
            "", idle ? Goal::Equal : Goal::AtMost, idle ? 0 : 1.0);
        row("Deadline to the server p50", when, value(sapp, "server_due_p50_us"), value(sui, "server_due_p50_us"),
            "BL-UI", "µs", Goal::AtMost, 0.5);
        row("Deadline to the server p99", when, value(sapp, "server_due_p99_us"), value(sui, "server_due_p99_us"),
            "BL-UI", "µs", Goal::None, 0);
        // Where the reels are drawn: the end of each repaint that shows a new tick.
        row("Missed frames where drawn", when, value(app, "paint_missed"), value(ui, "paint_missed"), "BL-UI", "",
            idle ? Goal::Equal : Goal::AtMost, idle ? 0 : 1.0);
        row("Doubled frames where drawn", when, value(app, "paint_doubled"), value(ui, "paint_doubled"), "BL-UI", "",
            idle ? Goal::Equal : Goal::AtMost, idle ? 0 : 1.0);
        row("Deadline to repaint end p50", when, value(app, "due_screen_p50_us"), value(ui, "due_screen_p50_us"),
            "BL-UI", "µs", Goal::None, 0);
        row("Deadline to repaint end p99", when, value(app, "due_screen_p99_us"), value(ui, "due_screen_p99_us"),
            "BL-UI", "µs", Goal::None, 0);
        row("Wake-up to repaint end p50", when, value(app, "screen_p50_us"), value(ui, "screen_p50_us"), "BL-UI", "µs",
            Goal::None, 0);
        // The tick itself, on the thread the timer wakes.
        row("Tick lateness behind the grid p50", when, value(app, "late_p50_us"), value(ui, "late_p50_us"), "BL-UI",
            "µs", Goal::AtMost, 0.25);
        row("Tick lateness behind the grid p99", when, value(app, "late_p99_us"), value(ui, "late_p99_us"), "BL-UI",
            "µs", Goal::AtMost, idle ? 0.8 : 1.0);
        row("Tick lateness behind the grid max", when, value(app, "late_max_us"), value(ui, "late_max_us"), "BL-UI",
            "µs", Goal::None, 0);
        row("Deadlines with no tick", when, value(app, "missed"), value(ui, "missed"), "BL-UI", "",
            idle ? Goal::Equal : Goal::AtMost, idle ? 0 : 1.0);
        row("Catch-up ticks (two in one period)", when, value(app, "doubled"), value(ui, "doubled"), "BL-UI", "",
            idle ? Goal::Equal : Goal::AtMost, idle ? 0 : 1.0);
        // Drift: the least-squares slope of the lateness over the run, times 1000 ticks. Below
        // 1 ms per 1000 ticks (1 µs a tick) it is the lateness's own scatter, not a creep.
        const auto drift
            = [&](const std::string& name) { return absolute(times(value(name, "drift_slope_ns_per_tick"), 1.0)); };
        row("Drift (slope × 1000 ticks)", when, drift(app), drift(ui), "BL-UI", "µs", Goal::AtMost, 1.0,
            "≤ 1 × (or < 1 ms)", 1000);
        row("Drift (slope × 1000 ticks)", when, drift(app), drift(when + "/sleep"), "BL-sleep", "µs", Goal::AtMost,
            0.005);
        row("Drift of the frames where drawn (slope × 1000)", when,
            absolute(value(app, "paint_drift_slope_ns_per_tick")), absolute(value(ui, "paint_drift_slope_ns_per_tick")),
            "BL-UI", "µs", Goal::None, 0);
        row("Bare service lateness p50", when, value(when + "/service", "late_p50_us"),
            value(when + "/sleep", "late_p50_us"), "BL-sleep", "µs", Goal::None, 0);
        row("Bare service lateness p99", when, value(when + "/service", "late_p99_us"),
            value(when + "/sleep", "late_p99_us"), "BL-sleep", "µs", Goal::None, 0);
        row("Bare service deadlines with no tick", when, value(when + "/service", "missed"),
            value(when + "/sleep", "missed"), "BL-sleep", "", Goal::None, 0);
        row("Bare service drift (slope × 1000 ticks)", when, drift(when + "/service"), drift(when + "/sleep"),
            "BL-sleep", "µs", Goal::AtMost, 0.005);
        row("CPU over 10 s spinning (Xvfb)", when, value(app, "cpu_10s_ms"), value(ui, "cpu_10s_ms"), "BL-UI", "ms",
            Goal::AtMost, 1.05);
        row("CPU over 10 s at rest", when, value(when + "/rest_app", "rest_cpu_10s_ms"),
            value(when + "/rest_qt", "rest_cpu_10s_ms"), "BL-Qt", "ms", Goal::AtMost, 1.0, "≤ 1 × (or < 0.2 ms)", 0.2);
        row("GUI-thread wake-ups over 10 s at rest", when, value(when + "/rest_app", "rest_gui_wakeups"),
            value(when + "/rest_qt", "rest_gui_wakeups"), "BL-Qt", "", Goal::None, 0);
        row("Timer-thread wake-ups over 10 s at rest", when, value(when + "/rest_app", "rest_service_wakeups"),
            std::nullopt, "", "", Goal::Equal, 0);
        row("Start-up to first frame (Xvfb, warm)", when, value(when + "/startup", "app_startup_ms"),
            value(when + "/startup", "blqt_startup_ms"), "BL-Qt", "ms", idle ? Goal::AtMost : Goal::None, 1.05);
        if (idle) {
            row("Instructions per spin tick (callgrind)", "any", value("callgrind", "app_ir_per_tick"),
                value("callgrind", "ui_ir_per_tick"), "BL-UI", "", Goal::AtMost, 1.0);
            row("Instructions per tick, rules alone", "any", value("callgrind", "core_ir_per_tick"), std::nullopt, "",
                "", Goal::None, 0);
            row("Wall time per spin tick in-process", "idle", benchmarkTime("spinTick/app"),
                benchmarkTime("spinTick/blui"), "BL-UI", "µs", Goal::None, 0);
            row("Peak RSS at first frame", "idle", value("idle/startup", "app_rss_peak_kb"),
                value("idle/startup", "blqt_rss_peak_kb"), "BL-Qt", "KiB", Goal::AtMost, 1.1);
            row("USS at first frame", "idle", value("idle/startup", "app_uss_kb"), value("idle/startup", "blqt_uss_kb"),
                "BL-Qt", "KiB", Goal::None, 0);
        }
    }
    // No session bus and no usable HOME, as under a bare service manager: the program must start
    // in the time it takes where a bus is there, and leave no bus behind; BL-Qt shows what plain
    // Qt does there.
    row("Start-up with no session bus (Xvfb, HOME missing)", "idle", value("nobus", "nobus_app_startup_ms"),
        value("nobus", "withbus_app_startup_ms"), "with a bus", "ms", Goal::AtMost, 1.25);
    row("Processes left by a start-up with no session bus", "idle", value("nobus", "nobus_home_app_processes_left"),
        value("nobus", "nobus_home_blqt_processes_left"), "BL-Qt", "", Goal::Equal, 0);
    // Growth: slopes over the games after the first tenth, with the slope's standard error (the
    // noise floor) in the baseline column. One chunk lost every game would be 32 bytes or more.
    const auto noise = value("growth", "heap_b_per_game_slope_se");
    row("Heap growth per game (" + format(value("growth", "games"), "") + " games)", "any",
        value("growth", "heap_b_per_game_slope"), noise, "noise floor ±", "B", Goal::Below, 1.0);
    row("RSS growth per 1000 games", "any", value("growth", "rss_kb_per_1000_games_slope"),
        value("growth", "rss_kb_per_1000_games_slope_se"), "noise floor ±", "KiB", Goal::None, 0);

    std::printf("\n%d of %d goals hold.", g_held, g_goals);
    if (!g_missed.empty()) {
        std::printf(" Missed:");
        for (std::size_t i = 0; i < g_missed.size(); ++i)
            std::printf("%s %s", i ? ";" : "", g_missed[i].c_str());
        std::printf(".");
    }
    std::printf("\n");
    return 0;
}
