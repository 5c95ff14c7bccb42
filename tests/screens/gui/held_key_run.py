#!/usr/bin/env python3
"""A key held while the shop opens and closes stays down for the game.

    held_key_run.py BRENNOK BRENNOK_SIM

Under a window manager (openbox), which gives the keyboard focus to the shop
when it opens and back to the battle when it closes: the player holds D, taps
E, closes the shop by its close area, and only then lets go of D. The keys
are the keyboard's, whichever of the game's windows has the focus: the player
walks on the whole time, and the replay the game records says `key up D`
only once, after the shop has closed. The replay runs in brennok-sim with no
drift. Exit status 0 when every check passes.
"""

import os
import subprocess
import sys
import tempfile
import time

from check import Check, run_check, to_battle
from desktop import Desktop, Failure, wait_for
from layout import SHOP, SHOP_CLOSE, middle


class HeldKeyRun(Check):
    def __init__(self, brennok, sim):
        super().__init__(tempfile.mkdtemp(prefix="brennok-held-key."))
        self.brennok, self.sim = brennok, sim
        self.desktop = Desktop(self.workdir, window_manager=True)

    def play(self, replay):
        d = self.desktop
        self.game = d.start_game(self.brennok, "--record", replay)
        battle = to_battle(d)
        d.run("xdotool", "windowactivate", "--sync", battle)
        time.sleep(0.3)
        d.run("xdotool", "keydown", "d")
        time.sleep(0.8)
        d.press("e")
        d.window("Form9", timeout=10)
        time.sleep(1.5)
        d.click(*middle(SHOP, SHOP_CLOSE))
        wait_for("the shop to close", lambda: not d.windows("Form9"), 10)
        time.sleep(1.5)
        d.run("xdotool", "keyup", "d")
        time.sleep(0.5)
        self.game.terminate()
        status = self.game.wait(15)
        errors = self.game.stderr.read().decode(errors="replace")
        if status != 0:
            raise Failure(f"the game ended with status {status}: {errors[-2000:]}")

    def held_across_the_shop(self, replay):
        with open(replay) as text:
            lines = text.read().splitlines()
        keys = [line for line in lines if line.startswith("key ")]
        if keys.count("key down D") != 1 or keys.count("key up D") != 1:
            raise Failure(f"D was pressed and let go once, the replay says: {keys}")
        opened = next((i for i, line in enumerate(lines) if "Form9 visible" in line), None)
        closed = next((i for i, line in enumerate(lines) if opened and i > opened and "Form9 hidden" in line), None)
        let_go = lines.index("key up D")
        if opened is None or closed is None or not opened < closed < let_go:
            raise Failure(f"the replay does not show the shop opened and closed while D was held "
                          f"(opened at line {opened}, closed at {closed}, D let go at {let_go})")
        walked = [float(line.split("PlayerX ")[1].split()[0]) for line in lines[opened:let_go]
                  if line.startswith("expect") and "PlayerX " in line]
        if len(walked) < 2 or walked != sorted(walked) or walked[0] == walked[-1]:
            raise Failure(f"the player did not walk on while the shop was open and after: PlayerX {walked}")
        done = subprocess.run([self.sim, replay], capture_output=True, timeout=60)
        if done.returncode != 0 or done.stderr:
            raise Failure(f"brennok-sim: status {done.returncode}: {done.stderr.decode(errors='replace')[-2000:]}")
        self.holds(f"D held across the shop's opening and closing stays down ({len(walked)} expect lines "
                   f"with PlayerX from {walked[0]} to {walked[-1]}); the replay runs with no drift")

    def run(self):
        replay = os.path.join(self.workdir, "held.replay")
        self.play(replay)
        self.held_across_the_shop(replay)


def main():
    return run_check("usage: held_key_run.py BRENNOK BRENNOK_SIM", HeldKeyRun,
                     "a key held while the shop opens and closes stays down", programs=2)


if __name__ == "__main__":
    sys.exit(main())
