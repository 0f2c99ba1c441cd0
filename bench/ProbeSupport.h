#pragma once

// What every probe of the benchmark suite shares: one clock, the process's CPU time, a few
// figures from /proc and the way results are written. Standard library and POSIX only, so the
// probes of the bare timer service stay free of Qt.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Nanoseconds on the monotonic clock, the one steady_clock, QTimer and CLOCK_MONOTONIC share, so
// a figure taken in one process can be compared with one taken in another.
std::int64_t nowNs();
void sleepUntilNs(std::int64_t t);

// The first point at least 50 ms from now that lies phaseUs after a whole multiple of 30 ms of
// the monotonic clock. Probes running side by side each get their own phase of one shared
// 30 ms grid, so their wake-ups never pile onto the same moment.
std::int64_t phaseStartNs(std::int64_t phaseUs);

// CPU time of the whole process (every thread), user plus system, and the system part alone.
std::int64_t processCpuNs();
std::int64_t threadCpuNs();  // the calling thread's alone
std::int64_t processSystemCpuNs();

// The time another process's main thread has run on a processor, in ns (/proc/<pid>/schedstat):
// the X server's, which runs on that one thread. -1 where it cannot be read.
std::int64_t processRunNs(long pid);

// The kernel's thread id of the calling thread, for /proc/self/task/<tid>.
long currentTid();

// A "Key:   value" line of a /proc file, as a number (kB for memory); -1 when absent.
long procField(const std::string& path, const std::string& key);
long threadVoluntarySwitches(long tid);

// Every thread of this process with the times it has been switched out so far, voluntarily or
// not: each is a wake-up to come back. Threads that end between two readings drop out.
struct ThreadSwitches {
    long tid = 0;
    long switches = 0;
};
std::vector<ThreadSwitches> threadSwitches();
long switchesOf(const std::vector<ThreadSwitches>& threads, long tid);  // 0 for a thread not there

// A clock_nanosleep to an absolute CLOCK_MONOTONIC deadline, retried when a signal cuts it short:
// the kernel's own periodic wake-up, with nothing of ours on the way.
void sleepUntilAbsoluteNs(std::int64_t t);

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};
// Nearest-rank percentiles; the samples are sorted in place.
Percentiles percentiles(std::vector<std::int64_t>& samples);

// Results go to stdout as "key=value" lines, one figure a line, for bench_report.
void result(const std::string& key, double value);
void result(const std::string& key, const std::string& value);
// A whole number written in full, for clock readings that "%g" would round.
void resultExact(const std::string& key, std::int64_t value);
// The stretch of the monotonic clock the figures were measured over, for bench.sh's reading of
// how busy the cores were meanwhile with work not the suite's (busy_cores.py).
void resultWindow(std::int64_t startNs, std::int64_t endNs);

// The fault planted in this run of a probe, from the environment variable BENCH_FAULT (empty for
// none). Only the probes read it, never the program, so that each check of the suite can be
// shown to fail; a probe that plants one says so in its figures ("fault=..."), and the table then
// says the run is not a measurement. The faults:
//   late      every tick wakes 10-20 ms after its deadline
//   busy      a fixed amount of extra work in every tick
//   restless  a timer left running at rest, the window repainting on it
//   slowstart 100 ms of work before the window is made
//   bloat     24 MiB of memory taken and touched before the first frame
//   guilate   4 ms of the GUI thread's time before every tick is drawn (the timer itself on time)
//   earlywork work on a thread of its own, over before the first counted tick
const std::string& plantedFault();
bool faultIs(const char* name);

// The busy fault's extra work for one tick: the same count of steps every time, so that it moves
// the instruction count as surely as the CPU time.
void plantedBusyWork();

// "--name value" from the command line, or the fallback.
std::int64_t option(int argc, char** argv, const std::string& name, std::int64_t fallback);
bool hasFlag(int argc, char** argv, const std::string& name);
std::string stringOption(int argc, char** argv, const std::string& name, const std::string& fallback);

}  // namespace bench
