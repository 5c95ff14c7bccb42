#!/usr/bin/env python3
"""A real-window check that starts the game again and again, run many times in a row under load.

    restart_trials.py BUILD_DIR TEST [RUNS] [--quiet]

Runs the CTest test TEST of the build in BUILD_DIR (for example
Screens.VolumeAndMuteHeardOnTheDevice, which starts the game three times)
RUNS times in a row (default 20), once each, while as many busy processes as
there are cores keep every core loaded (none with --quiet). The test runs on
the X display in DISPLAY, or on a virtual one of its own when none is set.
Prints the last lines of every failed run and how many passed, with the
load average; exit status 0 when every run passed.
"""

import multiprocessing
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "screens", "gui"))
from desktop import start_xvfb  # noqa: E402

TAIL_LINES = 6


def main():
    args = [arg for arg in sys.argv[1:] if arg != "--quiet"]
    if len(args) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    build, test = args[0], args[1]
    runs = int(args[2]) if len(args) == 3 else 20
    # As scripts/test.sh runs the suites: leaks inside system libraries are not ours.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "lsan-suppressions.txt")
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               LSAN_OPTIONS=f"suppressions={os.path.normpath(suppressions)}")
    xvfb = None
    if not env.get("DISPLAY"):
        xvfb, env["DISPLAY"] = start_xvfb()
    busy = [] if "--quiet" in sys.argv else [
        subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(multiprocessing.cpu_count())]
    passed = 0
    loads = []
    try:
        for run in range(runs):
            started = time.monotonic()
            done = subprocess.run(["ctest", "--test-dir", build, "-R", f"^{test}$", "--output-on-failure"], env=env,
                                  capture_output=True, text=True)
            loads.append(os.getloadavg()[0])
            seconds = time.monotonic() - started
            if done.returncode == 0 and "tests passed" in done.stdout:
                passed += 1
                print(f"run {run + 1}: passed in {seconds:.0f} s", flush=True)
            else:
                # The test's own last lines, before CTest's summary.
                lines = [line for line in done.stdout.splitlines() if line.strip()]
                summary = next((i for i, line in enumerate(lines) if "% tests passed" in line), len(lines))
                tail = "\n    ".join(lines[max(0, summary - TAIL_LINES):summary])
                print(f"run {run + 1}: FAILED in {seconds:.0f} s\n    {tail}", flush=True)
    finally:
        for process in busy:
            process.kill()
            process.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait(10)
    print(f"{passed} of {runs} runs of {test} passed; load average {min(loads):.1f} to {max(loads):.1f}")
    return 0 if passed == runs else 1


if __name__ == "__main__":
    sys.exit(main())
