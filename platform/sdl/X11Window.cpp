/*
 * Wraps the Xlib calls the SDL backend makes on one window, reached through the handle XOf takes
 * from SDL. Each question gives none or false when its request fails, so with DropRacingXErrors'
 * handler a window lost to the window manager mid-call just leaves it unanswered. ForbidResizing
 * and SetPlacedBy read the window's present size hints and add to them, so neither undoes the
 * other. RequestFrameExtents asks the window manager through the root, then polls the connection
 * for the one property change it waits on and puts that event back for SDL.
 */
#include "platform/sdl/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>

namespace {

// The motif window manager hints: which functions the window manager offers
// for the window and which decorations it draws.
struct MotifHints {
  // Every field is long-sized, the form Xlib expects of format-32 data on the client side;
  // ForbidResizing sends sizeof / sizeof(long) = 5 of them.
  unsigned long flags = 0, functions = 0, decorations = 0;
  long input_mode = 0;
  unsigned long status = 0;
};
// Flag bits saying that the functions and decorations fields are meant.
constexpr unsigned long kMotifFunctions = 1 << 0, kMotifDecorations = 1 << 1;
constexpr unsigned long kFunctionMove = 1 << 2, kFunctionMinimize = 1 << 3, kFunctionClose = 1 << 5;
constexpr unsigned long kDecorBorder = 1 << 1, kDecorTitle = 1 << 3, kDecorMenu = 1 << 4,
                        kDecorMinimize = 1 << 5;

// The widest frame side believed; a larger answer is not a frame's.
constexpr long kWidestFrameSide = 256;

// Requests that can fail through no fault of ours: the window manager may
// hide, unmap or reparent a window at any moment, and a window that is being
// destroyed may still be named by a request in flight (SDL's wake-up events
// over its second connection, a focus taken as the pointer enters, a raise,
// a move, a look at the stacking order).
bool MayLoseARace(unsigned char request) {
  switch (request) {
    case X_SetInputFocus:
    case X_ConfigureWindow:
    case X_SendEvent:
    case X_QueryTree:
    case X_GetWindowAttributes:
    case X_GetGeometry:
    case X_TranslateCoords:
    case X_ChangeProperty:
    case X_GetProperty:
      return true;
    default:
      return false;
  }
}

int ReportXError(Display* display, XErrorEvent* error) {
  // Xlib ignores the handler's result, so returning 0 lets the program go on.
  if (MayLoseARace(error->request_code)) return 0;
  // Zeroed and given one byte less than its size, so the text stays terminated however long Xlib's
  // message is.
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text - 1);
  std::fprintf(stderr, "brennok: X error on request %u: %s\n", static_cast<unsigned>(error->request_code), text);
  return 0;
}

Atom AtomOf(Display* display, const char* name) { return XInternAtom(display, name, False); }

std::optional<FrameExtents> ReadFrameExtents(XHandle x) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Four 32-bit items, one per side, read without deleting the property.
  if (XGetWindowProperty(x.display, x.window, AtomOf(x.display, "_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) != Success)
    return std::nullopt;
  std::optional<FrameExtents> extents;
  // Xlib returns format-32 items as longs whatever long's size; another type, format or count
  // leaves the answer empty.
  if (data && type == XA_CARDINAL && format == 32 && count == 4) {
    const long* sides = reinterpret_cast<const long*>(data);
    // One side out of range rejects all four: 0, 0, 30, 300 gives no extents.
    if (std::all_of(sides, sides + 4, [](long side) { return side >= 0 && side <= kWidestFrameSide; }))
      extents = FrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
                             static_cast<int>(sides[3])};
  }
  if (data) XFree(data);
  return extents;
}

// A change of one property of one window; a predicate of XCheckIfEvent,
// which must call no Xlib function.
struct PropertyChange {
  ::Window window;
  Atom atom;
};
// Runs inside Xlib while it scans the queue, so it only compares fields; other events stay queued.
Bool IsPropertyChange(Display*, XEvent* event, XPointer wanted) {
  const auto* change = reinterpret_cast<const PropertyChange*>(wanted);
  return event->type == PropertyNotify && event->xproperty.window == change->window &&
         event->xproperty.atom == change->atom;
}

// The top-level ancestor of the window: its frame under a window manager,
// itself without one.
::Window TopLevel(XHandle x) {
  ::Window top = x.window;
  // At most eight steps up; a failed query, such as for a destroyed window, gives 0, which Covered
  // takes as not covered.
  for (int depth = 0; depth < 8; ++depth) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x.display, top, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    // A parent of 0 or the root makes `top` a child of the root: the frame under a window manager,
    // the window itself without one.
    if (parent == 0 || parent == root) return top;
    top = parent;
  }
  return top;
}

}  // namespace

void DropRacingXErrors() { XSetErrorHandler(ReportXError); }

XHandle XOf(SDL_Window* sdl) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // A null window, a failed query or another subsystem gives an empty handle, whose display is
  // null.
  if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

std::optional<XWindowAttributes> TakesOurPixels(XHandle x) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.display, x.window, &attributes) || !attributes.visual || !attributes.screen)
    return std::nullopt;
  const Visual& visual = *attributes.visual;
  // Depth 24 must also be the screen's default depth, and the masks must match the 0xRRGGBB layout
  // DescribePixels gives.
  if (attributes.depth != 24 || attributes.depth != DefaultDepthOfScreen(attributes.screen) ||
      visual.red_mask != 0xff0000 || visual.green_mask != 0x00ff00 || visual.blue_mask != 0x0000ff)
    return std::nullopt;
  return attributes;
}

bool DescribePixels(XImage& image, std::uint32_t* pixels, int width, int height, int pitch) {
  // Zeroed first so every field not set here is zero before XInitImage fills in the image's
  // functions.
  image = XImage{};
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(pixels);
  image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;  // as this machine holds them
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = 24;
  // `pitch` counts pixels of four bytes: a pitch of 640 gives 2560 bytes a row.
  image.bytes_per_line = pitch * 4;
  image.bits_per_pixel = 32;
  image.red_mask = 0xff0000;
  image.green_mask = 0x00ff00;
  image.blue_mask = 0x0000ff;
  return XInitImage(&image) != 0;
}

bool WindowManagerRuns(Display* display) {
  XWindowAttributes root{};
  // Only one client at a time can select SubstructureRedirectMask on the root, and all_event_masks
  // shows every client's selection.
  return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
         (root.all_event_masks & SubstructureRedirectMask) != 0;
}

std::optional<std::pair<int, int>> ClientOrigin(XHandle x) {
  int left = 0, top = 0;
  ::Window child = 0;
  // The client area's 0,0 translated to the root gives its screen position, past any frame.
  if (!XTranslateCoordinates(x.display, x.window, DefaultRootWindow(x.display), 0, 0, &left, &top, &child))
    return std::nullopt;
  return std::pair{left, top};
}

bool Viewable(XHandle x) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(x.display, x.window, &attributes) && attributes.map_state == IsViewable;
}

bool Covered(XHandle x) {
  // Siblings under the root stack against the frame, so the frame is what is compared.
  const ::Window top = TopLevel(x);
  XWindowAttributes mine{};
  if (top == 0 || !XGetWindowAttributes(x.display, top, &mine)) return false;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // The root's children come bottom to top, so only those after `top` lie above it.
  if (!XQueryTree(x.display, DefaultRootWindow(x.display), &root, &parent, &children, &count)) return false;
  bool above = false, covered = false;
  for (unsigned i = 0; i < count && !covered; ++i) {  // bottom to top
    if (children[i] == top) {
      above = true;
      continue;
    }
    XWindowAttributes other{};
    // Windows below `top` are skipped, as is one whose attributes cannot be read.
    if (!above || !XGetWindowAttributes(x.display, children[i], &other)) continue;
    // Only shown InputOutput windows count, overlapping as half-open rectangles: one starting at
    // mine.x + mine.width only touches.
    covered = other.map_state == IsViewable && other.c_class == InputOutput && other.x < mine.x + mine.width &&
              mine.x < other.x + other.width && other.y < mine.y + mine.height && mine.y < other.y + other.height;
  }
  if (children) XFree(children);
  return covered;
}

void ForbidResizing(XHandle x) {
  XWindowAttributes attributes{};
  // Present hints are read first so fields already set, such as gravity, survive.
  if (XSizeHints* hints = XAllocSizeHints(); hints && XGetWindowAttributes(x.display, x.window, &attributes)) {
    long supplied = 0;
    XGetWMNormalHints(x.display, x.window, hints, &supplied);
    hints->flags |= PMinSize | PMaxSize;
    // Equal least and largest sizes leave nothing to resize to.
    hints->min_width = hints->max_width = attributes.width;
    hints->min_height = hints->max_height = attributes.height;
    XSetWMNormalHints(x.display, x.window, hints);
    XFree(hints);
  }
  MotifHints motif;
  motif.flags = kMotifFunctions | kMotifDecorations;
  motif.functions = kFunctionMove | kFunctionMinimize | kFunctionClose;
  motif.decorations = kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize;
  const Atom atom = AtomOf(x.display, "_MOTIF_WM_HINTS");
  XChangeProperty(x.display, x.window, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&motif),
                  sizeof motif / sizeof(long));
}

void MarkAsDialogOf(XHandle x, ::Window owner) {
  const Atom dialog = AtomOf(x.display, "_NET_WM_WINDOW_TYPE_DIALOG");
  // Replaces any earlier type with the dialog type alone.
  XChangeProperty(x.display, x.window, AtomOf(x.display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  XSetTransientForHint(x.display, x.window, owner);
}

std::optional<FrameExtents> RequestFrameExtents(XHandle x, std::chrono::milliseconds wait) {
  // With no window manager nobody would answer, so there is no wait.
  if (!WindowManagerRuns(x.display)) return std::nullopt;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = x.window;
  request.xclient.message_type = AtomOf(x.display, "_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  // Sent to the root as window-manager requests are; the answer comes as a change of
  // _NET_FRAME_EXTENTS on this window.
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(x.display);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const Atom frame_extents = AtomOf(x.display, "_NET_FRAME_EXTENTS");
  for (;;) {
    XEvent event;
    if (TakePropertyChange(x, frame_extents, event)) {
      XPutBackEvent(x.display, &event);  // SDL keeps its own note of the frame
      return ReadFrameExtents(x);
    }
    // Rounded up, so 0.4 ms left counts as 1 and gets one more poll rather than an early give-up.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd connection{ConnectionNumber(x.display), POLLIN, 0};
    // Sleeps until data comes, at most 10 ms at a time, then looks at the queue again.
    poll(&connection, 1, static_cast<int>(std::min<long>(left.count(), 10)));
  }
}

bool TakePropertyChange(XHandle x, Atom atom, XEvent& event) {
  PropertyChange change{x.window, atom};
  // Takes the first matching event without blocking and leaves the rest in order.
  return XCheckIfEvent(x.display, &event, IsPropertyChange, reinterpret_cast<XPointer>(&change));
}

void SetPlacedBy(XHandle x, PlacedBy corner) {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  XGetWMNormalHints(x.display, x.window, hints, &supplied);
  hints->flags |= PWinGravity;
  // StaticGravity makes the position the client area's corner, with the frame grown around it;
  // NorthWestGravity makes it the frame's corner.
  hints->win_gravity = corner == PlacedBy::kClientArea ? StaticGravity : NorthWestGravity;
  XSetWMNormalHints(x.display, x.window, hints);
  XFree(hints);
}
