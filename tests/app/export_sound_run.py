#!/usr/bin/env python3
"""An exported video sounds as the game did in its real windows.

    export_sound_run.py BRENNOK

The game runs in real windows (its own Xvfb unless DISPLAY is set) with SDL's
disk sound driver, which writes exactly what the mixer hands the device,
and records its replay; it sits in the intro (its video and music) for about
six seconds and is ended by SIGTERM, which writes the replay's last state.
That replay is exported losslessly (.mkv, FLAC), and the level of every
whole second of the export's sound must lie within 1 dB of the same second
of the disk file (the disk file starts a moment before the game's first
instant, when the sound device opens; that moment is left out by aligning
the two on their first sound).
"""

import math
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens", "gui"))
from desktop import start_xvfb  # noqa: E402

BRENNOK = sys.argv[1]
RATE, FRAME_BYTES = 44100, 4


def samples(data):
    return memoryview(data[:len(data) - len(data) % 2]).cast("h")


def first_sound(values):
    """The index of the first stereo frame that is not silence."""
    for i, value in enumerate(values):
        if abs(value) > 64:
            return i // 2
    return 0


def second_levels(values, start):
    levels = []
    step = RATE * 2
    for at in range(start * 2, len(values) - step + 1, step):
        part = values[at:at + step]
        rms = math.sqrt(sum(v * v for v in part) / step)
        levels.append(20 * math.log10(rms / 32767) if rms > 0 else -120.0)
    return levels


def main():
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder, SDL_VIDEODRIVER="x11",
                   SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "sound.raw"))
        xvfb = None
        if "DISPLAY" not in env:
            xvfb, env["DISPLAY"] = start_xvfb()
        try:
            replay = os.path.join(folder, "intro.replay")
            game = subprocess.Popen([BRENNOK, "--scale", "1", "--record", replay], env=env)
            time.sleep(6.5)
            game.send_signal(signal.SIGTERM)
            game.wait(timeout=30)
        finally:
            if xvfb:
                xvfb.terminate()
                xvfb.wait()
        video = os.path.join(folder, "intro.mkv")
        run = subprocess.run([BRENNOK, "--export", replay, video], capture_output=True, text=True, env=env)
        if run.returncode != 0:
            print("the export failed:", run.stderr)
            return 1
        exported = samples(subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-f", "s16le", "-"],
                                          capture_output=True, check=True).stdout)
        with open(env["SDL_DISKAUDIOFILE"], "rb") as disk_file:
            played = samples(disk_file.read())
        ours, theirs = second_levels(exported, first_sound(exported)), second_levels(played, first_sound(played))
        seconds = min(len(ours), len(theirs))
        print("export: ", " ".join("%.1f" % level for level in ours[:seconds]))
        print("played: ", " ".join("%.1f" % level for level in theirs[:seconds]))
        if seconds < 4:
            print("too short to compare: %d whole seconds" % seconds)
            return 1
        worst = max(abs(a - b) for a, b in zip(ours, theirs))
        print("largest difference %.2f dB" % worst)
        return 0 if worst <= 1.0 else 1


sys.exit(main())
