"""What the accessibility checks stand on: a list of checks, the processes they started (each
stopped by its own id at the end), a private AT-SPI bus and a few ways of reading it. The private
Xvfb display is the caller's (tests/support/private_xvfb.sh runs the checks on one)."""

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


def say_screen_reader_on():
    """Sets the bus's settings as a screen reader sets them when it starts."""
    for setting in ("IsEnabled", "ScreenReaderEnabled"):
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:" + setting,
                        "variant:boolean:true"], check=True, capture_output=True)


# Reading the bus, once start_accessibility_bus() has made one: pyatspi connects when imported.

def pump(seconds):
    """Lets the bus deliver events for a while."""
    from gi.repository import GLib
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.05)
        value = condition()
        if value:
            return value
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def has_role(node, role):
    """Whether the node has the role, a pyatspi constant (pyatspi.ROLE_PUSH_BUTTON): the bus's
    role names are words for people and change between AT-SPI releases ("push button" became
    "button"), its numbers do not. A name is still taken, compared as the bus spells it here."""
    if isinstance(role, str):
        return node.getRoleName() == role
    return node.getRole() == role


def find(root, name, role=None):
    for node in walk(root):
        if node.name == name and (role is None or has_role(node, role)):
            return node
    return None


def first(root, role):
    """The first node under root, root itself included, that has the role, or None."""
    return next((node for node in walk(root) if has_role(node, role)), None)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def the_app():
    """The program on the bus: the application that holds a "Go" button, or None."""
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and find(app, "Go", pyatspi.ROLE_PUSH_BUTTON) is not None:
            return app
    return None


def start_game(program, log_path):
    """Starts the program, waits for it on the bus and gives its window the keyboard.
    Returns the process, its application on the bus and its X window's id."""
    game = start([program], stdout=open(log_path, "w"), stderr=subprocess.STDOUT)
    app = wait_for(the_app, 20)
    if app is None:
        print(open(log_path).read())
        stop_all()
        raise SystemExit("FAIL: the program did not show up on the bus")
    window = subprocess.run(["xdotool", "search", "--sync", "--name", "^ぽてまるｽﾛｯﾄ$"], capture_output=True,
                            text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    return game, app, window
