// A battle on the headless backend for the frame tick's tests: the battle
// screen shown at virtual time 0, and every sprite pair drawn on its canvas
// written down through the game's blit observer.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "battle/Form5.h"
#include "game/HeadlessGame.h"

// One MaskedBlit: the pair's names ("Form7.Picture12") and the rounded corner.
struct Blit {
  std::string mask;
  std::string sprite;
  int x = 0;
  int y = 0;
  bool operator==(const Blit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Blit& b) {
  return out << "{" << b.mask << ", " << b.sprite << ", " << b.x << ", " << b.y << "}";
}

// Which figure a pair shows, from the sheets' numbering.
inline std::string FigureOf(const Blit& blit) {
  const std::string_view name = blit.sprite;
  if (name.starts_with("Form8.")) return "Brute";
  const int number = std::stoi(std::string(name.substr(name.find("Picture") + 7)));
  if (name.starts_with("Form7.")) {
    if (number <= 12) return "Thug";
    if (number <= 22) return "Bruiser";
    return "Crawler";
  }
  if (number <= 28) return "Player";
  if (number <= 30) return "Bomb";
  return "Fire";
}

class BattleTest : public ::testing::Test, protected HeadlessGame {
 protected:
  BattleTest() {
    game.Form5.Show();
    game.blit_observer = [this](std::string_view mask, std::string_view sprite, int x, int y) {
      blits.push_back({std::string(mask), std::string(sprite), x, y});
    };
  }

  Form5& form() { return *game.Form5.Get(); }
  GameState& state() { return game.state; }

  // Runs one frame tick and returns what it drew.
  std::vector<Blit> Tick() {
    blits.clear();
    form().Timer1_Timer();
    return blits;
  }

  // What one frame tick drew of one figure.
  std::vector<Blit> TickFigure(const std::string& figure) {
    std::vector<Blit> drawn;
    for (const Blit& blit : Tick()) {
      if (FigureOf(blit) == figure) drawn.push_back(blit);
    }
    return drawn;
  }

  std::vector<Blit> blits;
};
