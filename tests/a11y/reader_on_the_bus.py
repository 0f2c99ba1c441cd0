#!/usr/bin/python3
"""A screen reader's part on the AT-SPI bus, without its speech: listens to every key the way
Orca does (synchronously, so each key is held until it answers, and never taking one), and to the
events a reader follows. Each key and event is written to standard output, a line each. Runs
until it is stopped. Start it after the bus is up and the screen reader is said to be on."""

import sys

import pyatspi


def on_key(event):
    print("key %s %s" % ("press" if event.type == pyatspi.KEY_PRESSED_EVENT else "release", event.event_string),
          flush=True)
    return False  # the game gets every key


def on_event(event):
    print("event %s" % event.type, flush=True)


pyatspi.Registry.registerKeystrokeListener(on_key, mask=pyatspi.allModifiers(),
                                           kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
                                           synchronous=True, preemptive=True)
pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:announcement",
                                       "object:property-change:accessible-name", "window:activate", "focus:")
print("listening", flush=True)
sys.stdout.flush()
pyatspi.Registry.start()
