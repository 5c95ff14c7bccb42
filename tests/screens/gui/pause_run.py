#!/usr/bin/env python3
"""Pause in real windows: P stops the battle under a veil, P again lets it go on.

    pause_run.py BRENNOK

Plays the real game to the battle, walks the player right with D held and
presses P: the picture must stand still (the player no longer walks although
D is still down), and every pixel of the sewer wall must show darkened exactly
as the window layer's veil darkens it, with the word light in the middle. A
click on the battle changes nothing meanwhile. P again: the veil goes, the
wall is as before and the player walks on. Exit status 0 when every check passes.
"""

import sys
import tempfile
import time

from check import Check, run_check, to_battle
from desktop import Desktop, wait_for
from layout import BATTLE, ON_THE_WALL, WALL, at, on_screen

FLOOR = (0, 140, 999, 347)      # below the wave video's box: the player, the enemies
WORD = (400, 200, 200, 90)      # around the middle, where the word is written
VEIL_KEEPS = 96                 # of 255, the brightness the veil leaves


class PauseRun(Check):
    def __init__(self, brennok):
        super().__init__(tempfile.mkdtemp(prefix="brennok-pause."))
        self.desktop = Desktop(self.workdir)
        self.brennok = brennok

    def run(self):
        d = self.desktop
        self.game = d.start_game(self.brennok)
        to_battle(d)
        d.move(*at(BATTLE, ON_THE_WALL))  # the pointer brings the keyboard focus
        time.sleep(1.5)
        wall = d.grab(*on_screen(BATTLE, WALL))

        d.run("xdotool", "keydown", "d")
        time.sleep(0.5)
        d.press("p", hold=0.05)
        time.sleep(0.5)
        standing = d.grab(*on_screen(BATTLE, FLOOR))
        d.click(*at(BATTLE, (500, 300)))
        time.sleep(1.5)
        self.check(d.grab(*on_screen(BATTLE, FLOOR)).differing_pixels(standing) == 0,
                   "paused, nothing moves although D is held and the battle was clicked")
        veiled = d.grab(*on_screen(BATTLE, WALL))
        expected = bytes((value * VEIL_KEEPS + 127) // 255 for value in wall.data)
        self.check(veiled.data == expected, "the veil darkens every pixel of the wall as the window layer does")
        word = d.grab(*on_screen(BATTLE, WORD))
        light = sum(1 for i in range(0, len(word.data), 3) if min(word.data[i:i + 3]) > 200)
        self.check(light > 100, f"the word is written in the middle ({light} light pixels)")

        d.press("p", hold=0.05)
        wait_for("the veil to go", lambda: d.grab(*on_screen(BATTLE, WALL)).differing_pixels(wall) == 0, 15)
        self.holds("P again takes the veil away")
        moved = d.grab(*on_screen(BATTLE, FLOOR))
        time.sleep(1)
        self.check(d.grab(*on_screen(BATTLE, FLOOR)).differing_pixels(moved) > 0, "the player walks on")
        d.run("xdotool", "keyup", "d")

    def close(self):
        self.desktop.run("xdotool", "keyup", "d", check=False)
        super().close()


def main():
    return run_check(__doc__, PauseRun, "pause in real windows")


if __name__ == "__main__":
    sys.exit(main())
