#!/usr/bin/env python3
"""The Debian package of a release build, installed and played as a player would.

    package_check.py BUILD_DIR PROJECT_VERSION METAINFO_WITH_SCREENSHOTS

Builds the package with CPack from BUILD_DIR, installs it with apt, and checks
the installed game:

- `brennok --help` and `--version` answer with status 0, the manual page
  renders without a warning, the menu entry and the AppStream metadata (also
  the variant with screenshots, METAINFO_WITH_SCREENSHOTS) are valid, the
  icons are there at every size;
- started from an unrelated folder with a fresh home on a virtual display of
  its own, with `--volume 80 --record mine.replay`, it reaches the menu with
  its sound heard (SDL's disk audio driver), writes its replay into that
  folder and nothing else there, and keeps the volume in ~/.config;
- `brennok --replay mine.replay` from that folder watches the run to its end
  with status 0.

Then the package is removed again, also when a check fails. The package
changes the machine: the check runs as root only, never where a package
named brennok is already installed, and one at a time on a machine (exit
status 77, skipped, otherwise). Exit status 0 when every check passes.
"""

import fcntl
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "screens", "gui"))
from check import Check, report  # noqa: E402
from desktop import Desktop, wait_for  # noqa: E402
from layout import INTRO, SKIP_BUTTON, middle  # noqa: E402
from sound_levels import levels, onset  # noqa: E402

SKIPPED = 77
APP_ID = "io.github.brennok.Brennok"
APT = ["apt-get", "-q", "-y", "-o", "DPkg::Lock::Timeout=300"]


def run(*command, **kwargs):
    return subprocess.run(list(command), capture_output=True, text=True, timeout=600, **kwargs)


def installed(package):
    return run("dpkg-query", "-W", "-f=${Status}", package).stdout == "install ok installed"


class PackageCheck(Check):
    def __init__(self, build_dir, version, metainfo_with_screenshots):
        super().__init__(tempfile.mkdtemp(prefix="brennok-package."))
        self.build_dir, self.version = build_dir, version
        self.metainfo_with_screenshots = metainfo_with_screenshots

    def build_package(self):
        done = run("cpack", "--config", os.path.join(self.build_dir, "CPackConfig.cmake"), "-B", self.workdir)
        packages = glob.glob(os.path.join(self.workdir, "brennok_*.deb"))
        made = done.returncode == 0 and len(packages) == 1
        self.check(made, "cpack -G DEB makes one package", done.stdout[-800:] + done.stderr[-800:])
        package = packages[0]
        fields = run("dpkg-deb", "-f", package, "Version", "Depends").stdout
        print(fields, end="", flush=True)
        self.check(f"Version: {self.version}" in fields, f"the package's version is {self.version}")
        self.check("libsdl2" in fields and "libavcodec" in fields, "its dependencies come from the linked libraries")
        print(f"package size: {os.path.getsize(package)} bytes; installed: "
              f"{run('dpkg-deb', '-f', package, 'Installed-Size').stdout.strip()} KiB", flush=True)
        return package

    def static_checks(self):
        help_text = run("/usr/bin/brennok", "--help", env={"PATH": "/usr/bin:/bin"})
        self.check(help_text.returncode == 0 and help_text.stdout.startswith("Usage: brennok"),
                   "brennok --help answers without a display, status 0")
        version = run("/usr/bin/brennok", "--version")
        self.check(version.returncode == 0 and version.stdout.startswith(f"brennok {self.version}"),
                   f"brennok --version names {self.version} ({version.stdout.strip()})")
        page = "/usr/share/man/man6/brennok.6.gz"
        manual = run("man", "--warnings", "-l", page, env=dict(os.environ, MANWIDTH="80", MAN_DISABLE_SECCOMP="1"))
        self.check(manual.returncode == 0 and "SYNOPSIS" in manual.stdout and not manual.stderr.strip(),
                   "the manual page in man6 renders without a warning", manual.stderr.strip())
        entry = f"/usr/share/applications/{APP_ID}.desktop"
        valid = run("desktop-file-validate", entry)
        self.check(valid.returncode == 0 and not valid.stdout.strip(), "the menu entry is valid", valid.stdout)
        for metainfo in (f"/usr/share/metainfo/{APP_ID}.metainfo.xml", self.metainfo_with_screenshots):
            valid = run("appstreamcli", "validate", "--no-net", "--explain", metainfo)
            self.check(valid.returncode == 0, f"{os.path.basename(os.path.dirname(metainfo))}/"
                                              f"{os.path.basename(metainfo)} is valid AppStream", valid.stdout)
        icons = [f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png" for size in (16, 24, 32, 48, 64, 128, 256)]
        icons.append(f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg")
        missing = [icon for icon in icons if not os.path.isfile(icon)]
        self.check(not missing, "the icons are installed at every size", f"missing {missing}")
        self.check(os.path.isfile("/usr/share/doc/brennok/LICENSE"), "the licence is installed")

    def play(self):
        home = os.path.join(self.workdir, "home")
        elsewhere = os.path.join(self.workdir, "elsewhere")
        os.makedirs(home)
        os.makedirs(elsewhere)
        sound = os.path.join(self.workdir, "sound.raw")
        # A display of its own: this check shares no pointer.
        self.desktop = d = Desktop(self.workdir, sound_file=sound, own_display=True)
        env = {k: v for k, v in d.env.items() if not k.startswith("XDG_") or k == "XDG_RUNTIME_DIR"}
        env.update(HOME=home, PATH="/usr/bin:/bin")
        self.game = d.start_game("brennok", "--volume=80", "--record", "mine.replay", cwd=elsewhere, env=env)
        d.window("Brennok")
        # The intro's sound starts once the game has loaded: later on a busy machine.
        three_seconds = 3 * 44100 * 4

        def intro_sound():  # [where it starts] once 3 s of it are written
            start = onset(sound) if os.path.exists(sound) else None
            if start is not None and os.path.getsize(sound) >= start + three_seconds:
                return [start]
            return None

        start, = wait_for("3 s of the intro's sound", intro_sound, 60)
        heard = levels(sound, start, start + three_seconds)
        self.check(heard.rms_dbfs > -40, f"the installed game's sound is heard ({heard.report()})")
        d.click(*middle(INTRO, SKIP_BUTTON))
        menu = d.window("Form2")
        self.holds("the installed game, started from another folder with a fresh home, reaches the menu")
        d.close_frame(menu)
        status = self.game.wait(30)
        errors = self.game.stderr.read().decode(errors="replace")
        self.check(status == 0, "closing the menu ends the game with status 0", f"{status}: {errors.strip()}")
        self.check(sorted(os.listdir(elsewhere)) == ["mine.replay"],
                   f"--record mine.replay writes into the current folder, and nothing else ({os.listdir(elsewhere)})")
        recorded = open(os.path.join(elsewhere, "mine.replay")).read()
        self.check(f"\n# build {self.version}" in recorded and "mouse up Form1" in recorded,
                   "the replay names the build's version and holds the skip button's click", recorded[:400])
        settings = os.path.join(home, ".config", "brennok", "settings")
        kept = open(settings).read() if os.path.exists(settings) else ""
        self.check("volume=80\n" in kept, f"the volume is kept in ~/.config/brennok/settings ({kept!r})")

        watched = run("brennok", "--replay", "mine.replay", cwd=elsewhere, env=env)
        self.check(watched.returncode == 0, "--replay mine.replay watches the run from the current folder to its end",
                   f"{watched.returncode}: {watched.stderr.strip()}")

    def run(self):
        package = self.build_package()
        try:
            done = run(*APT, "install", "--no-install-recommends", package)
            self.check(done.returncode == 0, "apt installs the package", done.stdout[-800:] + done.stderr[-800:])
            self.static_checks()
            self.play()
        finally:
            self.stop_game()
            removed = run(*APT, "purge", "brennok")
        self.check(removed.returncode == 0 and not installed("brennok") and not os.path.exists("/usr/bin/brennok")
                   and not os.path.exists("/usr/share/brennok"), "apt removes it whole", removed.stderr[-800:])

    def close(self):
        super().close()
        shutil.rmtree(self.workdir, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        print("SKIPPED: installing a package needs root and apt-get")
        return SKIPPED
    with open("/tmp/brennok-package-check.lock", "w") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            print("SKIPPED: another package check runs on this machine")
            return SKIPPED
        if installed("brennok"):
            print("SKIPPED: a brennok package is installed on this machine; it is left alone")
            return SKIPPED
        return report(PackageCheck(os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]),
                      "the package installs, plays from any folder and is removed")


if __name__ == "__main__":
    sys.exit(main())
