#!/usr/bin/env python3
"""A replay watched in real windows: brennok --replay FILE.

    watch_run.py BRENNOK

A hand-written replay goes from the intro through the menu into a few seconds
of battle, with keys and the mouse, and checks the game's state on the way;
watched, it must take its recorded time (no less, and not much more), show
its pointer where it last put it, exit 0, and record nothing. A replay whose
`expect` line is wrong stands under the veil with its drift message until
its window is closed, then exits 3 with the message; while one plays, the
viewer's click and keys change nothing, and closing its window ends it with
status 0; a garbage or cut-off file exits 2 with the line that cannot run,
one that cannot be read (missing, a folder, a named pipe nobody writes to)
1 at once. Exit status 0 when every check
passes.
"""

import os
import subprocess
import sys
import tempfile
import time

from check import Check, run_check
from desktop import Desktop, Failure, wait_for
from layout import BATTLE, INTRO, at

SKIP = (880, 425)                # where the replay clicks the intro's skip button
POINTER = (500, 250)             # where the replay leaves its pointer on the battle
POINTER_YELLOW = (255, 221, 0)   # its rings' colour
REPLAY_MS = 7960                 # the replay's game time, to its last line

REPLAY = f"""# brennok replay
# build watch-test
start intro
wait 800
mouse move Form1 600 300
wait 200
mouse move Form1 {SKIP[0]} {SKIP[1]}
wait 300
mouse down Form1 {SKIP[0]} {SKIP[1]}
wait 80
mouse up Form1 {SKIP[0]} {SKIP[1]}
expect Form1 hidden Form2 visible
wait 700
mouse move Form2 150 200
wait 300
mouse down Form2 150 200
wait 80
mouse up Form2 150 200
expect Form2 unloaded Form3 visible
wait 500
key down D
wait 1200
key up D
mouse move 600 300
wait 200
expect Form5 visible PlayerX 420
mouse down 600 300
wait 600
mouse up 600 300
key down A
wait 500
key up A
expect Form5 visible PlayerX 327.2000000000007
mouse move {POINTER[0]} {POINTER[1]}
wait 1250
expect PlayerX 327.2000000000007
wait 1250
"""

DRIFTING = """start intro
wait 300
expect Form1 visible Form2 visible
"""

LONG_INTRO = "start intro\n" + "wait 1000\nexpect Form10 unloaded\n" * 60

BAD_FILES = [
    ("garbage", b"\x89PNG\r\n\x1a\n\x00\x00", "line 1: "),
    ("cut off", b"start intro\nwait 10", "line 2: "),
]


class WatchRun(Check):
    def __init__(self, brennok):
        super().__init__(tempfile.mkdtemp(prefix="brennok-watch."))
        self.desktop = Desktop(self.workdir)
        self.brennok = brennok
        self.data = os.path.join(self.workdir, "data")  # where a replay would be recorded

    def file(self, name, content):
        path = os.path.join(self.workdir, name)
        with open(path, "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode())
        return path

    def start(self, path):
        self.game = self.desktop.start_game(self.brennok, "--replay", path,
                                            env=dict(self.desktop.env, XDG_DATA_HOME=self.data))
        return self.game

    def finish(self, timeout):
        try:
            _, errors = self.game.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the replay did not end within {timeout} s")
        return self.game.returncode, errors.decode(errors="replace")

    @staticmethod
    def light_pixels(region):
        return sum(1 for i in range(0, len(region.data), 3) if min(region.data[i:i + 3]) > 200)

    def pointer_shown(self):
        x, y = at(BATTLE, POINTER)
        region = self.desktop.grab(x - 8, y - 8, 17, 17)
        # The dot's yellow ring two pixels out, the outer ring six out.
        return all(region.pixel(8 + dx, 8 + dy) == POINTER_YELLOW for dx, dy in ((2, 0), (0, -2), (6, 0), (0, 6)))

    def run(self):
        d = self.desktop
        begun = time.monotonic()
        self.start(self.file("replay.txt", REPLAY))
        wait_for("the pointer on the battle", self.pointer_shown, 30)
        self.holds("the replay's pointer is drawn where the replay put it")
        status, errors = self.finish(30)
        took = time.monotonic() - begun
        self.check(status == 0 and "drift:" not in errors, f"the replay plays to its end and exits 0 ({status}: {errors})")
        self.check("recorded by build watch-test" in errors, "a replay of another build is watched with a warning")
        self.check(REPLAY_MS / 1000 <= took < REPLAY_MS / 1000 + 8, f"at the recorded pace ({took:.1f} s)")
        recorded = [files for _, _, files in os.walk(self.data) if files]
        self.check(not recorded, f"watching records nothing ({recorded})")

        self.start(self.file("drifting.txt", DRIFTING))
        # The game stands where it drifted, the message under the veil, until
        # the viewer closes the window.
        intro = d.window("Brennok")
        noticed = lambda: self.light_pixels(d.grab(*at(INTRO, (0, 230)), INTRO[2], 26)) > 300
        wait_for("the drift's message over the intro", noticed, 30)
        time.sleep(1)
        self.check(self.game.poll() is None and noticed(), "a drifted replay stands with its message in the window")
        d.close_frame(intro)
        status, errors = self.finish(10)
        self.check(status == 3 and "line 3: drift: Form2 is unloaded, the recording says visible" in errors,
                   f"closing it ends it with status 3 and the drift ({status}: {errors.strip()})")

        self.start(self.file("long.txt", LONG_INTRO))
        intro = d.window("Brennok")
        d.click(*at(INTRO, SKIP))
        d.press("p", hold=0.05)
        time.sleep(1)
        self.check(d.windows("Brennok") and not d.windows("Form2"), "the viewer's click and keys change nothing")
        d.close_frame(intro)
        status, errors = self.finish(10)
        self.check(status == 0, f"closing the window ends it with status 0 ({status}: {errors.strip()})")

        for name, content, message in BAD_FILES:
            self.start(self.file(name, content))
            status, errors = self.finish(30)
            self.check(status == 2 and errors.startswith(message), f"a {name} file: status 2, {errors.strip()}")
        fifo = os.path.join(self.workdir, "pipe.replay")
        os.mkfifo(fifo)
        for name, path in (("missing", os.path.join(self.workdir, "none.replay")), ("folder", self.workdir),
                           ("named pipe", fifo)):
            self.start(path)
            status, errors = self.finish(30)
            self.check(status == 1 and errors.startswith(f"brennok: cannot read {path}: "),
                       f"a {name} file: status 1, {errors.strip()}")


def main():
    return run_check(__doc__, WatchRun, "a replay watched in real windows")


if __name__ == "__main__":
    sys.exit(main())
