#!/usr/bin/python3
"""Types random keys of the kinds players press into the real program through XTest, and checks
that nothing quits it but Ctrl+Q, Alt+Q, the menu's Q or 終了 chosen on purpose. With --clicks,
clicks in the window's client area (the Go and stop buttons most) are among the actions. With
--reader, a screen reader's part listens on a private accessibility bus all the while (every key,
the focus, the announcements; tests/a11y/reader_on_the_bus.py), under dbus-run-session.

Keeps a model of the menu bar's keyboard mode (the first item 終了 highlighted after a lone Alt or
F10, Left and Right moving, Return choosing only the item moved to) and of the About box, and
knows from it which keys may quit. A quit after any other key fails, and so does a quit the model
expects but which does not come. Counts the keys, the games started (the three stop buttons turn
fuchsia) and the quits by their cause. Runs on the display it is given, under a window manager.
Every run of the program must end with status 0 and write nothing a sanitizer writes; each run's
output is kept and shown when it does not.

Usage: random_keys.py PROGRAM [ACTIONS] [SEED] [--clicks] [--reader]
"""

import os
import random
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

args = [a for a in sys.argv[1:] if not a.startswith("--")]
clicks = "--clicks" in sys.argv
program = args[0]
total = int(args[1]) if len(args) > 1 else 2000
seed = int(args[2]) if len(args) > 2 else int(time.time())
logs = tempfile.mkdtemp()
if "--reader" in sys.argv:
    a11y = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y")
    sys.path.insert(0, a11y)
    import harness
    harness.start_accessibility_bus()
    harness.say_screen_reader_on()
    reader = harness.start(["/usr/bin/python3", "-B", os.path.join(a11y, "reader_on_the_bus.py")],
                           stdout=subprocess.PIPE, text=True)
    if reader.stdout.readline().strip() != "listening":
        sys.exit("FAIL: the reader did not start")
    # What it hears is counted, not checked: Qt's bridge holds each key until the reader has
    # answered for it, but lets a shortcut act at once, so keys typed faster than the reader
    # answers reach the game in another order than they were typed. The run keeps a person's
    # pace: each key waits for the reader's answer to the one before.
    import threading
    heard = threading.Semaphore(0)

    def hear():
        for line in reader.stdout:
            if line.startswith("key release"):
                heard.release()

    threading.Thread(target=hear, daemon=True).start()
else:
    heard = None
rng = random.Random(seed)
d = xdisplay.Display()
root = d.screen().root
MAIN, ABOUT = "ぽてまるｽﾛｯﾄ", "プログラムについて"
FUCHSIA = (0xFF, 0x00, 0xFF)
STOP_CENTRES = [(25, 61), (61, 61), (97, 61)]  # in the client area, below the menu bar
GO_CENTRE = (141, 61)
# What a sanitizer writes when it finds something (UBSan's "runtime error", ASan's and LSan's
# "ERROR:" reports).
SANITIZER_WORDS = ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer")

# What players press, by weight: the game's keys most, the modifiers alone, the menu's keys,
# the keypad with NumLock off, letters, and now and then the chords that quit or open the box.
LETTERS = [c for c in "abcdefhijklmnoprstuvwxyz"]
POOL = ([("g",)] * 14 + [("1",), ("2",), ("3",)] * 4 + [("space",)] * 6 + [("Return",)] * 6
        + [("KP_End",), ("KP_Down",), ("KP_Next",)] * 4 + [("KP_Enter",)] * 5
        + [("KP_Home",), ("KP_Up",), ("KP_Prior",), ("KP_Left",), ("KP_Right",), ("KP_Begin",), ("KP_Insert",),
           ("KP_Delete",)]
        + [("Alt_L",)] * 8 + [("F10",)] * 6 + [("Shift_L",), ("Control_L",), ("Super_L",), ("Alt_R",)] * 2
        + [("Escape",)] * 4 + [("Menu",)] * 2 + [("Tab",)] * 3 + [("Shift_L", "Tab")]
        + [("Left",), ("Right",)] * 3 + [("q",)] * 2 + [(c,) for c in LETTERS]
        + [("Control_L", "q"), ("Alt_L", "q"), ("Alt_L", "a"), ("Alt_L", "g"), ("Control_L", "g"),
           ("Shift_L", "g"), ("F1",)])
# Clicks, by weight: the Go button, the stop buttons, anywhere in the client area.
CLICKS = ["go"] * 8 + ["stop"] * 10 + ["anywhere"] * 4


def keycode(name):
    return d.keysym_to_keycode(XK.string_to_keysym(name))


def type_keys(names):
    codes = [keycode(n) for n in names]
    while heard is not None and heard.acquire(blocking=False):
        pass  # answers that came after their wait had given up
    for c in codes:
        xtest.fake_input(d, X.KeyPress, c)
    for c in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, c)
    d.sync()
    if heard is not None:
        for _ in codes:
            if not heard.acquire(timeout=0.5):
                break  # no Qt window had the keyboard (between two runs, say)
        time.sleep(0.04)  # the answered key handed on to the game, before any click or shortcut


def window_named(name, seconds=10):
    end = time.monotonic() + seconds
    atom = d.intern_atom("_NET_CLIENT_LIST")
    utf8 = d.intern_atom("UTF8_STRING")
    net_name = d.intern_atom("_NET_WM_NAME")
    while time.monotonic() < end:
        clients = root.get_full_property(atom, X.AnyPropertyType)
        for wid in (clients.value if clients else []):
            w = d.create_resource_object("window", wid)
            try:
                prop = w.get_full_property(net_name, utf8)
            except Exception:
                continue
            if prop and prop.value.decode("utf-8", "replace") == name:
                return w
        time.sleep(0.05)
    return None


def focused_is(w):
    f = d.get_input_focus().focus
    while f and f not in (X.NONE, X.PointerRoot):
        if f.id == w.id:
            return True
        try:
            f = f.query_tree().parent
        except Exception:
            return False
        if f.id == root.id:
            return False
    return False


def wait_focus(w, seconds=3):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if focused_is(w):
            return True
        time.sleep(0.02)
    return False


def click_at(x, y):
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


class Game:
    def __init__(self, run):
        self.log = os.path.join(logs, "run-%d.log" % run)
        with open(self.log, "w") as out:
            self.proc = subprocess.Popen([program], env=dict(os.environ, LANGUAGE="ja"), stdout=out,
                                         stderr=subprocess.STDOUT)
        self.window = window_named(MAIN)
        if self.window is None:
            sys.exit("FAIL: no window")
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        wait_focus(self.window)
        time.sleep(0.3)
        g = self.window.get_geometry()
        at = self.window.translate_coords(root, 0, 0)
        self.origin = (-at.x, -at.y + g.height - 81)
        self.width = g.width
        self.menu = False  # the bar has the keyboard
        self.on = 0  # the item highlighted there, 0 for 終了
        self.moved = False
        self.about = False

    def stop_colours(self):
        cols = []
        for x, y in STOP_CENTRES:
            img = root.get_image(self.origin[0] + x, self.origin[1] + y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
            b, gr, r = img.data[0], img.data[1], img.data[2]
            cols.append((r, gr, b))
        return cols

    def click(self, where):
        """Clicks in the client area; by the model, the bar lets go of the keyboard. Not while the
        About box is open (it is modal; a click on the game could give the game the focus)."""
        if self.about:
            return
        x, y = {"go": GO_CENTRE, "stop": rng.choice(STOP_CENTRES),
                "anywhere": (rng.randrange(self.width), rng.randrange(81))}[where]
        click_at(self.origin[0] + x, self.origin[1] + y)
        self.menu = False

    def ended(self, status):
        """Checks a run that has ended: its status, and its output for a sanitizer's report."""
        output = open(self.log, errors="replace").read()
        if status != 0 or any(w in output for w in SANITIZER_WORDS):
            failures.append("run %s ended with status %s after %s:\n%s" % (self.log, status, " ".join(recent),
                                                                              output[-4000:]))

    def expect(self, names):
        """What the keys should do by the model: the cause of a quit, "about" or None; moves the model on."""
        keys = tuple(names)
        if keys == ("Control_L", "q"):
            return "Ctrl+Q"
        if self.about:
            if keys in (("Escape",), ("Return",), ("KP_Enter",), ("space",)):
                self.about = False
                return "closes"
            return None
        if keys == ("Alt_L", "q"):
            return "Alt+Q"
        if keys in (("Alt_L", "a"), ("F1",)):
            self.menu = False
            return "about"
        if not self.menu:
            if keys in (("Alt_L",), ("Alt_R",), ("F10",)):
                self.menu, self.on, self.moved = True, 0, False
            return None
        # The bar has the keyboard.
        if keys in (("Alt_L",), ("Alt_R",), ("F10",), ("Escape",)):
            self.menu = False
        elif keys in (("Left",), ("Right",), ("KP_Left",), ("KP_Right",)):
            self.on, self.moved = 1 - self.on, True
        elif keys in (("Shift_L",), ("Control_L",), ("Super_L",)):
            pass
        elif keys in (("Return",), ("KP_Enter",)) and self.moved:
            self.menu = False
            return "終了 chosen" if self.on == 0 else "about"
        elif keys == ("q",):
            return "the menu's Q"
        elif keys == ("a",):
            self.menu = False
            return "about"
        else:
            self.menu = False
        return None


counts = {"keys": 0, "games": 0, "runs": 1}
quits = {}
failures = []
recent = []
game = Game(1)
while counts["keys"] < total:
    if clicks and rng.random() < 0.25:
        where = rng.choice(CLICKS)
        game.click(where)
        recent = (recent + ["click " + where])[-40:]
        counts["clicks"] = counts.get("clicks", 0) + 1
        counts["keys"] += 1
        time.sleep(0.02)
        continue
    names = rng.choice(POOL)
    before = game.stop_colours() if names == ("g",) and not game.about else None
    effect = game.expect(names)
    type_keys(names)
    counts["keys"] += 1
    recent = (recent + ["+".join(names)])[-40:]
    if before is not None:
        time.sleep(0.04)
        after = game.stop_colours()
        if all(c == FUCHSIA for c in after) and not all(c == FUCHSIA for c in before):
            counts["games"] += 1
    if effect in ("Ctrl+Q", "Alt+Q", "the menu's Q", "終了 chosen"):
        try:
            status = game.proc.wait(3)
        except subprocess.TimeoutExpired:
            failures.append("%s did not quit after %s" % (effect, " ".join(recent)))
            game.proc.kill()
            game.proc.wait()
            status = None
        if status is not None:
            game.ended(status)
        quits[effect] = quits.get(effect, 0) + 1
        counts["runs"] += 1
        game = Game(counts["runs"])
        recent = []
        continue
    if effect == "about":
        box = window_named(ABOUT, 3)
        if box is None or not wait_focus(box):
            failures.append("no About box after %s" % " ".join(recent))
            game.about = False
        else:
            game.about = True
        continue
    if effect == "closes":
        if not wait_focus(game.window):
            game.window.set_input_focus(X.RevertToParent, X.CurrentTime)
            wait_focus(game.window)
    time.sleep(0.012)
    if game.proc.poll() is not None:
        failures.append("quit (status %s) after %s" % (game.proc.returncode, " ".join(recent)))
        quits["not on purpose"] = quits.get("not on purpose", 0) + 1
        game.ended(game.proc.returncode)
        counts["runs"] += 1
        game = Game(counts["runs"])
        recent = []

game.proc.terminate()
game.ended(game.proc.wait())
print("seed %d: %d actions (%d clicks), %d games started, %d runs of the program"
      % (seed, counts["keys"], counts.get("clicks", 0), counts["games"], counts["runs"]))
print("quits by cause: " + (", ".join("%s %d" % kv for kv in sorted(quits.items())) or "none"))
for f in failures:
    print("FAIL: " + f)
if "--reader" in sys.argv:
    harness.stop_all()
sys.exit(1 if failures else 0)
