// X11Window: what the SDL backend asks of the X server and the window
// manager about one of its windows, beyond what SDL offers.
//
// Where the window's client area really is and whether another window covers
// it; the hints that make it a fixed-size window (no maximising, no
// resizing, in the motif hints as well as the size hints) or the owned
// dialog of another window (no taskbar entry of its own, kept in front of
// its owner); which corner of it the position given to the window manager
// means; and, where the window manager answers _NET_REQUEST_FRAME_EXTENTS
// (not all that answer it list it among their hints: i3 does not), the size
// of the frame it will get, learnt before it is mapped.
//
// Every call may race with the window manager (a window unmapped,
// reparented or destroyed meanwhile): the X error handler that
// DropRacingXErrors installs drops those errors, and a question then has no
// answer.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

struct SDL_Window;

struct XHandle {
  Display* display = nullptr;
  ::Window window = 0;
  explicit operator bool() const { return display != nullptr; }
};

// Replaces Xlib's error handler, which ends the program on any error: errors
// of requests that can race with the window manager (focus, raise, move, a
// look at a window) are dropped, any other is reported on stderr and the
// program goes on. Only a lost connection (Xlib's separate I/O error
// handler) ends it.
void DropRacingXErrors();

// The X window behind an SDL window; empty when SDL does not run on X11.
XHandle XOf(SDL_Window* sdl);

// The window's attributes when it takes our pixels as they are: a 24-bit
// 0xRRGGBB true-colour window of its screen's own depth, so that the
// screen's default GC draws into it. None when not.
std::optional<XWindowAttributes> TakesOurPixels(XHandle x);

// Makes `image` an image that only describes `pixels` (0x00RRGGBB as this
// machine holds them, `pitch` pixels a row, `width` x `height`), for a
// 24-bit true-colour drawable: Xlib copies rectangles out of it into its
// requests and keeps nothing. False when Xlib refuses it.
bool DescribePixels(XImage& image, std::uint32_t* pixels, int width, int height, int pitch);

// Whether a window manager runs: it is the one client that redirects the
// root window's structure requests.
bool WindowManagerRuns(Display* display);
// Where the window's client area is on the screen, in device pixels.
std::optional<std::pair<int, int>> ClientOrigin(XHandle x);
// Whether the window is mapped and all its ancestors are: not minimised,
// not being unmapped by the window manager.
bool Viewable(XHandle x);
// Whether a shown window lies above this one's top-level window and over
// part of it.
bool Covered(XHandle x);

// The window can be neither maximised nor resized: its size hints hold its
// present size as the least and the largest, and its motif hints offer only
// moving, minimising and closing, with a title and a border.
void ForbidResizing(XHandle x);
// The window is a dialog owned by `owner`: the window manager keeps it in
// front of the owner and gives it no taskbar or pager entry of its own.
// Set before the window is first shown.
void MarkAsDialogOf(XHandle x, ::Window owner);

// The width of each side of the frame a window manager puts around a window.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};
// Asks the window manager for the frame the unmapped window will get and
// waits at most `wait` for the answer; none without a window manager or an
// answer in time.
std::optional<FrameExtents> RequestFrameExtents(XHandle x, std::chrono::milliseconds wait);

// Takes the notice that the window's property `atom` changed from the
// events that have come, leaving every other event to SDL; false when none
// has come.
bool TakePropertyChange(XHandle x, Atom atom, XEvent& event);

// Which point the window's position names when the window manager maps it:
// its client area's corner (the frame grows around it), or its frame's
// corner.
enum class PlacedBy { kClientArea, kFrame };
void SetPlacedBy(XHandle x, PlacedBy corner);
