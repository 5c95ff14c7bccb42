// The battle clock (Timer7, 1 s) and the wave announcements (Timer8).
//
// The battle is scripted on BattleClock: voice lines, hint banners, the wave
// announcements, four holds that keep the clock still until the current
// wave's enemies are out of view, and after the fifth wave the rescue
// countdown that wins the battle when it runs out. Wave, which gates the
// enemies, takes the values 1, 3, 4 and 5: the second announced wave keeps
// Wave at 1.
//
// The clock tick's sixteen steps run in their fixed order, each against the
// values the steps before it left. The countdown is the caption of Label3: it
// is read as a number, lowered by 1 and written back as decimal text.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "assets/Pictures.h"
#include "battle/Captions.h"
#include "battle/Enemies.h"
#include "battle/Form5.h"

namespace rules {

namespace {

struct VoiceLine {
  double clock;
  const char* command;
};

// In the order the clock tests them.
constexpr std::array<VoiceLine, 4> kVoiceLines{{
    {55, "play ohman.wav"},
    {125, "play fu.wav"},
    {182, "play oi.wav"},
    {45, "play omg.wav"},
}};

enum class BoxChange { Keep, Show, Hide };

// At a clock value, the hint banner Form11 PictureN put into Picture3 (0: no
// new banner), and what becomes of the box.
struct HintBanner {
  double clock;
  int banner;
  BoxChange box;
};

constexpr std::array<HintBanner, 10> kHintBanners{{
    {-3, 1, BoxChange::Show},  // the keys A, D and Q
    {0, 2, BoxChange::Keep},   // the mouse is the sight; watch the clip
    {4, 3, BoxChange::Keep},   // hold out until the helicopter comes
    {7, 4, BoxChange::Show},   // kills earn money for weapons
    {10, 5, BoxChange::Show},  // E opens the shop
    {13, 0, BoxChange::Hide},
    {40, 6, BoxChange::Show},  // shop while no infected are near
    {44, 0, BoxChange::Hide},
    {50, 8, BoxChange::Show},  // loud sound drowns quiet sound
    {54, 0, BoxChange::Hide},
}};

// An enemy out of view: its X beyond `limit` on the side it comes from.
struct OutOfView {
  double GameState::*x;
  Side side;
  double limit;

  bool Holds(const GameState& s) const { return side == Side::Right ? s.*x > limit : s.*x < limit; }
};

// A field given a new value when a wave starts.
struct Placement {
  double GameState::*field;
  double value;
};

// A hold of the battle clock: at `clock` the clock stops until both enemies
// are out of view; then Wave takes its new value (the second wave is only
// announced: Wave stays 1), the wave's announcement comes, and the enemies
// are placed farther out for the wave.
struct WaveHold {
  double clock;
  std::array<OutOfView, 2> until;
  std::optional<double> wave;
  int announced;
  std::span<const Placement> placements;
};

constexpr OutOfView kThugAway{&GameState::ThugX, Side::Right, 1000};
constexpr OutOfView kBruteAway{&GameState::BruteX, Side::Right, 1100};
constexpr OutOfView kBruiserAway{&GameState::BruiserX, Side::Left, -100};
constexpr OutOfView kCrawlerAway{&GameState::CrawlerX, Side::Left, -100};

// The Thug and the Bruiser come back from farther out and the Bruiser walks faster.
constexpr Placement kSecondWave[] = {
    {&GameState::ThugX, 2500}, {&GameState::BruiserX, -1500}, {&GameState::BruiserSpeed, 11}};
constexpr Placement kThirdWave[] = {
    {&GameState::ThugX, 2500}, {&GameState::BruiserX, -1400}, {&GameState::CrawlerX, -1350}};
constexpr Placement kFourthWave[] = {
    {&GameState::ThugX, 2500}, {&GameState::BruiserX, -1500}, {&GameState::CrawlerX, -1500}, {&GameState::BruteX, 1600}};
constexpr Placement kFifthWave[] = {
    {&GameState::ThugX, 2500}, {&GameState::BruiserX, -1700}, {&GameState::CrawlerX, -1700}, {&GameState::BruteX, 1900}};

constexpr std::array<WaveHold, 4> kWaveHolds{{
    {40, {kThugAway, kBruiserAway}, std::nullopt, 2, kSecondWave},
    {70, {kThugAway, kBruiserAway}, 3, 3, kThirdWave},
    {120, {kCrawlerAway, kBruiserAway}, 4, 4, kFourthWave},
    {170, {kCrawlerAway, kBruteAway}, 5, 5, kFifthWave},
}};

// The banner of the rescue countdown, by the countdown before this tick's step.
constexpr double kRescueBannerShown = 110;
constexpr int kRescueBanner = 7;  // the helicopter is on its way
constexpr double kRescueBannerHidden = 107;

constexpr double kCountdownStartsAfter = 170;
constexpr double kHelicopterHeard = 113;
constexpr double kRescued = 1;

constexpr double kVideoIntervalMs = 4000;  // how long the video box stays up once the video plays
constexpr double kShortestIntervalMs = 1;

void PutBanner(PictureBox& banner_box, int banner) {
  banner_box.SetPicture(&assets::Get("Form11", "Picture" + std::to_string(banner)));
}

void VoiceLines(const GameState& s, media::MediaSystem& media) {
  for (const VoiceLine& line : kVoiceLines)
    if (s.BattleClock == line.clock) media.mciExecute(line.command);
}

void HintBannersByClock(const GameState& s, PictureBox& banner_box) {
  for (const HintBanner& hint : kHintBanners) {
    if (s.BattleClock != hint.clock) continue;
    if (hint.banner != 0) PutBanner(banner_box, hint.banner);
    if (hint.box == BoxChange::Show) banner_box.SetVisible(true);
    if (hint.box == BoxChange::Hide) banner_box.SetVisible(false);
  }
}

double Countdown(const Label& countdown) { return CaptionNumber(countdown.Caption()); }

void HintBannersByCountdown(const Label& countdown, PictureBox& banner_box) {
  if (Countdown(countdown) == kRescueBannerShown) {
    PutBanner(banner_box, kRescueBanner);
    banner_box.SetVisible(true);
  }
  if (Countdown(countdown) == kRescueBannerHidden) banner_box.SetVisible(false);
}

void CountdownStep(const GameState& s, Label& countdown, Image& backdrop) {
  if (s.BattleClock > kCountdownStartsAfter) {
    backdrop.SetVisible(true);
    countdown.SetVisible(true);
    countdown.SetCaption(WholeNumber(Countdown(countdown) - 1));
  }
}

// Shows the black video box; the announcer (Timer8) starts the announcement
// video of `wave` (1 to 5) when it next fires.
void AnnounceWave(GameState& s, PictureBox& video_box, Timer& announcer, int wave) {
  s.WaveBanner = wave;
  video_box.SetVisible(true);
  announcer.SetEnabled(true);
}

// The holds and the wave starts, steps 4 to 11, one hold after the other. At
// each hold the clock stops, and in every tick from then on the wave
// condition is tested again; the wave start lets the clock run on. A
// condition already met as the clock reaches the hold value starts the wave
// at once, and the clock never stops.
void HoldsAndWaves(GameState& s, PictureBox& video_box, Timer& announcer) {
  for (const WaveHold& hold : kWaveHolds) {
    if (s.BattleClock == hold.clock) s.ClockStep = 0;
    if (s.BattleClock == hold.clock && hold.until[0].Holds(s) && hold.until[1].Holds(s)) {
      if (hold.wave) s.Wave = *hold.wave;
      AnnounceWave(s, video_box, announcer, hold.announced);
      for (const Placement& placement : hold.placements) s.*placement.field = placement.value;
      s.ClockStep = 1;
    }
  }
}

}  // namespace

}  // namespace rules

// One second of the battle clock.
void Form5::Timer7_Timer() {
  state.BattleClock = state.BattleClock + state.ClockStep;
  rules::VoiceLines(state, services.media);
  if (state.BattleClock == 1) rules::AnnounceWave(state, Picture2, Timer8, 1);
  rules::HoldsAndWaves(state, Picture2, Timer8);
  rules::HintBannersByClock(state, Picture3);
  rules::HintBannersByCountdown(Label3, Picture3);
  rules::CountdownStep(state, Label3, Image1);
  if (rules::Countdown(Label3) == rules::kHelicopterHeard) services.media.mciExecute("play verti.mp3");
  if (rules::Countdown(Label3) <= rules::kRescued) {
    // The helicopter has come: the battle is won. The music plays on.
    state.EndingKind = 2;
    services.end_screen.Show();
    Timer7.SetEnabled(false);
  }
}

// The announcement step. The first time it fires after an announcement it
// starts that wave's video in the box; the next time, 4 s later, it hides the
// box and leaves its interval at 1 ms, so later videos start almost at once.
void Form5::Timer8_Timer() {
  if (state.WaveBanner == 0) {
    Timer8.SetInterval(rules::kShortestIntervalMs);
    Picture2.SetVisible(false);
    Timer8.SetEnabled(false);
  }
  for (int wave = 5; wave >= 1; --wave) {
    if (state.WaveBanner != wave) continue;
    MM.FileName = services.windows.AppPath() + "/Video/Waves/Wave" + std::to_string(wave) + ".wmv";
    MM.Command("open");
    MM.hWndDisplay = Picture2.hWnd();
    MM.Command("play");
    Timer8.SetInterval(rules::kVideoIntervalMs);
    state.WaveBanner = 0;
  }
}
