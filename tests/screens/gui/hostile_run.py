#!/usr/bin/env python3
"""The real game with named pipes where a sound and a video should be, started from another folder.

    hostile_run.py BRENNOK

The program folder is a copy of the executable beside the build's media,
except that Video/logo.wmv (the menu's video) and beep.wav (the bomb's sound)
are named pipes nobody writes to. The game is started from an empty folder,
so every bare-name sound comes from the program folder. Checks:

- the menu's music is heard (the mix goes to SDL's disk audio driver);
- a second copy ends at once with status 0, says so on stderr, and the
  running copy brings its window in front of one that covered it;
- "Выживание" opens the loading screen and the battle although the menu's
  video never opened; Q (the bomb and its sound) does not stop the battle;
- standing still loses; a click on the end screen ends the game at once with
  status 0;
- a second run, in the battle after Q, ends at once on SIGTERM with status 0.

Exit status 0 when every check passes.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from check import Check, run_check, to_menu
from desktop import Desktop, Failure, wait_for
from layout import BATTLE, END, MENU, ON_THE_WALL, SURVIVAL_BUTTON, at, middle

# Seconds within which the game must have ended: what it must not wait for (a
# file nobody writes) would hold it up for ever; a busy machine and the
# sanitizers' exit checks take a few seconds.
QUICK_END = 15


def make_program_folder(brennok, folder):
    build = os.path.dirname(brennok)
    shutil.copy(brennok, os.path.join(folder, "brennok"))
    for name in os.listdir(build):
        if name.endswith((".mp3", ".wav")) and name != "beep.wav":
            os.symlink(os.path.join(build, name), os.path.join(folder, name))
    os.symlink(os.path.join(build, "music"), os.path.join(folder, "music"))
    os.makedirs(os.path.join(folder, "Video"))
    for name in os.listdir(os.path.join(build, "Video")):
        if name != "logo.wmv":
            os.symlink(os.path.join(build, "Video", name), os.path.join(folder, "Video", name))
    os.mkfifo(os.path.join(folder, "Video", "logo.wmv"))
    os.mkfifo(os.path.join(folder, "beep.wav"))
    return os.path.join(folder, "brennok")


def loudest(mix, start):
    """The loudest 16-bit sample the disk driver wrote from byte `start` on."""
    with open(mix, "rb") as f:
        f.seek(start)
        data = f.read()
    return max((abs(int.from_bytes(data[i:i + 2], "little", signed=True)) for i in range(0, len(data) - 1, 2)),
               default=0)


def stacking(desktop):
    """Top-level window ids, the topmost first (as xwininfo lists them)."""
    text = desktop.run("xwininfo", "-root", "-children")
    return [int(line.split()[0], 16) for line in text.splitlines() if line.strip().startswith("0x")]


class HostileRun(Check):
    def __init__(self, brennok):
        super().__init__(tempfile.mkdtemp(prefix="brennok-hostile-gui."))
        self.desktop = Desktop(self.workdir)
        self.program = make_program_folder(brennok, tempfile.mkdtemp(prefix="program.", dir=self.workdir))
        self.elsewhere = tempfile.mkdtemp(prefix="elsewhere.", dir=self.workdir)
        self.mix = os.path.join(self.workdir, "mix.raw")
        self.games = []

    def start(self, disk_audio=False):
        env = dict(self.desktop.env)
        if disk_audio:
            env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.mix)
        game = self.desktop.start_game(self.program, cwd=self.elsewhere, env=env)
        self.games.append(game)
        return game

    def into_battle_and_bomb(self, game):
        d = self.desktop
        d.click(*middle(MENU, SURVIVAL_BUTTON))
        d.window("Form3")
        d.window("Form5")
        self.check(game.poll() is None, "the battle opens although the menu's video never opened")
        d.move(*at(BATTLE, ON_THE_WALL))  # the pointer brings the keyboard focus
        time.sleep(0.3)
        d.press("q")
        time.sleep(3)  # the fuse and the blast
        self.check(game.poll() is None and self.desktop.windows("Form5"), "the battle goes on after the bomb")

    def second_copy(self, game, menu):
        d = self.desktop
        cover = subprocess.Popen(["xmessage", "-geometry", "600x300+%d+%d" % at(MENU, (100, 100)),
                                  "a window over the game"], env=d.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            wait_for("a window to cover the menu", lambda: stacking(d)[0] != int(menu), 10)
            second = self.start()
            try:
                second.wait(10)
            except subprocess.TimeoutExpired:
                second.kill()
                raise Failure("a second copy kept running")
            said = second.stderr.read().decode(errors="replace")
            self.check(second.returncode == 0, f"a second copy ends with status 0 (got {second.returncode})")
            self.check("already running" in said and "front" in said,
                       f"a second copy says why it ends and that it asked the first to come forward ({said!r})")
            wait_for("the menu to come in front", lambda: stacking(d)[0] == int(menu), 15)
            self.holds("the running copy brings its window in front")
            self.check(game.poll() is None, "the first copy runs on")
        finally:
            cover.kill()
            cover.wait()

    def ended_quickly(self, game, what):
        try:
            status = game.wait(QUICK_END)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game did not end within {QUICK_END} s after {what}")
        errors = game.stderr.read().decode(errors="replace")
        self.check(status == 0, f"the game ends at once with status 0 after {what} (got {status}; {errors[-2000:]})")

    def run(self):
        d = self.desktop
        # First run: from another folder, to the end screen.
        game = self.start(disk_audio=True)
        menu = to_menu(d)
        time.sleep(0.5)  # the intro's sound track has stopped
        start = os.path.getsize(self.mix) if os.path.exists(self.mix) else 0
        wait_for("the menu music", lambda: os.path.exists(self.mix) and loudest(self.mix, start) > 1000, 10)
        self.holds("the menu music is heard although the game started in another folder")
        self.second_copy(game, menu)
        self.into_battle_and_bomb(game)
        d.window("Form10", timeout=180)
        time.sleep(1)
        d.click(*at(END, (500, 200)))
        self.ended_quickly(game, "the click on the end screen")

        # Second run: SIGTERM in the battle after the bomb.
        game = self.start()
        to_menu(d)
        self.into_battle_and_bomb(game)
        game.send_signal(signal.SIGTERM)
        self.ended_quickly(game, "SIGTERM")

    def close(self):
        for game in self.games:
            if game.poll() is None:
                game.kill()
                game.wait()
        super().close()
        shutil.rmtree(self.workdir, ignore_errors=True)


def main():
    return run_check(__doc__, HostileRun, "named pipes, another folder, a second copy and SIGTERM")


if __name__ == "__main__":
    sys.exit(main())
