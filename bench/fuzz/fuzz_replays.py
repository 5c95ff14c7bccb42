#!/usr/bin/env python3
"""Fuzzes the replay language with libFuzzer and prints the figures.

    fuzz_replays.py REPLAY_FUZZER [--seconds S] [--max-len N] [--keep DIR]

REPLAY_FUZZER is bench/fuzz/replay_fuzzer from a clang build (see
bench/README.md). It starts from the seed replays beside this script and the
language's words (replay.dict), and runs for S seconds (default 600), each
input a replay run in the simulator, with libFuzzer's limits: 20 s per input
(a longer one is a hang) and 2 GiB of memory. The corpus it grows is kept in
DIR when given, else thrown away. It prints the inputs run, the corpus,
crashes, hangs, memory faults and the peak memory, and exits 1 when any fault
was found (the input that caused it is kept beside the corpus, or in the
current folder).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT_S = 20
RSS_LIMIT_MB = 2048


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fuzzer")
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--max-len", type=int, default=8192)
    parser.add_argument("--keep")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="brennok-fuzz.")
    corpus = args.keep or os.path.join(work, "corpus")
    artifacts = os.path.join(args.keep or os.getcwd(), "")
    os.makedirs(corpus, exist_ok=True)
    try:
        command = [args.fuzzer, corpus, os.path.join(HERE, "seeds"), f"-dict={os.path.join(HERE, 'replay.dict')}",
                   f"-max_total_time={args.seconds}", f"-timeout={TIMEOUT_S}", f"-rss_limit_mb={RSS_LIMIT_MB}",
                   f"-max_len={args.max_len}", "-print_final_stats=1", f"-artifact_prefix={artifacts}"]
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        log = done.stdout
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    def stat(name):
        found = re.search(rf"^stat::{name}:\s+(\d+)", log, re.MULTILINE)
        return int(found.group(1)) if found else None

    crashes = len(re.findall(r"ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer: deadly signal)", log))
    crashes += len(re.findall(r"runtime error: ", log))
    hangs = len(re.findall(r"ERROR: libFuzzer: timeout", log))
    memory = len(re.findall(r"ERROR: libFuzzer: out-of-memory", log))
    corpus_line = re.findall(r"corp: (\d+)/(\S+)", log)
    print(f"inputs run: {stat('number_of_executed_units')}")
    print(f"corpus: {corpus_line[-1][0] + ' files, ' + corpus_line[-1][1] if corpus_line else '?'}")
    print(f"crashes: {crashes}  hangs: {hangs}  out of memory: {memory}")
    print(f"peak memory: {stat('peak_rss_mb')} MB")
    if crashes or hangs or memory or done.returncode != 0:
        print(log[-4000:], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
