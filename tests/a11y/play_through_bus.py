#!/usr/bin/python3
"""Plays the real program through the accessibility bus, as a screen reader's user would.

Runs on a private Xvfb display (tests/support/private_xvfb.sh) inside a private D-Bus session
(dbus-run-session); starts its own AT-SPI bus, then the program, and drives it with pyatspi (the library Orca is built on) and
xdotool: finds "Go" by name, reads its key binding and presses that key, stops the reels through
the stop buttons' actions, and checks what the bus says against the screen's pixels: each reel's
text names the symbol it shows, the mascot's text went from resting to watching, and the game's
outcome arrived as a notification. The window's description names the keys of "Go" and the
stops. F1 and Ctrl+Q, read from the menu's key bindings, open the About box, whose description
gives the rules and the keys, and quit; F10 hands the keyboard to the menu, where Space does
nothing. Writes a dump of the bus after the game to OUTPUT_DIR/bus-dump.txt.

Usage: play_through_bus.py PROGRAM REEL_STRIP_BMP OUTPUT_DIR
"""

import os
import subprocess
import sys
import tempfile
import time

from harness import (check, failures, find, first, has_role, pump, start_accessibility_bus, start_game, stop_all, text_of,
                     wait_for, walk)

program, strip, out_dir = sys.argv[1:4]
os.makedirs(out_dir, exist_ok=True)
work = tempfile.mkdtemp()

# The program's words for the strip's cells at offsets 0, 32, 64, 96, and for the mascot's faces.
SYMBOLS = ["草の上で片方の羽を上げて立つぽてまる", "転んだぽてまる", "照れているぽてまる", "サングラスのぽてまる"]
SPINNING = "回転中"
RESTING_FACE = "待っている"
WATCHING_FACE = "リールを見つめている"
OUTCOMES = {"win": "当たり！", "near": "おしい！", "loss": "はずれ"}


os.environ.pop("WAYLAND_DISPLAY", None)
os.environ["QT_QPA_PLATFORM"] = "xcb"
os.environ["XDG_RUNTIME_DIR"] = work
os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")  # not the player's remembered zoom
os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
os.environ["LANGUAGE"] = "ja"  # the checks below read the Japanese texts
start_accessibility_bus()

import pyatspi  # noqa: E402  (only now is there a bus to talk to)
from gi.repository import Atspi  # noqa: E402

events = []


def on_event(event):
    try:
        name, role = event.source.name, event.source.getRole()
    except Exception:
        name, role = "?", None
    data = event.any_data if isinstance(event.any_data, str) else "<%s>" % type(event.any_data).__name__
    events.append((event.type, role, name, event.detail1, data))


for kind in ("object:text-changed", "object:state-changed:showing", "object:property-change:accessible-name"):
    pyatspi.Registry.registerEventListener(on_event, kind)


def action_of(node):
    """The node's Action interface. On a busy machine the client library's copy of what the
    object implements can come back empty after an event; asked again, the program still has it."""
    for _ in range(50):
        try:
            return node.queryAction()
        except NotImplementedError:
            node.clear_cache()
            pump(0.1)
    return node.queryAction()


def key_binding(node):
    return action_of(node).getKeyBinding(0)


def xdotool_key(binding):
    """Qt writes "Ctrl+Q" or "F1" or "G"; xdotool wants "ctrl+q", "F1", "g"."""
    parts = binding.split("+")
    mods = [p.lower() for p in parts[:-1]]
    key = parts[-1] if len(parts[-1]) > 1 else parts[-1].lower()
    return "+".join(mods + [key])


game, app, window = start_game(program, os.path.join(work, "game.log"))
geometry = dict(line.split("=") for line in
                subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                               text=True).stdout.split())
client_x = int(geometry["X"])
client_y = int(geometry["Y"]) + int(geometry["HEIGHT"]) - 81  # the client area is the bottom 81 rows

go = find(app, "Go", pyatspi.ROLE_PUSH_BUTTON)
stops = [find(app, "ストップ%d" % i, pyatspi.ROLE_PUSH_BUTTON) for i in (1, 2, 3)]
reels = [find(app, "リール%d" % i) for i in (1, 2, 3)]
mascot = find(app, "ぽてまる")
check(all(stops) and all(reels) and mascot is not None, "Go, three stop buttons, three reels and the mascot are on the bus")

for node in reels + [mascot]:
    check("Text" in pyatspi.listInterfaces(node), "%s carries the Text interface" % node.name)
for i, node in enumerate(reels):
    check(text_of(node) == SYMBOLS[0], "%s rests on the standing mascot before the first game" % node.name)
check(text_of(mascot) == RESTING_FACE, "the mascot rests before the first game")

go_key = key_binding(go)
check(go_key not in ("", "Space", "Return", "Enter"), "Go has a key of its own: %r" % go_key)
stop_keys = [key_binding(node) for node in stops]
check(all(stop_keys) and len(set(stop_keys + [go_key])) == 4, "each stop has its own key: %r" % stop_keys)
# "Go" takes no focus, so a screen reader never lands on it to hear its key: the window says it.
frame = first(app, pyatspi.ROLE_FRAME)
frame_says = frame.description if frame is not None else ""
check(go_key in frame_says and all(k in frame_says for k in stop_keys),
      "the window's description names the keys of Go and the stops: %r" % frame_says)

# Go by its key, from the keyboard as the user would press it.
subprocess.run(["xdotool", "key", xdotool_key(go_key)], check=True)
check(wait_for(lambda: text_of(mascot) == WATCHING_FACE) is not None, "the mascot watches after Go's key")
check(all(text_of(node) == SPINNING for node in reels), "every reel says it spins")

# Stop the reels through the bus, spread out in time so the game is an ordinary one.
pump(1.0)
for node in stops:
    action_of(node).doAction(0)
    pump(0.3)


def notices():
    return [name for kind, role, name, detail, _ in events
            if kind == "object:state-changed:showing" and role == pyatspi.ROLE_NOTIFICATION and detail == 1]


def notice_arrived():
    return next((n for n in notices() if any(n.startswith(o) for o in OUTCOMES.values())), None)


outcome = wait_for(notice_arrived, 10)
check(outcome is not None, "the outcome arrived as a notification appearing on the bus: %r" % outcome)
told = notices()
check(len(told) == 4 and told[0] == "スタート" and told[1].startswith("左のリール、") and told[2].startswith("真ん中のリール、")
      and told[3] == outcome, "the start, the first two stops and the outcome, once each: %r" % told)
pump(0.5)


def symbol_on_screen(reel):
    """The strip offset whose cell the reel's pixels show, or None."""
    left = 10 + reel * 36
    shot = os.path.join(work, "reel%d.png" % reel)
    subprocess.run(["import", "-window", "root", "-crop", "32x32+%d+%d" % (client_x + left, client_y + 10), "+repage",
                    shot], check=True)
    for offset in (0, 32, 64, 96):
        cell = os.path.join(work, "cell%d.png" % offset)
        subprocess.run(["convert", strip, "-crop", "32x32+0+%d" % offset, "+repage", cell], check=True)
        diff = subprocess.run(["compare", "-metric", "AE", shot, cell, "null:"], capture_output=True, text=True)
        if diff.stderr.strip() == "0":
            return offset
    return None


subprocess.run(["import", "-window", "root", "-crop", "166x%s+%s+%s" % (geometry["HEIGHT"], geometry["X"], geometry["Y"]),
                "+repage", os.path.join(out_dir, "bus-game.png")], check=True)
shown = []
for i, node in enumerate(reels):
    offset = symbol_on_screen(i)
    check(offset is not None, "reel %d shows a symbol of the strip" % (i + 1))
    said = text_of(node)
    check(offset is not None and said == SYMBOLS[offset // 32],
          "reel %d says what its pixels show: %r (pixels: offset %s)" % (i + 1, said, offset))
    shown.append(said)

# The reels were stopped left to right: a line of three wins, the first two alone are a near miss.
expected = "win" if shown[0] == shown[1] == shown[2] else "near" if shown[0] == shown[1] else "loss"
check(outcome is not None and outcome.startswith(OUTCOMES[expected]) and all(s in outcome for s in shown),
      "the notification tells the outcome (%s) and the line" % expected)
faces = [e for e in events if e[0].startswith("object:text-changed:insert") and e[2] == "ぽてまる"]
check(bool(faces) and faces[0][4] == WATCHING_FACE, "the mascot's change of face came as a text-changed event")
reel_inserts = [e for e in events if e[0].startswith("object:text-changed:insert") and e[2].startswith("リール")]
check(any(e[4] == SPINNING for e in reel_inserts) and any(e[4] in SYMBOLS for e in reel_inserts),
      "the reels' changes came as text-changed events")


def dump():
    lines = []

    def describe(node, depth):
        role = node.getRoleName()
        interfaces = pyatspi.listInterfaces(node)
        line = "%s%s %r" % ("  " * depth, role, node.name)
        if node.description:
            line += " description=%r" % node.description
        line += " [%s]" % ", ".join(interfaces)
        if "Text" in interfaces:
            line += " text=%r" % text_of(node)
        if "Value" in interfaces:
            line += " value=%s" % node.queryValue().currentValue
        if "Action" in interfaces:
            action = node.queryAction()
            line += " actions=%s" % [(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)]
        states = node.getState().getStates()
        if pyatspi.STATE_FOCUSED in states:
            line += " (focused)"
        lines.append(line)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                describe(child, depth + 1)

    describe(app, 0)
    lines.append("")
    lines.append("events received:")
    for kind, role, name, detail, data in events:
        role_name = Atspi.role_get_name(role) if role is not None else "?"
        lines.append("  %s on %s %r detail1=%s any_data=%r" % (kind, role_name, name, detail, data))
    return "\n".join(lines) + "\n"


with open(os.path.join(out_dir, "bus-dump.txt"), "w") as f:
    f.write(dump())

# The menu's keys, read from the bus: F1 opens the About box, Escape closes it, Ctrl+Q quits.
menu_items = {node.name: node for node in walk(app) if has_role(node, pyatspi.ROLE_MENU_ITEM)}
# Each as "mnemonic;path;accelerator": the access key with Alt, and the shortcut.
about_binding = key_binding(menu_items["説明"]).split(";") if "説明" in menu_items else []
quit_binding = key_binding(menu_items["終了"]).split(";") if "終了" in menu_items else []
check(about_binding[:2] == ["Alt+A", "Alt+A"] and quit_binding[:2] == ["Alt+Q", "Alt+Q"],
      "説明 and 終了 carry their access keys: %r, %r" % (about_binding, quit_binding))
about_key = about_binding[-1] if about_binding else ""
quit_key = quit_binding[-1] if quit_binding else ""
check(bool(about_key) and bool(quit_key), "説明 and 終了 have key bindings: %r, %r" % (about_key, quit_key))


def the_dialog():
    return first(app, pyatspi.ROLE_DIALOG)


if about_key:
    subprocess.run(["xdotool", "key", xdotool_key(about_key)], check=True)
    dialog = wait_for(the_dialog)
    check(dialog is not None, "the About box opens with %s" % about_key)
    if dialog is not None:
        # What a screen reader reads as the box opens: the rules its labels show, and every key.
        rules = [node.name for node in walk(dialog) if has_role(node, pyatspi.ROLE_LABEL) and node.name.startswith(
            ("（１）", "（２）"))]
        said = dialog.description
        keys = [go_key] + stop_keys + [about_key, quit_key]
        check(len(rules) == 2 and all(rule in said for rule in rules) and all(k in said for k in keys),
              "the About box's description gives the rules %r and the keys %r: %r" % (rules, keys, said))
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    check(wait_for(lambda: the_dialog() is None) is not None, "Escape closes it")

# F10 hands the keyboard to the menu bar: its first item is focused on the bus, and Space there
# leaves the game running.
menu_bar = first(app, pyatspi.ROLE_MENU_BAR)
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
subprocess.run(["xdotool", "key", "F10"], check=True)
first_item = menu_bar.getChildAtIndex(0) if menu_bar is not None else None
check(first_item is not None
      and wait_for(lambda: pyatspi.STATE_FOCUSED in first_item.getState().getStates()) is not None,
      "F10 focuses the menu's first item, %r" % (first_item.name if first_item is not None else None))
subprocess.run(["xdotool", "key", "space"], check=True)
pump(0.5)
check(game.poll() is None, "Space in the menu leaves the game running")
subprocess.run(["xdotool", "key", "Escape"], check=True)
check(wait_for(lambda: pyatspi.STATE_FOCUSED in stops[0].getState().getStates()) is not None,
      "Escape gives the keyboard back to the stop button")
if quit_key:
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    subprocess.run(["xdotool", "key", xdotool_key(quit_key)], check=True)
    try:
        status = game.wait(10)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, "%s ends the program with status 0 (got %s)" % (quit_key, status))

stop_all()
print(open(os.path.join(out_dir, "bus-dump.txt")).read())
if failures:
    print("a11y: %d failed" % len(failures))
    sys.exit(1)
print("a11y: all passed")
