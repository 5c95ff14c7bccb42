#!/usr/bin/env python3
"""Figures of the real game in real windows: start-up time, CPU share, wake-ups, peak memory.

    run_figures.py [--scale N] [--no-record] [--limit BATTLE_LIMIT] BRENNOK BRENNOK_SIM [RUNS]

Runs the executable on an X display (its own virtual one when DISPLAY is
unset), with SDL's disk sound driver writing to /dev/null (a sound device
that takes its samples in real time), and prints:
- the time from the start of the process to the intro's window on screen and
  to its first frame (the skip button drawn as the game paints it);
- the game's CPU share and wake-ups a second (context switches of all its
  threads) in battle, standing still, with the mouse button held on an
  enemy (firing) and paused, each over RUNS battles (default 4) of 15 s after
  the battle's first second: a battle where the player stands still is lost
  after about 19 s, so a minute of battle is made of several; and on the menu
  with its video, over 10 s of each standing run;
- the peak resident memory (VmHWM) of a whole run, start to end screen.
Each firing run is checked through the replay the game recorded: the
mouse button must have been seen held (MouseHeld 1), else it stops.
With --limit, after each battle the limit program (bench/limit/battle_limit)
plays what such a battle draws, from brennok-sim's trace of it (the pointer
on the same spot, the button held when firing), in a window of the same
scale, measured over the same 15 s; each scenario's line then gives the
game/limit ratio.
With --scale N (2 to 4) only the battle figures are taken, with the game at
window scale N on a virtual screen of 3840 x 2160 of its own (or on DISPLAY
when set, which must be large enough). With --no-record the games record no
replay, for the cost of recording (no check, no limit). It checks nothing
else; it measures.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "screens", "gui"))
from desktop import Desktop, Simulator, wait_for  # noqa: E402
from layout import (BATTLE, END, INTRO, MENU, SCREEN, SKIP_BUTTON, SURVIVAL_BUTTON, at, middle,  # noqa: E402
                    on_screen, times)

LARGE_SCREEN = (3840, 2160)  # for the scales above 1
AIM = (660, 360)  # on the battle's surface where the enemies come at the player, clear of the hint banner
WINDOW_SECONDS = 15
MENU_SECONDS = 10
SETTLE = 1  # seconds after the battle (or menu) appeared before measuring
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
    expected = skip_reference.crop(*SKIP_BUTTON)
    wait_for("the intro's first frame",
             lambda: desktop.grab(*on_screen(INTRO, SKIP_BUTTON)).differing_pixels(expected) == 0, 20, interval=0.001)
    drawn = time.monotonic() - began
    return game, mapped, drawn


def threads_wakeups(pid):
    """Context switches of all the process's threads so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def measure(pid, seconds):
    """The process's CPU share and wake-ups a second over the next `seconds`."""
    cpu, wakeups, began = cpu_seconds(pid), threads_wakeups(pid), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - began
    return (cpu_seconds(pid) - cpu) / elapsed, (threads_wakeups(pid) - wakeups) / elapsed


def newest_replay(desktop):
    folder = os.path.join(desktop.env["XDG_DATA_HOME"], "brennok", "replays")
    files = [os.path.join(folder, name) for name in os.listdir(folder)] if os.path.isdir(folder) else []
    return max(files, key=os.path.getmtime) if files else None


def limit_share(desktop, limit, sim, scenario, scale, workdir):
    """What the limit program spends showing the scenario's battle: CPU share and wake-ups a second.

    What the battle draws comes from brennok-sim's trace of the same battle
    (the pointer on the same enemy, the button held when firing); the game's
    recorded replay would serve as well, but a replay with a long stall of the
    game's start (a loaded machine, scale 3) is refused by the simulator."""
    path = os.path.join(workdir, f"{scenario}.trace")
    if not os.path.exists(path):
        aim = f"Form5 {AIM[0]} {AIM[1]}"
        script = f"start battle\nmouse move {aim}\n" + (f"mouse down {aim}\n" if scenario == "firing" else "")
        script += f"wait {(SETTLE + WINDOW_SECONDS + 2) * 1000}\n"
        trace = subprocess.run([sim, "--trace", "-"], input=script, capture_output=True, text=True, timeout=120)
        if trace.returncode != 0:
            raise RuntimeError(f"brennok-sim did not run the {scenario} battle: {trace.stderr.strip()}")
        with open(path, "w") as out:
            out.write(trace.stdout)
    done = subprocess.run([limit, "--scale", str(scale), "--from", str(SETTLE * 1000), "--for",
                           str(WINDOW_SECONDS * 1000), path], env=desktop.env, capture_output=True, text=True,
                          timeout=WINDOW_SECONDS + 60)
    fields = done.stdout.split()
    if done.returncode != 0 or len(fields) != 4:
        raise RuntimeError(f"battle_limit failed: {done.stderr.strip()}")
    return float(fields[1]), float(fields[3])


def battle(desktop, brennok, scenario, scale, limit=None, sim=None):
    """One run to the battle; returns its figures (and the menu's on a standing run)."""
    figures = {}
    game = desktop.start_game(brennok, "--scale", str(scale), *GAME_OPTIONS)
    desktop.window("Brennok")
    desktop.click(*times(middle(INTRO, SKIP_BUTTON), scale))
    desktop.window("Form2")
    if scenario == "standing":
        time.sleep(SETTLE)
        figures["menu"] = measure(game.pid, MENU_SECONDS)
    desktop.click(*times(middle(MENU, SURVIVAL_BUTTON), scale))
    desktop.window("Form5")
    desktop.move(*times(at(BATTLE, AIM), scale))
    if scenario == "firing":
        desktop.run("xdotool", "mousedown", "1")
    if scenario == "paused":
        desktop.run("xdotool", "key", "p")
    time.sleep(SETTLE)
    figures["game"] = measure(game.pid, WINDOW_SECONDS)
    if scenario == "firing":
        desktop.run("xdotool", "mouseup", "1")
    if scenario == "paused":
        desktop.run("xdotool", "key", "p")
    wait_for("the end screen", lambda: desktop.windows("Form10"), 120)
    time.sleep(2)
    figures["memory"] = peak_memory_mb(game.pid)
    desktop.click(*times(at(END, (500, 200)), scale))
    game.wait(15)
    if "--no-record" in GAME_OPTIONS:
        return figures
    replay = newest_replay(desktop)
    with open(replay) as text:
        held = any(line.startswith("expect") and " MouseHeld 1" in line for line in text)
    if held != (scenario == "firing"):
        raise RuntimeError(f"the {scenario} run's replay {replay} says the mouse button was "
                           f"{'' if held else 'never '}held")
    if limit and scenario != "paused":
        figures["limit"] = limit_share(desktop, limit, sim, scenario, scale, desktop.workdir)
    return figures


def summary(label, shares, wakeups):
    return (f"{label}: {100 * sum(shares) / len(shares):.2f}% of a core (runs: {', '.join(f'{100 * s:.2f}%' for s in shares)}), "
            f"{sum(wakeups) / len(wakeups):.0f} wake-ups a second")


def battle_shares(desktop, brennok, runs, scale, limit=None, sim=None):
    """Prints the figures of each scenario; returns the peak memories seen."""
    peaks = []
    options = " " + " ".join(GAME_OPTIONS) if GAME_OPTIONS else ""
    for scenario in ("standing", "firing", "paused"):
        results = [battle(desktop, brennok, scenario, scale, limit, sim) for _ in range(runs)]
        peaks += [figures["memory"] for figures in results]
        game = [figures["game"] for figures in results]
        line = summary(f"battle {scenario} at scale {scale}{options}", [g[0] for g in game], [g[1] for g in game])
        if all("limit" in figures for figures in results):
            limits = [figures["limit"] for figures in results]
            limit_mean = sum(l[0] for l in limits) / len(limits)
            line += (f"; limit {100 * limit_mean:.2f}% (runs: {', '.join(f'{100 * l[0]:.2f}%' for l in limits)}), "
                     f"{sum(l[1] for l in limits) / len(limits):.0f} wake-ups a second; "
                     f"game/limit {sum(g[0] for g in game) / len(game) / limit_mean:.2f}x")
        print(line + f" (load average {os.getloadavg()[0]:.2f})", flush=True)
        if scenario == "standing":
            menu = [figures["menu"] for figures in results]
            print(summary(f"menu with its video at scale {scale}", [m[0] for m in menu], [m[1] for m in menu])
                  + f" (load average {os.getloadavg()[0]:.2f})", flush=True)
    return peaks


def main():
    arguments = sys.argv[1:]
    scale, limit = 1, None
    while arguments[:1] in (["--scale"], ["--no-record"], ["--limit"]):
        if arguments[0] == "--no-record":
            GAME_OPTIONS.append("--no-record")
            arguments = arguments[1:]
        elif len(arguments) > 1 and arguments[0] == "--scale":
            scale = int(arguments[1])
            arguments = arguments[2:]
        elif len(arguments) > 1:
            limit = os.path.abspath(arguments[1])
            arguments = arguments[2:]
        else:
            break
    if len(arguments) not in (2, 3) or not 1 <= scale <= 4:
        print(__doc__, file=sys.stderr)
        return 2
    brennok, sim = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    runs = int(arguments[2]) if len(arguments) == 3 else 4
    workdir = tempfile.mkdtemp(prefix="brennok-figures.")
    desktop = Desktop(workdir, sound_file="/dev/null", screen=LARGE_SCREEN if scale > 1 else SCREEN)
    desktop.env["XDG_DATA_HOME"] = os.path.join(workdir, "data")  # the replays
    try:
        if scale > 1:
            peaks = battle_shares(desktop, brennok, runs, scale, limit, sim)
            print(f"peak memory at scale {scale}: {max(peaks):.1f} MB (VmHWM, highest of {len(peaks)} runs)")
            return 0
        skip_reference = Simulator(sim, workdir).snap("start intro", "Form1")
        for run in range(3):
            game, mapped, drawn = start_up(desktop, brennok, skip_reference)
            print(f"start-up {run + 1}: intro window on screen after {mapped * 1000:.0f} ms, "
                  f"first frame after {drawn * 1000:.0f} ms (load average {os.getloadavg()[0]:.2f})", flush=True)
            game.kill()
            game.wait()
        peaks = battle_shares(desktop, brennok, runs, scale, limit, sim)
        print(f"peak memory of a whole run: {max(peaks):.1f} MB (VmHWM, highest of {len(peaks)} runs)")
    finally:
        desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
