#!/usr/bin/env python3
"""A battle played in real windows is recorded, and its replay plays the same run again.

    replay_run.py BRENNOK BRENNOK_SIM

Plays a battle with the pointer and the keyboard (walking both ways, firing
at the enemies, the shop opened and clicked, a bomb dropped) until it is
lost, with the game recording its replay. The replay must run in brennok-sim
to its end with no drift: every `expect` the game wrote holds, the last one
stating the whole state before the end screen's click that ends the program.
The same again with both cores kept busy by other processes, so the real
loop fires its timers late and merges ticks. Before that, a game whose
replay folder cannot be made says so in one line and plays on. Then that replay, watched in real
windows (brennok --replay), must reach the end screen and end with status 0.
Exit status 0 when every check passes.
"""

import os
import subprocess
import sys
import tempfile
import time

from check import Check, run_check, to_battle, to_menu
from desktop import Desktop, Failure, wait_for
from layout import BATTLE, END, SHOP, SHOP_BUY_ROW1, SHOP_CLOSE, at, middle


class ReplayRun(Check):
    def __init__(self, brennok, sim):
        super().__init__(tempfile.mkdtemp(prefix="brennok-replay."))
        self.brennok = brennok
        self.sim = sim
        self.desktop = Desktop(self.workdir)
        self.busy = []

    def game_run(self, arguments, env, play):
        """Starts the game, lets `play` drive it to its end, and always reaps it; returns its status and what it wrote."""
        game = self.desktop.start_game(self.brennok, *arguments, env=env)
        try:
            status = play(game)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        return status, game.stderr.read().decode(errors="replace")

    def play_a_battle(self, replay):
        """Plays from the intro to the end screen's click; returns the game's exit status."""
        d = self.desktop

        def play(game):
            to_battle(d)
            d.move(*at(BATTLE, (500, 150)))  # the pointer brings the keyboard focus
            time.sleep(0.5)
            d.press("a", hold=1.5)
            d.press("d", hold=2.5)
            # Firing at the enemies coming from the right, the aim moving.
            d.move(*at(BATTLE, (800, 300)))
            d.run("xdotool", "mousedown", "1")
            for x in range(800, 600, -20):
                d.move(*at(BATTLE, (x, 290)))
                time.sleep(0.1)
            d.run("xdotool", "mouseup", "1")
            # The shop: a row clicked, then closed.
            d.press("e")
            d.window("Form9", timeout=10)
            d.click(*middle(SHOP, SHOP_BUY_ROW1))
            time.sleep(0.3)
            d.click(*middle(SHOP, SHOP_CLOSE))
            wait_for("the shop to close", lambda: not d.windows("Form9"), 10)
            d.move(*at(BATTLE, (500, 150)))
            time.sleep(0.3)
            d.press("q")  # a bomb
            d.press("d", hold=1.0)
            # A few more bursts, then standing still until the battle is lost
            # (firing on, a good shot could hold out until the rescue).
            for _ in range(5):
                if not d.windows("Form5"):
                    break
                d.move(*at(BATTLE, (700, 300)))
                d.run("xdotool", "mousedown", "1", check=False)
                time.sleep(0.4)
                d.run("xdotool", "mouseup", "1", check=False)
                time.sleep(0.6)
            wait_for("the battle to be lost", lambda: d.windows("Form10"), 120, interval=0.2)
            time.sleep(1)
            d.click(*at(END, (500, 200)))
            return game.wait(15)

        status, errors = self.game_run(["--record", replay], d.env, play)
        if status != 0:
            raise Failure(f"the game ended with status {status}: {errors[-2000:]}")
        return status

    def replays_with_no_drift(self, replay, what):
        done = subprocess.run([self.sim, replay], capture_output=True, timeout=60)
        out = done.stdout.decode(errors="replace").splitlines()
        errors = done.stderr.decode(errors="replace")
        if done.returncode != 0 or errors:
            raise Failure(f"{what}: brennok-sim ended with status {done.returncode}: {errors[-2000:]}")
        if not out or '"ended":true' not in out[-1]:
            raise Failure(f"{what}: the replay did not reach the end of the program")
        with open(replay) as lines:
            written = lines.read().splitlines()
        last_expect = [line for line in written if line.startswith("expect ")][-1]
        if written[-1] != last_expect and not ("PlayerX" in last_expect and "Form9.Label13" in last_expect):
            raise Failure(f"{what}: the replay does not state the whole state before its end")
        kinds = {line.split()[0] for line in written if line and not line.startswith("#")}
        size = os.path.getsize(replay)
        self.holds(f"{what}: the replay ({size} bytes, {len(written)} lines, commands {sorted(kinds)}) "
                   f"runs in brennok-sim to the end with no drift")
        return written

    def watched_to_the_end(self, replay):
        d = self.desktop
        begun = time.monotonic()
        game = d.start_game(self.brennok, "--replay", replay)
        try:
            seen = wait_for("the end screen in the watched replay",
                            lambda: "end screen" if d.windows("Form10") else "exit" if game.poll() is not None else None,
                            120)
            _, errors = game.communicate(timeout=30)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        if game.returncode != 0 or seen != "end screen":
            raise Failure(f"the watched replay ended with status {game.returncode}, {seen} first: "
                          f"{errors.decode(errors='replace')[-2000:]}")
        self.holds(f"the replay watched in real windows reaches the end screen and ends with status 0 "
                   f"({time.monotonic() - begun:.1f} s)")

    def keep_the_cores_busy(self):
        for _ in range(max(2, os.cpu_count() or 2)):
            self.busy.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))

    def unwritable_folder_does_not_stop_the_game(self):
        """With a file where the replay folder should be, the game says so once and plays."""
        d = self.desktop
        blocker = os.path.join(self.workdir, "not-a-folder")
        with open(blocker, "w") as plain:
            plain.write("a file where the replay folder should be\n")
        env = dict(d.env, XDG_DATA_HOME=blocker)

        def play(game):
            to_menu(d)
            game.terminate()
            return game.wait(15)

        status, said = self.game_run([], env, play)
        if status != 0 or said.count("cannot record this run") != 1:
            raise Failure(f"an unwritable replay folder: status {status}, the game wrote: {said[-1000:]}")
        self.holds("with no replay folder the game says so once and plays on")

    def run(self):
        self.unwritable_folder_does_not_stop_the_game()
        quiet = os.path.join(self.workdir, "quiet.replay")
        self.play_a_battle(quiet)
        self.replays_with_no_drift(quiet, "a quiet machine")
        busy = os.path.join(self.workdir, "busy.replay")
        self.keep_the_cores_busy()
        try:
            self.play_a_battle(busy)
        finally:
            self.stop_the_busy()
        written = self.replays_with_no_drift(busy, "both cores busy")
        if not any(line.startswith("skip ") for line in written):
            print("note: the busy loop merged no tick this time", flush=True)
        self.watched_to_the_end(busy)

    def stop_the_busy(self):
        for process in self.busy:
            process.kill()
            process.wait()
        self.busy = []

    def close(self):
        self.stop_the_busy()
        super().close()


def main():
    return run_check("usage: replay_run.py BRENNOK BRENNOK_SIM", ReplayRun,
                     "battles played in real windows, quiet and busy, replay in brennok-sim with no drift, "
                     "and watched again to the end", programs=2)


if __name__ == "__main__":
    sys.exit(main())
