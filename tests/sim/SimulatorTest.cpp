// The simulator's script language: errors, dropped events, dump and trace.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/Simulator.h"

namespace {

struct ScriptRun {
  int status = 0;
  std::string out;
  std::string errors;
};

ScriptRun RunScript(const std::string& script, bool trace = false) {
  std::ostringstream out, errors;
  sim::Simulator simulator(out, trace);
  ScriptRun run;
  run.status = simulator.RunScript(script, errors);
  run.out = out.str();
  run.errors = errors.str();
  return run;
}

std::vector<nlohmann::json> Lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

struct BadScript {
  const char* name;
  const char* script;
  const char* error;
};

class BadScripts : public testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, StopWithTheLineAndTheReason) {
  const ScriptRun run = RunScript(GetParam().script);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, std::string(GetParam().error) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, BadScripts,
    testing::Values(
        BadScript{"NothingBeforeStart", "wait 10", "line 1: the script must begin with 'start battle' or 'start intro'"},
        BadScript{"SecondStart", "start battle\nstart battle", "line 2: the game has already started"},
        BadScript{"UnknownCommand", "# a comment\n\nstart battle\njump", "line 4: unknown command jump"},
        BadScript{"UnknownForm", "start battle\nmouse move Form99 1 2", "line 2: unknown form Form99"},
        BadScript{"UnknownControl", "start battle\nclick Form5 Label99", "line 2: unknown control Form5.Label99"},
        BadScript{"UnknownField", "start battle\nset Nothing 1", "line 2: unknown field Nothing"},
        BadScript{"BombsTakeWholeNumbers", "start battle\nset Bombs 1.5", "line 2: Bombs takes a whole number"},
        BadScript{"BadNumber", "start battle\nwait soon", "line 2: MS is not a number: soon"},
        BadScript{"UnknownTimer", "start battle\nticks Form5.Timer99 1", "line 2: unknown timer Form5.Timer99"},
        BadScript{"TimerOfUnloadedForm", "start battle\nticks Form9.Timer1 1", "line 2: Form9 is not loaded"},
        BadScript{"UnknownKey", "start battle\nkey down Z", "line 2: unknown key Z (A, D, Q or E)"},
        BadScript{"SnapOfUnloadedForm", "start battle\nsnap Form10 /tmp/x.png", "line 2: Form10 is not loaded"}),
    [](const testing::TestParamInfo<BadScript>& param) { return std::string(param.param.name); });

TEST(Simulator, DumpsTheBattleAsItStarts) {
  const ScriptRun run = RunScript("start battle\ndump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  const auto& dump = lines[0];
  EXPECT_EQ(dump["t"], 0);
  EXPECT_EQ(dump["state"]["PlayerX"], 420);
  EXPECT_EQ(dump["state"]["ClipBarStep"], 0.9);
  EXPECT_EQ(dump["state"]["Bombs"], 3);
  EXPECT_EQ(dump["state"]["FacingRight"], 0);
  EXPECT_EQ(dump["forms"]["Form5"], "visible");
  EXPECT_EQ(dump["forms"]["Form1"], "unloaded");
  EXPECT_EQ(dump["Form5"]["clip"], 509);
  EXPECT_EQ(dump["Form5"]["Label1"], "");
  EXPECT_EQ(dump["Form5"]["Label3"], "151");
  EXPECT_EQ(dump["Form5"]["visible"]["Label3"], false);
  EXPECT_TRUE(dump["Form5"]["Picture3"].is_null());
  EXPECT_EQ(dump["Form5"]["timers"]["Timer2"], nlohmann::json::parse("[true, 3]"));
  EXPECT_EQ(dump["Form5"]["timers"]["Timer4"], nlohmann::json::parse("[false, 2000]"));
  EXPECT_EQ(dump["media"], nlohmann::json::parse(R"(["play music.mp3"])"));
  EXPECT_FALSE(dump.contains("Form9"));
}

TEST(Simulator, TicksStopRightAfterTheNamedTimer) {
  // At 1000 ms the input tick (64th), the damage tick (10th) and the battle
  // clock (1st) fall due together; the input tick was created first.
  const ScriptRun run = RunScript("start battle\nticks Form5.Timer2 64\ndump\nwait 0\ndump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["t"], 1000);
  EXPECT_EQ(lines[0]["state"]["BattleClock"], -4);
  EXPECT_EQ(lines[1]["t"], 1000);
  EXPECT_EQ(lines[1]["state"]["BattleClock"], -3);
}

TEST(Simulator, DropsEventsForScreensThatAreNotThere) {
  const ScriptRun run = RunScript("start battle\nmouse move Form9 10 10\nclick Form9 Label10\nmove Form2 Picture3\n"
                            "set clip 100\ndump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Lines(run.out)[0]["Form5"]["clip"], 100);
}

TEST(Simulator, TracesEveryHandler) {
  const ScriptRun run = RunScript("start battle\nwait 16\n", /*trace=*/true);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::pair<double, std::string>> handlers;
  for (const auto& line : Lines(run.out))
    if (line.contains("handler")) handlers.emplace_back(line["t"].get<double>(), line["handler"].get<std::string>());
  ASSERT_GE(handlers.size(), 2u);
  EXPECT_EQ(handlers[0], std::make_pair(0.0, std::string("Form5.Form_Load")));
  EXPECT_EQ(handlers[1], std::make_pair(15.625, std::string("Form5.Timer2_Timer")));
}

}  // namespace
