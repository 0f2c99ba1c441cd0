"""Reads the running game from the AT-SPI bus, as a screen reader does, and checks that it speaks
one language: the names and descriptions of the application, its window and every part of it.
Usage: read_accessible_names.py PID en|ja  (run with Debian's /usr/bin/python3, which has pyatspi)
"""
import sys
import time

import pyatspi

EXPECTED = {
    "en": ["Potemaru Slot", "Go", "Stop 1", "Stop 2", "Stop 3", "Reel 1", "Potemaru", "Quit", "About"],
    "ja": ["ぽてまるスロット", "ぽてまるｽﾛｯﾄ", "Go", "ストップ1", "リール1", "ぽてまる", "終了", "説明"],
}


def japanese(text):
    return any(0x3000 <= ord(c) <= 0x30FF or 0x4E00 <= ord(c) <= 0x9FFF or 0xFF00 <= ord(c) <= 0xFFEF
               for c in text)


def find_application(pid, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def texts(node, found):
    found.append((node.getRoleName(), node.name or "", node.description or ""))
    for i in range(node.childCount):
        texts(node.getChildAtIndex(i), found)
    return found


def main():
    pid, language = int(sys.argv[1]), sys.argv[2]
    app = find_application(pid)
    if app is None:
        print("FAIL: the program never appeared on the accessibility bus")
        return 1
    found = texts(app, [])
    names = [name for _, name, _ in found]
    failures = [f"no part named {want!r}" for want in EXPECTED[language] if want not in names]
    if language == "en":
        failures += [f"{role} {name!r} {description!r} speaks Japanese"
                     for role, name, description in found if japanese(name) or japanese(description)]
    for line in failures:
        print("FAIL:", line)
    if failures:
        for role, name, description in found:
            print(f"  {role} | {name} | {description}")
        return 1
    print(f"ok: {language}: {len(found)} parts, application {names[0]!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
