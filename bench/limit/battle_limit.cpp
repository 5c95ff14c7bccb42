// battle_limit: the least a program can spend showing what a battle shows.
//
//     battle_limit [--scale N] [--from MS] [--for MS] TRACE
//
// A minimal SDL2 program that draws the battle's sprites as the game drew
// them in one recorded run, and nothing else: TRACE is brennok-sim's
// `--trace` output of that run (its replay played again), from the battle's
// load on. At each handler's instant, at the wall clock's pace, it puts the
// background back where figures were when the frame tick runs, draws each
// masked blit of the handler (AND with the mask, OR with the sprite) on a
// 999 x 487 canvas, and sends the window only the rectangles whose pixels
// changed, each pixel a block of N x N device pixels. An audio device is fed
// silence all along, as the game's is. Between handlers it waits for events.
//
// From MS milliseconds after the battle's load (default 1000) for MS more
// (default 15000) it measures its own CPU time and wake-ups (context
// switches), prints `cpu SHARE wakeups PER_SECOND` and ends; it also ends at
// the trace's end or when its window is closed.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/Pictures.h"
#include "platform/Picture.h"

namespace {

constexpr int kWidth = 999;
constexpr int kHeight = 487;

struct Blit {
  const Picture* mask;
  const Picture* sprite;
  int x, y;
};

// One handler's run: its instant in ms after the battle's load, whether it
// is the frame tick (which clears the canvas first) and what it drew.
struct Step {
  double at = 0;
  bool clears = false;
  std::vector<Blit> blits;
};

// The text between the quotes that follow `key` in `line`, or nothing.
std::optional<std::string_view> Quoted(std::string_view line, std::string_view key, std::size_t& from) {
  const std::size_t start = line.find(key, from);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t open = start + key.size();
  const std::size_t close = line.find('"', open);
  if (close == std::string_view::npos) return std::nullopt;
  from = close + 1;
  return line.substr(open, close - open);
}

std::optional<double> Number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return std::nullopt;
  return value;
}

const Picture* PictureNamed(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? nullptr : assets::Find(name.substr(0, dot), name.substr(dot + 1));
}

// The battle's handler runs of a trace, from Form5's load on; lines that are
// not a handler or a blit, or name no picture of the game, are passed over.
std::vector<Step> ReadTrace(std::istream& in) {
  std::vector<Step> steps;
  std::optional<double> loaded;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view text = line;
    if (!text.starts_with("{\"t\":")) continue;
    const auto time = Number(text.substr(5, text.find(',') - 5));
    if (!time) continue;
    std::size_t from = 0;
    if (const auto handler = Quoted(text, "\"handler\":\"", from)) {
      if (*handler == "Form5.Form_Load") loaded = *time;
      if (loaded && handler->starts_with("Form5."))
        steps.push_back({*time - *loaded, *handler == "Form5.Timer1_Timer", {}});
      continue;
    }
    if (steps.empty()) continue;
    const auto mask = Quoted(text, "\"blit\":[\"", from);
    const auto sprite = Quoted(text, "\"", ++from);
    if (!mask || !sprite) continue;
    const std::size_t comma = text.find(',', from + 1);
    const std::size_t end = text.find(']', from);
    if (comma == std::string_view::npos || end == std::string_view::npos || comma > end) continue;
    const auto x = Number(text.substr(from + 1, comma - from - 1));
    const auto y = Number(text.substr(comma + 1, end - comma - 1));
    const Picture* m = PictureNamed(*mask);
    const Picture* s = PictureNamed(*sprite);
    if (!x || !y || !m || !s || m->width != s->width || m->height != s->height) continue;
    steps.back().blits.push_back({m, s, static_cast<int>(*x), static_cast<int>(*y)});
  }
  return steps;
}

// The canvas, what the window shows of it, and where the two may differ.
class Scene {
 public:
  explicit Scene(const Picture& background) : background_(background) {
    canvas_.width = shown_.width = kWidth;
    canvas_.height = shown_.height = kHeight;
    canvas_.pixels.assign(kWidth * kHeight, 0);
    CopyFrom(background_, canvas_, canvas_.Bounds());
    shown_.pixels.assign(kWidth * kHeight, 1);  // unlike any pixel: the first present sends all
    touched_.push_back(canvas_.Bounds());
  }

  void Run(const Step& step) {
    if (step.clears) {
      for (const PixelRect& area : ink_) CopyFrom(background_, canvas_, area);
      ink_.clear();
    }
    for (const Blit& blit : step.blits) Draw(blit);
  }

  // Paints what changed into the window and sends it.
  void Present(SDL_Window* window, int scale) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) return;
    rects_.clear();
    for (const PixelRect& area : touched_) {
      const PixelRect changed = Changed(area);
      if (changed.Empty()) continue;
      CopyFrom(canvas_, shown_, changed);
      for (int y = changed.top; y < changed.bottom; ++y) {
        auto* first = reinterpret_cast<std::uint32_t*>(static_cast<char*>(surface->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * scale * surface->pitch) +
                      changed.left * scale;
        const std::uint32_t* source = &canvas_.pixels[static_cast<std::size_t>(y) * kWidth];
        for (int x = changed.left; x < changed.right; ++x) first = std::fill_n(first, scale, source[x]);
        const std::size_t bytes = static_cast<std::size_t>(changed.right - changed.left) * scale * 4;
        char* row = reinterpret_cast<char*>(first) - bytes;
        for (int copy = 1; copy < scale; ++copy)
          std::memcpy(row + static_cast<std::ptrdiff_t>(copy) * surface->pitch, row, bytes);
      }
      rects_.push_back({changed.left * scale, changed.top * scale, (changed.right - changed.left) * scale,
                        (changed.bottom - changed.top) * scale});
    }
    touched_.clear();
    if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window, rects_.data(), static_cast<int>(rects_.size()));
  }

 private:
  static void CopyFrom(const Picture& from, Picture& to, PixelRect area) {
    area = Intersect(area, from.Bounds());
    for (int y = area.top; y < area.bottom; ++y)
      std::copy_n(&from.pixels[static_cast<std::size_t>(y) * from.width + area.left], area.right - area.left,
                  &to.pixels[static_cast<std::size_t>(y) * to.width + area.left]);
  }

  void Draw(const Blit& blit) {
    const PixelRect area = Intersect({blit.x, blit.y, blit.x + blit.mask->width, blit.y + blit.mask->height},
                                     canvas_.Bounds());
    if (area.Empty()) return;
    for (int y = area.top; y < area.bottom; ++y) {
      std::uint32_t* row = &canvas_.pixels[static_cast<std::size_t>(y) * kWidth];
      const std::size_t from = static_cast<std::size_t>(y - blit.y) * blit.mask->width - blit.x;
      for (int x = area.left; x < area.right; ++x)
        row[x] = ((row[x] & blit.mask->pixels[from + x]) | blit.sprite->pixels[from + x]) & 0x00FFFFFFu;
    }
    touched_.push_back(area);
    ink_.push_back(area);
  }

  // The rectangle around the pixels of `area` that differ from the window's.
  PixelRect Changed(PixelRect area) const {
    PixelRect changed{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      const std::uint32_t* now = &canvas_.pixels[static_cast<std::size_t>(y) * kWidth];
      const std::uint32_t* before = &shown_.pixels[static_cast<std::size_t>(y) * kWidth];
      int left = area.left;
      while (left < area.right && now[left] == before[left]) ++left;
      if (left == area.right) continue;
      int right = area.right;
      while (now[right - 1] == before[right - 1]) --right;
      changed = {std::min(changed.left, left), std::min(changed.top, y), std::max(changed.right, right), y + 1};
    }
    return changed.Empty() ? PixelRect{} : changed;
  }

  const Picture& background_;
  Picture canvas_, shown_;
  std::vector<PixelRect> touched_, ink_;
  std::vector<SDL_Rect> rects_;
};

void FeedSilence(void*, Uint8* stream, int length) { std::memset(stream, 0, static_cast<std::size_t>(length)); }

double CpuSeconds(long& wakeups) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  wakeups = usage.ru_nvcsw + usage.ru_nivcsw;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  double from_ms = 1000;
  double for_ms = 15000;
  const char* trace_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const auto value = i + 1 < argc ? Number(argv[i + 1]) : std::nullopt;
    if (option == "--scale" && value && *value >= 1 && *value <= 4) {
      scale = static_cast<int>(*value);
      ++i;
    } else if (option == "--from" && value && *value >= 0) {
      from_ms = *value;
      ++i;
    } else if (option == "--for" && value && *value > 0) {
      for_ms = *value;
      ++i;
    } else if (!trace_path && !option.starts_with("--")) {
      trace_path = argv[i];
    } else {
      trace_path = nullptr;
      break;
    }
  }
  std::ifstream trace(trace_path ? trace_path : "");
  if (!trace_path || !trace) {
    std::fprintf(stderr, "usage: battle_limit [--scale 1-4] [--from MS] [--for MS] TRACE (brennok-sim --trace output)\n");
    return 2;
  }
  const std::vector<Step> steps = ReadTrace(trace);
  if (steps.empty()) {
    std::fprintf(stderr, "battle_limit: the trace holds no battle\n");
    return 2;
  }
  // The window's own pixels sent as shared-memory images, as the game's are
  // (not an OpenGL texture, which under Xvfb is a software renderer).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "battle_limit: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = FeedSilence;
  const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (audio != 0) SDL_PauseAudioDevice(audio, 0);
  SDL_Window* window = SDL_CreateWindow("battle_limit", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kWidth * scale, kHeight * scale, 0);
  if (!window) {
    std::fprintf(stderr, "battle_limit: %s\n", SDL_GetError());
    return 1;
  }
  Scene scene(assets::Get("Form5", "background"));
  const Uint64 start = SDL_GetTicks64();
  std::optional<double> cpu_at_from;
  long wakeups_at_from = 0;
  bool closed = false;
  for (const Step& step : steps) {
    // Wait for the step's instant, handling events, and take the figures
    // when the measured window begins or ends before it.
    for (;;) {
      const double now = static_cast<double>(SDL_GetTicks64() - start);
      if (!cpu_at_from && now >= from_ms) cpu_at_from = CpuSeconds(wakeups_at_from);
      if (now >= from_ms + for_ms || now >= step.at) break;
      const double until = std::min(step.at, cpu_at_from ? from_ms + for_ms : from_ms);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, std::max(1, static_cast<int>(until - now)))) {
        do closed = closed || event.type == SDL_QUIT;
        while (SDL_PollEvent(&event));
        if (closed) break;
      }
    }
    if (closed || static_cast<double>(SDL_GetTicks64() - start) >= from_ms + for_ms) break;
    scene.Run(step);
    scene.Present(window, scale);
  }
  if (cpu_at_from) {
    long wakeups = 0;
    const double cpu = CpuSeconds(wakeups) - *cpu_at_from;
    const double seconds = (static_cast<double>(SDL_GetTicks64() - start) - from_ms) / 1000;
    std::printf("cpu %.4f wakeups %.1f\n", seconds > 0 ? cpu / seconds : 0.0,
                seconds > 0 ? static_cast<double>(wakeups - wakeups_at_from) / seconds : 0.0);
  }
  SDL_DestroyWindow(window);
  if (audio != 0) SDL_CloseAudioDevice(audio);
  SDL_Quit();
  return cpu_at_from ? 0 : 1;
}
