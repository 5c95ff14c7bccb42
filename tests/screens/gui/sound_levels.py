#!/usr/bin/env python3
"""Sound levels of the raw output of SDL's disk audio driver.

    sound_levels.py FILE [FROM_SECONDS [TO_SECONDS]]

The game's sound device is 16-bit signed stereo at 44100 Hz; with
SDL_AUDIODRIVER=disk SDL writes exactly those samples, native byte order, to
SDL_DISKAUDIOFILE, paced in real time. This prints, for the part of the file
between the two times (the whole file without them): the peak in dBFS, how
many samples reached full scale, and the level (RMS in dBFS) of each whole
second and of the whole part.
"""

import array
import math
import sys

RATE = 44100
CHANNELS = 2
FRAME_BYTES = 2 * CHANNELS
FULL_SCALE = 32767


def dbfs(value):
    return 20 * math.log10(value / FULL_SCALE) if value > 0 else float("-inf")


class Levels:
    def __init__(self, samples):
        self.seconds = len(samples) / (RATE * CHANNELS)
        self.peak = max((abs(s) for s in samples), default=0)
        # -32768 is one step past full scale; either end counts.
        self.full_scale = sum(1 for s in samples if s >= FULL_SCALE or s <= -FULL_SCALE)
        self.second_rms = []
        step = RATE * CHANNELS
        for start in range(0, len(samples) - step + 1, step):
            part = samples[start:start + step]
            self.second_rms.append(math.sqrt(sum(s * s for s in part) / step))
        self.rms = math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0

    @property
    def peak_dbfs(self):
        return dbfs(self.peak)

    @property
    def rms_dbfs(self):
        return dbfs(self.rms)

    @property
    def second_dbfs(self):
        return [dbfs(r) for r in self.second_rms]

    def report(self):
        seconds = " ".join(f"{d:.1f}" for d in self.second_dbfs)
        return (f"{self.seconds:.1f} s: peak {self.peak_dbfs:.2f} dBFS, {self.full_scale} samples at full scale, "
                f"level {self.rms_dbfs:.1f} dBFS; each second: {seconds}")


def read(path, from_byte=0, to_byte=None):
    """The samples between two byte offsets of the file, cut to whole frames."""
    from_byte -= from_byte % FRAME_BYTES
    with open(path, "rb") as f:
        f.seek(from_byte)
        data = f.read() if to_byte is None else f.read(max(0, to_byte - from_byte))
    data = data[:len(data) - len(data) % FRAME_BYTES]
    samples = array.array("h")
    samples.frombytes(data)  # written in this machine's byte order
    return samples


def levels(path, from_byte=0, to_byte=None):
    return Levels(read(path, from_byte, to_byte))


def onset(path, threshold=33):
    """The byte offset of the first frame with a sample at least `threshold`
    (33: -60 dBFS) in size, or None while the file holds only quieter sound."""
    samples = read(path)
    step = RATE * CHANNELS // 10
    for start in range(0, len(samples), step):
        part = samples[start:start + step]
        if max(part) >= threshold or min(part) <= -threshold:
            first = next(i for i, s in enumerate(part) if abs(s) >= threshold)
            return (start + first - (start + first) % CHANNELS) * 2
    return None


def main():
    if len(sys.argv) not in (2, 3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    seconds = [float(a) for a in sys.argv[2:]]
    offsets = [int(s * RATE) * FRAME_BYTES for s in seconds]
    print(levels(sys.argv[1], *offsets).report())
    return 0


if __name__ == "__main__":
    sys.exit(main())
