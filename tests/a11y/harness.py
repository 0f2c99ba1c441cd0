"""What both accessibility checks stand on: a list of checks, the processes they started (each
stopped by its own id at the end) and a private AT-SPI bus. The private Xvfb display is the
caller's (tests/support/private_xvfb.sh runs the checks on one)."""

import os
import subprocess
import time

children = []
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def start(args, **kw):
    proc = subprocess.Popen(args, **kw)
    children.append(proc)
    return proc


def stop_all():
    for proc in reversed(children):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()


def start_accessibility_bus():
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        raise SystemExit("run me under dbus-run-session")
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Asked before it owns its name, the session bus would start a second launcher of its own.
    for _ in range(200):
        got = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                             capture_output=True, text=True)
        if "boolean true" in got.stdout:
            return
        time.sleep(0.05)
    raise SystemExit("FAIL: the AT-SPI bus did not start")
