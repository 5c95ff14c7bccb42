#!/usr/bin/env python3
"""Sound levels of the real game in battle: a minute of firing, as the player hears it.

    sound_figures.py BRENNOK [RUNS]

Runs the executable on an X display (its own virtual one when DISPLAY is
unset) with SDL's disk audio driver, goes to the battle RUNS times (default
4) and holds the mouse button for 15 s each time (a battle where the player
does not fight back is lost after about 19 s, so a minute of battle is made
of several), with the wave's sting and the reloads in it. Prints the peak, the
samples at full scale and the level (RMS) of each battle's 15 s and of all of
them together. It checks nothing; it measures.
"""

import array
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "screens", "gui"))
from check import to_battle  # noqa: E402
from desktop import Desktop  # noqa: E402
from layout import BATTLE, ON_THE_WALL, at  # noqa: E402
from sound_levels import Levels, read  # noqa: E402

FIRING_SECONDS = 15


def battle(desktop, brennok, sound_file):
    game = desktop.start_game(brennok)
    try:
        to_battle(desktop)
        desktop.move(*at(BATTLE, ON_THE_WALL))
        start = os.path.getsize(sound_file)
        desktop.run("xdotool", "mousedown", "1")
        time.sleep(FIRING_SECONDS)
        end = os.path.getsize(sound_file)
        desktop.run("xdotool", "mouseup", "1")
        return read(sound_file, start, end)
    finally:
        game.kill()
        game.wait()


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    brennok = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 4
    workdir = tempfile.mkdtemp(prefix="brennok-sound.")
    sound_file = os.path.join(workdir, "sound.raw")
    desktop = Desktop(workdir, sound_file=sound_file)
    try:
        everything = array.array("h")
        for run in range(runs):
            samples = battle(desktop, brennok, sound_file)
            print(f"battle {run + 1}: {Levels(samples).report()}", flush=True)
            everything.extend(samples)
        print(f"all battles: {Levels(everything).report()}")
    finally:
        desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
