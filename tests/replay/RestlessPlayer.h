// RestlessPlayer: a whole battle played to the win, for the tests that need
// a long recorded run (BusyRun.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "battle/Enemies.h"
#include "tests/replay/BusyRun.h"

// Plays like a patient player with a restless hand: the pointer wobbles
// around the middle of the enemy that will reach him first and is never
// still; he holds A (walking keeps the clip from draining while the button
// is held) and the button, buys the black pistol once he can, and clicks
// the end screen a few seconds after the battle.
class RestlessPlayer : public BusyRun::Player {
 public:
  explicit RestlessPlayer(BusyRun& run) : run_(run) {}

  std::int64_t NextMoment() const override { return next_; }

  void Act() override {
    const std::int64_t now = run_.backend.NowMicros();
    // About a thousand pointer reports a second, unevenly.
    next_ = now + 700 + run_.Draw(now) % 600;
    if (Visible("Form1")) {
      if (now > 2000000) run_.Click("Form1", "Picture2");
    } else if (Visible("Form2")) {
      if (now > 3000000) run_.Click("Form2", "Picture3");
    } else if (Visible("Form10")) {
      if (!ended_at_) ended_at_ = now;
      Wobble("Form10", 500, 200, now);
      if (now - ended_at_ > 3000000) run_.Click("Form10", "Picture1");
    } else if (shopping_) {
      FinishShopping();
    } else if (Visible("Form5")) {
      Fight(now);
    }
  }

  bool Won() const { return run_.game.state.EndingKind == 2; }
  int Moves() const { return moves_; }

 private:
  bool Visible(const char* form) const { return run_.windows.FindSlot(form)->Visible(); }

  void Wobble(const std::string& form, double x, double y, std::int64_t now) {
    const double t = static_cast<double>(now) / 1e6;
    run_.Mouse(form, MouseAction::Move, std::round(x + 14 * std::sin(t * 9.1)), std::round(y + 9 * std::cos(t * 7.3)));
    ++moves_;
  }

  void Fight(std::int64_t now) {
    const GameState& s = run_.game.state;
    if (!bought_pistol_ && s.Money >= 160) {
      if (holding_) {
        run_.Mouse("Form5", MouseAction::Up, 500, 300);
        run_.backend.SetKey('A', false);
        holding_ = false;
      }
      run_.backend.SetKey('E', true);  // the next input tick opens the shop
      shopping_ = true;
      return;
    }
    double best_x = 500, best_y = 60, best_distance = std::numeric_limits<double>::max();
    for (const rules::Enemy& enemy : rules::kEnemies) {
      if (!enemy.WalksIn(s.Wave) || s.*enemy.state != 1) continue;
      const double middle = s.*enemy.x + enemy.hover_width / 2;
      if (middle < 5 || middle > 994) continue;
      const double distance = enemy.comes_from == rules::Side::Right ? s.*enemy.x - (s.PlayerX + enemy.reach)
                                                                   : s.PlayerX - (s.*enemy.x + enemy.reach);
      if (distance < best_distance) {
        best_distance = distance;
        best_x = middle;
        best_y = s.*enemy.y + enemy.hover_height / 2;
      }
    }
    Wobble("Form5", best_x, best_y, now);
    if (!holding_) {
      run_.backend.SetKey('A', true);
      run_.Mouse("Form5", MouseAction::Down, best_x, best_y);
      holding_ = true;
    }
  }

  // The shop is open (or opens at the next input tick): buy, then close it.
  void FinishShopping() {
    if (!Visible("Form9")) return;
    run_.backend.SetKey('E', false);
    run_.Click("Form9", "Label10");
    run_.Click("Form9", "Image1");
    bought_pistol_ = run_.game.state.WeaponDamage == 40;
    shopping_ = false;
  }

  BusyRun& run_;
  std::int64_t next_ = 0;
  std::int64_t ended_at_ = 0;
  bool holding_ = false;
  bool shopping_ = false;
  bool bought_pistol_ = false;
  int moves_ = 0;
};

// The replay of a whole won battle of about six minutes, with the shop, the
// wave videos and the end screen.
inline std::string WholeBattleReplay() {
  BusyRun run(11);
  RestlessPlayer player(run);
  run.Play(player, 900000000);
  return run.replay;
}
