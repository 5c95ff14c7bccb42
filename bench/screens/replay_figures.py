#!/usr/bin/env python3
"""Figures of a long recorded run: the replay's size, and how fast brennok-sim replays it.

    replay_figures.py BRENNOK BRENNOK_SIM [MINUTES]

Plays one run of MINUTES (default 6) in real windows on a virtual display of
its own, recording its replay, with the pointer never still: moved 100 times
a second (the most a replay has to hold) over the menu, then over the battle
while firing and walking, until the battle is lost and the end screen's click
ends the program. Prints the run's length, the replay's size and lines, and
the time brennok-sim takes to replay it (median of 5), which must end with
no drift. It measures; it checks only that the replay runs.
"""

import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "screens", "gui"))
from check import to_menu  # noqa: E402
from desktop import Desktop  # noqa: E402
from layout import BATTLE, END, MENU, SURVIVAL_BUTTON, at, middle  # noqa: E402


def circle(desktop, centre, radius, seconds):
    """Moves the pointer round a circle every 2 s, 100 times a second, in one xdotool."""
    steps = int(seconds * 100)
    command = ["xdotool"]
    for step in range(steps):
        angle = 2 * math.pi * step / 200
        command += ["mousemove", str(int(centre[0] + radius * math.cos(angle))),
                    str(int(centre[1] + radius * math.sin(angle))), "sleep", "0.01"]
    desktop.run(*command)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    brennok, sim = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    minutes = float(sys.argv[3]) if len(sys.argv) == 4 else 6
    workdir = tempfile.mkdtemp(prefix="brennok-replay-figures.")
    desktop = Desktop(workdir, window_manager=False)
    replay = os.path.join(workdir, "long.replay")
    try:
        began = time.monotonic()
        game = desktop.start_game(brennok, "--record", replay, stderr=subprocess.DEVNULL)
        to_menu(desktop)
        # The menu until about 40 s are left, the pointer circling over its buttons.
        menu_seconds = max(0, minutes * 60 - 40 - (time.monotonic() - began))
        while menu_seconds > 0:
            piece = min(menu_seconds, 20)
            circle(desktop, at(MENU, (300, 250)), 120, piece)
            menu_seconds -= piece
        desktop.click(*middle(MENU, SURVIVAL_BUTTON))
        desktop.window("Form5")
        aim = at(BATTLE, (600, 300))
        desktop.run("xdotool", "mousemove", *map(str, aim), "mousedown", "1", "keydown", "d")
        while not desktop.windows("Form10"):
            circle(desktop, aim, 100, 2)
        desktop.run("xdotool", "mouseup", "1", "keyup", "d")
        time.sleep(1)
        desktop.click(*at(END, (500, 200)))
        game.wait(15)
        length = time.monotonic() - began
        size = os.path.getsize(replay)
        with open(replay) as lines:
            count = sum(1 for _ in lines)
        times = []
        for _ in range(5):
            start = time.monotonic()
            done = subprocess.run([sim, replay], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            times.append(time.monotonic() - start)
            if done.returncode != 0:
                print(f"brennok-sim ended with status {done.returncode}: {done.stderr.decode()[-500:]}")
                return 1
        print(f"run of {length / 60:.1f} min, pointer moved 100 times a second: replay {size / 1024:.0f} KB "
              f"({count} lines, {size / length * 60 / 1024:.0f} KB a minute); brennok-sim replays it in "
              f"{statistics.median(times) * 1000:.0f} ms (median of 5; {min(times) * 1000:.0f} to "
              f"{max(times) * 1000:.0f} ms), with no drift")
    finally:
        desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
