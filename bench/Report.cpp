// bench_report: turns the probes' key=value files into the table of goals.
//   bench_report RESULTS_DIR
// RESULTS_DIR holds machine.txt and the runs: run1/, run2/, ... each with ir.txt (instructions per
// tick at each zoom, the process's and its X server's, and of a start-up, ours twice and BL-UI's)
// and idle/ with the start-ups (startup), the spinning windows at each zoom Z (app.zZ, twin.zZ, ui.zZ, each with its own X
// server's CPU, and server_app.zZ, server_twin.zZ, server_ui.zZ as that server saw them), BL-floor twice beside them (floor.zZ,
// floor2.zZ), the rest windows beside the run (rest_app, rest_qt) and the 1x set alone
// (alone_app, alone_twin, alone_ui), all .txt; each window's figures with how busy its cores were
// with other work (other_work_pct), and a run whose window had more than machine.txt allows
// (other_work_max_pct) left out of the rows that read it. A directory with no runs is read as one run (the
// suite's own fault tests write one).
//
// Each figure is the median over the runs, with its range; a ratio is taken run by run, ours
// against the yardstick that ran beside it. Each goal row is followed by its A/A row: the same
// measurement of two copies of one program side by side (the program and its twin; for the
// lateness, BL-floor and a second BL-floor). A goal holds when it holds in every run; where it
// does not, but every run's figure lies within what the A/A spread allows (the limit times the
// largest A/A ratio either way, or the limit plus the largest A/A difference), the verdict is
// "inside the noise", which is not a miss. A goal whose figure is missing does not hold. A probe
// that ran with a planted fault (BENCH_FAULT) is named above the table: such a run is a test of
// the suite, not a measurement.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Figures = std::map<std::string, std::string>;

std::string g_dir;
std::vector<std::string> g_runs;  // the run folders, or just the results folder
std::map<std::string, Figures> g_files;
// The most other work, in percent of one core, that a probe's window may have shared its cores
// with (machine.txt); below zero, none is dropped.
double g_otherMax = -1;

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

// What a run reads whose window shared its cores with more other work than g_otherMax: every row
// it is part of leaves that run out (see row()).
constexpr double kShared = std::numeric_limits<double>::quiet_NaN();
bool isShared(const std::optional<double>& v) { return v && std::isnan(*v); }

// The figure in every run; a file no run has is read once from the results folder itself
// (start-up, growth: figures that are medians of their own).
Series series(const std::string& name, const std::string& key)
{
    Series s;
    bool any = false;
    for (const std::string& run : g_runs) {
        const Figures& f = fileAt(run + "/" + name);
        const auto other = number(f, "other_work_pct");
        s.push_back(g_otherMax >= 0 && other && *other > g_otherMax ? kShared : number(f, key));
        any = any || !f.empty();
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

double millions(double v) { return v / 1e6; }
double ident(double v) { return v; }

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
int g_noise = 0;
std::vector<std::string> g_missed;

// AtMost: ours/yardstick at most limit in every run. Plus: ours at most the yardstick + limit in
// every run. Equal: our figure itself equal to limit in every run (the yardstick column is
// informative). None: no goal; the row explains one.
enum class Goal { None, AtMost, Plus, Equal };

struct Floor {
    double value = 0;  // 0: none
};

// The A/A pair of a goal row: the same measurement of one program twice, side by side.
struct AA {
    Series first;
    Series second;
    std::string name;  // what ran twice
};

const std::optional<double>& at(const Series& s, std::size_t i)
{
    static const std::optional<double> missing;
    return s.size() == 1 ? s[0] : i < s.size() ? s[i] : missing;
}

// How far the A/A pair reads apart by itself, over every run: the largest ratio either way, or
// the largest difference. None where a run lacks it.
std::optional<double> aaSpread(const AA& aa, bool plus)
{
    if (aa.first.empty() || aa.second.empty())
        return std::nullopt;
    double widest = plus ? 0.0 : 1.0;
    for (std::size_t i = 0; i < std::max(aa.first.size(), aa.second.size()); ++i) {
        const auto& a = at(aa.first, i);
        const auto& b = at(aa.second, i);
        if (!a || !b)
            return std::nullopt;
        if (plus) {
            widest = std::max(widest, std::fabs(*a - *b));
        } else {
            if (*a == 0 && *b == 0)
                continue;
            if (*a == 0 || *b == 0)
                return std::nullopt;
            widest = std::max({widest, *a / *b, *b / *a});
        }
    }
    return widest;
}

void printRow(const std::string& figure, const std::string& when, const std::string& runs, const Series& ours,
              const Series& base, const std::string& baseName, const std::string& unit, bool plus,
              const std::string& goalColumn, const std::string& verdict)
{
    const Series ratio = pairwise(
        ours, base, [plus](double o, double b) { return plus ? std::optional<double>(o - b) : ratioOf(o, b); });
    const auto b = spread(base);
    const std::string baseColumn = b ? format(b, unit) + " (" + baseName + ")" : baseName.empty() ? "—" : "n/a";
    const auto r = spread(ratio);
    std::string ratioColumn = r ? format(r, "") : "—";
    if (r && plus)
        ratioColumn = (r->median >= 0 ? "+" : "") + ratioColumn;
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", figure.c_str(), when.c_str(), runs.c_str(),
                format(spread(ours), unit).c_str(), baseColumn.c_str(), ratioColumn.c_str(), goalColumn.c_str(),
                verdict.c_str());
}

// The runs a row keeps: a run in which any of its figures' windows shared the cores is left out
// of all of them, so that what is compared still ran side by side. Returns the Runs column.
std::string dropShared(std::vector<Series*> all)
{
    const std::size_t runs = g_runs.size();
    std::vector<bool> shared(runs, false);
    for (const Series* s : all)
        for (std::size_t i = 0; s->size() == runs && i < runs; ++i)
            shared[i] = shared[i] || isShared((*s)[i]);
    const auto dropped = static_cast<std::size_t>(std::count(shared.begin(), shared.end(), true));
    if (dropped == 0)
        return std::to_string(runs);
    for (Series* s : all) {
        if (s->size() != runs)
            continue;  // one figure standing for every run, or none
        Series kept;
        for (std::size_t i = 0; i < runs; ++i)
            if (!shared[i])
                kept.push_back((*s)[i]);
        *s = kept;
    }
    return std::to_string(runs - dropped) + " (" + std::to_string(dropped) + " dropped)";
}

// One row, and its A/A row beneath it where one is given. A floor, where one is given: below it
// both figures are the harness's own noise, so a ratio of them means nothing, and a run where
// ours is under the floor holds whatever the ratio; the goal column names the floor and the
// verdict says when it decided.
void row(const std::string& figure, const std::string& when, Series ours, Series base, const std::string& baseName,
         const std::string& unit, Goal goal, double limit, AA aa = {}, Floor floor = {})
{
    const std::string runs = dropShared({&ours, &base, &aa.first, &aa.second});
    const bool plus = goal == Goal::Plus;
    std::string verdict;
    if (goal != Goal::None) {
        ++g_goals;
        const auto noise = aaSpread(aa, plus);
        bool known = !ours.empty();
        bool ok = known;
        bool inNoise = known;
        bool byFloor = false;
        for (std::size_t i = 0; known && i < ours.size(); ++i) {
            if (!ours[i]) {
                known = false;
                break;
            }
            const double o = *ours[i];
            if (goal == Goal::Equal) {
                ok = ok && o == limit;
                inNoise = false;
                continue;
            }
            const auto& b = at(base, i);
            if (!b) {
                known = false;
                break;
            }
            const auto r = plus ? std::optional<double>(o - *b) : ratioOf(o, *b);
            bool runOk = r && *r <= limit;
            if (!runOk && floor.value > 0 && o <= floor.value) {
                runOk = true;
                byFloor = true;
            }
            ok = ok && runOk;
            const bool runInNoise = runOk || (r && noise && *r <= (plus ? limit + *noise : limit * *noise));
            inNoise = inNoise && runInNoise;
        }
        if (known && ok) {
            verdict = byFloor ? "yes, by the floor" : "yes";
            ++g_held;
        } else if (known && inNoise) {
            verdict = "inside the noise";
            ++g_noise;
        } else {
            verdict = !known ? "?" : "**no**";
            g_missed.push_back(figure + " (" + when + ")");
        }
    }
    char text[64];
    switch (goal) {
    case Goal::AtMost: std::snprintf(text, sizeof text, "≤ %.3g ×", limit); break;
    case Goal::Plus: std::snprintf(text, sizeof text, "≤ yardstick + %.3g", limit); break;
    case Goal::Equal: std::snprintf(text, sizeof text, "= %.3g", limit); break;
    case Goal::None: std::snprintf(text, sizeof text, "—"); break;
    }
    std::string goalColumn = text;
    if (floor.value > 0)
        goalColumn += " (or ours ≤ " + format(floor.value) + " " + unit + ": floor)";
    printRow(figure, when, runs, ours, base, baseName, unit, plus, goalColumn, verdict);
    if (!aa.name.empty())
        printRow("↳ A/A", when, runs, aa.first, aa.second, aa.name + ", twice", unit, plus, "—", "");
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
    if (const auto max = number(machine, "other_work_max_pct"))
        g_otherMax = *max;
    std::printf("Machine: %s, %s; %s cores (nproc), Linux %s, Qt %s; %s; load average before the run: %s. "
                "Each figure: the median of %zu interleaved run(s) [its range]",
                m("os").c_str(), m("cpu").c_str(), m("nproc").c_str(), m("kernel").c_str(), m("qt").c_str(),
                m("date").c_str(), m("loadavg").c_str(), g_runs.size());
    if (g_otherMax >= 0)
        std::printf("; a run is left out of a row where, in one of its windows, other work took more than %s %% "
                    "of one core of cores %s (Runs: those kept)",
                    format(g_otherMax).c_str(), m("cpus").c_str());
    std::printf(".\n\n");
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
    };
    for (int z = 1; z <= 4; ++z)
        nameFault("idle/app.z" + std::to_string(z), "fault");
    for (const char* probe : {"rest_app", "startup"})
        nameFault(std::string("idle/") + probe, "fault");
    nameFault("ir", "fault");
    std::printf("| Figure | When | Runs | ぽてまる | Yardstick | Ratio | Goal | Verdict |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");

    for (int z = 1; z <= 4; ++z) {
        const std::string zs = std::to_string(z);
        const std::string when = zs + "×";
        const std::string app = "idle/app.z" + zs;
        const std::string ui = "idle/ui.z" + zs;
        const std::string floor = "idle/floor.z" + zs;
        const std::string floor2 = "idle/floor2.z" + zs;
        if (!present(app) && !present(ui))
            continue;
        const auto spinning = [&](const std::string& figure, const std::string& prefix, const std::string& key,
                                  const std::string& unit, double limit) {
            row(figure, when, series(prefix + "app.z" + zs, key), series(prefix + "ui.z" + zs, key), "BL-UI", unit,
                Goal::AtMost, limit,
                AA{series(prefix + "app.z" + zs, key), series(prefix + "twin.z" + zs, key), "ぽてまる"});
        };
        // What spinning costs, and what the player sees of it: the frame as the X server got it,
        // read from another process, from the same point on both sides, the deadline.
        spinning("CPU over 10 s spinning, the process and its X server", "idle/", "with_server_cpu_10s_ms", "ms",
                 1.0);
        row("↳ of it the X server's", when, series(app, "server_cpu_10s_ms"), series(ui, "server_cpu_10s_ms"), "BL-UI",
            "ms", Goal::None, 0);
        // Both under callgrind over the same drawn ticks: the process, every thread, and its X server.
        const std::string ir = "_z" + zs + "_ir_per_tick";
        row("Instructions per tick, the process and its X server (callgrind)", when, series("ir", "app" + ir),
            series("ir", "ui" + ir), "BL-UI", "", Goal::AtMost, 1.0,
            AA{series("ir", "app" + ir), series("ir", "twin" + ir), "ぽてまる"});
        for (const auto& [share, key] : {std::pair{"process's", "_client"}, std::pair{"X server's", "_server"}}) {
            const std::string k = "_z" + zs + key + "_ir_per_tick";
            row(std::string("↳ of it the ") + share, when, series("ir", "app" + k), series("ir", "ui" + k), "BL-UI",
                "", Goal::None, 0);
        }
        spinning("Deadline to the frame at the X server p50", "idle/server_", "server_due_p50_us", "µs", 1.0);
        // The tick's wake-up on the thread the timer wakes, against the kernel's own floor beside
        // it; the floor's A/A is a second floor in the same seconds.
        for (const char* p : {"p50", "p99"})
            row(std::string("Tick lateness behind the grid ") + p, when, series(app, std::string("late_") + p + "_us"),
                series(floor, std::string("late_") + p + "_us"), "BL-floor", "µs", Goal::AtMost, 1.0,
                AA{series(floor, std::string("late_") + p + "_us"), series(floor2, std::string("late_") + p + "_us"),
                   "BL-floor"});
    }
    // The 1x set alone on one processor, the X server on another, as on a desktop.
    if (present("idle/alone_app") || present("idle/alone_ui"))
        row("Wake-ups per tick, whole process", "1×, X server on a core of its own",
            series("idle/alone_app", "wakeups_per_tick"), series("idle/alone_ui", "wakeups_per_tick"), "BL-UI", "",
            Goal::Plus, 1.0,
            AA{series("idle/alone_app", "wakeups_per_tick"), series("idle/alone_twin", "wakeups_per_tick"),
               "ぽてまる"});
    // Start-up against BL-UI's window: a main window with the same menu.
    const auto startup = [&](const std::string& figure, const std::string& file, const std::string& key,
                             const std::string& unit, double (*scale)(double)) {
        row(figure, "start-up", map(series(file, "app_" + key), scale), map(series(file, "blqt_" + key), scale),
            "BL-UI's window", unit, Goal::AtMost, 1.1,
            AA{map(series(file, "app_" + key), scale), map(series(file, "twin_" + key), scale), "ぽてまる"});
    };
    startup("Start-up to first frame (warm, median of its runs)", "idle/startup", "startup_ms", "ms", ident);
    startup("Instructions of a start-up, to first frame and exit (callgrind)", "ir", "startup_ir", "M", millions);
    startup("Peak RSS at first frame", "idle/startup", "rss_peak_kb", "KiB", ident);
    // At rest, a minute after a game: nothing of ours wakes, and the CPU is what BL-UI's window
    // takes. The wake-ups are those of the whole window read, the CPU per 10 s of it.
    const auto restAfter = spread(series("idle/rest_app", "rest_after_s"));
    const std::string rest = restAfter ? std::to_string(std::lround(restAfter->median)) + " s after a game"
                                       : std::string("after a game");
    row("CPU at rest, per 10 s", rest, series("idle/rest_app", "rest_cpu_10s_ms"),
        series("idle/rest_qt", "rest_cpu_10s_ms"), "BL-UI's window", "ms", Goal::AtMost, 1.0, {}, Floor{0.2});
    row("GUI-thread wake-ups at rest", rest, series("idle/rest_app", "rest_gui_wakeups"),
        series("idle/rest_qt", "rest_gui_wakeups"), "BL-UI's window", "", Goal::Equal, 0);
    row("Timer-thread wake-ups at rest", rest, series("idle/rest_app", "rest_service_wakeups"), none(), "", "",
        Goal::Equal, 0);

    std::printf("\n%d of %d goals hold in every run, %d more inside the noise.", g_held, g_goals, g_noise);
    if (!g_missed.empty()) {
        std::printf(" Missed:");
        for (std::size_t i = 0; i < g_missed.size(); ++i)
            std::printf("%s %s", i ? ";" : "", g_missed[i].c_str());
        std::printf(".");
    }
    std::printf("\n");
    return 0;
}
