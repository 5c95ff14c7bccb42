#!/usr/bin/env python3
"""The real game at window scales 2 and 3, on virtual screens twice and three times the usual size.

    scale_run.py BRENNOK BRENNOK_SIM [SCREENSHOT]

Started without options on that screen the game chooses scale 2 by itself:
every window's client area must be twice its size at twice its place, every
pixel of the game's own headless snapshot (brennok-sim) a 2 x 2 block of the
same colour on screen, and the pointer on a control's last device pixel must
light and click that control (one pixel further it is outside). Then
BRENNOK_SCALE=1 and --scale 1 bring the usual size back, and the next run
without either keeps the scale the command line chose. Last, --scale 3 on
a screen three times the usual size, where a third is not exact in the X
server's fixed point: the skip button, the battle's sewer, money and clip
bar and the whole shop must be the snapshot's pixels as 3 x 3 blocks. With
SCREENSHOT the battle at scale 2 is saved there as a PNG file. Exit status 0
when every check passes.
"""

import os
import sys
import tempfile
import time

from check import Check, report
from desktop import Desktop, Failure, Region, Simulator, wait_for
from layout import (BATTLE, CLIP_BAR, HINT_BOX, INTRO, LOADING, MENU, MONEY, ON_THE_WALL, SCREEN, SHOP, SKIP_BUTTON,
                    SURVIVAL_BUTTON, WALL, at, on_screen, times, whole)

MENU_SCRIPT = "start intro\nclick Form1 Picture2"


def enlarged(region, n):
    """Every pixel of the region as an n x n block."""
    rows = []
    for y in range(region.height):
        row = b"".join(region.data[i:i + 3] * n for i in range(y * region.width * 3, (y + 1) * region.width * 3, 3))
        rows.append(row * n)
    return Region(region.width * n, region.height * n, b"".join(rows))


class ScaleRun(Check):
    screen_at_failure = True

    def __init__(self, brennok, sim, shot=None):
        super().__init__(tempfile.mkdtemp(prefix="brennok-scale."))
        self.scale = 2
        self.desktop = Desktop(self.workdir, screen=times(SCREEN, self.scale), own_display=True)
        self.sim = Simulator(sim, self.workdir)
        self.brennok = brennok
        self.shot = shot

    def start(self, *arguments, scale_variable=None):
        env = dict(self.desktop.env)
        env.pop("BRENNOK_SCALE", None)
        if scale_variable:
            env["BRENNOK_SCALE"] = scale_variable
        self.game = self.desktop.start_game(self.brennok, *arguments, env=env)

    def stop(self):
        self.stop_game()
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
        """Waits until the control's device pixels on screen are the reference's pixels as blocks of the scale."""
        expected = enlarged(reference.crop(*control), self.scale)
        w, h = expected.width, expected.height
        last = [None]

        def same():
            last[0] = self.desktop.grab(*times(on_screen(screen, control), self.scale)).differing_pixels(expected)
            return last[0] == 0

        try:
            wait_for(what, same, timeout)
        except Failure:
            raise Failure(f"{what}: {last[0]} of {w * h} device pixels differ from the enlarged snapshot")
        self.holds(what)

    def far_corner(self, screen, control):
        """The control's last device pixel, bottom right, on the screen."""
        return ((screen[0] + control[0] + control[2]) * self.scale - 1,
                (screen[1] + control[1] + control[3]) * self.scale - 1)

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
        self.window_at("Brennok", times(INTRO, self.scale))
        self.blocks_match(INTRO, SKIP_BUTTON, ref["intro"], "the skip button, pixel for pixel at scale 2")
        corner = self.far_corner(INTRO, SKIP_BUTTON)
        d.move(*corner)
        self.blocks_match(INTRO, SKIP_BUTTON, ref["intro lit"], "the skip button lights up under its last pixel")
        d.move(corner[0] + 1, corner[1] + 1)
        self.blocks_match(INTRO, SKIP_BUTTON, ref["intro"], "one device pixel further the pointer is outside")
        d.click(*corner)
        self.window_at("Form2", times(MENU, self.scale))

        d.move(*self.far_corner(MENU, SURVIVAL_BUTTON))
        self.blocks_match(MENU, SURVIVAL_BUTTON, ref["menu lit"],
                          "\"Выживание\" lights up under its last pixel, pixel for pixel at scale 2")
        self.blocks_match(MENU, HINT_BOX, ref["menu lit"], "its hint shows, pixel for pixel at scale 2")
        d.click(*self.far_corner(MENU, SURVIVAL_BUTTON))
        self.window_at("Form3", times(LOADING, self.scale))
        self.battle_and_shop(ref, self.shot)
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
        self.at_scale_3(ref)

    def at_scale_3(self, ref):
        self.desktop.close()
        self.scale = 3
        self.desktop = Desktop(self.workdir, screen=times(SCREEN, self.scale), own_display=True)
        d = self.desktop
        self.start("--scale", "3")
        self.window_at("Brennok", times(INTRO, self.scale))
        self.blocks_match(INTRO, SKIP_BUTTON, ref["intro"], "the skip button, pixel for pixel at scale 3")
        d.click(*self.far_corner(INTRO, SKIP_BUTTON))
        self.window_at("Form2", times(MENU, self.scale))
        d.click(*self.far_corner(MENU, SURVIVAL_BUTTON))
        self.battle_and_shop(ref)
        self.stop()

    def battle_and_shop(self, ref, shot=None):
        """The battle's sewer, money and clip bar, then the whole shop, as blocks of the scale;
        the battle is saved to `shot` when given."""
        d = self.desktop
        self.window_at("Form5", times(BATTLE, self.scale))
        for control, what in ((WALL, "the sewer"), (MONEY, "the money"), (CLIP_BAR, "the clip bar")):
            self.blocks_match(BATTLE, control, ref["battle"], f"the battle shows {what} at scale {self.scale}")
        if shot:
            d.save_png(shot, *times(BATTLE, self.scale))
        d.move(*times(at(BATTLE, ON_THE_WALL), self.scale))
        time.sleep(0.2)
        d.press("e")
        self.window_at("Form9", times(SHOP, self.scale))
        self.blocks_match(SHOP, whole(SHOP), ref["shop"], f"the whole shop, pixel for pixel at scale {self.scale}")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    return report(ScaleRun(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                           os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None), "the game at scales 2 and 3")


if __name__ == "__main__":
    sys.exit(main())
