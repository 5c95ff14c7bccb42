#include "game/Game.h"

#include "battle/Form5.h"
#include "screens/Form1.h"
#include "screens/Form10.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form9.h"

// A screen around the battle, built with the set of all screens.
template <typename T>
static auto ScreenFactory(const GameScreens& screens) {
  return [&screens] { return std::make_unique<T>(screens); };
}

Game::Game(WindowSystem& windows_, media::MediaSystem& media_)
    : windows(windows_),
      media(media_),
      Form1(windows_, "Form1", ScreenFactory<::Form1>(screens_)),
      Form2(windows_, "Form2", ScreenFactory<::Form2>(screens_)),
      Form3(windows_, "Form3", ScreenFactory<::Form3>(screens_)),
      Form5(windows_, "Form5",
            [this] {
              return std::make_unique<::Form5>(BattleServices{windows, media, state, blit_observer, Form9, Form10});
            }),
      Form9(windows_, "Form9", ScreenFactory<::Form9>(screens_)),
      Form10(windows_, "Form10", ScreenFactory<::Form10>(screens_)),
      screens_{windows_, media_, state, Form1, Form2, Form3, Form5, Form9, Form10} {
  // P pauses the game and lets it go on, also while it stands; the game's
  // rules never see the key.
  windows.SetKeyCommand(
      kPauseKey, [&windows = windows] { windows.SetPaused(!windows.Paused()); }, WindowSystem::WhilePaused::kAnswered);
}

// Screens close in the reverse order of their slots; the end screen first.
Game::~Game() = default;

void Game::Start() { Form1.Show(); }
