#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives one scripted session of the real program and keeps the character service's log.

    tools/session-log.py build/bin/lampa out.log

First start with the introduction on (a fresh settings folder), add a talk and an animation, edit
a talk entry and a play entry, perform one entry, play the list, preview a catalogue entry, then
the farewell through "Avsluta". Run it before and after a change that must not alter behaviour and
compare the two logs with --compare: the requests must match line for line, and so must the
queue's start, end and drop lines taken on their own (where they fall between the requests
follows the machine's speed, so that is not judged).

Needs Xvfb (it starts its own through xvfb-run when DISPLAY is unset) and xdotool.
"""
import os
import subprocess
import sys
import tempfile
import time

TITLE = "Att använda  MS Agent"
# Client positions of the controls, from the window's fixed layout.
ADD_TALK = (86, 36)
ADD_ANIMATION = (86, 68)
PLAY_LIST = (86, 308)
EXIT = (420, 348)
LIST1_ROW_Y0 = 97  # the middle of the first row of the sequence; rows follow every ROW_HEIGHT pixels
ROW_HEIGHT = 14
LIST1_X = 80
LIST2_FIRST = (360, 40)


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def wait_window(name, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.1)
    raise RuntimeError(f"no window named {name!r} came up")


def settle(seconds=0.6):
    time.sleep(seconds)


class Session:
    def __init__(self, window):
        self.window = window

    def click(self, at, button=1, repeat=1):
        xdo("mousemove", "--window", self.window, at[0], at[1])
        settle(0.2)
        xdo("click", "--repeat", repeat, "--delay", 80, button)
        settle()

    def type_into(self, title, text):
        dialog = wait_window(title)
        xdo("windowfocus", "--sync", dialog)
        xdo("type", "--delay", 20, text)
        xdo("key", "Return")
        settle()

    def confirm(self, title):
        dialog = wait_window(title)
        xdo("windowfocus", "--sync", dialog)
        xdo("key", "Return")
        settle()

    def answer_save_question(self):
        dialog = wait_window("^lampa$")
        xdo("windowfocus", "--sync", dialog)
        self.key("Tab", "space")

    def key(self, *keys):
        xdo("key", "--delay", 60, *keys)
        settle(0.3)

    def pick_animation(self, downs):
        self.click(ADD_ANIMATION)
        for _ in range(downs):
            xdo("key", "Down")
        xdo("key", "Return")
        settle()

    def sequence_row(self, row):
        return (LIST1_X, LIST1_ROW_Y0 + row * ROW_HEIGHT)

    def select(self, row):
        # A left click on an entry performs it, so the list gets the focus through its menu, and
        # rows are chosen by key: a new entry scrolls the list, which moves rows under the pointer.
        self.click(self.sequence_row(0), button=3)
        self.key("Escape", "Home", *["Down"] * row)

    def edit(self, row):
        self.select(row)
        self.key("Menu", "Down", "Return")
        self.confirm("Edit seequens")


def run(program, log_path):
    config = tempfile.mkdtemp(prefix="lampa-session-")
    env = dict(os.environ, XDG_CONFIG_HOME=config, QT_LOGGING_RULES="lampa.character.*=true",
               QT_MESSAGE_PATTERN="%{category}: %{message}")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([program], env=env, stderr=log, stdout=subprocess.DEVNULL)
        try:
            s = Session(wait_window(TITLE))
            settle(2)
            s.click(ADD_TALK)
            s.type_into("Add talk", "Hello from the script")
            s.pick_animation(3)  # the third name of the catalogue
            s.edit(1)  # a talk entry of the demonstration
            s.type_into("Add talk", "Edited words")
            s.edit(0)  # a play entry: the next pick replaces it
            s.confirm("^lampa$")  # the note on how a play entry is changed
            s.pick_animation(5)
            s.select(2)
            s.key("Return")  # performs the selected entry
            s.click(PLAY_LIST)
            s.click(LIST2_FIRST, repeat=2)
            s.click(EXIT)
            # The list has changed, so Lampa asks whether to save it: "Spara inte".
            s.answer_save_question()
            proc.wait(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    return proc.returncode


def lines(path, category):
    with open(path) as f:
        return [l.rstrip("\n") for l in f if l.startswith(category + ":")]


def compare(before, after):
    import difflib
    same = True
    for category in ("lampa.character.requests", "lampa.character.queue"):
        a, b = lines(before, category), lines(after, category)
        if a == b:
            print(f"{category}: identical, {len(a)} lines")
        else:
            same = False
            sys.stdout.writelines(l + "\n" for l in difflib.unified_diff(a, b, before, after, lineterm=""))
    return 0 if same else 1


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--compare":
        return compare(sys.argv[2], sys.argv[3])
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY"):
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.argv[0], *sys.argv[1:]])
    status = run(os.path.abspath(sys.argv[1]), sys.argv[2])
    print(f"lampa exited with {status}; log in {sys.argv[2]}")
    return status


if __name__ == "__main__":
    sys.exit(main())
