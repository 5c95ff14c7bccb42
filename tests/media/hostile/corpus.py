"""The hostile media files: made at test time from the game's own media.

Each file is one a player could really end up with: a named pipe or a link to
an endless device where a file should be, a wave header whose rate lies, a
music file of nothing but zeros, a video whose picture height has one bit
flipped. make_corpus() writes them into a folder and returns the cases.
"""

import os
import stat
import struct


class Case:
    def __init__(self, name, mode, path, baseline, pictures_expected=None):
        self.name = name            # what the file is
        self.mode = mode            # how brennok-media-trial plays it: sound, video
        self.path = path
        self.baseline = baseline    # the good file of the same kind, for the memory bound
        self.pictures_expected = pictures_expected  # False: the box must stay black


def tone_wave(path, frequency=440.0, seconds=4.0, rate=44100):
    """A loud 16-bit mono tone: the witness that the rest of the sound goes on."""
    import math
    count = int(seconds * rate)
    samples = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * frequency * i / rate)))
                       for i in range(count))
    write_wave(path, samples, rate=rate, channels=1, bits=16)


def write_wave(path, data, rate, channels, bits, block_align=None, byte_rate=None):
    block_align = block_align if block_align is not None else channels * bits // 8
    byte_rate = byte_rate if byte_rate is not None else rate * block_align
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, channels, rate, byte_rate, block_align, bits) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


def flip_bit(data, offset, bit):
    data = bytearray(data)
    data[offset] ^= 1 << bit
    return bytes(data)


def tall_video(source):
    """The video with bit 19 of its picture height flipped (192 -> 524480).

    The height sits in the stream's bitmap header: its size (40 and the
    codec's extra bytes), the width, the height."""
    data = open(source, "rb").read()
    for at in range(0, len(data) - 12):
        size, width, height = struct.unpack_from("<IiI", data, at)
        if 40 <= size <= 1024 and 0 < width <= 4096 and height == 192:
            return flip_bit(data, at + 8 + 2, 3)  # bit 19 = bit 3 of the height's third byte
    raise RuntimeError(f"no bitmap header in {source}")


def make_corpus(media, folder):
    """Writes the corpus into `folder` from the game's media in `media`."""
    def where(name):
        return os.path.join(folder, name)

    beep = os.path.join(media, "beep.wav")
    music = os.path.join(media, "music.mp3")
    wave_video = os.path.join(media, "Video", "Waves", "Wave1.wmv")
    logo_video = os.path.join(media, "Video", "logo.wmv")
    cases = []

    os.mkfifo(where("beep.wav"))
    cases.append(Case("named pipe as a sound", "sound", where("beep.wav"), beep))
    os.mkfifo(where("logo.wmv"))
    cases.append(Case("named pipe as a video", "video", where("logo.wmv"), logo_video, pictures_expected=False))

    # 96 KB of u8 mono PCM claiming 1 Hz, one block of 48000 bytes.
    write_wave(where("rate1hz.wav"), bytes(range(256)) * 384, rate=1, channels=1, bits=8, block_align=48000,
               byte_rate=48000)
    cases.append(Case("wave at 1 Hz", "sound", where("rate1hz.wav"), beep))

    # The real beep with one bit of its rate flipped: 44100 -> 33,598,532 Hz.
    data = open(beep, "rb").read()
    assert struct.unpack_from("<I", data, 24)[0] == 44100
    with open(where("rate33mhz.wav"), "wb") as out:
        out.write(flip_bit(data, 27, 1))
    cases.append(Case("wave at 33 MHz", "sound", where("rate33mhz.wav"), beep))

    # 4 GiB of zeros (a sparse file) and a link to an endless device.
    with open(where("zeros.mp3"), "wb") as out:
        out.truncate(4 << 30)
    cases.append(Case("zero-filled music", "sound", where("zeros.mp3"), music))
    os.symlink("/dev/zero", where("endless.mp3"))
    cases.append(Case("endless music", "sound", where("endless.mp3"), music))

    with open(where("tall.wmv"), "wb") as out:
        out.write(tall_video(wave_video))
    cases.append(Case("tall video", "video", where("tall.wmv"), wave_video, pictures_expected=False))

    tone_wave(where("witness.wav"))
    assert stat.S_ISFIFO(os.lstat(where("beep.wav")).st_mode)
    return cases
