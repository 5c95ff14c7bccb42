#include "platform/sdl/X11ScaledWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
// RENDER names its picture handle Picture, as the game names its pictures:
// here it is XRenderPicture.
#define Picture XRenderPicture
#include <X11/extensions/Xrender.h>
#undef Picture

#include "platform/sdl/X11PixelSender.h"
#include "platform/sdl/X11Window.h"

struct X11ScaledWindow::Server {
  Display* display = nullptr;
  ::Window window = 0;
  int width = 0;
  int height = 0;
  int scale = 1;
  GC gc = nullptr;            // the screen's default GC: draws into the pixmap, nothing to free
  Pixmap pixmap = 0;          // the form's pixels at its own size
  XRenderPicture source = 0;  // the pixmap, seen through the scaling transform
  XRenderPicture target = 0;  // the window
  // The form's pixels in memory shared with the server, when it can attach
  // it (a local server): a large change then costs no copy, only a round trip.
  XShmSegmentInfo shared{};
  bool attached = false;

  ~Server() {
    if (target) XRenderFreePicture(display, target);
    if (source) XRenderFreePicture(display, source);
    if (pixmap) XFreePixmap(display, pixmap);
    if (attached) XShmDetach(display, &shared);
    XSync(display, False);  // detached before the memory goes
    if (shared.shmaddr) shmdt(shared.shmaddr);
  }
};

namespace {

// The RENDER format of the window's pixels when the server can widen into
// it: a window that takes our pixels as they are, on a server with RENDER.
// Null when not.
XRenderPictFormat* WidenableFormat(XHandle x, GC& gc) {
  int event_base = 0, error_base = 0;
  if (!XRenderQueryExtension(x.display, &event_base, &error_base)) return nullptr;
  const std::optional<XWindowAttributes> attributes = TakesOurPixels(x);
  if (!attributes) return nullptr;
  gc = DefaultGCOfScreen(attributes->screen);
  return XRenderFindVisualFormat(x.display, attributes->visual);
}

bool attach_failed = false;
int NoteAttachFailure(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// Shares `bytes` of memory with the server; false, sharing nothing, when
// the server has no MIT-SHM or cannot attach them (a remote one).
bool Share(Display* display, XShmSegmentInfo& shared, std::size_t bytes) {
  if (!XShmQueryExtension(display)) return false;
  shared.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shared.shmid < 0) return false;
  void* memory = shmat(shared.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shared.shmid, IPC_RMID, nullptr);
    return false;
  }
  shared.shmaddr = static_cast<char*>(memory);
  shared.readOnly = True;
  XSync(display, False);  // earlier errors go to the usual handler
  attach_failed = false;
  auto* previous = XSetErrorHandler(NoteAttachFailure);
  XShmAttach(display, &shared);
  XSync(display, False);
  XSetErrorHandler(previous);
  shmctl(shared.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
  return !attach_failed;
}

}  // namespace

X11ScaledWindow::X11ScaledWindow() = default;
X11ScaledWindow::~X11ScaledWindow() = default;

bool X11ScaledWindow::Ready(SDL_Window* window, int width, int height, int scale, bool& fresh) {
  const XHandle x = XOf(window);
  if (!x || refused_ || scale < 2 || width <= 0 || height <= 0) return false;
  if (server_ && server_->window == x.window && server_->width == width && server_->height == height &&
      server_->scale == scale)
    return true;
  Release();
  GC gc = nullptr;
  XRenderPictFormat* format = WidenableFormat(x, gc);
  if (!format) {
    refused_ = true;
    return false;
  }
  auto server = std::make_unique<Server>();
  server->display = x.display;
  server->window = x.window;
  server->width = width;
  server->height = height;
  server->scale = scale;
  server->gc = gc;
  server->pixmap = XCreatePixmap(x.display, x.window, static_cast<unsigned>(width), static_cast<unsigned>(height), 24);
  server->source = XRenderCreatePicture(x.display, server->pixmap, format, 0, nullptr);
  server->target = XRenderCreatePicture(x.display, x.window, format, 0, nullptr);
  // Device pixel (x, y) shows the client pixel under ((x + 0.5) / scale,
  // (y + 0.5) / scale): a third is not exact in RENDER's 16.16 fixed point,
  // but the error over 4096 pixels stays far inside a block's sixth.
  XTransform shrink{};
  shrink.matrix[0][0] = XDoubleToFixed(1.0 / scale);
  shrink.matrix[1][1] = XDoubleToFixed(1.0 / scale);
  shrink.matrix[2][2] = XDoubleToFixed(1.0);
  XRenderSetPictureTransform(x.display, server->source, &shrink);
  XRenderSetPictureFilter(x.display, server->source, FilterNearest, nullptr, 0);
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  server->attached = Share(x.display, server->shared, bytes);
  if (!server->attached) pixels_.assign(static_cast<std::size_t>(width) * height, 0);
  server_ = std::move(server);
  fresh = true;
  return true;
}

std::uint32_t* X11ScaledWindow::Memory() {
  if (!server_) return nullptr;
  return server_->attached ? reinterpret_cast<std::uint32_t*>(server_->shared.shmaddr) : pixels_.data();
}

PixelTarget X11ScaledWindow::Pixels() {
  if (!server_) return {};
  return {Memory(), server_->width, server_->height, server_->width};
}

void X11ScaledWindow::Show(const std::vector<PixelRect>& rects, std::pair<int, int> inset, bool black) {
  if (!server_) return;
  Server& server = *server_;
  XImage image;
  if (!DescribePixels(image, Memory(), server.width, server.height, server.width)) return;
  long count = 0;
  for (const PixelRect& rect : rects) count += static_cast<long>(rect.right - rect.left) * (rect.bottom - rect.top);
  // A few pixels go inside the requests (see X11PixelSender); more, when the
  // memory is shared, as shared-memory images with one round trip for them
  // all, after which the server has read them and they may be painted again.
  const bool shared = server.attached && count > X11PixelSender::kMostPixels;
  if (shared) image.obdata = reinterpret_cast<char*>(&server.shared);
  for (const PixelRect& rect : rects) {
    const auto width = static_cast<unsigned>(rect.right - rect.left);
    const auto height = static_cast<unsigned>(rect.bottom - rect.top);
    if (shared)
      XShmPutImage(server.display, server.pixmap, server.gc, &image, rect.left, rect.top, rect.left, rect.top, width,
                   height, False);
    else
      XPutImage(server.display, server.pixmap, server.gc, &image, rect.left, rect.top, rect.left, rect.top, width,
                height);
  }
  if (black) {
    const XRenderColor kBlack{0, 0, 0, 0xffff};
    XRenderFillRectangle(server.display, PictOpSrc, server.target, &kBlack, 0, 0, 0xffff, 0xffff);
  }
  const int scale = server.scale;
  for (const PixelRect& rect : rects)
    XRenderComposite(server.display, PictOpSrc, server.source, None, server.target, rect.left * scale,
                     rect.top * scale, 0, 0, inset.first + rect.left * scale, inset.second + rect.top * scale,
                     static_cast<unsigned>((rect.right - rect.left) * scale),
                     static_cast<unsigned>((rect.bottom - rect.top) * scale));
  if (shared)
    XSync(server.display, False);
  else
    XFlush(server.display);  // shown now, not when the event loop next looks for events
}

void X11ScaledWindow::Release() {
  server_.reset();
  pixels_ = {};
}
