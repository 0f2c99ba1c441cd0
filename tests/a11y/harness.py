"""What both accessibility checks stand on: a list of checks, the processes they started (each
stopped by its own id at the end), a private Xvfb display and a private AT-SPI bus."""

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


def start_display():
    read_end, write_end = os.pipe()
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"],
          pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("FAIL: Xvfb did not start")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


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
