/*
 * Gives the probes their clocks, /proc readings, percentiles, key=value output and command-line
 * options. Times are in nanoseconds on the steady clock, so a value from nowNs can go straight to
 * the sleeps. CPU times and switch counts are running totals: a caller reads them before and after
 * a stretch and subtracts.
 */
#include "ProbeSupport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace bench {

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepUntilNs(std::int64_t t)
{
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t)));
}

// Picks a start 50 to 80 ms ahead that lies phaseUs past a multiple of 30 ms, so runs with the
// same phase line up on the clock. With now at 120 ms and a phase of 7000 us, 170 ms rounds down
// to 150, the phase makes it 157, and as that is too early one more step gives 187.
std::int64_t phaseStartNs(std::int64_t phaseUs)
{
    constexpr std::int64_t grid = 30'000'000;
    const std::int64_t earliest = nowNs() + 50'000'000;
    std::int64_t t = (earliest / grid) * grid + (phaseUs * 1000) % grid;
    while (t < earliest)
        t += grid;
    return t;
}

std::int64_t processCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t processSystemCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::int64_t(usage.ru_stime.tv_sec) * 1'000'000'000 + std::int64_t(usage.ru_stime.tv_usec) * 1000;
}

long currentTid() { return static_cast<long>(syscall(SYS_gettid)); }

long procField(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    // The colon keeps a key from matching a longer one, as Pss would match Pss_Anon. stol skips
    // the padding and stops before the unit; a missing file or key gives -1.
    const std::string prefix = key + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

std::int64_t processRunNs(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    std::int64_t ns = -1;
    in >> ns;
    // A failed extraction can leave 0 in ns, so the stream's state decides, not the value.
    return in ? ns : -1;
}

long threadVoluntarySwitches(long tid)
{
    return procField("/proc/self/task/" + std::to_string(tid) + "/status", "voluntary_ctxt_switches");
}

std::vector<ThreadSwitches> threadSwitches()
{
    std::vector<ThreadSwitches> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string status = entry.path().string() + "/status";
        const long voluntary = procField(status, "voluntary_ctxt_switches");
        const long forced = procField(status, "nonvoluntary_ctxt_switches");
        // A thread may end between the listing and these reads; it is then left out.
        if (voluntary < 0 || forced < 0)
            continue;
        threads.push_back({std::stol(entry.path().filename().string()), voluntary + forced});
    }
    return threads;
}

long switchesOf(const std::vector<ThreadSwitches>& threads, long tid)
{
    for (const ThreadSwitches& t : threads)
        if (t.tid == tid)
            return t.switches;
    // A thread absent from an earlier snapshot counts from zero.
    return 0;
}

void sleepUntilAbsoluteNs(std::int64_t t)
{
    const timespec deadline{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
    // The deadline is absolute, so sleeping again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
}

// Sorts the caller's vector in place and takes the nearest rank, so p50 and p99 are real samples:
// of ten, p50 is the fifth and p99 the tenth. An empty vector leaves the defaults.
Percentiles percentiles(std::vector<std::int64_t>& samples)
{
    Percentiles p;
    if (samples.empty())
        return p;
    std::sort(samples.begin(), samples.end());
    const auto rank = [&](double q) {
        const auto n = static_cast<double>(samples.size());
        const auto i = static_cast<std::size_t>(std::max(1.0, std::ceil(q * n))) - 1;
        return static_cast<double>(samples[std::min(i, samples.size() - 1)]);
    };
    p.p50 = rank(0.50);
    p.p99 = rank(0.99);
    p.max = static_cast<double>(samples.back());
    return p;
}

void result(const std::string& key, double value)
{
    std::printf("%s=%.6g\n", key.c_str(), value);
    std::fflush(stdout);
}

void result(const std::string& key, const std::string& value)
{
    std::printf("%s=%s\n", key.c_str(), value.c_str());
    std::fflush(stdout);
}

// The double overload keeps six significant digits, which would turn 123456789 into 1.23457e+08;
// clock stamps need every digit.
void resultExact(const std::string& key, std::int64_t value)
{
    std::printf("%s=%lld\n", key.c_str(), static_cast<long long>(value));
    std::fflush(stdout);
}

void resultWindow(std::int64_t startNs, std::int64_t endNs)
{
    resultExact("window_start_ns", startNs);
    resultExact("window_end_ns", endNs);
}

const std::string& plantedFault()
{
    // Runs on the first call only, so the fault line is printed at most once.
    static const std::string fault = [] {
        const char* value = std::getenv("BENCH_FAULT");
        std::string name = value ? value : "";
        if (!name.empty())
            result("fault", name);
        return name;
    }();
    return fault;
}

bool faultIs(const char* name) { return plantedFault() == name; }

void plantedBusyWork()
{
    volatile std::uint64_t sink = 0;
    for (std::uint64_t i = 0; i < 2'000'000; ++i)
        sink = sink + i;
}

std::int64_t option(int argc, char** argv, const std::string& name, std::int64_t fallback)
{
    // Stops one short of the end because a name needs a value after it; a name given last yields
    // the fallback.
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i])
            return std::stoll(argv[i + 1]);
    }
    return fallback;
}

std::string stringOption(int argc, char** argv, const std::string& name, const std::string& fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (name == argv[i])
            return argv[i + 1];
    }
    return fallback;
}

bool hasFlag(int argc, char** argv, const std::string& name)
{
    for (int i = 1; i < argc; ++i) {
        if (name == argv[i])
            return true;
    }
    return false;
}

}  // namespace bench
