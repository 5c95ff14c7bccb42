#!/usr/bin/env python3
"""One short run of the real game under each of several window managers.

    desktops_run.py [--window-managers NAME,...] BRENNOK

Each window manager runs on a virtual X display of its own (weston on one
with Xwayland inside it), one after another. Under each, the game goes from
the intro through the menu to the battle and the shop, and these are checked:

- the shop: the battle's dialog, with no taskbar entry of its own;
- placement: every window's client area on its point, exactly, from the
  moment it is first seen (no correction jump); under weston, which places
  windows itself, every window on screen, whole, at its size;
- keys on appear: every window has the keyboard focus as it appears, with no
  click, and a key reaches the game (P veils the menu and the shop, E on the
  battle opens the shop);
- shop in front: after a click on the battle and E, the shop is the window
  under the pointer over it;
- drag aim: a button held on the battle and moved over the shop reaches the
  battle at the point under the pointer, as the replay the game records says;
- close: closing the shop's frame hides it (the battle gets the keys back, E
  opens the shop again), closing the battle's frame ends the game (status 0);
- second copy: with another program's window in front, a second copy ends
  at once and the first comes to the front with the focus.

It prints one line of figures per window manager. --window-managers picks
from the table below; those outside CI need their packages (kwin-x11, xfwm4,
icewm, fluxbox). Exit status 0 when every check passes.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from check import Check
from desktop import Desktop, Failure, wait_for
from layout import BATTLE, INTRO, MENU, SCREEN, SHOP, SKIP_BUTTON, SURVIVAL_BUTTON, middle, whole

# A point of the screen that the shop covers wherever it lies whole on it.
OVER_THE_SHOP = (640, 400)
PARKED = (2, 790)  # the pointer waits here, over no window of the game

I3_CONFIG = """# i3 config file (v4)
# The game's windows float at their own size and place, as a player would set them.
font pango:monospace 8
for_window [class="."] floating enable
"""

# fluxbox's style sets a wallpaper, and a failure to set it (no image viewer
# installed) pops up a message that takes the keyboard focus.
FLUXBOX_INIT = """session.styleOverlay: @WORKDIR@/fluxbox.overlay
"""
FLUXBOX_OVERLAY = """background: none
"""

WESTON_CONFIG = """[core]
idle-time=0
[shell]
locking=false
"""


class WindowManager:
    """exact: it puts windows where they ask; activates: it grants a program's request to
    bring one of its windows to the front (_NET_ACTIVE_WINDOW)."""

    def __init__(self, name, command, in_ci, exact=True, activates=True, placed_at_once=True, ready_timeout=20):
        self.name, self.command, self.in_ci, self.exact = name, command, in_ci, exact
        self.activates, self.placed_at_once, self.ready_timeout = activates, placed_at_once, ready_timeout

    def start(self, desktop, workdir):
        """Starts the window manager on the desktop's display; returns the
        processes to stop and the display the game runs on."""
        command = [part.replace("@WORKDIR@", workdir) for part in self.command]
        log = os.path.join(workdir, f"{self.name}.log")
        with open(log, "w") as output:
            process = subprocess.Popen(command, env=desktop.env, stdout=output, stderr=subprocess.STDOUT)
        wait_for(f"{self.name} to run", lambda: process.poll() is not None or "window id" in desktop.run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), self.ready_timeout, interval=0.1)
        if process.poll() is not None:
            with open(log, errors="replace") as output:
                said = output.read()[-1500:]
            raise Failure(f"{self.name} ended at once (status {process.returncode}): {said}")
        return [process], desktop.env["DISPLAY"]


class Weston(WindowManager):
    """weston with its X11 backend in a window filling the virtual display but
    its last row, and Xwayland inside it: the player's pointer and keys go to
    the outer display, the game runs on Xwayland's. weston follows the outer
    pointer only once it has seen it come into its window, which a window
    made under the pointer never does: the pointer comes in from that last
    row before the game starts."""

    def start(self, desktop, workdir):
        config = os.path.join(workdir, "weston.ini")
        with open(config, "w") as file:
            file.write(WESTON_CONFIG)
        log = os.path.join(workdir, "weston.log")
        weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--xwayland", f"--socket=wayland-brennok-{os.getpid()}",
             f"--width={SCREEN[0]}", f"--height={SCREEN[1] - 1}", "--idle-time=0", f"--config={config}",
             f"--log={log}"], env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def xwayland_display():
            if weston.poll() is not None:
                raise Failure(f"weston ended at once (status {weston.returncode})")
            if not os.path.exists(log):
                return None
            with open(log, errors="replace") as file:
                found = re.search(r"xserver listening on display (:\d+)", file.read())
            return found and found.group(1)

        display = wait_for("weston's Xwayland display", xwayland_display, self.ready_timeout, interval=0.1)
        # Xwayland ends with its last client: one client stays for the whole run.
        keeper = subprocess.Popen(["xev", "-root", "-event", "property"], env=dict(desktop.env, DISPLAY=display),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        inner = dict(desktop.env, DISPLAY=display)
        wait_for("weston's X window manager", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=inner, capture_output=True, text=True,
            timeout=30).stdout, self.ready_timeout, interval=0.1)
        desktop.move(PARKED[0], SCREEN[1] - 1)
        desktop.move(*PARKED)
        return [keeper, weston], display


WINDOW_MANAGERS = [
    WindowManager("openbox", ["openbox", "--sm-disable"], in_ci=True),
    WindowManager("mutter", ["mutter", "--x11", "--sm-disable"], in_ci=True, ready_timeout=40),
    WindowManager("i3", ["i3", "-c", "@WORKDIR@/i3.config"], in_ci=True),
    # weston's X window manager places windows itself and ignores requests for the front.
    Weston("weston", [], in_ci=True, exact=False, activates=False),
    # kwin maps a new window at the screen's corner for a moment before placing it.
    WindowManager("kwin_x11", ["kwin_x11", "--replace"], in_ci=False, placed_at_once=False, ready_timeout=40),
    # xfwm4 reads its settings through xfconf, which it reaches over a session bus.
    WindowManager("xfwm4", ["dbus-run-session", "--", "xfwm4", "--replace", "--compositor=off"], in_ci=False),
    WindowManager("icewm", ["icewm"], in_ci=False),
    WindowManager("fluxbox", ["fluxbox", "-rc", "@WORKDIR@/fluxbox.init"], in_ci=False),
]


def focus(screen):
    """The window with the keyboard focus on the display the game runs on."""
    return screen.run("xdotool", "getwindowfocus", check=False).strip()


def pixels(screen, window, rect):
    """A window's pixels in a rectangle of it, as the display the game runs on holds them."""
    x, y, w, h = rect
    return subprocess.run(["import", "-window", window, "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                          env=screen.env, capture_output=True, timeout=30).stdout


class DesktopRun(Check):
    def __init__(self, brennok, manager, workdir):
        super().__init__(workdir)
        self.brennok, self.manager = brennok, manager
        self.desktop = Desktop(workdir, own_display=True)
        for name, text in (("i3.config", I3_CONFIG), ("fluxbox.init", FLUXBOX_INIT),
                           ("fluxbox.overlay", FLUXBOX_OVERLAY)):
            with open(os.path.join(workdir, name), "w") as file:
                file.write(text.replace("@WORKDIR@", workdir))
        self.helpers = []
        try:
            self.helpers, display = manager.start(self.desktop, workdir)
        except BaseException:
            self.desktop.close()
            raise
        self.screen = self.desktop.on_display(display)  # where the game's windows are asked for
        self.replay = os.path.join(workdir, "run.replay")
        self.figures = {"placement error px": 0, "placed at once": "yes" if manager.exact else "-",
                        "keys on appear": "no", "shop in front": "no", "drag aim": "no",
                        "close": "no", "second copy raise": "no"}

    def check(self, condition, what):
        super().check(condition, f"{self.manager.name}: {what}")

    def start_game(self, *options):
        return self.screen.start_game(self.brennok, *options)

    def appears(self, caption, design):
        """Waits for the window, follows its place for a moment and checks it; returns its id."""
        self.desktop.move(*PARKED)
        window = wait_for(f"the window '{caption}'", lambda: (self.screen.windows(caption) or [None])[0], 30)
        seen = []
        deadline = time.monotonic() + 0.6
        while time.monotonic() < deadline:
            where = self.screen.geometry(window)
            if where and where not in seen:
                seen.append(where)
            time.sleep(0.03)
        if not seen:
            raise Failure(f"{self.manager.name}: '{caption}' went at once")
        final = seen[-1]
        self.check(final[2:] == design[2:], f"'{caption}' has a client area of {design[2]} x {design[3]}")
        if self.manager.exact:
            self.note_error(final, design)
            if seen != [design]:
                self.figures["placed at once"] = "no"
            self.check(final == design, f"'{caption}' shows at {design[:2]} (seen: {seen})")
            self.check(seen == [design] or not self.manager.placed_at_once,
                       f"'{caption}' shows there from the first moment")
        elif caption != "Form9":  # where the shop lies on screen is learnt by pointing at it
            self.whole_on_screen(caption, final, design)
        return window

    def note_error(self, where, design):
        error = max(abs(a - b) for a, b in zip(where[:2], design[:2]))
        self.figures["placement error px"] = max(self.figures["placement error px"], error)

    def whole_on_screen(self, caption, rect, design):
        x, y, w, h = rect
        self.note_error(rect, design)
        self.check(0 <= x and 0 <= y and x + w <= SCREEN[0] and y + h <= SCREEN[1],
                   f"'{caption}' lies whole on the screen at {rect[:2]}")

    def pointed_window(self, point, candidates):
        """Which of the candidate windows is under the pointer at this point of the screen (the
        top-level window there may be its frame), and where the game display has the pointer."""
        self.desktop.move(*point)
        time.sleep(0.2)
        found = dict(re.findall(r"(\w+):(\d+)", self.screen.run("xdotool", "getmouselocation")))
        top = found.get("window", "0")
        tree = self.screen.run("xwininfo", "-tree", "-id", top, check=False)
        inside = [w for w in candidates if w == top or re.search(rf"\b{hex(int(w))}\b", tree)]
        return (inside or [None])[0], (int(found["x"]), int(found["y"]))

    def has_focus(self, caption, window):
        wait_for(f"the keyboard focus on '{caption}'", lambda: focus(self.screen) == window, 15)
        self.holds(f"{self.manager.name}: '{caption}' has the keyboard focus as it appears")

    def pause_veils(self, caption, window, rect):
        """P veils the window and P again lifts the veil: a key reached the game."""
        before = pixels(self.screen, window, rect)
        self.desktop.press("p", hold=0.05)
        wait_for(f"the veil over '{caption}'", lambda: pixels(self.screen, window, rect) != before, 15)
        self.desktop.press("p", hold=0.05)
        wait_for(f"the veil over '{caption}' to go", lambda: pixels(self.screen, window, rect) == before, 15)
        self.holds(f"{self.manager.name}: P reaches the game from '{caption}'")

    def second_copy_raises(self, caption, window, rect):
        cover = subprocess.Popen(["xmessage", "-geometry", f"{rect[2]}x{rect[3]}+{rect[0]}+{rect[1]}",
                                  "another program"], env=self.screen.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            wait_for("another program's window to take the focus", lambda: focus(self.screen) not in ("", window), 10)
            second = self.start_game("--no-record")
            try:
                status = second.wait(20)
            except subprocess.TimeoutExpired:
                second.kill()
                second.wait()
                raise Failure(f"{self.manager.name}: a second copy kept running")
            self.check(status == 0, f"a second copy ends at once with status 0 (got {status})")
            wait_for(f"'{caption}' to come to the front with the focus", lambda: focus(self.screen) == window, 15)
            pointed = self.pointed_window(middle(rect, whole(rect)), [window])[0]
            self.check(pointed == window, f"'{caption}' is in front of the other window (under the pointer: {pointed}, the window: {window})")
            self.figures["second copy raise"] = "yes"
        finally:
            cover.terminate()
            cover.wait(10)

    def run(self):
        d = self.desktop
        self.game = self.start_game("--record", self.replay)
        intro = self.appears("Brennok", INTRO)
        self.has_focus("Brennok", intro)
        intro_at = self.screen.geometry(intro)
        d.click(*middle(intro_at, SKIP_BUTTON))

        menu = self.appears("Form2", MENU)
        self.has_focus("Form2", menu)
        self.pause_veils("Form2", menu, SURVIVAL_BUTTON)
        menu_at = self.screen.geometry(menu)
        if self.manager.activates:
            self.second_copy_raises("Form2", menu, menu_at)
        d.click(*middle(menu_at, SURVIVAL_BUTTON))

        # The battle is lost about 19 s after it shows if the player stands still: what follows is short.
        battle = self.appears("Form5", BATTLE)
        self.has_focus("Form5", battle)
        d.press("e")
        shop = self.appears("Form9", SHOP)
        self.has_focus("Form9", shop)
        marks = self.screen.run("xprop", "-id", shop, "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "WM_TRANSIENT_FOR")
        needed = ["_NET_WM_WINDOW_TYPE_DIALOG", hex(int(battle))]
        if not isinstance(self.manager, Weston):  # weston writes the state itself and has no taskbar
            needed.append("_NET_WM_STATE_SKIP_TASKBAR")
        self.check(all(mark in marks for mark in needed), "the shop is the battle's dialog, with no taskbar entry")
        self.figures["keys on appear"] = "yes"
        self.pause_veils("Form9", shop, whole(SHOP))

        battle_at = self.screen.geometry(battle)
        wall = (battle_at[0] + 30, battle_at[1] + 30)  # beside the shop
        d.click(*wall)
        time.sleep(0.3)
        d.press("e")
        pointed, pointer = self.pointed_window(OVER_THE_SHOP, [shop, battle])
        self.check(pointed == shop, "after a click on the battle and E the shop is in front")
        self.figures["shop in front"] = "yes"
        if not self.manager.exact:
            # Where the game display has the pointer, less where it is on the screen: the shop's offset.
            shop_at = self.screen.geometry(shop)
            self.whole_on_screen("Form9", (shop_at[0] - pointer[0] + OVER_THE_SHOP[0],
                                           shop_at[1] - pointer[1] + OVER_THE_SHOP[1], *shop_at[2:]), SHOP)

        # A button held on the battle, moved over the shop with the shop focused.
        self.screen.run("xdotool", "windowfocus", shop, check=False)
        time.sleep(0.2)
        aims = [OVER_THE_SHOP, (OVER_THE_SHOP[0] + 150, OVER_THE_SHOP[1] + 70)]
        d.move(*wall)
        d.run("xdotool", "mousedown", "1")
        for point in aims:
            time.sleep(0.15)
            d.move(*point)
        time.sleep(0.15)
        d.run("xdotool", "mouseup", "1")

        self.screen.close_frame(shop)
        wait_for("the shop to hide", lambda: not self.screen.windows("Form9"), 10)
        self.check(self.game.poll() is None, "closing the shop's frame hides it and the game goes on")
        self.has_focus("Form5", battle)
        d.press("e")
        shop = wait_for("the shop again", lambda: (self.screen.windows("Form9") or [None])[0], 10)
        self.screen.close_frame(battle)
        try:
            status = self.game.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.manager.name}: the game did not end when the battle's frame was closed")
        self.check(status == 0, f"closing the battle's frame ends the game with status 0 (got {status}: "
                                f"{self.game.stderr.read().decode(errors='replace')[-2000:]})")
        self.figures["close"] = "yes"
        self.drag_aimed(wall, aims)

    def drag_aimed(self, pressed, aims):
        """The recorded replay holds the drag as the battle saw it: its points moved as the pointer did."""
        with open(self.replay) as file:
            lines = [line.split() for line in file]
        downs = [i for i, words in enumerate(lines) if words[:2] == ["mouse", "down"]]
        self.check(downs and len(lines[downs[-1]]) == 4, "the press on the battle is recorded on the battle")
        start = downs[-1]
        x0, y0 = float(lines[start][2]), float(lines[start][3])
        moves = {(float(w[2]), float(w[3])) for w in lines[start:] if w[:2] == ["mouse", "move"] and len(w) == 4}
        for point in aims:
            expected = (x0 + point[0] - pressed[0], y0 + point[1] - pressed[1])
            self.check(expected in moves, f"over the shop at {point} the battle aims at {expected} "
                                          f"(it saw {sorted(moves)})")
        self.figures["drag aim"] = "yes"

    def close(self):
        self.stop_game()
        for helper in self.helpers:
            if helper.poll() is None:
                helper.terminate()
                try:
                    helper.wait(10)
                except subprocess.TimeoutExpired:
                    helper.kill()
                    helper.wait()
        self.desktop.close()


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--window-managers", default=",".join(m.name for m in WINDOW_MANAGERS if m.in_ci))
    parser.add_argument("brennok")
    arguments = parser.parse_args()
    known = {manager.name: manager for manager in WINDOW_MANAGERS}
    chosen = arguments.window_managers.split(",")
    if any(name not in known for name in chosen):
        print(f"window managers: {', '.join(known)}", file=sys.stderr)
        return 2
    brennok = os.path.abspath(arguments.brennok)
    failed = []
    for name in chosen:
        workdir = tempfile.mkdtemp(prefix=f"brennok-desktop-{name}.")
        started = time.monotonic()
        run = None
        try:
            run = DesktopRun(brennok, known[name], workdir)
            run.run()
        except Failure as failure:
            print(f"FAILED: {failure}", file=sys.stderr, flush=True)
            failed.append(name)
        finally:
            if run:
                run.close()
                figures = ", ".join(f"{k} {v}" for k, v in run.figures.items())
                print(f"{name}: {figures} ({time.monotonic() - started:.1f} s)", flush=True)
            shutil.rmtree(workdir, ignore_errors=True)
    if failed:
        print(f"FAILED under {', '.join(failed)}", file=sys.stderr)
        return 1
    print(f"PASSED: the game under {', '.join(chosen)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
