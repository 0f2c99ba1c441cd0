// bench_report: turns the probes' key=value files into the README's table of ratios.
//   bench_report RESULTS_DIR
// RESULTS_DIR holds machine.txt, growth.txt, callgrind.txt, ticks.csv (Google Benchmark's csv)
// and, for each of idle/ and load/, the files app, ui, service, sleep, rest_app, rest_qt and
// startup (.txt). Prints a markdown table: our figure, the baseline's, their ratio, the goal and
// whether it holds, then how many goals hold. A figure that is missing shows as n/a.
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

enum class Goal { None, AtMost, Equal };

// One row. With Goal::AtMost the ratio ours/baseline must not exceed limit; with Goal::Equal
// our figure itself must equal limit (a count), and the baseline column is informative.
// A floor: below it both figures are the harness's own noise (at rest, the one wake-up of the
// thread that takes the figures costs about that much), so a ratio of them means nothing and
// the goal holds when ours is under the floor too.
void row(const std::string& figure, const std::string& when, std::optional<double> ours,
         std::optional<double> base, const std::string& baseName, const std::string& unit, Goal goal,
         double limit, const std::string& goalText = "", double floor = 0)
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
        } else if (goal == Goal::Equal && ours) {
            known = true;
            ok = *ours == limit;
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

std::optional<double> minus(std::optional<double> a, std::optional<double> b)
{
    return a && b ? std::optional<double>(*a - *b) : std::nullopt;
}

} // namespace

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
    std::printf("| Figure | When | ぽてまる | Baseline | Ratio | Goal | Holds |\n");
    std::printf("|---|---|---|---|---|---|---|\n");

    for (const std::string when : {"idle", "load"}) {
        const std::string app = when + "/app";
        const std::string ui = when + "/ui";
        const bool idle = when == "idle";
        row("Tick lateness p50", when, value(app, "late_p50_us"), value(ui, "late_p50_us"), "BL-UI", "µs",
            Goal::AtMost, 0.25);
        row("Tick lateness p99", when, value(app, "late_p99_us"), value(ui, "late_p99_us"), "BL-UI", "µs",
            Goal::AtMost, idle ? 0.8 : 1.0);
        row("Tick lateness max", when, value(app, "late_max_us"), value(ui, "late_max_us"), "BL-UI", "µs",
            Goal::None, 0);
        row("Ticks a whole period late", when, value(app, "period_late_ticks"), value(ui, "period_late_ticks"),
            "BL-UI", "", idle ? Goal::Equal : Goal::None, 0);
        row("Catch-up ticks (< ½ period apart)", when, value(app, "burst_ticks"), value(ui, "burst_ticks"), "BL-UI",
            "", Goal::Equal, 0);
        row("Bare service lateness p50", when, value(when + "/service", "late_p50_us"),
            value(when + "/sleep", "late_p50_us"), "BL-sleep", "µs", Goal::None, 0);
        row("Bare service lateness p99", when, value(when + "/service", "late_p99_us"),
            value(when + "/sleep", "late_p99_us"), "BL-sleep", "µs", Goal::None, 0);
        row("Drift after 1000 ticks", when, absolute(value(app, "drift_us")),
            absolute(value(when + "/sleep", "drift_us")), "BL-sleep", "µs", Goal::AtMost, 0.005);
        // The least-squares slope of the grid error, over 1000 ticks: what the run accumulates.
        row("Drift accumulated (slope × 1000 ticks)", when, absolute(times(value(app, "drift_slope_ns_per_tick"), 1.0)),
            absolute(value(when + "/sleep", "drift_slope_ns_per_tick")), "BL-sleep", "µs", Goal::AtMost, 0.005);
        row("Bare service drift after 1000 ticks", when, absolute(value(when + "/service", "drift_us")),
            absolute(value(when + "/sleep", "drift_us")), "BL-sleep", "µs", Goal::None, 0);
        row("Tick to screen p50", when, value(app, "screen_p50_us"), value(ui, "screen_p50_us"), "BL-UI", "µs",
            Goal::AtMost, 0.5);
        row("Tick to screen p99", when, value(app, "screen_p99_us"), value(ui, "screen_p99_us"), "BL-UI", "µs",
            Goal::AtMost, 1.0);
        row("Deadline to screen p50", when, value(app, "due_screen_p50_us"), value(ui, "due_screen_p50_us"), "BL-UI",
            "µs", Goal::None, 0);
        row("Deadline to screen p99", when, value(app, "due_screen_p99_us"), value(ui, "due_screen_p99_us"), "BL-UI",
            "µs", Goal::None, 0);
        row("CPU over 10 s spinning", when, value(app, "cpu_10s_ms"), value(ui, "cpu_10s_ms"), "BL-UI", "ms",
            Goal::AtMost, 1.1);
        row("CPU over 10 s at rest", when, value(when + "/rest_app", "rest_cpu_10s_ms"),
            value(when + "/rest_qt", "rest_cpu_10s_ms"), "BL-Qt", "ms", Goal::AtMost, 1.0,
            "≤ 1 × (or < 0.2 ms)", 0.2);
        row("GUI-thread wake-ups over 10 s at rest", when, value(when + "/rest_app", "rest_gui_wakeups"),
            value(when + "/rest_qt", "rest_gui_wakeups"), "BL-Qt", "", Goal::None, 0);
        row("Timer-thread wake-ups over 10 s at rest", when, value(when + "/rest_app", "rest_service_wakeups"),
            std::nullopt, "", "", Goal::Equal, 0);
        row("Start-up to first frame (Xvfb, warm)", when, value(when + "/startup", "app_startup_ms"),
            value(when + "/startup", "blqt_startup_ms"), "BL-Qt", "ms", Goal::AtMost, 1.1);
        if (idle) {
            row("Instructions per spin tick (callgrind)", "any", value("callgrind", "app_ir_per_tick"),
                value("callgrind", "ui_ir_per_tick"), "BL-UI", "", Goal::None, 0);
            row("Instructions per tick, rules alone", "any", value("callgrind", "core_ir_per_tick"), std::nullopt, "",
                "", Goal::None, 0);
            row("Wall time per spin tick in-process", "idle", benchmarkTime("spinTick/app"),
                benchmarkTime("spinTick/blui"), "BL-UI", "µs", Goal::None, 0);
            row("Peak RSS at first frame", "idle", value("idle/startup", "app_rss_peak_kb"),
                value("idle/startup", "blqt_rss_peak_kb"), "BL-Qt", "KiB", Goal::None, 0);
            row("PSS at first frame", "idle", value("idle/startup", "app_pss_kb"), value("idle/startup", "blqt_pss_kb"),
                "BL-Qt", "KiB", Goal::AtMost, 1.15);
        }
    }
    row("RSS after 10 000 games vs after 10", "any", value("growth", "rss_end_kb"), value("growth", "rss_10_kb"),
        "after 10", "KiB", Goal::AtMost, 1.0);
    row("RSS after 10 000 games vs after 1000", "any", value("growth", "rss_end_kb"), value("growth", "rss_1000_kb"),
        "after 1000", "KiB", Goal::AtMost, 1.0);
    row("Heap in use, games 1000 → 10 000, per game", "any",
        times(minus(value("growth", "heap_end_b"), value("growth", "heap_1000_b")), 1.0 / 9000), std::nullopt, "",
        "B", Goal::None, 0);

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
