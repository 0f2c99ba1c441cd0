#!/usr/bin/python3
"""Frame pacing at the display: watches a window from outside, through the X server's Damage
extension, and reads the frames as the server received them.

  frame_pacing.py watch --title TITLE --out RAW [--timeout S]
      Waits for the top-level window named TITLE, then writes the monotonic time (ns) at which
      each frame's damage reached this process, one frame a line, until the window goes away. A
      frame of three reels is three rectangles: a new frame begins with a rectangle that overlaps one
      the current frame already has (the same reel drawn again), or after half a period without
      damage. So a frame the server takes in two goes, preempted between its rectangles, stays
      one frame, and a catch-up frame right behind another is still a frame of its own.
  frame_pacing.py figures RAW --grid-start NS --period NS --frames N
      Reads the first N frames after the grid's start as key=value lines: how many there were,
      and each frame's time behind the latest grid point (the deadline it stands for).

The clock is CLOCK_MONOTONIC, the one the probes use, so the grid a probe reports applies here.
"""

import argparse
import ctypes
import math
import os
import sys
import time


def prompt_wakeups():
    """Asks, as the program's own threads do, to be let in at once when woken on a busy
    machine (a 100 us slice request; kernels before 6.12 ignore it), so that the watcher's own
    wake-up is not what the figures measure."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        attr = (ctypes.c_uint8 * 48)()
        ctypes.c_uint32.from_buffer(attr, 0).value = 48
        ctypes.c_int32.from_buffer(attr, 16).value = os.getpriority(os.PRIO_PROCESS, 0)
        ctypes.c_uint64.from_buffer(attr, 24).value = 100_000
        libc.syscall(314, 0, ctypes.byref(attr), 0)  # sched_setattr on x86_64
    except (OSError, AttributeError):
        pass


def find_window(display, title):
    from Xlib import error
    names = [display.intern_atom("_NET_WM_NAME"), display.intern_atom("UTF8_STRING")]
    for child in display.screen().root.query_tree().children:
        try:
            prop = child.get_full_property(names[0], names[1])
            name = prop.value.decode("utf-8", "replace") if prop else child.get_wm_name()
        except error.XError:
            continue
        if isinstance(name, bytes):
            name = name.decode("utf-8", "replace")
        if name == title:
            return child
    return None


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def watch(args):
    from Xlib import X, display as xdisplay, error
    from Xlib.ext import damage

    prompt_wakeups()
    display = xdisplay.Display()
    info = display.query_extension("DAMAGE")
    if info is None:
        print("frame_pacing: the X server has no Damage extension", file=sys.stderr)
        return 1
    display.damage_query_version()
    notify = info.first_event + damage.DamageNotifyCode
    give_up = time.monotonic() + args.timeout
    window = None
    while window is None and time.monotonic() < give_up:
        window = find_window(display, args.title)
        if window is None:
            time.sleep(0.01)
    if window is None:
        print("frame_pacing: no window named %r" % args.title, file=sys.stderr)
        return 1
    window.change_attributes(event_mask=X.StructureNotifyMask)
    window.damage_create(damage.DamageReportRawRectangles)
    display.sync()
    print("watching", file=sys.stderr, flush=True)

    frames = []  # when each frame began to arrive
    last = None
    drawn = []  # the rectangles of the frame being received
    try:
        while time.monotonic() < give_up:
            event = display.next_event()
            now = time.monotonic_ns()
            if event.type == notify:
                a = event.area
                rect = (a.x, a.y, a.x + a.width, a.y + a.height)
                if last is None or now - last > 15_000_000 or any(overlaps(rect, r) for r in drawn):
                    frames.append(now)
                    drawn = []
                drawn.append(rect)
                last = now
            elif event.type == X.DestroyNotify:
                break
    except (error.ConnectionClosedError, error.XError):
        pass
    with open(args.out, "w") as out:
        out.writelines("%d\n" % t for t in frames)
    return 0


def nearest_rank(values, q):
    if not values:
        return 0.0
    ordered = sorted(values)
    i = max(1, math.ceil(q * len(ordered))) - 1
    return float(ordered[min(i, len(ordered) - 1)])


def read_figures(received, start, period, frames):
    """The figures of the first `frames` frames after start + period / 2."""
    times = [t for t in received if t > start + period // 2][:frames]
    figures = {"server_frames": len(times)}
    late = [(t - start) % period for t in times]
    figures["server_due_p50_us"] = nearest_rank(late, 0.50) / 1e3
    figures["server_due_p99_us"] = nearest_rank(late, 0.99) / 1e3
    return figures


def figures(args):
    with open(args.raw) as raw:
        received = [int(line) for line in raw if line.strip()]
    for key, value in read_figures(received, args.grid_start, args.period, args.frames).items():
        print("%s=%.6g" % (key, value))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    w = sub.add_parser("watch")
    w.add_argument("--title", required=True)
    w.add_argument("--out", required=True)
    w.add_argument("--timeout", type=float, default=120)
    f = sub.add_parser("figures")
    f.add_argument("raw")
    f.add_argument("--grid-start", type=int, required=True)
    f.add_argument("--period", type=int, default=30_000_000)
    f.add_argument("--frames", type=int, default=1000)
    args = parser.parse_args()
    return watch(args) if args.command == "watch" else figures(args)


if __name__ == "__main__":
    sys.exit(main())
