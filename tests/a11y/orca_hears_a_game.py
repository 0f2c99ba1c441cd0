#!/usr/bin/python3
"""Plays a game by keys with the Orca screen reader running, and checks what Orca says.

Runs on a private Xvfb display (tests/support/private_xvfb.sh) inside a private D-Bus session
(dbus-run-session); starts its own AT-SPI bus and Orca (with a throw-away home, speech going
nowhere but into Orca's debug log), then the program. Orca must say the keys of "Go" and the
stops with the window, once, the outcome of the game when it ends, without the user moving
anywhere, and the rules and every key as the About box opens; its flat review must read the
reels' and the mascot's texts. Copies what Orca said to OUTPUT_DIR/orca-speech.txt.

Usage: orca_hears_a_game.py PROGRAM OUTPUT_DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import tty

from harness import check, failures, start, start_accessibility_bus, stop_all

program, out_dir = sys.argv[1:3]
os.makedirs(out_dir, exist_ok=True)
work = tempfile.mkdtemp()

SYMBOLS = ["草の上で片方の羽を上げて立つぽてまる", "転んだぽてまる", "照れているぽてまる", "サングラスのぽてまる"]
OUTCOMES = ["当たり！", "おしい！", "はずれ"]
# Orca says a part's role after its name, in the words of the library it takes them from: ATK's
# "push button" up to Orca 43, AT-SPI's "button" from Orca 48 on.
BUTTON = r"(?:push button|button)"


# Orca writes its debug log, every utterance in it, through Python's buffered file: block by block
# to a file, line by line to a terminal. So it writes to a pseudo-terminal this test reads.
log_lines = []
pty_master, pty_slave = os.openpty()
tty.setraw(pty_slave)
log_path = os.ttyname(pty_slave)


def read_log():
    pending = b""
    while True:
        try:
            chunk = os.read(pty_master, 65536)
        except OSError:
            return
        if not chunk:
            return
        pending += chunk
        *lines, pending = pending.split(b"\n")
        log_lines.extend(line.decode("utf-8", "replace") for line in lines)


threading.Thread(target=read_log, daemon=True).start()


def spoken():
    """Everything Orca has said so far, one utterance a line."""
    said = []
    for line in list(log_lines):
        m = re.search(r"SPEECH OUTPUT: '(.*?)'[\[{ ]", line)
        if m:
            said.append(m.group(1))
    return said


def wait_said(pattern, after=0, seconds=15, alone=None):
    """The first utterance after the first `after` that matches the pattern, or None. An
    utterance that is `alone` and nothing else is read together with the next one: where Orca 43
    says a role and its part's text as one utterance, Orca 48 says them as two."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        said = spoken()[after:]
        for i, line in enumerate(said):
            if line == alone and i + 1 < len(said):
                line += " " + said[i + 1]
            if re.search(pattern, line):
                return line
        time.sleep(0.1)
    return None


os.environ.pop("WAYLAND_DISPLAY", None)
os.environ.update(HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                  XDG_DATA_HOME=os.path.join(work, "data"), GSETTINGS_BACKEND="memory", QT_QPA_PLATFORM="xcb",
                  QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
start_accessibility_bus()

orca = start(["orca", "--debug-file=" + log_path], stdout=open(os.path.join(work, "orca.log"), "w"),
             stderr=subprocess.STDOUT)
check(wait_said(r"^Screen reader on", seconds=30) is not None, "Orca started")

# The game in Japanese, whose texts the checks read; Orca in the language it has, whose words they match.
game_log = os.path.join(work, "game.log")
game = start([program], env=dict(os.environ, LANGUAGE="ja"), stdout=subprocess.DEVNULL, stderr=open(game_log, "w"))
window = subprocess.run(["xdotool", "search", "--sync", "--name", "ぽてまるｽﾛｯﾄ"], capture_output=True,
                        text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
check(wait_said(r"^ストップ1 " + BUTTON + r"\b") is not None, "Orca follows the focus to the first stop button")
# "Go" takes no focus, so its key comes with the window: Orca reads the window's description, or
# Orca 48, which skips it there, the same description on the pane that holds the stop buttons.
check(wait_said(r"^Gキーで「Go」、1・2・3キーで") is not None, "Orca says the keys of Go and the stops with the window")
# Both carry the keys, and no Orca may read both.
keys_said = [line for line in spoken() if "Gキーで「Go」" in line]
check(len(keys_said) == 1, "Orca says them once: %r" % keys_said)

# A game by keys alone: G, then 1, 2, 3 spread out in time. Orca says the start once, the first
# two stops as they are taken, and the outcome with the line on its own.
OUTCOME = r"^notification (?:%s)" % "|".join(OUTCOMES)
before = len(spoken())
subprocess.run(["xdotool", "key", "g"], check=True)
check(wait_said(r"^notification スタート\.?$", after=before, alone="notification") is not None, "Orca says the game started")
time.sleep(1.0)
for key in "123":
    subprocess.run(["xdotool", "key", key], check=True)
    time.sleep(0.35)
said = wait_said(OUTCOME, after=before, alone="notification")
check(said is not None and sum(said.count(s) for s in SYMBOLS) == 3,
      "Orca says the outcome and the line on its own: %r" % said)
heard = [line for line in spoken()[before:] if line != "notification"]
check(sum("スタート" in line for line in heard) == 1, "Orca says the start once: %r" % heard)
check(any("左のリール、" in line for line in heard) and any("真ん中のリール、" in line for line in heard),
      "Orca says the first two stops: %r" % heard)

# Flat review of the line above the stop buttons reads the reels and the mascot.
before = len(spoken())
subprocess.run(["xdotool", "key", "KP_Home"], check=True)  # Orca's "previous line" of flat review
line = wait_said(r"ぽてまる", after=before)
# The reels come first on that line, left to right, as the outcome named them.
# ("notification", the outcome, "A、B、C" and maybe "。ぽてまるが燃えています")
reels = said.rstrip(".").split(" ")[2].split("。")[0].split("、") if said else []
check(line is not None and len(reels) == 3 and line.startswith(" ".join(reels) + " "),
      "flat review reads the reels' texts: %r" % line)

# A game whose G comes at once after the third stop is never judged: Orca says that stop and
# the new start in one.
before = len(spoken())
subprocess.run(["xdotool", "key", "g"], check=True)
time.sleep(1.0)
subprocess.run(["xdotool", "key", "--delay", "60", "1", "2", "3", "g"], check=True)
check(wait_said(r"^notification 右のリール、.*。判定なしでスタート", after=before, alone="notification") is not None,
      "Orca says the third stop of the unjudged game with the next start: %r" % spoken()[before:])
subprocess.run(["xdotool", "key", "--delay", "300", "1", "2", "3"], check=True)
check(wait_said(OUTCOME, after=before, alone="notification") is not None, "and the next game's outcome")

# The About box as it opens: Orca reads its description, the rules and every key, in whole.
before = len(spoken())
subprocess.run(["xdotool", "key", "F1"], check=True)
about = wait_said(r"（１）「Ｇｏ」ボタン", after=before)
check(about is not None and "（２）左の３つのボタン" in about and "キー操作：Gで「Go」" in about and "Ctrl+QかAlt+Qで終了" in about and "NumLock" in about,
      "Orca reads the rules and the keys as the About box opens: %r" % about)
before = len(spoken())
subprocess.run(["xdotool", "key", "Escape"], check=True)
# Without a window manager nobody hands the X focus back to the main window: the test does.
time.sleep(0.5)
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
check(wait_said(r"^ストップ\d " + BUTTON + r"\b", after=before) is not None, "Escape closes it, and the stop buttons are back")

# A lone Alt hands the menu bar the keyboard with Orca on as well (Orca hands each key on to the
# game only after it has heard it), and Escape gives it back.
before = len(spoken())
subprocess.run(["xdotool", "key", "Alt_L"], check=True)
check(wait_said(r"^終了\b", after=before) is not None, "a lone Alt hands the menu bar the keyboard, 終了 first")
before = len(spoken())
subprocess.run(["xdotool", "key", "Right"], check=True)
check(wait_said(r"^説明\b", after=before) is not None, "the bar keeps the keyboard: Right moves to 説明")
before = len(spoken())
subprocess.run(["xdotool", "key", "Escape"], check=True)
check(wait_said(r"^ストップ\d " + BUTTON + r"\b", after=before) is not None, "Escape gives the keyboard back to the stops")

with open(os.path.join(out_dir, "orca-speech.txt"), "w") as f:
    f.write("\n".join(spoken()) + "\n")

subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
try:
    game.wait(10)
except subprocess.TimeoutExpired:
    pass
status = game.poll()
output = open(game_log).read()
# The keys Orca still holds at the quit are let back first: a sanitized run reports no leak of them.
check(status == 0, "Ctrl+Q ends the program with status 0 (status %s)" % status)
if status != 0:
    print(output[-3000:])
stop_all()
if failures:
    # What Orca was told and did, to see why it said what it said.
    with open(os.path.join(out_dir, "orca-debug.txt"), "w") as f:
        f.write("\n".join(log_lines) + "\n")
    print(open(os.path.join(work, "orca.log")).read()[-2000:])
    print("orca: %d failed" % len(failures))
    sys.exit(1)
print("orca: all passed")
