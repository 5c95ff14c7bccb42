// Watching a replay with jumps (app/WatchJumps.h) on SDL's window-less
// driver, with the real media: after every jump, forward and back, into a
// wave video, a sound in the middle of its play, the shop open and the end
// screen, the game's state and what its windows show equal those of a
// headless run of the same replay that never jumped, stopped at that instant.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/WatchJumps.h"
#include "game/BuildVersion.h"
#include "game/Game.h"
#include "game/HeadlessGame.h"
#include "platform/Form.h"
#include "platform/FormPainter.h"
#include "platform/FormSlot.h"
#include "platform/ScriptDriver.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlReplay.h"
#include "platform/sdl/SdlWatchBackend.h"
#include "replay/ScriptReader.h"
#include "replay/ScriptRunner.h"
#include "replay/StateReport.h"
#include "tests/replay/ExpectedReplay.h"
#include "tests/replay/RestlessPlayer.h"

namespace {

// What the game shows at an instant: its state report and the picture of
// each visible window.
struct Seen {
  std::vector<std::string> state;
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> windows;
};

Seen Look(Game& game) {
  Seen seen;
  for (const StateItem& item : ReportState(game)) seen.state.push_back(item.name + " " + item.value);
  FormPainter painter;
  for (const FormSlotBase* slot : game.windows.Slots()) {
    const Form* form = slot->GetForm();
    if (!form || !form->Visible()) continue;
    const int width = form->Layout().client_width, height = form->Layout().client_height;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    painter.Paint(*form, PixelTarget{pixels.data(), width, height, width}, {0, 0, width, height});
    seen.windows.emplace_back(form->Name(), std::move(pixels));
  }
  return seen;
}

// The headless game driven as a watched replay drives it, looking at it at
// `stop_at` (before the timers due then fire) and ending there; meanwhile it
// notes the instants worth jumping to.
class HeadlessWatch : public ScriptDriver {
 public:
  HeadlessWatch(HeadlessGame& headless, std::int64_t stop_at) : headless_(headless), stop_at_(stop_at) {}

  void SetKey(int virtual_key, bool down) override { headless_.backend.SetKey(virtual_key, down); }
  const Timer* Step(WindowSystem& windows, std::int64_t limit_micros) override {
    const std::int64_t due = windows.NextDueMicros();
    if (due <= limit_micros && Arrived(windows, due)) return nullptr;
    const Timer* fired = headless_.backend.Step(windows, limit_micros);
    if (fired) Note();
    return fired;
  }
  void AdvanceTo(WindowSystem& windows, std::int64_t end_micros) override {
    while (Step(windows, end_micros)) {
    }
    if (!Arrived(windows, end_micros)) headless_.backend.AdvanceTo(windows, end_micros);
  }

  std::optional<Seen> seen;
  // The first instants of a wave video's play, of a sound's, of the shop
  // shown and of the end screen shown.
  std::optional<std::int64_t> video, sound, shop, end_screen;

 private:
  bool Arrived(WindowSystem& windows, std::int64_t micros) {
    if (seen || micros < stop_at_) return false;
    headless_.backend.Clock().MoveTo(stop_at_);
    seen = Look(headless_.game);
    windows.End();
    return true;
  }
  void Note() {
    const std::int64_t now = headless_.backend.NowMicros();
    for (const std::string& call : headless_.media.TakeCalls()) {
      if (!video && call.starts_with("video Form5.MM play")) video = now;
      if (!sound && call.starts_with("play ")) sound = now;
    }
    if (!shop && headless_.windows.FindSlot("Form9")->Visible()) shop = now;
    if (!end_screen && headless_.windows.FindSlot("Form10")->Visible()) end_screen = now;
  }

  HeadlessGame& headless_;
  const std::int64_t stop_at_;
};

// Runs the replay headless up to `stop_at`.
void RunHeadless(const std::string& path, HeadlessWatch& watch, HeadlessGame& headless) {
  std::string error;
  std::optional<ScriptReader> script = ScriptReader::OpenFile(path, error);
  ASSERT_TRUE(script) << error;
  ScriptRunner runner(headless.game, watch, "test");
  std::ostringstream errors;
  runner.RunScript(*script, errors);
  EXPECT_EQ(errors.str(), "");
}

TEST(WatchJumpTest, AfterEveryJumpTheGameIsWhereAnUninterruptedRunIs) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  const std::string path = testing::TempDir() + "/whole-battle.replay";
  std::ofstream(path) << WholeBattleReplay();

  HeadlessGame probe_game;
  HeadlessWatch probe(probe_game, std::numeric_limits<std::int64_t>::max());
  RunHeadless(path, probe, probe_game);
  ASSERT_TRUE(probe.video && probe.sound && probe.shop && probe.end_screen);

  struct Case {
    const char* what;
    std::int64_t at;
    const char* window;  // one that shows then
  };
  const std::vector<Case> cases = {
      {"into a wave video", *probe.video + 1500000, "Form5"},
      {"forward to the end screen", *probe.end_screen + 1000000, "Form10"},
      {"back to the shop open", *probe.shop + 1, "Form9"},
      {"back into a sound", *probe.sound + 700000, nullptr},
      {"back to the start", 0, nullptr},
  };

  SdlWatchBackend viewer;
  ASSERT_TRUE(viewer.Ready());
  viewer.SetProgramFolder(BRENNOK_MEDIA_DIR);
  std::vector<std::pair<std::int64_t, Seen>> arrivals;
  viewer.AskJump({SdlWatchBackend::Jump::Kind::kTo, cases[0].at});
  WatchOptions options{path, BRENNOK_MEDIA_DIR, 100, false, [&](Game& game, std::int64_t micros) {
                         arrivals.emplace_back(micros, Look(game));
                         if (arrivals.size() < cases.size()) {
                           viewer.AskJump({SdlWatchBackend::Jump::Kind::kTo, cases[arrivals.size()].at});
                         } else {
                           game.windows.End();
                         }
                       }};
  std::ostringstream errors;
  EXPECT_EQ(WatchWithJumps(viewer, options, errors), 0) << errors.str();
  EXPECT_EQ(errors.str(), "");
  ASSERT_EQ(arrivals.size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(arrivals[i].first, c.at);
    HeadlessGame headless;
    HeadlessWatch watch(headless, c.at);
    RunHeadless(path, watch, headless);
    ASSERT_TRUE(watch.seen);
    const Seen& jumped = arrivals[i].second;
    EXPECT_EQ(jumped.state, watch.seen->state);
    ASSERT_EQ(jumped.windows.size(), watch.seen->windows.size());
    bool shown = c.window == nullptr;
    for (std::size_t w = 0; w < jumped.windows.size(); ++w) {
      EXPECT_EQ(jumped.windows[w].first, watch.seen->windows[w].first);
      EXPECT_TRUE(jumped.windows[w].second == watch.seen->windows[w].second)
          << jumped.windows[w].first << " shows another picture";
      shown = shown || jumped.windows[w].first == c.window;
    }
    EXPECT_TRUE(shown) << c.window << " is not shown";
  }
}

// A replay of another build warns once, however often the viewer jumps.
TEST(WatchJumpTest, TheReplaysWarningIsSaidOnce) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  const std::string replay = ExpectedReplay({"start battle", "wait 300", "wait 300"}, "# build 0.0.1-elsewhere\n");
  const std::string path = testing::TempDir() + "/other-build.replay";
  std::ofstream(path) << replay;

  SdlWatchBackend viewer;
  ASSERT_TRUE(viewer.Ready());
  int jumps = 0;
  viewer.AskJump({SdlWatchBackend::Jump::Kind::kTo, 400000});
  WatchOptions options{path, {}, 100, true, [&](Game& game, std::int64_t) {
                         if (++jumps < 3) {
                           viewer.AskJump({SdlWatchBackend::Jump::Kind::kBack});
                         } else {
                           game.windows.End();
                         }
                       }};
  std::ostringstream errors;
  EXPECT_EQ(WatchWithJumps(viewer, options, errors), 0);
  EXPECT_EQ(jumps, 3);
  EXPECT_EQ(errors.str(), "brennok: this replay was recorded by build 0.0.1-elsewhere, this is build " +
                              std::string(BuildVersion()) + ": it may drift\n");
}

// The jump keys' instants: 5 s back and forward, the start, tenths of the
// length, an instant asked for; never before the start or past the end.
TEST(WatchJumpTest, JumpKeysLeadWithinTheReplay) {
  using Kind = SdlWatchBackend::Jump::Kind;
  const struct {
    SdlWatchBackend::Jump jump;
    std::int64_t now, expected;
  } cases[] = {
      {{Kind::kBack}, 12000000, 7000000},      {{Kind::kBack}, 3000000, 0},
      {{Kind::kForward}, 12000000, 17000000},  {{Kind::kForward}, 358000000, 360000000},
      {{Kind::kStart}, 200000000, 0},          {{Kind::kTenth, 1}, 0, 36000000},
      {{Kind::kTenth, 9}, 350000000, 324000000}, {{Kind::kTo, 400000000}, 0, 360000000},
  };
  for (const auto& c : cases) EXPECT_EQ(SdlReplay::JumpTarget(c.jump, c.now, 360000000), c.expected) << c.now;
}

}  // namespace
