#!/usr/bin/python3
"""Types random keys of the kinds players press into the real program through XTest, and checks
that nothing quits it but Ctrl+Q, Alt+Q, the menu's Q or 終了 chosen on purpose.

Keeps a model of the menu bar's keyboard mode (the first item 終了 highlighted after a lone Alt or
F10, Left and Right moving, Return choosing only the item moved to) and of the About box, and
knows from it which keys may quit. A quit after any other key fails, and so does a quit the model
expects but which does not come. Counts the keys, the games started (the three stop buttons turn
fuchsia) and the quits by their cause. Runs on the display it is given, under a window manager.

Usage: random_keys.py PROGRAM [KEYS] [SEED]
"""

import os
import random
import subprocess
import sys
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

program = sys.argv[1]
total = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
seed = int(sys.argv[3]) if len(sys.argv) > 3 else int(time.time())
rng = random.Random(seed)
d = xdisplay.Display()
root = d.screen().root
MAIN, ABOUT = "ぽてまるｽﾛｯﾄ", "プログラムについて"
FUCHSIA = (0xFF, 0x00, 0xFF)
STOP_CENTRES = [(25, 61), (61, 61), (97, 61)]  # in the client area, below the menu bar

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


def keycode(name):
    return d.keysym_to_keycode(XK.string_to_keysym(name))


def type_keys(names):
    codes = [keycode(n) for n in names]
    for c in codes:
        xtest.fake_input(d, X.KeyPress, c)
    for c in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, c)
    d.sync()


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


class Game:
    def __init__(self):
        self.proc = subprocess.Popen([program], env=dict(os.environ, LANGUAGE="ja"), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.window = window_named(MAIN)
        if self.window is None:
            sys.exit("FAIL: no window")
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        wait_focus(self.window)
        time.sleep(0.3)
        g = self.window.get_geometry()
        at = self.window.translate_coords(root, 0, 0)
        self.origin = (-at.x, -at.y + g.height - 81)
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
game = Game()
while counts["keys"] < total:
    names = rng.choice(POOL)
    before = game.stop_colours() if names == ("g",) and not game.about else None
    effect = game.expect(names)
    type_keys(names)
    counts["keys"] += 1
    recent = (recent + ["+".join(names)])[-8:]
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
        if status not in (0, None):
            failures.append("%s ended with status %s" % (effect, status))
        quits[effect] = quits.get(effect, 0) + 1
        game = Game()
        counts["runs"] += 1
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
        game = Game()
        counts["runs"] += 1
        recent = []

game.proc.terminate()
game.proc.wait()
print("seed %d: %d keys, %d games started, %d runs of the program" % (seed, counts["keys"], counts["games"],
                                                                      counts["runs"]))
print("quits by cause: " + (", ".join("%s %d" % kv for kv in sorted(quits.items())) or "none"))
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
