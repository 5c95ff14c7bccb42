/*
 * Builds the game's six form slots, each registered with the window system under its name and
 * given a factory that makes its form bound to this game; Start shows the first screen.
 */
#include "app/Game.h"

#include "battle/Form5.h"
#include "screens/Form1.h"
#include "screens/Form10.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form9.h"

template <typename T>
static auto Factory(Game& game) {
  // The factory captures the game by reference, so the game must outlive every call to it.
  return [&game] { return std::make_unique<T>(game); };
}

Game::Game(WindowSystem& windows_, media::MediaSystem& media_)
    : windows(windows_),
      media(media_),
      Form1(windows_, "Form1", Factory<::Form1>(*this)),
      Form2(windows_, "Form2", Factory<::Form2>(*this)),
      Form3(windows_, "Form3", Factory<::Form3>(*this)),
      Form5(windows_, "Form5", Factory<::Form5>(*this)),
      Form9(windows_, "Form9", Factory<::Form9>(*this)),
      Form10(windows_, "Form10", Factory<::Form10>(*this)) {}

// Screens close in the reverse order of their slots; the end screen first.
Game::~Game() = default;

void Game::Start() { Form1.Show(); }
