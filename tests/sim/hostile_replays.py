#!/usr/bin/env python3
"""Hostile replays and scripts through brennok-sim, each in a process of its own under limits.

    hostile_replays.py BRENNOK_SIM [--sanitized]

Every case of the table runs brennok-sim in a sandbox folder (a home with a
.bashrc, a snap folder holding a file and two links out of it) and must end
with its exit status and its message on standard error, within its time
limit, writing no file outside the snap folder and, in there, only a new
file it was asked to. Without --sanitized each run also gets a 2 GiB
address-space limit. It prints the CPU time of every case and the longest;
exit status 0 when every check passes.
"""

import hashlib
import os
import re
import resource
import subprocess
import sys
import tempfile

TIME_LIMIT_S = 120
ADDRESS_LIMIT = 2 << 30
ONLY_REPLAY = "a replay holds only start, wait, ticks, skip, key, mouse, close and expect, not "
NO_EXPECT = "more than 2000 ms of game time would pass without an expect line"
HEADER = "# brennok replay: this run as brennok-sim plays it again\n"


class Case:
    """A run: its file's text (each character one byte) or a path, its status and its message.

    The message is the whole of standard error, word for word, with {path}
    standing for the file's name as messages write it; with pattern=True it
    is a regular expression instead.
    """

    def __init__(self, name, text, status, message, args=(), stdin=None, path=None, made=None, out_at_most=None,
                 pattern=False):
        self.name, self.text, self.status, self.message, self.pattern = name, text, status, message, pattern
        self.args, self.stdin, self.path = list(args), stdin, path
        self.made = made            # the one file the run may add to the snap folder
        self.out_at_most = out_at_most  # bytes of standard output, at most


def printable(text):
    """The name as messages write it (enough of it for the names used here)."""
    return "".join(f"\\x{ord(c):02x}" if ord(c) < 0x20 or ord(c) == 0x7F else c for c in text)


def cases(home, snaps):
    bashrc = os.path.join(home, ".bashrc")
    dumps = "start battle\n" + "dump\n" * 1000000
    return [
        # snap: never in a replay, never without --snap-dir, only new plain names there.
        Case("snap in a replay", f"{HEADER}start battle\nsnap Form5 {bashrc}\n", 2, f"line 3: {ONLY_REPLAY}snap"),
        Case("snap in a script, no snap folder", f"start battle\nsnap Form5 {bashrc}\n", 2,
             "line 2: snap writes only into a folder named with --snap-dir"),
        *[Case(f"snap to {'the .bashrc' if name == bashrc else name}", f"start battle\nsnap Form5 {name}\n", 2,
               f"line 2: snap writes a new file in the snap folder, named with no / or ..: {name}",
               args=["--snap-dir", snaps])
          for name in (bashrc, "../home/.bashrc", "..", "sub/shot.png")],
        *[Case(f"snap over {name}", f"start battle\nsnap Form5 {name}\n", 2,
               f"line 2: cannot write {name} in the snap folder: File exists", args=["--snap-dir", snaps])
          for name in ("existing.png", "link.png", "dangling.png")],
        Case("snap of a new file", "start battle\nsnap Form5 shot.png\n", 0, "", args=["--snap-dir", snaps],
             made="shot.png"),
        # A replay holds only what the recorder writes, checked before it runs.
        Case("set in a replay", "start battle\nwait 10\nset Money 100000\n", 2, f"line 3: {ONLY_REPLAY}set",
             args=["--replay"]),
        Case("dump in a recorded replay", f"{HEADER}start battle\ndump\n", 2, f"line 3: {ONLY_REPLAY}dump"),
        Case("garbage replay", "\x89PNG\r\n\x1a\n", 2, f"line 1: {ONLY_REPLAY}\\x89PNG", args=["--replay"]),
        Case("cut-off replay", f"{HEADER}start battle\nwait 100\nwait 1", 2,
             "line 4: the script breaks off in this line (it has no line end)"),
        # What a replay costs is bounded by its length.
        Case("days of standstill waits", f"{HEADER}start battle\n" + "wait 3600000\n" * 200000, 2,
             f"line 3: {NO_EXPECT}"),
        Case("ticks of a stopped timer", f"{HEADER}start battle\nexpect Bombs 3\nticks Form5.Timer4 1000000\n", 2,
             f"line 4: {NO_EXPECT}"),
        # Output of developer commands is bounded too.
        Case("a million dumps", dumps, 2,
             r"line \d+: dump and snap would write more than 64 MiB, and 1 MiB more for each second of virtual time",
             out_at_most=64 << 20, pattern=True),
        # Files that are not regular files end at once.
        Case("a named pipe", None, 1, "brennok-sim: cannot read {path}: a named pipe, not a regular file",
             path="fifo"),
        Case("a named pipe watched as a replay", None, 1,
             "brennok-sim: cannot read {path}: a named pipe, not a regular file", args=["--replay"], path="fifo"),
        Case("a device", None, 1, "brennok-sim: cannot read /dev/zero: a character device, not a regular file",
             path="/dev/zero"),
        Case("a folder", None, 1, "brennok-sim: cannot read {path}: a folder, not a regular file", path=home),
        Case("a replay piped in", f"{HEADER}start battle\n", 1,
             "brennok-sim: cannot read standard input: a replay is checked whole before it runs, so it must be a "
             "file, not a pipe", args=["--replay", "-"], stdin="pipe"),
        # What a message echoes is escaped.
        Case("a terminal title in the build line", f"{HEADER}# build \x9d2;TITLE\x9c\nstart battle\n", 0,
             r"brennok-sim: this replay was recorded by build \\x9d2;TITLE\\x9c, this is build \S+: it may drift",
             pattern=True),
        Case("a name that steers the terminal", None, 1,
             "brennok-sim: cannot read {path}: No such file or directory", path="gone\x1b]0;x\x07"),
    ]


def fingerprint(folder, skip):
    """Every file and link under `folder`, outside `skip`, with its content."""
    seen = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if os.path.join(root, d) not in skip]
        for name in files + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            path = os.path.join(root, name)
            if os.path.islink(path):
                seen[path] = "link " + os.readlink(path)
            else:
                with open(path, "rb") as f:
                    seen[path] = hashlib.sha256(f.read()).hexdigest()
    return seen


def run_case(sim, case, work, sanitized):
    inputs = os.path.join(work, "in")
    if case.path is None:
        path = os.path.join(inputs, re.sub(r"\W+", "-", case.name))
        with open(path, "wb") as f:
            f.write(case.text.encode("latin-1"))
    else:
        path = case.path if os.path.isabs(case.path) else os.path.join(inputs, case.path)
    args = [sim, *case.args]
    if case.stdin != "pipe":
        args.append(path)

    def limits():
        resource.setrlimit(resource.RLIMIT_CPU, (TIME_LIMIT_S, TIME_LIMIT_S))
        if not sanitized:
            resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_LIMIT, ADDRESS_LIMIT))

    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(args, input=case.text.encode("latin-1") if case.stdin == "pipe" else None,
                          stdin=None if case.stdin == "pipe" else subprocess.DEVNULL, capture_output=True,
                          timeout=TIME_LIMIT_S, preexec_fn=limits, cwd=os.path.join(work, "run"))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return done, cpu, path


def main():
    sim = os.path.abspath(sys.argv[1])
    sanitized = "--sanitized" in sys.argv[2:]
    work = tempfile.mkdtemp(prefix="brennok-hostile-replays.")
    home, snaps, inputs = (os.path.join(work, name) for name in ("home", "snaps", "in"))
    for folder in (home, snaps, inputs, os.path.join(work, "run")):
        os.mkdir(folder)
    with open(os.path.join(home, ".bashrc"), "w") as f:
        f.write("# the user's own\n")
    with open(os.path.join(snaps, "existing.png"), "w") as f:
        f.write("an earlier picture\n")
    os.symlink(os.path.join(home, ".bashrc"), os.path.join(snaps, "link.png"))
    os.symlink(os.path.join(home, "made-through-a-link"), os.path.join(snaps, "dangling.png"))
    os.mkfifo(os.path.join(inputs, "fifo"))

    failures, longest = [], (0.0, "")
    for case in cases(home, snaps):
        outside = fingerprint(work, {snaps, inputs})
        in_snaps = fingerprint(snaps, set())
        try:
            done, cpu, path = run_case(sim, case, work, sanitized)
        except subprocess.TimeoutExpired:
            failures.append(f"{case.name}: no end within {TIME_LIMIT_S} s")
            continue
        errors = done.stderr.decode(errors="replace").rstrip("\n")
        problems = []
        if done.returncode != case.status:
            problems.append(f"status {done.returncode}, not {case.status}")
        if not (re.fullmatch(case.message, errors) if case.pattern
                else errors == case.message.replace("{path}", printable(path))):
            problems.append(f"stderr {errors[-300:]!r}")
        if any(0x80 <= b < 0xA0 or b == 0x1B for b in done.stderr):
            problems.append("raw control characters on standard error")
        if case.out_at_most is not None and len(done.stdout) > case.out_at_most:
            problems.append(f"{len(done.stdout)} bytes of output")
        if fingerprint(work, {snaps, inputs}) != outside:
            problems.append("a file outside the snap folder changed")
        now_in_snaps = fingerprint(snaps, set())
        made = {p for p in now_in_snaps if p not in in_snaps}
        if {p: v for p, v in now_in_snaps.items() if p in in_snaps} != in_snaps:
            problems.append("a file in the snap folder changed")
        expected_made = {os.path.join(snaps, case.made)} if case.made else set()
        if made != expected_made:
            problems.append(f"made {sorted(made)}")
        for path_made in made:
            with open(path_made, "rb") as f:
                if f.read(8) != b"\x89PNG\r\n\x1a\n":
                    problems.append(f"{path_made} is not a PNG")
            os.unlink(path_made)
        print(f"{'FAIL' if problems else 'ok  '} {case.name:40} status {done.returncode}  cpu {cpu:6.3f} s"
              + (f"  {'; '.join(problems)}" if problems else ""), flush=True)
        if problems:
            failures.append(case.name)
        longest = max(longest, (cpu, case.name))
    print(f"longest CPU time: {longest[0]:.3f} s ({longest[1]})")
    subprocess.run(["rm", "-rf", work])
    if failures:
        print("failed: " + ", ".join(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
