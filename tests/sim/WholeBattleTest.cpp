// A whole battle in virtual time, played by an automatic player that acts only
// through a player's inputs and reads the positions a player sees on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "battle/Form5.h"
#include "tools/sim/Simulator.h"

namespace {

std::string FormState(sim::Simulator& simulator, const char* name) {
  const FormSlotBase* slot = simulator.windows().FindSlot(name);
  return !slot->Loaded() ? "unloaded" : slot->Visible() ? "visible" : "hidden";
}

// An enemy as the automatic player sees it on the screen.
struct Target {
  const char* name;  // field prefix: "Brute", "Crawler", ...
  double width, height;  // where the pointer hurts it
  bool from_right;
  double contact;  // the distance from the player at which it wins
};

constexpr Target kTargets[] = {
    {"Brute", 140, 140, true, 42},
    {"Crawler", 100, 90, false, 81},
    {"Bruiser", 80, 120, false, 60},
    {"Thug", 80, 120, true, 60},
};

bool WaveOn(const char* name, double wave) {
  const std::string n = name;
  if (n == "Brute") return wave == 4 || wave == 5;
  if (n == "Crawler") return wave >= 3;
  if (n == "Bruiser") return wave != 4;
  return wave == 1 || wave == 5;
}

// Plays like a patient player: holds A (which keeps the clip from draining
// while the button is held), keeps the button down, points at the enemy that
// will reach him first, and buys the strongest pistol when he can afford it.
class AutomaticPlayer {
 public:
  explicit AutomaticPlayer(sim::Simulator& simulator) : sim_(simulator) {}

  // One input tick's worth of a player's decisions.
  void Act() {
    if (shopping_) {
      FinishShopping();
      return;
    }
    if (!bought_pistol_ && sim_.Field("Money") >= 160) {
      StartShopping();
      return;
    }
    const auto aim = Aim();
    if (!aim) return;
    sim_.Run("mouse move " + Number(aim->first) + " " + Number(aim->second));
    if (!holding_) {
      sim_.Run("key down A");
      sim_.Run("mouse down " + Number(aim->first) + " " + Number(aim->second));
      holding_ = true;
    }
  }

 private:
  static std::string Number(double value) { return std::to_string(std::lround(value)); }

  // The middle of the walking enemy on screen that is closest to contact.
  std::optional<std::pair<double, double>> Aim() {
    const double player = sim_.Field("PlayerX");
    const double wave = sim_.Field("Wave");
    std::optional<std::pair<double, double>> best;
    double best_distance = 1e9;
    for (const Target& target : kTargets) {
      const std::string n = target.name;
      if (!WaveOn(target.name, wave) || sim_.Field(n + "State") != 1) continue;
      const double x = sim_.Field(n + "X"), y = sim_.Field(n + "Y");
      const double middle = x + target.width / 2;
      if (middle < 5 || middle > 994) continue;
      const double distance = target.from_right ? x - (player + target.contact) : player - (x + target.contact);
      if (distance < best_distance) {
        best_distance = distance;
        best = std::make_pair(middle, y + target.height / 2);
      }
    }
    return best;
  }

  // Lets go of the battle screen and holds E: the next input tick opens the shop.
  void StartShopping() {
    if (holding_) {
      sim_.Run("mouse up 500 300");
      sim_.Run("key up A");
      holding_ = false;
    }
    sim_.Run("key down E");
    shopping_ = true;
  }

  // Buys the black pistol (refused while the money display still lags behind
  // the money) and closes the shop.
  void FinishShopping() {
    sim_.Run("key up E");
    sim_.Run("click Form9 Label10");
    sim_.Run("click Form9 Image1");
    bought_pistol_ = sim_.Field("WeaponDamage") == 40;
    shopping_ = false;
  }

  sim::Simulator& sim_;
  bool holding_ = false;
  bool shopping_ = false;
  bool bought_pistol_ = false;
};

TEST(WholeBattle, AnAutomaticPlayerHoldsOutUntilTheHelicopter) {
  std::ostringstream out;
  sim::Simulator simulator(out, false);
  simulator.Run("start battle");
  AutomaticPlayer player(simulator);
  double wave_seen = 1;
  while (simulator.game().Form5.Get() && FormState(simulator, "Form10") == "unloaded" &&
         simulator.NowMs() < 900000) {
    player.Act();
    simulator.Run("wait 15.625");
    wave_seen = std::max(wave_seen, simulator.Field("Wave"));
  }
  EXPECT_EQ(wave_seen, 5);
  ASSERT_EQ(FormState(simulator, "Form10"), "visible") << "the battle did not end";
  EXPECT_EQ(simulator.Field("EndingKind"), 2)
      << "lost at " << simulator.NowMs() << " ms in wave " << wave_seen << ", clock " << simulator.Field("BattleClock")
      << "; player " << simulator.Field("PlayerX") << ", Brute " << simulator.Field("BruteX") << ", Crawler "
      << simulator.Field("CrawlerX") << ", Bruiser " << simulator.Field("BruiserX") << ", Thug "
      << simulator.Field("ThugX") << ", damage " << simulator.Field("WeaponDamage");
  EXPECT_EQ(simulator.Field("BattleClock"), 320);
  RecordProperty("won_at_ms", std::to_string(simulator.NowMs()));
  RecordProperty("money_left", std::to_string(simulator.Field("Money")));
}

}  // namespace
