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

from desktop import Desktop, Failure, run_check, wait_for

INTRO = (171, 115, 1007, 487)
MENU = (171, 115, 1007, 487)
BATTLE = (171, 115, 999, 487)
SKIP_BUTTON = (824, 400, 120, 56)
SURVIVAL_BUTTON = (56, 168, 249, 61)
WALL = (0, 0, 300, 50)          # where no figure ever walks
FLOOR = (0, 140, 999, 347)      # below the wave video's box: the player, the enemies
WORD = (400, 200, 200, 90)      # around the middle, where the word is written
VEIL_KEEPS = 96                 # of 255, the brightness the veil leaves


def middle(screen, control):
    return screen[0] + control[0] + control[2] // 2, screen[1] + control[1] + control[3] // 2


def on_screen(rect):
    return BATTLE[0] + rect[0], BATTLE[1] + rect[1], rect[2], rect[3]


class PauseRun:
    def __init__(self, brennok):
        self.workdir = tempfile.mkdtemp(prefix="brennok-pause.")
        self.desktop = Desktop(self.workdir)
        self.brennok = brennok
        self.game = None

    def check(self, condition, what):
        if not condition:
            raise Failure(what)
        print(f"ok: {what}", flush=True)

    def run(self):
        d = self.desktop
        self.game = d.start_game(self.brennok)
        wait_for("the intro", lambda: d.windows("Brennok"), 30)
        d.click(*middle(INTRO, SKIP_BUTTON))
        wait_for("the menu", lambda: d.windows("Form2"), 30)
        d.click(*middle(MENU, SURVIVAL_BUTTON))
        wait_for("the battle", lambda: d.windows("Form5"), 30)
        d.move(BATTLE[0] + 30, BATTLE[1] + 30)  # the pointer brings the keyboard focus
        time.sleep(1.5)
        wall = d.grab(*on_screen(WALL))

        d.run("xdotool", "keydown", "d")
        time.sleep(0.5)
        d.press("p", hold=0.05)
        time.sleep(0.5)
        standing = d.grab(*on_screen(FLOOR))
        d.click(BATTLE[0] + 500, BATTLE[1] + 300)
        time.sleep(1.5)
        self.check(d.grab(*on_screen(FLOOR)).differing_pixels(standing) == 0,
                   "paused, nothing moves although D is held and the battle was clicked")
        veiled = d.grab(*on_screen(WALL))
        expected = bytes((value * VEIL_KEEPS + 127) // 255 for value in wall.data)
        self.check(veiled.data == expected, "the veil darkens every pixel of the wall as the window layer does")
        word = d.grab(*on_screen(WORD))
        light = sum(1 for i in range(0, len(word.data), 3) if min(word.data[i:i + 3]) > 200)
        self.check(light > 100, f"the word is written in the middle ({light} light pixels)")

        d.press("p", hold=0.05)
        wait_for("the veil to go", lambda: d.grab(*on_screen(WALL)).differing_pixels(wall) == 0, 5)
        print("ok: P again takes the veil away", flush=True)
        moved = d.grab(*on_screen(FLOOR))
        time.sleep(1)
        self.check(d.grab(*on_screen(FLOOR)).differing_pixels(moved) > 0, "the player walks on")
        d.run("xdotool", "keyup", "d")

    def close(self):
        self.desktop.run("xdotool", "keyup", "d", check=False)
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        self.desktop.close()


def main():
    return run_check(__doc__, PauseRun, "pause in real windows")


if __name__ == "__main__":
    sys.exit(main())
