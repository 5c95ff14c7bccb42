#!/usr/bin/env python3
"""brennok --export: the video is the game, its sound is there, bad input is refused.

    export_test.py BRENNOK BRENNOK_SIM GOLDEN_FOLDER

The golden scripts run through the export into lossless .mkv files (FFV1 and
FLAC), which ffmpeg decodes back exactly. Checked: the frame count and the
length; frames at chosen instants against brennok-sim's snapshots of the same
script at the same instants, pixel for pixel, in each window's place; that
the sound plays (a second of it is loud); that SIGINT in the middle leaves
no file, temporary or final; and that a file that is not a replay, a folder
that does not exist and an unknown extension are refused with their status
and no file.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens", "gui"))
from layout import BATTLE, INTRO, SHOP  # noqa: E402

BRENNOK, SIM, GOLDEN = sys.argv[1:4]
RATE = 30
# Where the desktop rectangle of the export lies (the place of the widest
# window, the intro's, made even for the encoders), and the windows' places.
DESKTOP = (INTRO[0], INTRO[1], INTRO[2] + INTRO[2] % 2, INTRO[3] + INTRO[3] % 2)
PLACES = {"Form5": BATTLE, "Form9": SHOP}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def script_without_dumps(name, folder):
    """The golden script with its `dump` lines (the simulator's alone) left out."""
    path = os.path.join(folder, name)
    with open(os.path.join(GOLDEN, name)) as source, open(path, "w") as out:
        out.writelines(line for line in source if line.strip() != "dump")
    return path


def with_snaps(script, snaps):
    """The script with `snap FORM NAME` at each (ms, form, name) of `snaps`, its waits split there."""
    lines, now, pending = [], 0.0, sorted(snaps)
    for line in open(script):
        words = line.split()
        if words and words[0] == "wait":
            end = now + float(words[1])
            while pending and pending[0][0] <= end:
                at, form, name = pending.pop(0)
                lines += ["wait %g\n" % (at - now), "snap %s %s\n" % (form, name)]
                now = at
            line = "wait %g\n" % (end - now)
            now = end
        lines.append(line)
    return "".join(lines)


def raw(source, *args):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", source, *args, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          check=True, capture_output=True).stdout


def region(pixels, width, left, top, w, h):
    return b"".join(pixels[((top + y) * width + left) * 3:((top + y) * width + left + w) * 3] for y in range(h))


def export(script, video, *extra):
    return subprocess.run([BRENNOK, "--export", script, video, *extra], capture_output=True, text=True)


def frames_match_snapshots(folder, name, snaps):
    """Exports the golden script `name` and compares its frames at `snaps` with the simulator's."""
    script = script_without_dumps(name, folder)
    video = os.path.join(folder, name + ".mkv")
    run = export(script, video)
    check(run.returncode == 0, "%s exports (status %d: %s)" % (name, run.returncode, run.stderr[-300:]))
    if run.returncode != 0:
        return
    # Into a pipe the progress comes in whole lines, the last one at 100%.
    said = run.stderr.splitlines()
    check("\r" not in run.stderr and said and said[-1].startswith("brennok: exporting 100%, "),
          "%s: the progress in whole lines: %r" % (name, run.stderr[-300:]))
    snap_folder = os.path.join(folder, name + ".snaps")
    os.mkdir(snap_folder)
    snapped = [(ms, form, "%s-%d.png" % (form, ms)) for ms, form in snaps]
    sim = subprocess.run([SIM, "--snap-dir", snap_folder, "-"], input=with_snaps(script, snapped),
                         capture_output=True, text=True)
    check(sim.returncode == 0, "%s runs in the simulator: %s" % (name, sim.stderr))
    for ms, form, png in snapped:
        frame = ms * RATE // 1000
        pixels = raw(video, "-vf", "select=eq(n\\,%d)" % frame, "-frames:v", "1")
        left, top, w, h = PLACES[form]
        shown = region(pixels, DESKTOP[2], left - DESKTOP[0], top - DESKTOP[1], w, h)
        snapshot = raw(os.path.join(snap_folder, png))
        check(shown == snapshot, "%s: frame %d (%d ms) shows %s as its snapshot does" % (name, frame, ms, form))


def length_and_sound(folder):
    """The program script ends at 6 s: 180 frames and 6 s of sound, heard in every second."""
    video = os.path.join(folder, "program.sim.mkv")
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_name,nb_read_frames:format=duration", "-of", "default=nw=1", video],
                           capture_output=True, text=True, check=True).stdout.split()
    values = dict(item.split("=", 1) for item in probe)
    check("codec_name=ffv1" in probe and "codec_name=flac" in probe, "the lossless file holds FFV1 and FLAC: %s" % probe)
    check("nb_read_frames=180" in probe, "180 frames: %s" % probe)
    check(abs(float(values.get("duration", 0)) - 6.0) < 0.05, "6 s long: %s" % probe)
    sound = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-f", "s16le", "-"], capture_output=True,
                           check=True).stdout
    check(abs(len(sound) - 6 * 44100 * 4) <= 4 * 1024, "6 s of sound: %d bytes" % len(sound))
    samples = memoryview(sound).cast("h")
    for second in range(6):
        part = samples[second * 88200:(second + 1) * 88200]
        rms = (sum(s * s for s in part) / len(part)) ** 0.5
        check(rms > 330, "sound in second %d (level %.0f, below -40 dBFS)" % (second + 1, rms))


def interrupted(folder):
    """SIGINT in the middle of an export: the status says so, and no file is left."""
    script = script_without_dumps("whole-battle.sim", folder)
    target = os.path.join(folder, "stopped")
    os.mkdir(target)
    process = subprocess.Popen([BRENNOK, "--export", script, os.path.join(target, "battle.webm")],
                               stderr=subprocess.PIPE, text=True)
    # Once the progress line has come, the video's file exists and is being written.
    said = ""
    while "%" not in said:
        part = process.stderr.read(40)
        if not part:  # it ended before it began to write
            process.wait()
            check(False, "the whole battle's export starts (status %d: %s)" % (process.returncode, said[-300:]))
            return
        said += part
    time.sleep(0.5)
    process.send_signal(signal.SIGINT)
    process.stderr.read()
    status = process.wait()
    check(status == 130, "SIGINT ends the export with status 130, not %d" % status)
    check(os.listdir(target) == [], "SIGINT leaves no file: %s" % os.listdir(target))


def refused(folder):
    """Bad input: the status and a message, and no file."""
    garbage = os.path.join(folder, "garbage.replay")
    with open(garbage, "wb") as out:
        out.write(bytes(range(256)) * 4)
    good = script_without_dumps("walk.sim", folder)
    target = os.path.join(folder, "refused")
    os.mkdir(target)
    cases = [
        ("a file that is not a replay", garbage, os.path.join(target, "a.webm"), 2, "line 1"),
        ("a missing replay", os.path.join(folder, "none.replay"), os.path.join(target, "b.webm"), 1, "cannot read"),
        ("a folder that does not exist", good, os.path.join(target, "none", "c.webm"), 1, "cannot write"),
        ("an unknown extension", good, os.path.join(target, "d.avi"), 2, ".webm, .mp4 or .mkv"),
    ]
    for what, script, video, status, message in cases:
        run = export(script, video)
        check(run.returncode == status and message in run.stderr,
              "%s: status %d and \"%s\", got %d: %s" % (what, status, message, run.returncode, run.stderr))
    check(os.listdir(target) == [], "refused exports leave no file: %s" % os.listdir(target))


with tempfile.TemporaryDirectory() as folder:
    # The battle alone, the shop over it, the battle again.
    frames_match_snapshots(folder, "shop.sim", [(200, "Form5"), (2400, "Form9"), (3100, "Form5")])
    # (The intro, the menu and the end screen show videos, which the
    # simulator's snapshots leave black.)
    frames_match_snapshots(folder, "program.sim", [(5000, "Form5")])
    length_and_sound(folder)
    interrupted(folder)
    refused(folder)

print("%d failures" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
