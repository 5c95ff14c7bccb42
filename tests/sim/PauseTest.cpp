// Pause in the middle of a battle: ten seconds of standing still change
// nothing of the game; afterwards it runs exactly as if there had been none.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/sim/Simulator.h"

namespace {

// Walking right, firing at whatever comes, for four seconds.
constexpr const char* kBattleStart = R"(start battle
key down D
mouse down 700 300
wait 4000
mouse move 300 320
wait 1234.5
)";

TEST(PauseTest, ABattlePausedForTenSecondsGoesOnAsIfNoTimeHadPassed) {
  std::ostringstream plain_out, paused_out, errors;
  sim::Simulator plain(plain_out, true), paused(paused_out, true);
  ASSERT_EQ(plain.RunScript(kBattleStart, errors), 0) << errors.str();
  ASSERT_EQ(paused.RunScript(kBattleStart, errors), 0) << errors.str();

  paused.windows().DispatchKeyPress('P');
  paused.backend().AdvanceBy(paused.windows(), 10000000);
  // Nothing moves meanwhile, whatever the player does with the mouse.
  Form& battle = *paused.game().Form5.GetForm();
  paused.windows().DispatchMouse(battle, MouseAction::Move, 0, 100, 100);
  paused.windows().DispatchMouse(battle, MouseAction::Down, 2, 100, 100);
  paused.Run("dump");
  plain.Run("dump");
  EXPECT_EQ(paused.NowMs(), plain.NowMs());
  paused.windows().DispatchKeyPress('P');

  for (sim::Simulator* simulator : {&plain, &paused})
    ASSERT_EQ(simulator->RunScript("wait 9000\ndump\nmouse up 300 320\nwait 3000\ndump", errors), 0) << errors.str();
  EXPECT_EQ(paused_out.str(), plain_out.str());
  EXPECT_GT(plain.NowMs(), 17000);
}

}  // namespace
