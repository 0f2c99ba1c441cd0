#!/usr/bin/python3
"""How busy the benchmark's cores were with work that is not the benchmark's own.

  busy_cores.py watch --root PID --out SAMPLES [--interval S]
      Every S seconds until stopped, writes one line: the monotonic time (ns), the time the cores
      this process may run on have been busy (from /proc/stat), and the CPU time of PID and of
      every process under it, running or ended (ns). Started by bench.sh with its own pid, on
      the cores it was given, so that the probes, their X servers and the frame-pacing watchers
      are all under PID and the cores are the probes' own.
  busy_cores.py share SAMPLES RESULT
      Reads the window a probe measured over from its figures (window_start_ns, window_end_ns)
      and prints the other work's share of the cores over it, in percent of one core, as
      other_work_pct=N; nothing where the samples do not cover the window.

Between two samples the readings are taken as growing evenly. Both counters are kept by the
kernel in clock ticks; what a process has used passes to its parent's count when it ends and is
reaped, so the sum over the tree loses nothing of what has ended.
"""

import argparse
import os
import sys
import time

TICK_NS = 1_000_000_000 // os.sysconf("SC_CLK_TCK")


def busy_ticks(cpus):
    """The busy time of the given processors so far: every state but idle and I/O wait."""
    total = 0
    with open("/proc/stat") as stat:
        for line in stat:
            name, *fields = line.split()
            if name.startswith("cpu") and name[3:].isdigit() and int(name[3:]) in cpus:
                user, nice, system, _idle, _iowait, irq, softirq, steal = (int(f) for f in fields[:8])
                total += user + nice + system + irq + softirq + steal
    return total


def tree_ticks(root):
    """The CPU time of root and everything under it: each process's own and its reaped
    children's, so that a probe which has ended still counts, in its parent."""
    total = 0
    todo = [root]
    while todo:
        pid = todo.pop()
        try:
            with open("/proc/%d/stat" % pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            # utime, stime, cutime, cstime: fields 14-17 of the line, counted from the state.
            total += sum(int(f) for f in fields[11:15])
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/children" % (pid, task)) as children:
                    todo.extend(int(child) for child in children.read().split())
        except (OSError, IndexError, ValueError):
            continue  # gone since it was listed: its time is its parent's now
    return total


def watch(args):
    cpus = os.sched_getaffinity(0)
    with open(args.out, "w", buffering=1) as out:
        while True:
            now = time.monotonic_ns()
            out.write("%d %d %d\n" % (now, busy_ticks(cpus) * TICK_NS, tree_ticks(args.root) * TICK_NS))
            time.sleep(args.interval)


def at(samples, t):
    """The two readings at t, between the samples either side of it; None outside them."""
    for (t0, b0, o0), (t1, b1, o1) in zip(samples, samples[1:]):
        if t0 <= t <= t1:
            f = (t - t0) / (t1 - t0) if t1 > t0 else 0.0
            return b0 + f * (b1 - b0), o0 + f * (o1 - o0)
    return None


def share(args):
    with open(args.samples) as raw:
        samples = [tuple(int(f) for f in line.split()) for line in raw if len(line.split()) == 3]
    window = {}
    with open(args.result) as result:
        for line in result:
            key, _, value = line.strip().partition("=")
            window[key] = value
    try:
        start, end = int(window["window_start_ns"]), int(window["window_end_ns"])
    except (KeyError, ValueError):
        return 0
    first, last = at(samples, start), at(samples, end)
    if first is None or last is None or end <= start:
        return 0
    other = (last[0] - first[0]) - (last[1] - first[1])
    # The counters move in whole ticks: a few ticks either way are no work at all.
    print("other_work_pct=%.1f" % max(0.0, 100.0 * other / (end - start)))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    w = sub.add_parser("watch")
    w.add_argument("--root", type=int, required=True)
    w.add_argument("--out", required=True)
    w.add_argument("--interval", type=float, default=1.0)
    s = sub.add_parser("share")
    s.add_argument("samples")
    s.add_argument("result")
    args = parser.parse_args()
    return watch(args) if args.command == "watch" else share(args)


if __name__ == "__main__":
    sys.exit(main())
