#!/usr/bin/env python3
"""A whole battle played to the win in real windows, and its replay.

    whole_battle.py BRENNOK BRENNOK_SIM [--busy] [--no-watch]

Plays as a patient player who reads the screen: under a window manager
(openbox) on a virtual display of its own, it holds A (walking keeps the clip
loaded while the button is held) and the button, points at the figure nearest
the player, and buys the black pistol in the shop once the money shown is
enough, until the rescue comes or the battle is lost; then it clicks the end
screen. The game records its replay. It then runs the replay in brennok-sim
(which must reach the program's end with no drift) and watches it with
brennok --replay in real windows (which must end with status 0), and prints
the battle's outcome and length, the replay's size and the time brennok-sim
took. With --busy every core is kept busy by other processes meanwhile.

The screen is read with XGetImage: before the enemies come in, the player
fires both ways for a few seconds while the script notes every colour each
sampled point of the enemies' band shows (the sewer and the player's poses);
later a point showing any other colour belongs to an enemy, a blast or a
falling body. Takes about six minutes, and six more to watch the replay.
Exit status 0 when the battle was won and its replay runs and is watched to
the end.
"""

import ctypes
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "screens", "gui"))
from check import Check, run_check, to_battle  # noqa: E402
from desktop import Desktop, Failure, wait_for, xlib  # noqa: E402
from layout import BATTLE, END, SHOP, SHOP_BUY_ROW1, SHOP_CLOSE, at, middle  # noqa: E402

SHOP_BUY_BLACK_PISTOL = SHOP_BUY_ROW1  # the black pistol is the shop's first row
WIDTH = BATTLE[2]
BAND = (234, 410)           # the rows the enemies walk in, under the hint banners
STEP_X, STEP_Y = 4, 8       # the sampled points of the band
PLAYER_LEFT, PLAYER_MIDDLE, PLAYER_RIGHT = 420, 470, 520  # the player stands where the battle puts him
MIN_FIGURE_HEIGHT = 60
BLACK_PISTOL = 160


class Screen:
    """Fast grabs of one window's client area, and the pointer and button through XTest."""

    def __init__(self, display_name):
        self.x11 = xlib()
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise Failure("cannot open the display")

    def band(self, window):
        """The sampled points of the enemies' band: {(x, y): (r, g, b)}, or None when the window is gone."""
        top, bottom = BAND
        image = self.x11.XGetImage(self.display, int(window), 0, top, WIDTH, bottom - top, 0xFFFFFFFF, 2)
        if not image:
            return None
        try:
            raw = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
            stride = image.contents.bytes_per_line
        finally:
            self.x11.XDestroyImage(image)
        points = {}
        for y in range(0, bottom - top, STEP_Y):
            row = y * stride
            for x in range(0, WIDTH, STEP_X):
                i = row + x * 4
                points[(x, top + y)] = (raw[i + 2] >> 3, raw[i + 1] >> 3, raw[i] >> 3)
        return points

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
        self.x11.XFlush(self.display)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class WholeBattle(Check):
    def __init__(self, brennok, sim, busy, watch):
        super().__init__(tempfile.mkdtemp(prefix="brennok-whole-battle."))
        self.brennok, self.sim, self.busy, self.watch = brennok, sim, busy, watch
        self.desktop = Desktop(self.workdir, window_manager=True)
        self.screen = Screen(self.desktop.env["DISPLAY"])
        self.replay = os.path.join(self.workdir, "whole.replay")
        self.spinners = []

    def money(self):
        """The money as the replay last stated it."""
        with open(self.replay, errors="replace") as text:
            stated = re.findall(r" Money (-?[0-9.]+)", text.read())
        return float(stated[-1]) if stated else 0

    def fire(self, holding, aim=(PLAYER_MIDDLE + 300, 300)):
        """Holds the button, pressed on the sewer at `aim`, and A; or lets go of them. A is held only while
        the button is (A alone walks the player away from where the screen was learnt)."""
        d = self.desktop
        if holding:
            self.screen.move(*at(BATTLE, aim))
            time.sleep(0.05)
            self.screen.button(True)
            time.sleep(0.05)
            d.run("xdotool", "keydown", "a")
        else:
            d.run("xdotool", "keyup", "a")
            time.sleep(0.05)
            self.screen.button(False)

    def calibrate(self, window):
        """Fires both ways for a few seconds and notes every colour each point shows."""
        seen = {}
        self.fire(True)
        end = time.monotonic() + 4
        side = 0
        while time.monotonic() < end:
            self.screen.move(*at(BATTLE, (150 if side % 2 else 850, 300)))
            side += 1
            for _ in range(4):
                band = self.screen.band(window)
                for point, colour in (band or {}).items():
                    seen.setdefault(point, set()).add(colour)
                time.sleep(0.03)
        return seen

    def target(self, band, known):
        """The middle of the standing figure closest to reaching the player, or None."""
        columns = {}
        for (x, y), colour in band.items():
            if all(max(abs(a - b) for a, b in zip(colour, seen)) > 1 for seen in known.get((x, y), ())):
                columns.setdefault(x, []).append(y)
        figures, current = [], []
        for x in sorted(columns):
            if current and x - current[-1] > 3 * STEP_X:
                figures.append(current)
                current = []
            current.append(x)
        if current:
            figures.append(current)
        best, best_gap = None, None
        for figure in figures:
            rows = sorted(y for x in figure for y in columns[x])
            # A walking enemy stands tall; a body falling or a blast does not.
            if len(figure) < 4 or rows[-1] - rows[0] < MIN_FIGURE_HEIGHT:
                continue
            left, right = figure[0], figure[-1]
            gap = left - PLAYER_RIGHT if left > PLAYER_MIDDLE else PLAYER_LEFT - right
            if best_gap is None or gap < best_gap:
                best, best_gap = ((left + right) / 2, (rows[0] + rows[-1]) / 2), gap
        return best

    def shop(self):
        d = self.desktop
        self.fire(False)
        d.press("e")
        d.window("Form9", timeout=10)
        time.sleep(0.3)
        d.click(*middle(SHOP, SHOP_BUY_BLACK_PISTOL))
        time.sleep(0.3)
        d.click(*middle(SHOP, SHOP_CLOSE))
        wait_for("the shop to close", lambda: not d.windows("Form9"), 10)
        self.fire(True)

    def play(self):
        d = self.desktop
        self.game = d.start_game(self.brennok, "--record", self.replay)
        window = to_battle(d)
        time.sleep(0.5)
        begun = time.monotonic()
        known = self.calibrate(window)
        bought = False
        aim = (PLAYER_MIDDLE + 300, 300)
        while not d.windows("Form10"):
            band = self.screen.band(window)
            if band is None:
                break
            aim = self.target(band, known) or aim
            self.screen.move(*at(BATTLE, aim))
            if not bought and self.money() >= BLACK_PISTOL and d.windows("Form5"):
                self.shop()
                bought = True
            if self.game.poll() is not None or time.monotonic() - begun > 600:
                break
        self.fire(False)
        lasted = time.monotonic() - begun
        wait_for("the end screen", lambda: d.windows("Form10"), 30)
        time.sleep(2)
        d.click(*at(END, (500, 200)))
        try:
            status = self.game.wait(10)
        except subprocess.TimeoutExpired:
            # The button this script held through the battle's end can leave
            # the first click short of its press.
            print("note: the end screen needed a second click", flush=True)
            d.click(*at(END, (500, 200)))
            status = self.game.wait(30)
        if status != 0:
            raise Failure(f"the game ended with status {status}: {self.game.stderr.read().decode()[-1500:]}")
        return lasted

    def replayed(self):
        started = time.monotonic()
        done = subprocess.run([self.sim, "--replay", self.replay], capture_output=True, timeout=120)
        took = time.monotonic() - started
        said = [line for line in done.stderr.decode(errors="replace").splitlines() if "recorded by build" not in line]
        if done.returncode != 0 or said or b'"ended":true' not in done.stdout:
            raise Failure(f"brennok-sim: status {done.returncode}: {done.stderr.decode(errors='replace')[-1500:]}")
        return took

    def watched(self):
        d = self.desktop
        started = time.monotonic()
        watch = subprocess.run([self.brennok, "--replay", self.replay], cwd=os.path.dirname(self.brennok), env=d.env,
                               capture_output=True, timeout=900)
        if watch.returncode != 0:
            raise Failure(f"brennok --replay: status {watch.returncode}: {watch.stderr.decode()[-1500:]}")
        return time.monotonic() - started

    def run(self):
        if self.busy:
            for _ in range(os.cpu_count() or 2):
                self.spinners.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
        try:
            lasted = self.play()
        finally:
            self.stop_spinners()
        with open(self.replay, errors="replace") as text:
            lines = text.read().splitlines()
        endings = re.findall(r" EndingKind (\d+)", "\n".join(lines))
        won = bool(endings) and endings[-1] == "2"
        skips = sum(1 for line in lines if line.startswith("skip "))
        size = os.path.getsize(self.replay)
        print(f"battle {'won' if won else 'lost'} after {lasted:.0f} s; replay {size} bytes, {len(lines)} lines, "
              f"{skips} skip lines; load average {os.getloadavg()[0]:.1f}", flush=True)
        print(f"brennok-sim --replay: no drift, to the program's end, in {self.replayed():.2f} s", flush=True)
        if self.watch:
            print(f"brennok --replay: watched to the end with status 0 in {self.watched():.0f} s", flush=True)
        if not won:
            raise Failure("the battle was lost")

    def stop_spinners(self):
        for spinner in self.spinners:
            spinner.kill()
            spinner.wait()
        self.spinners = []

    def close(self):
        self.stop_spinners()
        self.stop_game()
        self.screen.close()
        self.desktop.close()


def main():
    flags = {a for a in sys.argv[1:] if a.startswith("--")}
    sys.argv[1:] = [a for a in sys.argv[1:] if not a.startswith("--")]
    return run_check(__doc__.split("\n\n")[1], lambda brennok, sim: WholeBattle(
        brennok, sim, "--busy" in flags, "--no-watch" not in flags),
        "a whole battle won, its replay run and watched to the end", programs=2)


if __name__ == "__main__":
    sys.exit(main())
