#!/usr/bin/env python3
"""Hostile media files through the real media layer, each in a process of its own under limits.

    hostile_files.py BRENNOK_MEDIA_TRIAL MEDIA_FOLDER [--sanitized]

For every file of the corpus (see corpus.py) brennok-media-trial plays it
beside a good witness sound, then tears the media layer down as the game does
at its end. Each run must end with status 0 within its time limit (no crash,
no hang), tear down in well under a second (nothing waits for the file), keep
its peak memory within 50 MB of the same run with the good file of that kind,
show no picture for a video that cannot be played, and the witness must be
heard. Without --sanitized every run also gets a 2 GiB address-space limit,
so a runaway allocation fails at once; with it, AddressSanitizer keeps only
4 MB of freed memory in quarantine, so that what it holds back to catch
use-after-free is not counted as the file's doing. Exit status 0 when every
check passes.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from corpus import make_corpus  # noqa: E402

PLAY_SECONDS = 2.0
TIME_LIMIT = PLAY_SECONDS + 40  # the trial waits up to 20 s more for its witness
MEMORY_MARGIN_KB = 50 * 1024
TEARDOWN_LIMIT_MS = 1000
ADDRESS_LIMIT = 2 << 30


def trial(tool, mode, path, witness, sanitized):
    def limits():
        if not sanitized:
            resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_LIMIT, ADDRESS_LIMIT))
    env = dict(os.environ)
    if sanitized:
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=4"]))
    done = subprocess.run([tool, "--witness", witness, mode, path, str(PLAY_SECONDS)], capture_output=True,
                          timeout=TIME_LIMIT, preexec_fn=limits, env=env)
    if done.returncode != 0:
        raise AssertionError(f"{mode} {path}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    fields = dict(item.split("=", 1) for item in done.stdout.decode().split())
    return {"peak_kb": int(fields["peak_kb"]), "teardown_ms": int(fields["teardown_ms"]),
            "pictures": int(fields["pictures"]), "shown": fields["shown"], "witness": fields["witness"]}


def main():
    tool, media = sys.argv[1], sys.argv[2]
    sanitized = "--sanitized" in sys.argv[3:]
    folder = tempfile.mkdtemp(prefix="brennok-hostile.")
    failures = []
    try:
        cases = make_corpus(media, folder)
        witness = os.path.join(folder, "witness.wav")
        baselines = {}
        for case in cases:
            key = (case.mode, case.baseline)
            if key not in baselines:
                baselines[key] = trial(tool, case.mode, case.baseline, witness, sanitized)
                print(f"good   {os.path.basename(case.baseline):12} {case.mode:5}: {baselines[key]}")
        for case in cases:
            try:
                result = trial(tool, case.mode, case.path, witness, sanitized)
            except (AssertionError, subprocess.TimeoutExpired) as error:
                failures.append(f"{case.name}: {error}")
                continue
            print(f"hostile {case.name:22}: {result}")
            base = baselines[(case.mode, case.baseline)]
            if result["peak_kb"] > base["peak_kb"] + MEMORY_MARGIN_KB:
                failures.append(f"{case.name}: peak {result['peak_kb']} kB, good file {base['peak_kb']} kB")
            if result["teardown_ms"] > TEARDOWN_LIMIT_MS:
                failures.append(f"{case.name}: teardown took {result['teardown_ms']} ms")
            if result["witness"] != "yes":
                failures.append(f"{case.name}: the witness sound was not heard")
            if case.pictures_expected is False and (result["pictures"] != 0 or result["shown"] != "no"):
                failures.append(f"{case.name}: {result['pictures']} pictures shown")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
