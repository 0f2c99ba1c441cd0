#!/usr/bin/python3
"""The zoomed game as a screen reader, a magnifier or mouse review reads it from the bus.

Runs on a private Xvfb display (tests/support/private_xvfb.sh) inside a private D-Bus session
(dbus-run-session), with its own AT-SPI bus. At every zoom from 1x to 4x and back: the window is
one frame, at the place and size the X server gives its window; the buttons and reels are where
they are drawn; a search by point at a part's centre finds that part; each menu item's extents
hold its text as the X server shows it, and the items together hold all of the bar's text. With
the About box open there are two top-level objects, the frame and the box. Going back to 1x tells
the player nothing new: no notification shows again.

Usage: zoom_through_bus.py PROGRAM
"""

import os
import subprocess
import sys
import tempfile

from harness import check, failures, find, pump, start_accessibility_bus, start_game, stop_all, wait_for

program = sys.argv[1]
work = tempfile.mkdtemp()
os.environ.pop("WAYLAND_DISPLAY", None)
os.environ.update(QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                  QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANGUAGE="ja")
start_accessibility_bus()

import pyatspi  # noqa: E402  (only now is there a bus to talk to)
from Xlib import X, display as xdisplay  # noqa: E402

screen = xdisplay.Display()

notices = []


def on_showing(event):
    try:
        if event.source.getRole() == pyatspi.ROLE_NOTIFICATION and event.detail1 == 1:
            notices.append(event.source.name)
    except Exception:
        pass


pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
game, app, window = start_game(program, os.path.join(work, "game.log"))


def x_geometry():
    """The window's own area as the X server has it: x, y, width, height."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    values = {}
    for line in info.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            if line.startswith(key + ":"):
                values[key] = int(line.split(":")[1])
    return values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def deepest_at(node, x, y):
    """What a search by point finds, from the window down."""
    found = node
    while True:
        child = found.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
        if child is None or child == found:
            return found
        found = child


frames = lambda: [app.getChildAtIndex(i) for i in range(app.childCount)  # noqa: E731
                  if app.getChildAtIndex(i).getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW)]
parts = {  # name: (left, top, width, height) in the client area, below the menu bar
    "Go": (123, 46, 36, 31), "ストップ1": (9, 47, 33, 29), "ストップ3": (81, 47, 33, 29),
    "リール2": (46, 10, 32, 32), "ぽてまる": (124, 10, 31, 31),
}


def dark_columns(x, y, w, h):
    """The screen's columns from x to x + w where the rows y to y + h show text: dark pixels."""
    raw = screen.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
    columns = set()
    for row in range(h):
        for column in range(w):
            b, g, r = raw[(row * w + column) * 4:(row * w + column) * 4 + 3]
            if r + g + b < 3 * 0x60:
                columns.add(x + column)
    return columns


def check_menu(n, frame, x, y, w, client_y):
    bar = next((c for c in (frame.getChildAtIndex(i) for i in range(frame.childCount))
                if c.getRole() == pyatspi.ROLE_MENU_BAR), None)
    check(bar is not None, "at %dx the frame holds a menu bar" % n)
    if bar is None:
        return
    items = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
    check([i.name for i in items] == ["終了", "説明"], "at %dx the menu's items: %s" % (n, [i.name for i in items]))
    text = dark_columns(x, y, w, client_y - y)
    covered = set()
    for item in items:
        ix, iy, iw, ih = extents(item)
        inside = {c for c in text if ix <= c < ix + iw}
        check(y <= iy and iy + ih <= client_y and inside, "at %dx %s's extents %s hold its text on the screen"
              % (n, item.name, (ix, iy, iw, ih)))
        covered |= inside
        centre = (ix + iw // 2, iy + ih // 2)
        hit = deepest_at(frame, *centre)
        check(hit is not None and hit.name == item.name, "at %dx the point %s finds %s: %r"
              % (n, centre, item.name, hit.name if hit else None))
    check(covered == text, "at %dx the bar's text lies inside its items: %d columns outside"
          % (n, len(text - covered)))


def check_places(n):
    x, y, w, h = x_geometry()
    check(w == 166 * n, "at %dx the window is %d wide" % (n, w))
    tops = frames()
    check(len(tops) == 1, "at %dx the program has one top-level object: %s" % (n, [t.name for t in tops]))
    frame = tops[0]
    check(extents(frame) == (x, y, w, h), "at %dx the frame lies where the X window is: %s, %s"
          % (n, extents(frame), (x, y, w, h)))
    client_y = y + h - 81 * n
    for name, (left, top, width, height) in parts.items():
        node = find(frame, name)
        want = (x + left * n, client_y + top * n, width * n, height * n)
        check(node is not None and extents(node) == want, "at %dx %s lies where it is drawn: %s, %s"
              % (n, name, extents(node) if node else None, want))
        centre = (want[0] + want[2] // 2, want[1] + want[3] // 2)
        hit = deepest_at(frame, *centre)
        check(hit is not None and hit.name == name, "at %dx the point %s finds %s: %r"
              % (n, centre, name, hit.name if hit else None))
    check_menu(n, frame, x, y, w, client_y)


check_places(1)
# A game, so that there is an outcome a zoom change could tell again.
subprocess.run(["xdotool", "key", "g"], check=True)
pump(1.0)
subprocess.run(["xdotool", "key", "1", "2", "3"], check=True)
check(wait_for(lambda: notices, 10) is not None, "the game's outcome was told once")
pump(0.5)
told = len(notices)

for n in (2, 3, 4):
    subprocess.run(["xdotool", "key", "ctrl+equal"], check=True)
    wait_for(lambda: x_geometry()[2] == 166 * n, 10)
    pump(0.5)
    check_places(n)
subprocess.run(["xdotool", "key", "ctrl+minus"], check=True)
wait_for(lambda: x_geometry()[2] == 166 * 3, 10)
pump(0.5)
check_places(3)

subprocess.run(["xdotool", "key", "F1"], check=True)
check(wait_for(lambda: len(frames()) == 2, 10) is not None,
      "with the About box open there are two top-level objects: %s" % [t.name for t in frames()])
box = next((t for t in frames() if t.getRole() == pyatspi.ROLE_DIALOG), None)
ok = box is not None and find(box, "O K", pyatspi.ROLE_PUSH_BUTTON) is not None
check(ok, "the About box's object holds its OK button")
if ok:
    bx, by, bw, bh = extents(box)
    check(bw == 288 * 3 and bh == 185 * 3, "the About box's object is 3x its size: %dx%d" % (bw, bh))
subprocess.run(["xdotool", "key", "Escape"], check=True)
wait_for(lambda: len(frames()) == 1, 10)
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)  # no window manager hands it back

subprocess.run(["xdotool", "key", "ctrl+0"], check=True)
wait_for(lambda: x_geometry()[2] == 166, 10)
pump(1.0)
check(len(notices) == told, "back at 1x nothing is told again: %s" % notices[told:])
check_places(1)

subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
try:
    status = game.wait(10)
except subprocess.TimeoutExpired:
    status = None
check(status == 0, "Ctrl+Q ends the program with status 0 (got %s)" % status)
stop_all()
if failures:
    print(open(os.path.join(work, "game.log")).read()[-3000:])
    print("zoom a11y: %d failed" % len(failures))
    sys.exit(1)
print("zoom a11y: all passed")
