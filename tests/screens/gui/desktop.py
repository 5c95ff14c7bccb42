#!/usr/bin/env python3
"""Desktop: drives the real game on an X display, for every real-window check and figure script.

    desktop.py [--screen WIDTHxHEIGHTxDEPTH] [--unless-display] COMMAND [ARGUMENT...]

It starts its own virtual X server when DISPLAY is unset (with a window
manager, openbox, when asked), runs the game with SDL on X11 and a dummy sound
device (or SDL's disk driver writing the sound to a file), moves and clicks the
pointer and presses keys with xdotool, closes windows as their frame's close
button does, finds the game's windows by caption, and grabs screen regions
straight from the X server (ImageMagick's import, which takes seconds on a
loaded machine, only saves pictures for people to look at). Reference
pictures come from the game itself: brennok-sim paints a screen headless with
the same painter as the real windows, so a control on screen must match its
snapshot pixel for pixel.

Run as a program, it runs COMMAND on a virtual X display of its own (a
screen of 1280x800x24 unless --screen says otherwise), or with
--unless-display on DISPLAY when that is set, and ends with its exit status.
"""

import argparse
import copy
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from layout import SCREEN


class Failure(Exception):
    pass


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, enough to read a ZPixmap."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


X_IGNORE_ERROR = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
_x11 = None


def xlib():
    """libX11 with the prototypes used here. A failed request makes its call
    return nothing instead of ending this process (Xlib's default)."""
    global _x11
    if _x11 is None:
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XSetErrorHandler(X_IGNORE_ERROR)
        _x11 = x11
    return _x11


class Region:
    """A rectangle of RGB pixels."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.data[start:start + width * 3])
        return Region(width, height, b"".join(rows))

    def differing_pixels(self, other):
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        a, b = self.data, other.data
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

    def mean(self):
        n = self.width * self.height
        return tuple(sum(self.data[c::3]) / n for c in range(3))


def start_xvfb(screen=SCREEN, depth=24):
    """A virtual X server with a screen of this size and colour depth, without
    key auto-repeat, on a free display that it picks itself (checks running
    side by side never pick the same one). It never resets: an X server
    that resets when its last client leaves refuses the clients that come
    meanwhile, and a game started as the last one ended could not open its
    windows. Returns the process and the display's name once it accepts
    clients."""
    with tempfile.TemporaryFile("w+") as chosen:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(chosen.fileno()), "-screen", "0",
                                 f"{screen[0]}x{screen[1]}x{depth}", "-r", "-noreset", "-nolisten", "tcp"],
                                pass_fds=(chosen.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def number():
            if xvfb.poll() is not None:
                raise Failure("the virtual X server did not start")
            chosen.seek(0)
            return chosen.read().strip()

        try:
            display = ":" + wait_for("the virtual X server", number, 15)
            # A server on that display number that is still going away may
            # hold its listening socket for a moment: the display is ready
            # once a client gets an answer from it.
            wait_for(f"the virtual X server on {display} to answer", lambda: subprocess.run(
                ["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, timeout=30).returncode == 0, 15)
            return xvfb, display
        except BaseException:
            xvfb.kill()
            xvfb.wait()
            raise


class Desktop:
    """The display the game runs on: a virtual one of its own, of the given
    screen size, when DISPLAY is unset, when own_display asks for it or
    under a window manager."""

    def __init__(self, workdir, window_manager=False, sound_file=None, screen=SCREEN, own_display=False):
        self.workdir = workdir
        self.screen = screen
        self.xvfb = None
        self.window_manager = None
        self.folders = []  # made for this desktop, removed with it
        self.env = dict(os.environ)
        if not self.env.get("DISPLAY") or window_manager or own_display:
            self.xvfb, self.env["DISPLAY"] = start_xvfb(screen)
        self.env["SDL_VIDEODRIVER"] = "x11"
        self.env["SDL_AUDIODRIVER"] = "dummy"
        if sound_file:
            self.env["SDL_AUDIODRIVER"] = "disk"
            self.env["SDL_DISKAUDIOFILE"] = sound_file
        if window_manager:
            try:
                self._start_openbox()
            except BaseException:
                self.close()
                raise
        # The single-instance lock lives here: this run never meets another game.
        self.env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="runtime.", dir=workdir)
        self.folders.append(self.env["XDG_RUNTIME_DIR"])
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        # The games of this desktop keep their settings here, and start from none.
        self.env["XDG_CONFIG_HOME"] = tempfile.mkdtemp(prefix="config.", dir=workdir)
        self.folders.append(self.env["XDG_CONFIG_HOME"])

    def on_display(self, display):
        """The same commands and grabs on another display (one a window
        manager runs inside this one); the copy owns nothing to close."""
        other = copy.copy(self)
        other.env = dict(self.env, DISPLAY=display)
        other.xvfb, other.window_manager, other.folders = None, None, []
        return other

    def _start_openbox(self):
        said = tempfile.TemporaryFile()
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=said)

        def announced():  # on the root window; an openbox that ended says why
            if self.window_manager.poll() is not None:
                said.seek(0)
                raise Failure(f"openbox ended with status {self.window_manager.returncode}: "
                              f"{said.read().decode(errors='replace').strip()}")
            return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)

        wait_for("openbox", announced, 15)

    def close(self):
        if self.window_manager:
            self.window_manager.terminate()
            self.window_manager.wait(10)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(10)
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)

    # Commands on the display.
    def run(self, *args, check=True):
        done = subprocess.run(list(args), env=self.env, capture_output=True, timeout=30)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode(errors="replace")

    def start_game(self, executable, *arguments, cwd=None, env=None, stderr=subprocess.PIPE):
        """Starts the game on this display, in its own folder unless another
        is given; what it says can be read from its stderr."""
        return subprocess.Popen([executable, *arguments], cwd=cwd or os.path.dirname(os.path.abspath(executable)),
                                env=env or self.env, stdout=subprocess.DEVNULL, stderr=stderr)

    def windows(self, caption=None, pid=None):
        """The visible windows with exactly this caption, or of this process."""
        args = ["xdotool", "search", "--onlyvisible"]
        args += ["--pid", str(pid)] if pid else ["--name", f"^{caption}$"]
        return self.run(*args, check=False).split()

    def window(self, caption, timeout=30):
        """Waits for a visible window with exactly this caption; returns its id."""
        return wait_for(f"the window '{caption}'", lambda: self.windows(caption), timeout)[0]

    def geometry(self, window):
        """Left, top, width and height of a window's client area on the screen, or None if it no longer exists."""
        try:
            text = self.run("xwininfo", "-id", window)
        except Failure:
            return None
        values = {}
        for line in text.splitlines():
            name, _, value = line.strip().partition(":")
            values[name] = value.strip()
        try:
            return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        except (KeyError, ValueError):
            return None

    def grab(self, x, y, width, height):
        """The screen's pixels in a rectangle, as the X server holds them (a
        24-bit display: 32-bit pixels, red in the third byte)."""
        x11 = xlib()
        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise Failure("cannot open the display to grab the screen")
        try:
            z_pixmap, all_planes = 2, 0xFFFFFFFF
            image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, width, height, all_planes, z_pixmap)
            if not image:
                raise Failure(f"screen grab of {width}x{height}+{x}+{y} failed")
            try:
                i = image.contents
                if (i.bits_per_pixel, i.byte_order, i.red_mask, i.green_mask, i.blue_mask) != (32, 0, 0xFF0000,
                                                                                             0xFF00, 0xFF):
                    raise Failure(f"screen grab: a display of {i.depth} bits with {i.bits_per_pixel}-bit pixels")
                data = ctypes.string_at(i.data, i.bytes_per_line * height)
                rows = b"".join(data[row * i.bytes_per_line:row * i.bytes_per_line + width * 4]
                                for row in range(height))
            finally:
                x11.XDestroyImage(image)
        finally:
            x11.XCloseDisplay(display)
        rgb = bytearray(width * height * 3)
        for channel in range(3):
            rgb[channel::3] = rows[2 - channel::4]
        return Region(width, height, bytes(rgb))

    def save_png(self, path, x, y, width, height):
        self.run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", path)

    def move(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y))

    def click(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def close_frame(self, window):
        """Asks a window to close as its frame's close button does: the
        WM_DELETE_WINDOW message of the window manager's protocol."""
        x11 = xlib()

        class ClientMessage(ctypes.Structure):  # XClientMessageEvent, padded to the size of an XEvent
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise Failure("cannot open the display to close a window")
        event = ClientMessage(type=33, window=int(window), format=32,  # 33: ClientMessage
                              message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def press(self, key, hold=0.15):
        self.run("xdotool", "keydown", key)
        time.sleep(hold)
        self.run("xdotool", "keyup", key)


def load_png(path):
    """A PNG file's pixels as a Region."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, timeout=30).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, timeout=30).stdout
    width, height = int(size[0]), int(size[1])
    if len(data) != width * height * 3:
        raise Failure(f"cannot read {path}")
    return Region(width, height, data)


def wait_for(what, predicate, timeout, interval=0.05):
    """Polls predicate until it returns a true value; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Simulator:
    """Reference pictures painted by brennok-sim from a script."""

    def __init__(self, executable, workdir):
        self.executable, self.workdir = executable, workdir

    def snap(self, script, form):
        name = f"ref-{abs(hash((script, form)))}.png"
        path = os.path.join(self.workdir, name)
        if os.path.exists(path):
            return load_png(path)
        done = subprocess.run([self.executable, "--snap-dir", self.workdir, "-"],
                              input=(script + f"\nsnap {form} {name}\n").encode(), capture_output=True, timeout=60)
        if done.returncode != 0:
            raise Failure(f"brennok-sim failed: {done.stderr.decode(errors='replace')}")
        return load_png(path)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--screen", default=f"{SCREEN[0]}x{SCREEN[1]}x24")
    parser.add_argument("--unless-display", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    try:
        width, height, depth = (int(n) for n in arguments.screen.split("x"))
    except ValueError:
        parser.error(f"--screen {arguments.screen}: not WIDTHxHEIGHTxDEPTH")
    if not arguments.command:
        parser.error("no command")
    if arguments.unless_display and os.environ.get("DISPLAY"):
        return subprocess.run(arguments.command).returncode
    # Ended from outside (a test's time running out), it still stops the command and the server.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    xvfb, display = start_xvfb((width, height), depth)
    try:
        return subprocess.run(arguments.command, env=dict(os.environ, DISPLAY=display)).returncode
    finally:
        xvfb.terminate()
        xvfb.wait(10)


if __name__ == "__main__":
    sys.exit(main())
