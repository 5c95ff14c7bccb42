#!/usr/bin/env python3
"""The whole run of the real game in real windows, from the intro to the end screen.

    whole_run.py [--window-manager] [--sound] BRENNOK BRENNOK_SIM [SCREENSHOT_FOLDER]

Drives the executable on an X display with the pointer and the keyboard and
checks what the screen shows against the game's own headless snapshots
(brennok-sim), the windows' captions and geometry, and the process's end.
With SCREENSHOT_FOLDER it also saves the intro, the menu, the battle and the
shop there as PNG files. Exit status 0 when every check passes.

--window-manager runs it on a display of its own under openbox, where the
frames add their own rules: the client areas still land on their points, the
shop stays in front of the battle, closing the shop's frame hides it and
closing a screen's frame ends the program, and minimising a window just as
the pointer enters it does not end the game. --sound writes the sound to a
file with SDL's disk driver and, after the run, starts the game again
straight into a battle and checks the levels of its firing through the first
wave's sting: nothing at full scale, a sane loudness each second.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from check import Check, report
from desktop import Desktop, Failure, Region, Simulator, wait_for
from layout import (BATTLE, CLIP_BAR, END, END_VIDEO, EXIT_BUTTON, HINT_BOX, INTRO, LOADING, LOADING_TITLE, MENU,
                    MONEY, ON_THE_WALL, SHOP, SHOP_BUY_ROW1, SHOP_CLOSE, SHOP_REFUSAL, SKIP_BUTTON, SURVIVAL_BUTTON,
                    WALL, at, middle, on_screen, whole)
from sound_levels import levels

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


# A second of the battle's sound (RMS) must lie between these, in dBFS.
SANE_LEVEL = (-30.0, -12.0)
FIRING_SECONDS = 12  # the first wave's sting plays 5 s into the battle


class WholeRun(Check):
    screen_at_failure = True

    def __init__(self, brennok, sim, shots, window_manager=False, sound=False):
        super().__init__(tempfile.mkdtemp(prefix="brennok-gui."))
        self.sound_file = os.path.join(self.workdir, "sound.raw") if sound else None
        self.window_manager = window_manager
        self.desktop = Desktop(self.workdir, window_manager, self.sound_file)
        self.sim = Simulator(sim, self.workdir)
        self.brennok = brennok
        self.shots = shots

    def screen_matches(self, screen, control, reference, what, timeout=10):
        """Waits until the control's rectangle on screen equals the reference snapshot's."""
        expected = reference.crop(*control)
        last = [None]

        def same():
            last[0] = self.desktop.grab(*on_screen(screen, control)).differing_pixels(expected)
            return last[0] == 0

        try:
            wait_for(what, same, timeout)
        except Failure:
            raise Failure(f"{what}: {last[0]} of {control[2] * control[3]} pixels differ from the game's own snapshot")
        self.holds(what)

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
        self.holds(f"'{caption}' is no longer shown")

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
        self.refuses_to_run_unseen()
        self.game = d.start_game(self.brennok)

        # The intro, its skip button and its highlight.
        self.window_of("Brennok", INTRO)
        intro = ref["intro"]
        self.screen_matches(INTRO, SKIP_BUTTON, intro, "the intro shows its skip button")
        d.move(*middle(INTRO, SKIP_BUTTON))
        self.screen_matches(INTRO, SKIP_BUTTON, ref["intro lit"], "the skip button lights up under the pointer")
        d.move(*at(INTRO, (500, 200)))
        self.screen_matches(INTRO, SKIP_BUTTON, intro, "the skip button goes out over the video")
        time.sleep(4)  # let the video reach its title for the picture; the intro lasts 17 s
        self.shoot("intro.png", INTRO)

        # The menu.
        d.click(*middle(INTRO, SKIP_BUTTON))
        menu_window = self.window_of("Form2", MENU)
        self.gone("Brennok")
        self.second_copy_ends_at_once()
        if self.window_manager:
            self.minimise_as_the_pointer_enters(menu_window, MENU)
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
        self.screen_matches(LOADING, LOADING_TITLE, ref["loading"], "the loading screen shows the title artwork")
        battle_window = self.window_of("Form5", BATTLE)
        self.gone("Form3")
        battle = ref["battle"]
        self.screen_matches(BATTLE, WALL, battle, "the battle shows the sewer")
        self.screen_matches(BATTLE, MONEY, battle, "the battle shows the money")
        self.screen_matches(BATTLE, CLIP_BAR, battle, "the battle shows the full clip bar")
        self.shoot("battle.png", BATTLE)

        # E opens the shop in front of the running battle.
        d.move(*at(BATTLE, ON_THE_WALL))  # the pointer brings the keyboard focus
        time.sleep(0.2)
        d.press("e")
        self.window_of("Form9", SHOP)
        self.screen_matches(SHOP, whole(SHOP), ref["shop"], "the shop shows in front of the battle")
        self.check(battle_window in d.windows("Form5"), "the battle stays open behind the shop")
        self.shoot("shop.png", SHOP)
        self.shop_stays_in_front(battle_window, d.windows("Form9")[0], ref["shop"])

        # A purchase without money is refused; the close area hides the shop.
        d.click(*middle(SHOP, SHOP_BUY_ROW1))
        refused = ref["refused"]
        self.screen_matches(SHOP, SHOP_REFUSAL, refused, "the shop refuses the purchase with its message")
        self.screen_matches(SHOP, SHOP_BUY_ROW1, refused, "\"Купить\" is red under the pointer")
        d.click(*middle(SHOP, SHOP_CLOSE))
        self.gone("Form9")
        d.move(*at(BATTLE, ON_THE_WALL))

        # Standing still loses the battle; the end screen plays the loss video.
        self.window_of("Form10", END, timeout=180)
        self.gone("Form5")
        self.check(not d.windows("Form9"), "the shop is closed with the battle")
        video = on_screen(END, END_VIDEO)
        wait_for("the loss video", lambda: max(d.grab(*video).mean()) > 8, 15)
        shown = [d.grab(*video).mean() for _ in range(4) if time.sleep(0.5) is None]
        self.check(nearest(shown, endings) == "dead", "the end screen plays the loss video")
        self.check(self.game.poll() is None, "the game waits for a click on the end screen")

        # A click on the video ends the program.
        d.click(*at(END, (500, 200)))
        try:
            status = self.game.wait(15)
        except Exception:
            raise Failure("the game did not end after the click on the end screen")
        errors = self.game.stderr.read().decode(errors="replace")
        self.check(status == 0, f"the game ends with status 0 (got {status}; it wrote: {errors[-4000:]})")
        wait_for("every window to close", lambda: not d.windows(pid=self.game.pid), 15)
        self.holds("no window of the game is left")
        # A battle lost by standing still lasts about 19 s: what needs more
        # time in battle runs in games of its own.
        if self.window_manager:
            self.frames_of_a_battle(ref["battle"])
        if self.sound_file:
            self.sound_of_a_battle()

    def refuses_to_run_unseen(self):
        """Without a display the game says so and ends before taking its lock; asked for, a screenless driver runs."""
        runtime = tempfile.mkdtemp(prefix="runtime.", dir=self.workdir)
        env = {k: v for k, v in self.desktop.env.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env["XDG_RUNTIME_DIR"] = runtime
        lock = os.path.join(runtime, "brennok.lock")
        folder = os.path.dirname(self.brennok)
        done = subprocess.run([self.brennok], cwd=folder, env=env, capture_output=True, timeout=30)
        said = done.stderr.decode(errors="replace")
        self.check(done.returncode == 1 and "no display" in said,
                   f"without a display the game says so and ends with status 1 (got {done.returncode}: {said[-500:]})")
        self.check(not os.path.exists(lock), "without a display the game takes no lock")
        env["SDL_VIDEODRIVER"] = "offscreen"
        unseen = subprocess.Popen([self.brennok], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            wait_for("the lock of the game asked to run offscreen", lambda: os.path.exists(lock), 20)
            self.check(unseen.poll() is None, "asked for by name, the offscreen driver runs the game")
        finally:
            unseen.kill()
            unseen.wait()

    def straight_to_battle(self):
        d = self.desktop
        self.game = d.start_game(self.brennok)
        self.window_of("Brennok", INTRO)
        d.click(*middle(INTRO, SKIP_BUTTON))
        self.window_of("Form2", MENU)
        d.click(*middle(MENU, SURVIVAL_BUTTON))
        return self.window_of("Form5", BATTLE, timeout=30)

    def frames_of_a_battle(self, battle):
        """Under the window manager: keys with the shop focused, the frames' close rules, minimising."""
        d = self.desktop
        battle_window = self.straight_to_battle()
        d.move(*at(BATTLE, ON_THE_WALL))
        time.sleep(0.2)
        d.press("e")
        shop_window = self.window_of("Form9", SHOP)
        self.keys_work_while_the_shop_has_the_focus(shop_window, battle)
        # Closing the shop's frame only hides it.
        self.close_frame(shop_window)
        self.gone("Form9")
        self.check(self.game.poll() is None and battle_window in d.windows("Form5"),
                   "closing the shop's frame hides it and the battle goes on")
        self.minimise_as_the_pointer_enters(battle_window, BATTLE, times=4)
        # Closing a screen's frame ends the program.
        self.close_frame(battle_window)
        try:
            status = self.game.wait(15)
        except Exception:
            raise Failure("the game did not end when the battle's frame was closed")
        self.check(status == 0, f"closing the battle's frame ends the game with status 0 (got {status})")

    def sound_of_a_battle(self):
        """A game straight to the battle fires at the wall through the first wave's sting."""
        self.straight_to_battle()
        self.sound_of_firing()

    def sound_of_firing(self):
        """Fires at the wall through the first wave's sting; the sound stays clean and sane."""
        d = self.desktop
        d.move(*at(BATTLE, ON_THE_WALL))  # the sewer wall: no figure to hit
        start = os.path.getsize(self.sound_file)
        d.run("xdotool", "mousedown", "1")
        time.sleep(FIRING_SECONDS)
        end = os.path.getsize(self.sound_file)
        d.run("xdotool", "mouseup", "1")
        heard = levels(self.sound_file, start, end)
        print(f"sound: {heard.report()}", flush=True)
        self.check(heard.seconds > FIRING_SECONDS - 2, f"the sound of {heard.seconds:.1f} s of firing was written")
        self.check(heard.full_scale == 0 and heard.peak_dbfs < -0.5,
                   f"no sample reaches full scale (peak {heard.peak_dbfs:.2f} dBFS)")
        low, high = SANE_LEVEL
        self.check(all(low <= level <= high for level in heard.second_dbfs),
                   f"every second of the battle's sound lies between {low} and {high} dBFS")

    def shop_stays_in_front(self, battle_window, shop_window, shop):
        """A click on the battle and E keep the shop in front; covered, E brings it back."""
        d = self.desktop
        d.click(*at(BATTLE, ON_THE_WALL))  # a shot at the wall, beside the shop
        time.sleep(0.3)
        d.press("e")
        self.screen_matches(SHOP, whole(SHOP), shop, "after a click on the battle and E the shop is in front")
        if self.window_manager:
            active = d.run("xdotool", "getactivewindow", check=False).strip()
            self.check(active == battle_window, "E with the shop in front changes nothing: the battle keeps the focus")
        # The battle raised over the shop (without a window manager nothing
        # keeps it below): E brings the shop back in front.
        d.run("xdotool", "windowraise", battle_window)
        if not self.window_manager:
            wait_for("the battle to cover the shop", lambda: d.grab(*on_screen(SHOP, SHOP_BUY_ROW1)).differing_pixels(
                shop.crop(*SHOP_BUY_ROW1)) > 0, 5)
        d.move(*at(BATTLE, ON_THE_WALL))
        time.sleep(0.2)
        d.press("e")
        self.screen_matches(SHOP, whole(SHOP), shop, "E brings the covered shop to the front")
        self.check(shop_window in d.windows("Form9"), "the shop is the same window")

    def keys_work_while_the_shop_has_the_focus(self, shop_window, battle):
        """With the shop focused, holding A walks the player out from under it to the left."""
        d = self.desktop
        d.run("xdotool", "windowfocus", "--sync", shop_window)
        left_part = (0, 200, SHOP[0] - BATTLE[0], 260)
        d.run("xdotool", "keydown", "a")
        try:
            wait_for("the player walking out from under the shop", lambda: d.grab(
                *on_screen(BATTLE, left_part)).differing_pixels(battle.crop(*left_part)) > 500, 10)
        finally:
            d.run("xdotool", "keyup", "a")
        self.holds("keys reach the battle while the shop has the focus")

    def close_frame(self, window):
        """Closes a window through its frame, as the player does: activate it and press Alt+F4."""
        d = self.desktop

        def active():
            d.run("xdotool", "windowactivate", window, check=False)
            return d.run("xdotool", "getactivewindow", check=False).strip() == window

        wait_for(f"window {window} to be active", active, 10, interval=0.2)
        d.run("xdotool", "key", "--clearmodifiers", "alt+F4")

    def minimise_as_the_pointer_enters(self, window, screen, times=8):
        """Minimises the window just as the pointer comes in, and brings it back, again and again."""
        d = self.desktop
        for _ in range(times):
            d.run("xdotool", "mousemove", "5", "5", "mousemove", *map(str, at(screen, (529, 185))),
                  "windowminimize", window, check=False)
            time.sleep(0.1)
            d.run("xdotool", "windowactivate", "--sync", window, check=False)
            if self.game.poll() is not None:
                errors = self.game.stderr.read().decode(errors="replace")
                raise Failure(f"the game ended (status {self.game.returncode}) when its window was minimised as "
                              f"the pointer entered: {errors[-2000:]}")
        # The last activation may have raced the minimising: ask again until it is back.
        def back():
            d.run("xdotool", "windowactivate", window, check=False)
            return window in d.windows(pid=self.game.pid) and d.geometry(window) == screen

        wait_for("the window back at its place", back, 10, interval=0.3)
        self.holds(f"minimised {times} times as the pointer entered, the game runs on in place")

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


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--window-manager", action="store_true")
    parser.add_argument("--sound", action="store_true")
    parser.add_argument("brennok")
    parser.add_argument("sim")
    parser.add_argument("shots", nargs="?")
    args = parser.parse_args()
    return report(WholeRun(os.path.abspath(args.brennok), os.path.abspath(args.sim),
                           os.path.abspath(args.shots) if args.shots else None, args.window_manager, args.sound),
                  "the whole run")


if __name__ == "__main__":
    sys.exit(main())
