#!/usr/bin/env python3
"""A recording survives any end of the game.

    ended_run.py BRENNOK BRENNOK_SIM

The game writes its replay at least once a second on every screen, so a game
killed outright (SIGKILL, as a crash or a dead X server would end it) after
a few seconds of pointer moves in the menu, or on the end screen after a lost
battle, leaves a replay that runs in brennok-sim to its last `expect` with no
drift, and that holds the moves of the last seconds. A terminal closed
(SIGHUP) or Ctrl-\\ (SIGQUIT) ends the game as SIGTERM does: status 0 and the
whole state as the replay's last line. Exit status 0 when every check passes.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from check import Check, run_check, to_menu
from desktop import Desktop, Failure, wait_for
from layout import END, MENU, SURVIVAL_BUTTON, at, middle


class EndedRun(Check):
    def __init__(self, brennok, sim):
        super().__init__(tempfile.mkdtemp(prefix="brennok-ended."))
        self.brennok, self.sim = brennok, sim
        self.desktop = Desktop(self.workdir)

    def start(self, replay):
        self.game = self.desktop.start_game(self.brennok, "--record", replay)
        try:
            to_menu(self.desktop)
        except Failure as missed:  # say whether the game was still there, and what it said
            status = self.game.poll()
            if status is None:
                self.game.kill()
                self.game.wait()
            said = self.game.stderr.read().decode(errors="replace")[-2000:]
            raise Failure(f"{missed} (the game {'had ended with status %d' % status if status is not None else 'still ran'}"
                          f"; it said: {said!r})") from None

    def wiggle(self, screen, seconds):
        """Moves the pointer over the screen's empty top left for `seconds`."""
        d = self.desktop
        end = time.monotonic() + seconds
        step = 0
        while time.monotonic() < end:
            d.move(*at(screen, (20 + step % 40, 20 + step % 30)))
            step += 7
            time.sleep(0.02)

    def stop(self, how):
        self.game.send_signal(how)
        status = self.game.wait(15)
        self.game.stderr.close()
        return status

    def replays(self, replay, what):
        """Runs the replay in brennok-sim; returns its lines."""
        done = subprocess.run([self.sim, replay], capture_output=True, timeout=60)
        if done.returncode != 0 or done.stderr:
            raise Failure(f"{what}: brennok-sim ended with status {done.returncode}: "
                          f"{done.stderr.decode(errors='replace')[-2000:]}")
        with open(replay) as text:
            return text.read().splitlines()

    def killed(self, replay, what):
        lines = self.replays(replay, what)
        expects = [i for i, line in enumerate(lines) if line.startswith("expect ")]
        moves = [i for i, line in enumerate(lines) if line.startswith("mouse move ")]
        if not expects or not moves:
            raise Failure(f"{what}: the replay holds {len(expects)} expect lines and {len(moves)} moves")
        self.holds(f"{what}: the replay ({len(lines)} lines, {len(moves)} moves) replays with no drift "
                   f"to its last expect")
        return lines

    def menu_killed(self):
        replay = os.path.join(self.workdir, "menu.replay")
        self.start(replay)
        self.wiggle(MENU, 3)
        self.stop(signal.SIGKILL)
        lines = self.killed(replay, "killed in the menu")
        if sum(1 for line in lines if line.startswith("expect ")) < 3:
            raise Failure("killed in the menu: fewer than three expect lines in about four seconds")

    def end_screen_killed(self):
        d = self.desktop
        replay = os.path.join(self.workdir, "end.replay")
        self.start(replay)
        d.click(*middle(MENU, SURVIVAL_BUTTON))
        wait_for("the battle to be lost", lambda: d.windows("Form10"), 90, interval=0.2)
        self.wiggle(END, 3)
        self.stop(signal.SIGKILL)
        lines = self.killed(replay, "killed on the end screen")
        lost = next(i for i, line in enumerate(lines) if "Form10 visible" in line)
        if sum(1 for line in lines[lost:] if line.startswith("expect ")) < 2:
            raise Failure("killed on the end screen: its seconds hold fewer than two expect lines")

    def ended_by(self, how, name):
        replay = os.path.join(self.workdir, f"{name}.replay")
        self.start(replay)
        self.wiggle(MENU, 1)
        status = self.stop(how)
        lines = self.replays(replay, name)
        if status != 0 or not lines[-1].startswith("expect ") or "Form9.Label13" not in lines[-1]:
            raise Failure(f"{name}: status {status}, the replay ends with: {lines[-1][:200]}")
        self.holds(f"{name} ends the game with status 0 and the whole state as the replay's last line")

    def run(self):
        self.menu_killed()
        self.ended_by(signal.SIGHUP, "SIGHUP")
        self.ended_by(signal.SIGQUIT, "SIGQUIT")
        self.end_screen_killed()


def main():
    return run_check("usage: ended_run.py BRENNOK BRENNOK_SIM", EndedRun,
                     "a killed game's replay replays to its last expect; SIGHUP and SIGQUIT end it cleanly",
                     programs=2)


if __name__ == "__main__":
    sys.exit(main())
