#!/usr/bin/python3
"""The program while a screen reader's registry is stuck: a private AT-SPI bus with a listener on
it (as when a screen reader runs) and the screen reader said to be on, its registry stopped by
SIGSTOP. Qt's bridge would wait on the registry on the GUI thread for as long as the bus library
lets it: the game goes without it, so its window answers the keys (F1 opens the About box), and
a SIGTERM ends it promptly, with status 0. With --reader-off the screen reader is not said to be
on: Qt 6.8's bridge talks to the registry all the same (it finds the bus's address on the X
screen), and the game must not freeze there either.

Runs on a private Xvfb display (tests/support/private_xvfb.sh) inside a private D-Bus session
(dbus-run-session). Usage: stalled_registry.py PROGRAM [--reader-off]
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from harness import check, failures, say_screen_reader_on, start, start_accessibility_bus, stop_all

program = sys.argv[1]
work = tempfile.mkdtemp()
os.environ.pop("WAYLAND_DISPLAY", None)
os.environ.update(QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"))

start_accessibility_bus()
if "--reader-off" not in sys.argv:
    say_screen_reader_on()
start(["/usr/bin/python3", "-c", """
import pyatspi
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed", "focus:", "window:activate")
pyatspi.Registry.start()
"""])

# The registry the listener woke: the bus starts it apart from this process's own children, so it
# is told by the session bus it was started for.
session = b"DBUS_SESSION_BUS_ADDRESS=" + os.environ["DBUS_SESSION_BUS_ADDRESS"].encode()
registry = None
for _ in range(200):
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and open("/proc/%s/comm" % entry).read().strip() == "at-spi2-registr" \
                    and session in open("/proc/%s/environ" % entry, "rb").read().split(b"\0"):
                registry = int(entry)
        except OSError:
            pass
    if registry:
        break
    time.sleep(0.05)
if registry is None:
    stop_all()
    raise SystemExit("FAIL: the listener woke no registry")
time.sleep(0.5)  # the listener's own calls answered
os.kill(registry, signal.SIGSTOP)

try:
    log = open(os.path.join(work, "game.log"), "w")
    started = time.monotonic()
    game = start([program], stdout=log, stderr=subprocess.STDOUT)
    shown = None
    while shown is None and time.monotonic() - started < 20:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ぽてまるｽﾛｯﾄ$"],
                               capture_output=True, text=True).stdout.strip()
        shown = time.monotonic() - started if found else None
        time.sleep(0.05)
    check(shown is not None, "the window shows with the registry stopped")
    time.sleep(1)  # Qt's bridge would be waiting on the registry by now
    window = subprocess.run(["xdotool", "search", "--name", "^ぽてまるｽﾛｯﾄ$"], capture_output=True,
                            text=True).stdout.split()
    subprocess.run(["xdotool", "windowfocus"] + window[:1] + ["key", "F1"], capture_output=True)
    about = None
    pressed = time.monotonic()
    while about is None and time.monotonic() - pressed < 10:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^プログラムについて$"],
                               capture_output=True, text=True).stdout.strip()
        about = time.monotonic() - pressed if found else None
        time.sleep(0.05)
    check(about is not None, "F1 opens the About box with the registry stopped")
    asked = time.monotonic()
    game.send_signal(signal.SIGTERM)
    try:
        status = game.wait(10)
    except subprocess.TimeoutExpired:
        status = None
    took = time.monotonic() - asked
    print("window after %.2f s; About box %.2f s after F1; after SIGTERM, status %s in %.2f s"
          % (shown or -1, about or -1, status, took))
    check(status == 0, "SIGTERM ends the game with status 0 while the registry is stopped")
finally:
    os.kill(registry, signal.SIGCONT)
    stop_all()
    os.kill(registry, signal.SIGTERM)

if failures:
    print(open(os.path.join(work, "game.log")).read())
    raise SystemExit("FAIL: %d checks" % len(failures))
print("PASS")
