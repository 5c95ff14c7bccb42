#!/usr/bin/env python3
"""The real game at window scale 2, on a 2560 x 1440 virtual screen.

    scale_run.py BRENNOK BRENNOK_SIM [SCREENSHOT]

Started without options on that screen the game chooses scale 2 by itself:
every window's client area must be twice its size at twice its place, every
pixel of the game's own headless snapshot (brennok-sim) a 2 x 2 block of the
same colour on screen, and the pointer on a control's last device pixel must
light and click that control (one pixel further it is outside). Then
BRENNOK_SCALE=1 and --scale 1 bring the usual size back, and the next run
without either keeps the scale the command line chose. With SCREENSHOT the
battle at scale 2 is saved there as a PNG file. Exit status 0 when every
check passes.
"""

import os
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, Failure, Region, Simulator, wait_for

SCALE = 2
INTRO = (171, 115, 1007, 487)
MENU = (171, 115, 1007, 487)
BATTLE = (171, 115, 999, 487)
SHOP = (247, 134, 844, 449)
SKIP_BUTTON = (824, 400, 120, 56)
SURVIVAL_BUTTON = (56, 168, 249, 61)
HINT_BOX = (568, 208, 403, 114)
MONEY = (840, 16, 137, 33)
CLIP_BAR = (440, 440, 509, 29)
BATTLE_TOP_LEFT = (0, 0, 300, 50)
MENU_SCRIPT = "start intro\nclick Form1 Picture2"


def enlarged(region, n):
    """Every pixel of the region as an n x n block."""
    rows = []
    for y in range(region.height):
        row = b"".join(region.data[i:i + 3] * n for i in range(y * region.width * 3, (y + 1) * region.width * 3, 3))
        rows.append(row * n)
    return Region(region.width * n, region.height * n, b"".join(rows))


def times(rect, n):
    return tuple(v * n for v in rect)


def start_xvfb(workdir):
    with open(os.path.join(workdir, "display"), "w+") as display:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(display.fileno()), "-screen", "0", "2560x1440x24", "-r",
                                 "-nolisten", "tcp"], pass_fds=(display.fileno(),),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the virtual X server", lambda: open(display.name).read().strip(), 15)
        os.environ["DISPLAY"] = ":" + open(display.name).read().strip()
    return xvfb


class ScaleRun:
    def __init__(self, brennok, sim, shot=None):
        self.workdir = tempfile.mkdtemp(prefix="brennok-scale.")
        self.xvfb = start_xvfb(self.workdir)
        self.desktop = Desktop(self.workdir)
        self.sim = Simulator(sim, self.workdir)
        self.brennok = brennok
        self.shot = shot
        self.game = None

    def check(self, condition, what):
        if not condition:
            raise Failure(what)
        print(f"ok: {what}", flush=True)

    def start(self, *arguments, scale_variable=None):
        env = dict(self.desktop.env)
        env.pop("BRENNOK_SCALE", None)
        if scale_variable:
            env["BRENNOK_SCALE"] = scale_variable
        self.game = subprocess.Popen([self.brennok, *arguments], cwd=os.path.dirname(self.brennok), env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def stop(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        wait_for("the game's windows to go", lambda: not self.desktop.windows(pid=self.game.pid), 10)

    def window_at(self, caption, geometry, timeout=30):
        def shown():
            for window in self.desktop.windows(caption):
                where = self.desktop.geometry(window)
                if where:
                    return where
            return None

        where = wait_for(f"the window '{caption}'", shown, timeout)
        self.check(where == geometry, f"'{caption}' shows at {geometry[:2]}, {geometry[2]} x {geometry[3]} "
                                      f"(found {where})")

    def blocks_match(self, screen, control, reference, what, timeout=10):
        """Waits until the control's device pixels on screen are the reference's pixels as 2 x 2 blocks."""
        expected = enlarged(reference.crop(*control), SCALE)
        x, y, w, h = times(control, SCALE)
        last = [None]

        def same():
            last[0] = self.desktop.grab(screen[0] * SCALE + x, screen[1] * SCALE + y, w, h).differing_pixels(expected)
            return last[0] == 0

        try:
            wait_for(what, same, timeout)
        except Failure:
            raise Failure(f"{what}: {last[0]} of {w * h} device pixels differ from the enlarged snapshot")
        print(f"ok: {what}", flush=True)

    def far_corner(self, screen, control):
        """The control's last device pixel, bottom right, on the screen."""
        return ((screen[0] + control[0] + control[2]) * SCALE - 1, (screen[1] + control[1] + control[3]) * SCALE - 1)

    def run(self):
        d = self.desktop
        snap = self.sim.snap
        ref = {
            "intro": snap("start intro", "Form1"),
            "intro lit": snap("start intro\nmove Form1 Picture2", "Form1"),
            "menu lit": snap(MENU_SCRIPT + "\nmove Form2 Picture3", "Form2"),
            "battle": snap("start battle\nwait 200", "Form5"),
            "shop": snap("start battle\nkey down E\nwait 20\nkey up E", "Form9"),
        }

        # No option: the screen takes scale 2.
        self.start()
        self.window_at("Brennok", times(INTRO, SCALE))
        self.blocks_match(INTRO, SKIP_BUTTON, ref["intro"], "the skip button, pixel for pixel at scale 2")
        corner = self.far_corner(INTRO, SKIP_BUTTON)
        d.move(*corner)
        self.blocks_match(INTRO, SKIP_BUTTON, ref["intro lit"], "the skip button lights up under its last pixel")
        d.move(corner[0] + 1, corner[1] + 1)
        self.blocks_match(INTRO, SKIP_BUTTON, ref["intro"], "one device pixel further the pointer is outside")
        d.click(*corner)
        self.window_at("Form2", times(MENU, SCALE))

        d.move(*self.far_corner(MENU, SURVIVAL_BUTTON))
        self.blocks_match(MENU, SURVIVAL_BUTTON, ref["menu lit"],
                          "\"Выживание\" lights up under its last pixel, pixel for pixel at scale 2")
        self.blocks_match(MENU, HINT_BOX, ref["menu lit"], "its hint shows, pixel for pixel at scale 2")
        d.click(*self.far_corner(MENU, SURVIVAL_BUTTON))
        self.window_at("Form3", times((171, 115, 999, 487), SCALE))
        self.window_at("Form5", times(BATTLE, SCALE))
        for control, what in ((BATTLE_TOP_LEFT, "the sewer"), (MONEY, "the money"), (CLIP_BAR, "the clip bar")):
            self.blocks_match(BATTLE, control, ref["battle"], f"the battle shows {what} at scale 2")
        if self.shot:
            d.save_png(self.shot, *times(BATTLE, SCALE))
        d.move((BATTLE[0] + 30) * SCALE, (BATTLE[1] + 30) * SCALE)
        time.sleep(0.2)
        d.press("e")
        self.window_at("Form9", times(SHOP, SCALE))
        self.blocks_match(SHOP, (0, 0, SHOP[2], SHOP[3]), ref["shop"], "the whole shop, pixel for pixel at scale 2")
        self.stop()

        # The environment and the command line choose the scale themselves;
        # the command line's is kept, and the next run without either takes it.
        for arguments, variable in (((), "1"), (("--scale", "1"), "2"), ((), None)):
            self.start(*arguments, scale_variable=variable)
            self.window_at("Brennok", INTRO)
            self.stop()
        self.start("--scale", "7")
        status = self.game.wait(15)
        errors = self.game.stderr.read().decode(errors="replace")
        self.check(status == 2 and "--scale" in errors, f"--scale 7 is refused with status 2 ({status}: {errors.strip()})")

    def close(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        self.desktop.close()
        self.xvfb.terminate()
        self.xvfb.wait(10)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    run = ScaleRun(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                   os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None)
    try:
        run.run()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        if run.game and run.game.poll() is None:
            run.desktop.save_png(os.path.join(run.workdir, "failure.png"), 0, 0, 2560, 1440)
            print(f"screen at the failure: {run.workdir}/failure.png", file=sys.stderr)
        return 1
    finally:
        run.close()
    print("PASSED: the game at scale 2")
    return 0


if __name__ == "__main__":
    sys.exit(main())
