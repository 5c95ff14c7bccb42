#!/usr/bin/env python3
"""The game's volume, --mute and the M key, heard through SDL's disk audio driver.

    volume_run.py BRENNOK

Runs the real game's intro (its music and the video's sound) three times with
the sound written to a file: at --volume 100, at --volume 50 and with --mute.
The same seconds of the intro must be 6 dB quieter at 50 and exact silence
muted; the seconds count from the intro's first sound in each run, since the
device writes silence from its start and a loaded machine takes its own time
to get the intro going. In the first run M is pressed twice: silence after
the first press, the intro's level again after the second. Exit status 0
when every check passes.
"""

import math
import os
import sys
import tempfile
import time

from check import Check, run_check
from desktop import Desktop, Failure, wait_for
from layout import INTRO, at
from sound_levels import FRAME_BYTES, RATE, levels, onset

# The part of the intro compared between runs, in seconds from its first sound.
COMPARED = (1.0, 5.0)
# The intro's timer: this many seconds of game time after the game starts at
# the earliest, the intro gives way to the menu.
INTRO_SECONDS = 17
# How long asking the X server for the windows may take on a loaded machine.
ASKING = 2


def offset(seconds):
    return int(seconds * RATE) * FRAME_BYTES


class VolumeRun(Check):
    def __init__(self, brennok):
        super().__init__(tempfile.mkdtemp(prefix="brennok-volume."))
        self.brennok = brennok
        self.started = None

    def play(self, name, *arguments):
        """Starts the game with the sound going to a file of its own; returns the file."""
        sound = os.path.join(self.workdir, name + ".raw")
        if self.desktop:
            self.desktop.close()
        self.desktop = Desktop(self.workdir, sound_file=sound)
        self.started = time.monotonic()
        self.game = self.desktop.start_game(self.brennok, *arguments)

        def intro():
            if self.game.poll() is not None:
                raise Failure(f"the game ended before its intro showed (status {self.game.returncode}): "
                              f"{self.game.stderr.read().decode(errors='replace')[-1500:]}")
            return self.desktop.windows("Brennok")

        wait_for("the intro", intro, 15)
        return sound

    def written(self, sound, seconds, start=0):
        wait_for(f"{seconds} s of sound", lambda: os.path.exists(sound) and
                 os.path.getsize(sound) >= start + offset(seconds), seconds + 20)

    def compared(self, sound):
        """The levels of the compared part of the intro, once it is written."""
        def first_sound():
            found = onset(sound) if os.path.exists(sound) else None
            return None if found is None else [found]

        start = wait_for("the intro's first sound", first_sound, 20)[0]
        print(f"the intro's first sound {start / offset(1):.2f} s after the device opened", flush=True)
        self.written(sound, COMPARED[1], start)
        return levels(sound, *(start + offset(seconds) for seconds in COMPARED))

    def listen_after(self, sound, seconds=1.5):
        """The next `seconds` of sound the device writes, from half a second
        on; counted in sound, since on a loaded machine the device writes more
        slowly than the clock goes."""
        start = os.path.getsize(sound) + offset(0.5)
        self.written(sound, seconds, start)
        return levels(sound, start, start + offset(seconds))

    def intro_goes_on(self):
        """The game runs on at the intro, or at the menu once the intro's own
        timer may have run out (a loaded machine takes that long to get here)."""
        d = self.desktop
        if time.monotonic() - self.started < INTRO_SECONDS - ASKING:
            self.check(self.game.poll() is None and d.windows("Brennok"), "M changes nothing else: the intro goes on")
            return
        wait_for("the intro or the menu after it", lambda: d.windows("Brennok") or d.windows("Form2"), 15)
        self.check(self.game.poll() is None, "M changes nothing else: the game goes on (the intro's time is up)")

    def run(self):
        full = self.play("full")
        loud = self.compared(full)
        print(f"volume 100: {loud.report()}", flush=True)
        self.check(loud.rms_dbfs > -40, f"the intro is heard at volume 100 ({loud.rms_dbfs:.1f} dBFS)")
        d = self.desktop
        d.move(*at(INTRO, (500, 200)))  # the pointer brings the keyboard focus
        time.sleep(0.2)
        d.press("m")
        muted = self.listen_after(full)
        self.check(muted.peak == 0 and muted.seconds > 1, f"M silences the game ({muted.report()})")
        d.press("m")
        back = self.listen_after(full)
        self.check(back.rms_dbfs > -40, f"M again brings the sound back ({back.report()})")
        self.intro_goes_on()
        self.stop_game()

        half = self.play("half", "--volume", "50")
        quiet = self.compared(half)
        print(f"volume 50: {quiet.report()}", flush=True)
        drop = loud.rms_dbfs - quiet.rms_dbfs
        self.check(abs(drop - 20 * math.log10(2)) < 1.0, f"--volume 50 is 6 dB quieter (by {drop:.2f} dB)")
        self.stop_game()

        silent = self.play("muted", "--mute")
        self.written(silent, COMPARED[1])
        nothing = levels(silent, 0, offset(COMPARED[1]))
        self.check(nothing.peak == 0, f"--mute is silence ({nothing.report()})")
        self.stop_game()


def main():
    return run_check(__doc__, VolumeRun, "volume and mute")


if __name__ == "__main__":
    sys.exit(main())
