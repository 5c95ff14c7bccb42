"""What every real-window check shares: its report, its cleanup and the way into the game.

A check is a class with a `run` method: each step that holds prints a line
"ok: ..."; the first that does not raises Failure saying what failed, and
`report` ends the check there with "FAILED: ..." (and, for the checks that
ask, the screen as it was) or, when all held, "PASSED: ...".
"""

import os
import sys

from desktop import Failure
from layout import INTRO, MENU, SKIP_BUTTON, SURVIVAL_BUTTON, middle


class Check:
    """A real-window check's work folder, its desktop (made by the check) and the game it runs."""

    screen_at_failure = False  # a failure with the game running saves the whole screen as failure.png

    def __init__(self, workdir):
        self.workdir = workdir
        self.desktop = None
        self.game = None

    def check(self, condition, what, details=""):
        """Passes when the condition holds; else fails saying what, with the details."""
        if not condition:
            raise Failure(f"{what}: {details}" if details else what)
        self.holds(what)

    @staticmethod
    def holds(what):
        print(f"ok: {what}", flush=True)

    def stop_game(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()

    def close(self):
        self.stop_game()
        if self.desktop:
            self.desktop.close()

    def tell_failure(self):
        """With screen_at_failure: the screen while the game still runs, or what the game said as it ended."""
        if not self.screen_at_failure or not self.game:
            return
        if self.game.poll() is None:
            path = os.path.join(self.workdir, "failure.png")
            self.desktop.save_png(path, 0, 0, *self.desktop.screen)
            print(f"screen at the failure: {path}", file=sys.stderr)
        else:
            errors = self.game.stderr.read().decode(errors="replace")
            print(f"the game had ended with status {self.game.returncode}: {errors[-2000:]}", file=sys.stderr)


def report(run, passed):
    """Runs the check and closes it; returns the exit status: 0 passed, 1 failed."""
    try:
        run.run()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        run.tell_failure()
        return 1
    finally:
        run.close()
    print(f"PASSED: {passed}")
    return 0


def run_check(usage, make_run, passed, programs=1):
    """Runs the check that make_run builds from the paths of the programs
    (the game, then any tool) on the command line. Returns the exit status:
    0 passed, 1 failed, 2 misused."""
    if len(sys.argv) != 1 + programs:
        print(usage, file=sys.stderr)
        return 2
    return report(make_run(*(os.path.abspath(path) for path in sys.argv[1:])), passed)


def to_menu(desktop):
    """From the intro, shown or about to be, through its skip button to the menu; returns the menu's window."""
    desktop.window("Brennok")
    desktop.click(*middle(INTRO, SKIP_BUTTON))
    return desktop.window("Form2")


def to_battle(desktop):
    """From the intro through the menu's "Выживание" to the battle; returns the battle's window."""
    to_menu(desktop)
    desktop.click(*middle(MENU, SURVIVAL_BUTTON))
    return desktop.window("Form5", timeout=60)
