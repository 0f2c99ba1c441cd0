"""Plays the running game to a win and then to a near miss by key, and watches its mascot box on
the X server all the while: every few milliseconds the box's pixels as the server holds them,
named after the mascot sheet frame they show. After the last stop nothing touches the display,
so each show frame must reach the screen by itself: the frames in the order the shows play them,
each held for about one show step. A frame that waits for input, or comes a step late, fails.
Usage: watch_mascot_box.py WINDOW ZOOM ART_DIR OUTPUT_DIR  (Debian's /usr/bin/python3, with Xlib)
"""
import subprocess
import sys
import time

from Xlib import X, display

STEP = 0.2  # the shows' timers
SAMPLE = 0.01
CELL, SHOWN = 32, 31  # a sheet's frames are 32 rows apart; the box shows their top-left 31x31
BOX = (124, 10)  # in the client area, the bottom 81 rows of the window at 1x
SHEETS = ["Watch", "Idle", "Sulk", "DanceA", "DanceB"]

# The win dances one of these, by the speeds the game drew, four steps round and round.
DANCES = {
    "waving": ["Idle 0", "Idle 1", "Idle 0", "Idle 2"],
    "dance A": ["DanceA 0", "DanceA 1", "DanceA 2", "DanceA 1"],
    "beaming": ["DanceB 0", "DanceB 1", "DanceB 0", "DanceB 2"],
}
# The near miss sulks for seven steps and ends on the idle face, which then stays.
SULK = ["Sulk 1", "Sulk 0", "Sulk 2", "Sulk 0", "Sulk 1", "Sulk 0", "Sulk 2", "Idle 0"]

# By key, with the timings the reels allow. The game starts with every reel on the same picture;
# stops within the first few ticks all land on the next one: a win. Each game starts where the
# last one rested, so after the win, reels 2 and 3 stopped at once agree (tense), while reel 1,
# which runs at the same speeds in every game, is stopped once it has moved on by a picture or two.
WIN_KEYS = ["key", "g", "sleep", "0.1", "key", "3", "2", "1"]
NEAR_MISS_KEYS = ["key", "g", "sleep", "0.1", "key", "2", "3", "sleep", "0.45", "key", "1"]


def frames_of(path, zoom):
    """The sheet's frames in order, as the box shows them at this zoom: RGB bytes."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # ImageMagick's header: the magic, the size and the largest value, a line each.
    magic, size, _, pixels = data.split(b"\n", 3)
    assert magic == b"P6", path
    width, height = map(int, size.split())
    frames = []
    for frame in range(height // CELL):
        rows = []
        for y in range(frame * CELL, frame * CELL + SHOWN):
            row = pixels[3 * width * y:3 * width * y + 3 * SHOWN]
            wide = b"".join(row[3 * x:3 * x + 3] * zoom for x in range(SHOWN))
            rows.append(wide * zoom)
        frames.append(b"".join(rows))
    return frames


def rgb(pixels):
    """A depth-24 ZPixmap as Xvfb sends it (blue, green, red, pad) to RGB bytes."""
    out = bytearray(len(pixels) // 4 * 3)
    out[0::3], out[1::3], out[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
    return bytes(out)


def runs_of(samples):
    """[(name, start, length)]: each picture with when it came and how long it stayed."""
    runs = []
    for t, name in samples:
        if not runs or runs[-1][0] != name:
            runs.append([name, t, 0.0])
        runs[-1][2] = t - runs[-1][1]
    for this, after in zip(runs, runs[1:]):
        this[2] = after[1] - this[1]
    return runs


def steps_of(names):
    """The designed shows as [(name, steps)]: one frame a step, equal neighbours merged."""
    merged = []
    for name in names:
        if merged and merged[-1][0] == name:
            merged[-1][1] += 1
        else:
            merged.append([name, 1])
    return merged


class Box:
    def __init__(self, window, zoom, art):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.window = self.display.create_resource_object("window", window)
        self.zoom = zoom
        self.frames = {}
        for sheet in SHEETS:
            for i, picture in enumerate(frames_of(f"{art}/{sheet}.bmp", zoom)):
                self.frames.setdefault(picture, f"{sheet} {i}")
        geometry = self.window.get_geometry()
        at = self.root.translate_coords(self.window, 0, 0)
        self.window_rect = (at.x, at.y, geometry.width, geometry.height)
        self.x = at.x + BOX[0] * zoom
        self.y = at.y + geometry.height - 81 * zoom + BOX[1] * zoom
        self.unknown = None

    def pointer_outside(self):
        p = self.root.query_pointer()
        x, y, w, h = self.window_rect
        return not (x <= p.root_x < x + w and y <= p.root_y < y + h), (p.root_x, p.root_y)

    def grab(self):
        size = SHOWN * self.zoom
        picture = rgb(self.root.get_image(self.x, self.y, size, size, X.ZPixmap, 0xFFFFFFFF).data)
        name = self.frames.get(picture)
        if name is None:
            name = "?"
            self.unknown = self.unknown or picture
        return name

    def play(self, keys, seconds):
        """Sends the keys and grabs the box until seconds have passed: [(time, name)]."""
        samples = []
        start = time.monotonic()
        typist = subprocess.Popen(["xdotool", *keys])
        while (now := time.monotonic()) - start < seconds:
            samples.append((now - start, self.grab()))
            time.sleep(max(0.0, SAMPLE - (time.monotonic() - now)))
        if typist.wait() != 0:
            sys.exit("FAIL: xdotool could not type the keys")
        return samples


def check_show(what, samples, designed, needed, lasts):
    """Compares one show as grabbed with its design, of which at least the first needed frames
    must have been seen. lasts: the design's last frame stays for good."""
    runs = runs_of(samples)
    tense = [i for i, run in enumerate(runs) if run[0] == "Watch 1"]
    if not tense or tense[-1] == 0 or runs[tense[-1] - 1][0] != "Watch 0":
        return [f"{what}: never watched, then tense, before the outcome: {[r[0] for r in runs]}"]
    show = runs[tense[-1] + 1:]
    shown = ", ".join(f"{name} {length * 1000:.0f} ms" for name, _, length in show)
    print(f"{what}: {shown}")
    faults = []
    for i, (name, _, length) in enumerate(show):
        if i >= len(designed):
            faults.append(f"{what}: {name} after the show's end")
            break
        want, steps = designed[i]
        if name != want:
            faults.append(f"{what}: {name} where {want} belongs (frame {i + 1} of the show)")
            break
        last = i == len(show) - 1
        # Generous: a step may come half a step early or a whole step late, never later.
        if (not last and length < (steps - 0.5) * STEP) or (length > (steps + 1) * STEP and not (last and lasts)):
            faults.append(f"{what}: {name} stayed {length * 1000:.0f} ms, for {steps} step(s) of {STEP * 1000:.0f} ms")
    if not faults and len(show) < needed:
        faults.append(f"{what}: only {len(show)} of the show's first {needed} frames reached the screen")
    return faults


def main():
    window, zoom, art, out = int(sys.argv[1], 0), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    box = Box(window, zoom, art)
    if box.grab() != "Idle 0":
        sys.exit("FAIL: the mascot box does not show the idle face at rest")
    outside, pointer = box.pointer_outside()
    if not outside:
        sys.exit(f"FAIL: the pointer at {pointer} lies over the window")

    faults = []
    win = box.play(WIN_KEYS, 3.2)
    # Each dance has a picture of its own after the idle face it starts from.
    seen = {name for _, name in win}
    dance = next((name for name, steps in DANCES.items() if steps_of(["Idle 0"] + steps)[1][0] in seen), None)
    if dance:
        # Longer than the watch, which must see two rounds of the dance.
        designed = steps_of(["Idle 0"] + DANCES[dance] * 4)
        needed = len(steps_of(["Idle 0"] + DANCES[dance] * 2))
        faults += check_show(f"win ({dance})", win, designed, needed, lasts=False)
    else:
        faults.append(f"win: none of the dances reached the screen: {[run[0] for run in runs_of(win)]}")
    sulk = steps_of(["Idle 0"] + SULK)
    faults += check_show("near miss", box.play(NEAR_MISS_KEYS, 3.6), sulk, len(sulk), lasts=True)

    if box.pointer_outside()[1] != pointer:
        faults.append("the pointer moved while the shows ran")
    if box.unknown:
        size = SHOWN * zoom
        with open(f"{out}/mascot-box-{zoom}x-unknown.ppm", "wb") as f:
            f.write(b"P6 %d %d 255\n" % (size, size) + box.unknown)
        faults.append(f"a picture in the box that no sheet holds, kept as {out}/mascot-box-{zoom}x-unknown.ppm")
    for fault in faults:
        print("FAIL:", fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
