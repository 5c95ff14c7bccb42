#!/usr/bin/env python3
"""Damages the game's own media many ways and plays every copy in a process of its own.

    damage_runner.py BRENNOK_MEDIA_TRIAL MEDIA_FOLDER [--count N] [--jobs J]
                     [--seconds S] [--seed SEED] [--sanitized] [--keep FOLDER]

For each kind of file (an mp3 and a wave sound, a wave video and the intro
video) it makes COUNT damaged copies from a fixed seed: bits flipped, the file
cut short, a stretch overwritten with noise or zeros, a header word replaced
by an extreme value, a stretch repeated. Each copy is played for S seconds by
brennok-media-trial in its own process, under a 1 GiB address-space limit
(not with --sanitized, whose shadow memory needs more) and a time limit, and
torn down as at the end of the game. It prints, per kind, the crashes (a
signal or a non-zero status), the hangs (the time limit passed), the peak
memory against the good file's, and the slowest teardown; then every crash
and hang with the index that makes the same copy again (--keep writes the
copies of the failures into FOLDER). It checks nothing; it reports.
"""

import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

KINDS = [
    # name, file in the media folder, how it is played, bytes kept from its head
    ("mp3", "music.mp3", "sound", 400_000),
    ("wav", "beep.wav", "sound", None),
    ("wave video", "Video/Waves/Wave4.wmv", "video", None),
    ("intro video", "Video/first.wmv", "video", 600_000),
]
EXTREMES = [0, 1, 2, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]
ADDRESS_LIMIT = 1 << 30


def damage(data, rng):
    """One damaged copy of `data` and a short word for how it was damaged."""
    data = bytearray(data)
    how = rng.randrange(6)
    if how == 0:
        for _ in range(rng.randint(1, 40)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
        return bytes(data), "bits"
    if how == 1:
        return bytes(data[:rng.randrange(len(data))]), "cut"
    if how == 2:
        start = rng.randrange(len(data))
        end = min(len(data), start + rng.randint(1, 8192))
        data[start:end] = bytes(rng.randrange(256) for _ in range(end - start))
        return bytes(data), "noise"
    if how == 3:
        start = rng.randrange(len(data))
        end = min(len(data), start + rng.randint(1, 65536))
        data[start:end] = bytes(end - start)
        return bytes(data), "zeros"
    if how == 4:
        for _ in range(rng.randint(1, 3)):
            at = rng.randrange(0, min(len(data), 1024) - 4) & ~3
            data[at:at + 4] = rng.choice(EXTREMES + [rng.getrandbits(32)]).to_bytes(4, "little")
        return bytes(data), "header"
    start = rng.randrange(len(data))
    piece = data[start:start + rng.randint(1, 16384)]
    return bytes(data[:start] + piece * rng.randint(2, 20) + data[start:]), "repeat"


def copy_of(kind, original, seed, index):
    rng = random.Random(f"{seed}:{kind}:{index}")
    return damage(original, rng)


def play(tool, mode, path, seconds, address_limit):
    def limits():
        if address_limit:
            resource.setrlimit(resource.RLIMIT_AS, (address_limit, address_limit))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    try:
        done = subprocess.run([tool, mode, path, str(seconds)], capture_output=True, timeout=seconds + 20,
                              preexec_fn=limits, env=env)
    except subprocess.TimeoutExpired:
        return {"outcome": "hang"}
    if done.returncode != 0:
        return {"outcome": f"crash (status {done.returncode})", "stderr": done.stderr.decode(errors="replace")[-300:]}
    fields = dict(item.split("=", 1) for item in done.stdout.decode().split())
    return {"outcome": "ok", "peak_kb": int(fields["peak_kb"]), "teardown_ms": int(fields["teardown_ms"])}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("media")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=0.4)
    parser.add_argument("--seed", default="20261213")
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--keep")
    args = parser.parse_args()
    address_limit = 0 if args.sanitized else ADDRESS_LIMIT
    folder = tempfile.mkdtemp(prefix="brennok-damage.")
    failures = []
    try:
        for kind, name, mode, keep in KINDS:
            with open(os.path.join(args.media, name), "rb") as source:
                original = source.read(keep) if keep else source.read()
            suffix = os.path.splitext(name)[1]
            good = os.path.join(folder, "good" + suffix)
            with open(good, "wb") as out:
                out.write(original)
            baseline = play(args.tool, mode, good, args.seconds, address_limit)

            def one(index):
                data, how = copy_of(kind, original, args.seed, index)
                path = os.path.join(folder, f"{kind.replace(' ', '-')}-{index}{suffix}")
                with open(path, "wb") as out:
                    out.write(data)
                result = play(args.tool, mode, path, args.seconds, address_limit)
                result.update(index=index, how=how)
                if result["outcome"] != "ok" and args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    shutil.copy(path, args.keep)
                os.remove(path)
                return result

            with ThreadPoolExecutor(args.jobs) as pool:
                results = list(pool.map(one, range(args.count)))
            ok = [r for r in results if r["outcome"] == "ok"]
            crashes = [r for r in results if r["outcome"].startswith("crash")]
            hangs = [r for r in results if r["outcome"] == "hang"]
            peaks = [r["peak_kb"] for r in ok] or [0]
            print(f"{kind:12} {len(results):5} runs: {len(crashes)} crashes, {len(hangs)} hangs; "
                  f"peak memory median {statistics.median(peaks) / 1024:.1f} MB, max {max(peaks) / 1024:.1f} MB "
                  f"(good file {baseline.get('peak_kb', 0) / 1024:.1f} MB); slowest teardown "
                  f"{max([r['teardown_ms'] for r in ok] or [0])} ms")
            sys.stdout.flush()
            failures += [(kind, r) for r in crashes + hangs]
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for kind, result in failures:
        print(f"  {kind} #{result['index']} ({result['how']}): {result['outcome']} {result.get('stderr', '')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
