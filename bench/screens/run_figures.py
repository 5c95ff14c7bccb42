#!/usr/bin/env python3
"""Figures of the real game in real windows: start-up time, CPU share in battle, peak memory.

    run_figures.py [--scale N] [--no-record] BRENNOK BRENNOK_SIM [RUNS]

Runs the executable on an X display (its own virtual one when DISPLAY is
unset) and prints:
- the time from the start of the process to the intro's window on screen and
  to its first frame (the skip button drawn as the game paints it);
- the game's CPU share in battle, standing still and with the mouse button
  held (firing), each over RUNS battles (default 4) of 15 s: a battle where
  the player stands still is lost after about 19 s, so a minute of battle is
  made of several;
- the peak resident memory (VmHWM) of a whole run, start to end screen.
With --scale N (2 to 4) only the battle figures are taken, with the game at
window scale N on a virtual screen of 3840 x 2160 of its own (or on DISPLAY
when set, which must be large enough). With --no-record the games record no
replay, for the cost of recording. It checks nothing; it measures.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "screens", "gui"))
from desktop import Desktop, Simulator, wait_for  # noqa: E402

INTRO = (171, 115)
SKIP = (824, 400, 120, 56)
SURVIVAL = (56 + 124, 168 + 30)
BATTLE = (171, 115)
END = (171, 128)
WINDOW_SECONDS = 15
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
GAME_OPTIONS = []  # given to every game started for a battle


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND


def peak_memory_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def start_up(desktop, brennok, skip_reference):
    began = time.monotonic()
    game = desktop.start_game(brennok)
    wait_for("the intro window", lambda: desktop.windows("Brennok"), 20, interval=0.002)
    mapped = time.monotonic() - began
    expected = skip_reference.crop(*SKIP)
    wait_for("the intro's first frame",
             lambda: desktop.grab(INTRO[0] + SKIP[0], INTRO[1] + SKIP[1], SKIP[2], SKIP[3]).differing_pixels(
                 expected) == 0, 20, interval=0.001)
    drawn = time.monotonic() - began
    return game, mapped, drawn


def battle(desktop, brennok, firing, scale=1):
    """One run to the battle; returns the CPU share over the window and the run's peak memory."""
    game = subprocess.Popen([brennok, "--scale", str(scale), *GAME_OPTIONS], cwd=os.path.dirname(brennok), env=desktop.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wait_for("the intro window", lambda: desktop.windows("Brennok"), 20)
    desktop.click((INTRO[0] + SKIP[0] + 60) * scale, (INTRO[1] + SKIP[1] + 28) * scale)
    wait_for("the menu", lambda: desktop.windows("Form2"), 20)
    desktop.click((171 + SURVIVAL[0]) * scale, (115 + SURVIVAL[1]) * scale)
    wait_for("the battle", lambda: desktop.windows("Form5"), 20)
    desktop.move((BATTLE[0] + 500) * scale, (BATTLE[1] + 150) * scale)
    time.sleep(1)
    if firing:
        desktop.run("xdotool", "mousedown", "1")
    cpu, began = cpu_seconds(game.pid), time.monotonic()
    time.sleep(WINDOW_SECONDS)
    share = (cpu_seconds(game.pid) - cpu) / (time.monotonic() - began)
    if firing:
        desktop.run("xdotool", "mouseup", "1")
    wait_for("the end screen", lambda: desktop.windows("Form10"), 120)
    time.sleep(2)
    memory = peak_memory_mb(game.pid)
    desktop.click((END[0] + 500) * scale, (END[1] + 200) * scale)
    game.wait(15)
    return share, memory


def battle_shares(desktop, brennok, runs, scale):
    """Prints the CPU share in battle standing and firing; returns the peak memories seen."""
    peaks = []
    for firing in (False, True):
        shares = []
        for _ in range(runs):
            share, memory = battle(desktop, brennok, firing, scale)
            shares.append(share)
            peaks.append(memory)
        what = "firing" if firing else "standing"
        print(f"battle CPU share {what} at scale {scale}{' ' + ' '.join(GAME_OPTIONS) if GAME_OPTIONS else ''}: {100 * sum(shares) / len(shares):.1f}% of a core over "
              f"{runs} x {WINDOW_SECONDS} s (runs: {', '.join(f'{100 * s:.1f}%' for s in shares)})", flush=True)
    return peaks


def large_screen(workdir):
    """A 3840 x 2160 virtual screen; DISPLAY names it."""
    with open(os.path.join(workdir, "display"), "w+") as display:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(display.fileno()), "-screen", "0", "3840x2160x24", "-r",
                                 "-nolisten", "tcp"], pass_fds=(display.fileno(),),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the virtual X server", lambda: open(display.name).read().strip(), 15)
        os.environ["DISPLAY"] = ":" + open(display.name).read().strip()
    return xvfb


def main():
    arguments = sys.argv[1:]
    scale = 1
    while arguments[:1] in (["--scale"], ["--no-record"]):
        if arguments[0] == "--no-record":
            GAME_OPTIONS.append("--no-record")
            arguments = arguments[1:]
        elif len(arguments) > 1:
            scale = int(arguments[1])
            arguments = arguments[2:]
        else:
            break
    if len(arguments) not in (2, 3) or not 1 <= scale <= 4:
        print(__doc__, file=sys.stderr)
        return 2
    brennok, sim = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    runs = int(arguments[2]) if len(arguments) == 3 else 4
    workdir = tempfile.mkdtemp(prefix="brennok-figures.")
    xvfb = large_screen(workdir) if scale > 1 and not os.environ.get("DISPLAY") else None
    desktop = Desktop(workdir)
    desktop.env["XDG_DATA_HOME"] = os.path.join(workdir, "data")  # the replays
    try:
        if scale > 1:
            battle_shares(desktop, brennok, runs, scale)
            return 0
        skip_reference = Simulator(sim, workdir).snap("start intro", "Form1")
        for run in range(3):
            game, mapped, drawn = start_up(desktop, brennok, skip_reference)
            print(f"start-up {run + 1}: intro window on screen after {mapped * 1000:.0f} ms, "
                  f"first frame after {drawn * 1000:.0f} ms", flush=True)
            game.kill()
            game.wait()
        peaks = battle_shares(desktop, brennok, runs, scale)
        print(f"peak memory of a whole run: {max(peaks):.1f} MB (VmHWM, highest of {len(peaks)} runs)")
    finally:
        desktop.close()
        if xvfb:
            xvfb.terminate()
            xvfb.wait(10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
