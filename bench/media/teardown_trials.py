#!/usr/bin/env python3
"""The end of the program under load: many plays of a good video beside a witness sound.

    teardown_trials.py BRENNOK_MEDIA_TRIAL MEDIA_FOLDER [--runs N] [--seconds S] [--quiet] [--hold-workers]

Runs brennok-media-trial N times (default 100), each playing Video/logo.wmv
with a witness sound for S seconds (default 0.5) and then tearing the media
layer down as the game does at its end. Unless --quiet, as many busy
processes as there are cores keep every core loaded meanwhile, so a media
worker is often still running when the program ends. --hold-workers passes
the trial's option that holds every media worker at its end until the process
is gone: the worst case of a worker a file holds up. Prints every run that did
not end with status 0 (its status and the last lines of its standard error)
and a summary line; exit status 0 when every run ended with status 0.
"""

import argparse
import multiprocessing
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "media", "hostile"))
from corpus import tone_wave  # noqa: E402

TIME_LIMIT = 30


def busy_processes():
    """One process per core spinning until killed."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(multiprocessing.cpu_count())]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("trial")
    parser.add_argument("media")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--seconds", type=float, default=0.5)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--hold-workers", action="store_true")
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="brennok-teardown.")
    witness = os.path.join(folder, "witness.wav")
    tone_wave(witness)
    video = os.path.join(args.media, "Video", "logo.wmv")
    command = [args.trial, "--witness", witness] + (["--hold-workers"] if args.hold_workers else [])
    command += ["video", video, str(args.seconds)]
    busy = [] if args.quiet else busy_processes()
    failed = 0
    slowest = 0
    started = time.monotonic()
    try:
        for run in range(args.runs):
            try:
                done = subprocess.run(command, capture_output=True, timeout=TIME_LIMIT)
                status, errors = done.returncode, done.stderr.decode(errors="replace")
                fields = dict(item.split("=", 1) for item in done.stdout.decode().split() if "=" in item)
                slowest = max(slowest, int(fields.get("teardown_ms", 0)))
            except subprocess.TimeoutExpired:
                status, errors = "hang", ""
            if status != 0:
                failed += 1
                tail = "\n    ".join(errors.strip().splitlines()[-3:])
                print(f"run {run + 1}: status {status}\n    {tail}", flush=True)
        load = os.getloadavg()[0]
    finally:
        for process in busy:
            process.kill()
            process.wait()
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)
    print(f"{args.runs - failed} of {args.runs} runs ended with status 0; slowest teardown {slowest} ms; "
          f"{time.monotonic() - started:.0f} s, load average {load:.1f}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
