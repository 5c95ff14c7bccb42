#!/usr/bin/env python3
"""The whole run of the real game in real windows, from the intro to the end screen's click.

    whole_run.py BRENNOK BRENNOK_SIM [SCREENSHOT_FOLDER]

Drives the executable on an X display with the pointer and the keyboard and
checks what the screen shows against the game's own headless snapshots
(brennok-sim), the windows' captions and geometry, and the process's end.
With SCREENSHOT_FOLDER it also saves the intro, the menu, the battle and the
shop there as PNG files. Exit status 0 when every check passes.
"""

import os
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, Failure, Region, Simulator, wait_for

# Client areas on the desktop: left, top, width, height.
INTRO = (171, 115, 1007, 487)
MENU = (171, 115, 1007, 487)
LOADING = (171, 115, 999, 487)
BATTLE = (171, 115, 999, 487)
SHOP = (247, 134, 844, 449)
END = (171, 128, 1000, 464)

# Controls, in client pixels of their screen.
SKIP_BUTTON = (824, 400, 120, 56)
SURVIVAL_BUTTON = (56, 168, 249, 61)
EXIT_BUTTON = (56, 280, 249, 61)
HINT_BOX = (568, 208, 403, 114)
LOADING_BAR = (64, 416, 878, 40)
MONEY = (840, 16, 137, 33)
CLIP_BAR = (440, 440, 509, 29)
BATTLE_TOP_LEFT = (0, 0, 300, 50)  # sewer wall, where no figure ever walks
SHOP_REFUSAL = (280, 16, 513, 33)
SHOP_BUY_ROW1 = (728, 100, 97, 33)
SHOP_CLOSE = (800, 8, 41, 33)
END_VIDEO = (56, 0, 944, 464)

MENU_SCRIPT = "start intro\nclick Form1 Picture2"


def video_colours(path):
    """Mean colours of a few frames of a video, as the end screen's box shows it."""
    colours = []
    for second in (0.5, 1, 1.5, 2, 3, 4):
        frame = subprocess.run(
            ["ffmpeg", "-nostdin", "-v", "error", "-ss", str(second), "-i", path, "-frames:v", "1", "-vf",
             f"scale=969:521,crop={END_VIDEO[2]}:{END_VIDEO[3]}:0:0", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
            capture_output=True, timeout=60).stdout
        if len(frame) == END_VIDEO[2] * END_VIDEO[3] * 3:
            colours.append(Region(END_VIDEO[2], END_VIDEO[3], frame).mean())
    if not colours:
        raise Failure(f"cannot decode {path}")
    return colours


def nearest(shown, videos):
    """The video whose frames' colours lie nearest to the colours shown."""
    def distance(a, b):
        return sum((x - y) ** 2 for x, y in zip(a, b))
    return min(videos, key=lambda name: sum(min(distance(s, v) for v in videos[name]) for s in shown))


def middle(screen, control):
    return screen[0] + control[0] + control[2] // 2, screen[1] + control[1] + control[3] // 2


class WholeRun:
    def __init__(self, brennok, sim, shots):
        self.workdir = tempfile.mkdtemp(prefix="brennok-gui.")
        self.desktop = Desktop(self.workdir)
        self.sim = Simulator(sim, self.workdir)
        self.brennok = brennok
        self.shots = shots
        self.game = None

    def check(self, condition, what):
        if not condition:
            raise Failure(what)
        print(f"ok: {what}", flush=True)

    def screen_matches(self, screen, control, reference, what, timeout=10):
        """Waits until the control's rectangle on screen equals the reference snapshot's."""
        x, y, w, h = control
        expected = reference.crop(x, y, w, h)
        last = [None]

        def same():
            last[0] = self.desktop.grab(screen[0] + x, screen[1] + y, w, h).differing_pixels(expected)
            return last[0] == 0

        try:
            wait_for(what, same, timeout)
        except Failure:
            raise Failure(f"{what}: {last[0]} of {w * h} pixels differ from the game's own snapshot")
        print(f"ok: {what}", flush=True)

    def window_of(self, caption, geometry, timeout=15):
        def shown():
            for window in self.desktop.windows(caption):
                where = self.desktop.geometry(window)  # None if the window went meanwhile
                if where:
                    return window, where
            return None

        window, where = wait_for(f"the window '{caption}'", shown, timeout)
        self.check(where == geometry,
                   f"'{caption}' shows at {geometry[:2]} with a client area of {geometry[2]} x {geometry[3]}")
        return window

    def gone(self, caption, timeout=10):
        wait_for(f"the window '{caption}' to go", lambda: not self.desktop.windows(caption), timeout)
        print(f"ok: '{caption}' is no longer shown", flush=True)

    def shoot(self, name, screen):
        if self.shots:
            self.desktop.save_png(os.path.join(self.shots, name), *screen)

    def references(self):
        """The game's own pictures of each step, painted headless before the run starts."""
        snap = self.sim.snap
        shop_open = "start battle\nkey down E\nwait 20\nkey up E"
        return {
            "intro": snap("start intro", "Form1"),
            "intro lit": snap("start intro\nmove Form1 Picture2", "Form1"),
            "survival lit": snap(MENU_SCRIPT + "\nmove Form2 Picture3", "Form2"),
            "both lit": snap(MENU_SCRIPT + "\nmove Form2 Picture3\nmove Form2 Picture4", "Form2"),
            "loading": snap(MENU_SCRIPT + "\nclick Form2 Picture3", "Form3"),
            "battle": snap("start battle\nwait 200", "Form5"),
            "shop": snap(shop_open, "Form9"),
            "refused": snap(shop_open + "\nclick Form9 Label10", "Form9"),
        }

    def run(self):
        d = self.desktop
        ref = self.references()
        endings = {kind: video_colours(os.path.join(os.path.dirname(self.brennok), "Video", f"{kind}.wmv"))
                   for kind in ("dead", "end")}
        self.game = d.start_game(self.brennok)

        # The intro, its skip button and its highlight.
        self.window_of("Brennok", INTRO)
        intro = ref["intro"]
        self.screen_matches(INTRO, SKIP_BUTTON, intro, "the intro shows its skip button")
        d.move(*middle(INTRO, SKIP_BUTTON))
        self.screen_matches(INTRO, SKIP_BUTTON, ref["intro lit"], "the skip button lights up under the pointer")
        d.move(INTRO[0] + 500, INTRO[1] + 200)
        self.screen_matches(INTRO, SKIP_BUTTON, intro, "the skip button goes out over the video")
        time.sleep(4)  # let the video reach its title for the picture; the intro lasts 17 s
        self.shoot("intro.png", INTRO)

        # The menu.
        d.click(*middle(INTRO, SKIP_BUTTON))
        self.window_of("Form2", MENU)
        self.gone("Brennok")
        self.second_copy_ends_at_once()
        d.move(*middle(MENU, SURVIVAL_BUTTON))
        lit = ref["survival lit"]
        self.screen_matches(MENU, SURVIVAL_BUTTON, lit, "\"Выживание\" lights up under the pointer")
        self.screen_matches(MENU, HINT_BOX, lit, "the survival hint shows")
        self.shoot("menu.png", MENU)
        d.move(*middle(MENU, EXIT_BUTTON))
        both = ref["both lit"]
        self.screen_matches(MENU, EXIT_BUTTON, both, "\"Выход\" lights up under the pointer")
        self.screen_matches(MENU, HINT_BOX, both, "the exit hint shows at the same place")

        # The loading screen fills its bar and opens the battle.
        d.click(*middle(MENU, SURVIVAL_BUTTON))
        self.window_of("Form3", LOADING)
        self.gone("Form2")
        self.screen_matches(LOADING, (0, 0, 300, 200), ref["loading"], "the loading screen shows the title artwork")
        battle_window = self.window_of("Form5", BATTLE)
        self.gone("Form3")
        battle = ref["battle"]
        self.screen_matches(BATTLE, BATTLE_TOP_LEFT, battle, "the battle shows the sewer")
        self.screen_matches(BATTLE, MONEY, battle, "the battle shows the money")
        self.screen_matches(BATTLE, CLIP_BAR, battle, "the battle shows the full clip bar")
        self.shoot("battle.png", BATTLE)

        # E opens the shop in front of the running battle.
        d.move(BATTLE[0] + 30, BATTLE[1] + 30)  # the pointer brings the keyboard focus
        time.sleep(0.2)
        d.press("e")
        self.window_of("Form9", SHOP)
        self.screen_matches(SHOP, (0, 0, SHOP[2], SHOP[3]), ref["shop"], "the shop shows in front of the battle")
        self.check(battle_window in d.windows("Form5"), "the battle stays open behind the shop")
        self.shoot("shop.png", SHOP)

        # A purchase without money is refused; the close area hides the shop.
        d.click(*middle(SHOP, SHOP_BUY_ROW1))
        refused = ref["refused"]
        self.screen_matches(SHOP, SHOP_REFUSAL, refused, "the shop refuses the purchase with its message")
        self.screen_matches(SHOP, SHOP_BUY_ROW1, refused, "\"Купить\" is red under the pointer")
        d.click(*middle(SHOP, SHOP_CLOSE))
        self.gone("Form9")
        d.move(BATTLE[0] + 30, BATTLE[1] + 30)

        # Standing still loses the battle; the end screen plays the loss video.
        self.window_of("Form10", END, timeout=180)
        self.gone("Form5")
        self.check(not d.windows("Form9"), "the shop is closed with the battle")
        video = (END[0] + END_VIDEO[0], END[1] + END_VIDEO[1], END_VIDEO[2], END_VIDEO[3])
        wait_for("the loss video", lambda: max(d.grab(*video).mean()) > 8, 15)
        shown = [d.grab(*video).mean() for _ in range(4) if time.sleep(0.5) is None]
        self.check(nearest(shown, endings) == "dead", "the end screen plays the loss video")
        self.check(self.game.poll() is None, "the game waits for a click on the end screen")

        # A click on the video ends the program.
        d.click(END[0] + 500, END[1] + 200)
        try:
            status = self.game.wait(15)
        except Exception:
            raise Failure("the game did not end after the click on the end screen")
        errors = self.game.stderr.read().decode(errors="replace")
        self.check(status == 0, f"the game ends with status 0 (got {status}; it wrote: {errors[-4000:]})")
        wait_for("every window to close", lambda: not d.windows(pid=self.game.pid), 5)
        print("ok: no window of the game is left", flush=True)

    def second_copy_ends_at_once(self):
        d = self.desktop
        second = d.start_game(self.brennok)
        seen = []
        deadline = time.monotonic() + 15
        while second.poll() is None and time.monotonic() < deadline:
            seen += d.windows(pid=second.pid)
            time.sleep(0.02)
        if second.poll() is None:
            second.kill()
            second.wait()
            raise Failure("a second copy kept running while the first one runs")
        errors = second.stderr.read().decode(errors="replace")
        self.check(second.returncode == 0,
                   f"a second copy ends with status 0 (got {second.returncode}; it wrote: {errors[-4000:]})")
        self.check(not seen, "a second copy shows no window")
        self.check(self.game.poll() is None, "the first copy runs on")

    def close(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        self.desktop.close()


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    run = WholeRun(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                   os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None)
    try:
        run.run()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        if run.game and run.game.poll() is None:
            run.desktop.save_png(os.path.join(run.workdir, "failure.png"), 0, 0, 1280, 800)
            print(f"screen at the failure: {run.workdir}/failure.png", file=sys.stderr)
        return 1
    finally:
        run.close()
    print("PASSED: the whole run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
