// A whole battle, played to the win on a late, busy loop with the pointer
// moving every millisecond or so across enemies that die and respawn, is
// recorded; its replay runs in the simulator to the program's end with no
// drift, and stays small.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "replay/StateReport.h"
#include "tests/replay/BusyRun.h"
#include "tests/replay/RestlessPlayer.h"
#include "tools/sim/Simulator.h"

namespace {

TEST(WholeBattleRecording, AWonBattleWithARestlessPointerReplaysWithNoDrift) {
  BusyRun run(11);
  RestlessPlayer player(run);
  run.Play(player, 900000000);
  ASSERT_TRUE(run.windows.Ended()) << "the program did not end";
  EXPECT_TRUE(player.Won()) << "BattleClock " << run.game.state.BattleClock << ", Wave " << run.game.state.Wave;
  const std::vector<StateItem> played = ReportState(run.game);

  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  EXPECT_EQ(simulator.RunScript(run.replay, errors), 0) << errors.str();
  EXPECT_EQ(errors.str(), "");
  EXPECT_NE(out.str().find("\"ended\":true"), std::string::npos) << "the replay did not reach the program's end";
  const std::vector<StateItem> replayed = ReportState(simulator.game());
  ASSERT_EQ(replayed.size(), played.size());
  for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(replayed[i].value, played[i].value) << played[i].name;

  // About six minutes with a pointer reporting up to a thousand times a
  // second (handlers that run long make it fewer):
  // the moves that changed nothing cost no line, and the rest stay under a
  // megabyte.
  EXPECT_GT(player.Moves(), 200000);
  EXPECT_LT(run.replay.size(), 1000000u);
  RecordProperty("replay_bytes", std::to_string(run.replay.size()));
  RecordProperty("pointer_moves", std::to_string(player.Moves()));
}

}  // namespace
