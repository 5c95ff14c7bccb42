// What a replay needs of the script language: `expect` (drift checks), `skip`
// (ticks a late loop merged) and the `# build` header; and what a replay may
// not do: hold anything the recorder does not write, let game time pass with
// no `expect`, run before it is checked whole, or steer the terminal through
// the messages that echo it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/BuildVersion.h"
#include "replay/ScriptReader.h"
#include "replay/ScriptRunner.h"
#include "tools/sim/Simulator.h"

namespace {

struct Case {
  const char* name;
  std::string script;
  int status;
  std::string errors;
};

class ReplayLines : public testing::TestWithParam<Case> {};

TEST_P(ReplayLines, RunOrStopWithTheirStatusAndMessage) {
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  ScriptReader reader = ScriptReader::FromText(GetParam().script);
  EXPECT_EQ(simulator.RunScript(reader, errors), GetParam().status);
  EXPECT_EQ(errors.str(), GetParam().errors);
}

const std::string kWarning = "brennok-sim: this replay was recorded by build other, this is build " +
                             std::string(BuildVersion()) + ": it may drift\n";

INSTANTIATE_TEST_SUITE_P(
    Simulator, ReplayLines,
    testing::Values(
        // expect: compares with the state report, numbers as numbers.
        Case{"ExpectHolds",
             "start battle\nexpect PlayerX 420 Bombs 3 clip 509 Form5 visible Form9 unloaded "
             "Form5.Label3.Caption \"151\" Form5.Picture3.Picture none Form9.Label10 none\n",
             0, ""},
        Case{"NumbersAreComparedAsNumbers",
             "start battle\nexpect PlayerX 420.0 PlayerX 4.2e2 ClipBarStep 0.90 Bombs 3.0 BruteHovered -0\n", 0, ""},
        Case{"DriftInTheFirstField", "start battle\nexpect PlayerX 421 Bombs 3\n", 3,
             "line 2: drift: PlayerX is 420, the recording says 421\n"},
        Case{"DriftInALaterField", "start battle\nwait 100\nexpect PlayerX 420 Bombs 3 clip 508.5 Bombs 2\n", 3,
             "line 3: drift: clip is 509, the recording says 508.5\n"},
        Case{"DriftInAFormsStatus", "start battle\nexpect Form9 visible\n", 3,
             "line 2: drift: Form9 is unloaded, the recording says visible\n"},
        Case{"ANumberIsNotAWord", "start battle\nexpect clip none\n", 3,
             "line 2: drift: clip is 509, the recording says none\n"},
        Case{"ACaptionIsNotANumber", "start battle\nexpect Form5.Label3.Caption 151\n", 3,
             "line 2: drift: Form5.Label3.Caption is \"151\", the recording says 151\n"},
        Case{"NothingRunsAfterADrift", "start battle\nexpect Money 1\njump\n", 3,
             "line 2: drift: Money is 0, the recording says 1\n"},
        Case{"UnknownFieldComesBeforeAnyDrift", "start battle\nexpect PlayerX 1 Nothing 2\n", 2,
             "line 2: unknown field Nothing\n"},
        Case{"ExpectWithoutValue", "start battle\nexpect PlayerX\n", 2,
             "line 2: usage: expect FIELD VALUE [FIELD VALUE ...]\n"},
        Case{"ExpectWithAnOddWord", "start battle\nexpect PlayerX 420 Bombs\n", 2,
             "line 2: usage: expect FIELD VALUE [FIELD VALUE ...]\n"},
        Case{"ExpectAlone", "start battle\nexpect\n", 2, "line 2: usage: expect FIELD VALUE [FIELD VALUE ...]\n"},
        // skip: the battle clock (Timer7, every 1000 ms) misses its ticks at
        // 1000 and 2000 ms and keeps its phase: it fires at 3000 and 4000.
        Case{"SkippedTicksDoNotFireAndThePhaseIsKept",
             "start battle\nexpect BattleClock -4\nskip Form5.Timer7 2\nwait 2999\nexpect BattleClock -4\n"
             "wait 1\nexpect BattleClock -3\nwait 999\nexpect BattleClock -3\nwait 1\nexpect BattleClock -2\n",
             0, ""},
        Case{"SkipOfAStoppedTimer", "start battle\nskip Form5.Timer4 1\n", 3,
             "line 2: drift: Form5.Timer4 is not running, the recording says it is\n"},
        Case{"SkipOnAScreenNotLoaded", "start battle\nskip Form9.Timer1 1\n", 3,
             "line 2: drift: Form9.Timer1 is not running, the recording says it is\n"},
        Case{"SkipOfAnUnknownTimer", "start battle\nskip Form5.Timer99 1\n", 2, "line 2: unknown timer Form5.Timer99\n"},
        Case{"SkipWithoutTheForm", "start battle\nskip Timer7 1\n", 2,
             "line 2: skip takes FORM.TIMER, e.g. Form5.Timer2\n"},
        Case{"SkipNothing", "start battle\nskip Form5.Timer7 0\n", 2, "line 2: N must be from 1 to 1000000: 0\n"},
        Case{"SkipTooMany", "start battle\nskip Form5.Timer7 1000001\n", 2,
             "line 2: N must be from 1 to 1000000: 1000001\n"},
        Case{"SkipPartOfATick", "start battle\nskip Form5.Timer7 1.5\n", 2, "line 2: N is not a whole number: 1.5\n"},
        // The build that recorded the replay.
        Case{"SameBuild", "# build " + std::string(BuildVersion()) + "\nstart battle\n", 0, ""},
        Case{"AnotherBuildWarnsOnce", "# brennok replay\n# build other\n# build another\nstart battle\nwait 10\n", 0,
             kWarning},
        Case{"OnlyTheFirstBuildLineCounts", "# build " + std::string(BuildVersion()) + "\n# build other\nstart battle\n",
             0, ""},
        Case{"ABuildLineAfterStartIsAComment", "start battle\n# build other\n", 0, ""},
        Case{"AnotherBuildThatDrifts", "# build other\nstart battle\nexpect Bombs 4\n", 3,
             kWarning + "line 3: drift: Bombs is 3, the recording says 4\n"}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// A replay given as one (brennok --replay, brennok-sim --replay), or a file
// that begins with the recorder's header. `ran` says whether any of it ran.
struct ReplayCase {
  const char* name;
  std::string replay;
  int status;
  std::string errors;
  bool ran;
};

class Replays : public testing::TestWithParam<ReplayCase> {};

TEST_P(Replays, HoldOnlyWhatTheRecorderWritesAndAreCheckedBeforeTheyRun) {
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  ScriptReader reader = ScriptReader::FromText(GetParam().replay);
  const bool header = GetParam().replay.starts_with(ScriptRunner::kReplayHeader);
  EXPECT_EQ(header ? simulator.RunScript(reader, errors) : simulator.RunReplay(reader, errors), GetParam().status);
  EXPECT_EQ(errors.str(), GetParam().errors);
  const bool ran = simulator.game().Form5.Loaded() || simulator.game().Form1.Loaded();
  EXPECT_EQ(ran, GetParam().ran);
}

const std::string kOnlyReplayCommands = "a replay holds only start, wait, ticks, skip, key, mouse, close and expect, not ";
const std::string kNoExpect = "more than 2000 ms of game time would pass without an expect line\n";

INSTANTIATE_TEST_SUITE_P(
    Simulator, Replays,
    testing::Values(
        ReplayCase{"EverythingTheRecorderWrites",
                   "# brennok replay: this run\n# build other\n\nstart battle\nwait 999.999\nticks Form5.Timer7 1\n"
                   "skip Form5.Timer7 1\nkey down A\nmouse move 600 300\nmouse down 600 300\nmouse up 600 300\n"
                   "key up A\nexpect BattleClock -3\nwait 1500\nexpect BattleClock -3\nclose Form5\n",
                   0, kWarning, true},
        // Developer commands, refused before anything runs.
        ReplayCase{"Set", "start battle\nwait 10\nset Money 100000\n", 2, "line 3: " + kOnlyReplayCommands + "set\n",
                   false},
        ReplayCase{"Dump", "start battle\ndump\n", 2, "line 2: " + kOnlyReplayCommands + "dump\n", false},
        ReplayCase{"Snap", "start battle\nsnap Form5 /home/me/.bashrc\n", 2, "line 2: " + kOnlyReplayCommands + "snap\n",
                   false},
        ReplayCase{"Click", "start intro\nclick Form1 Picture2\n", 2, "line 2: " + kOnlyReplayCommands + "click\n",
                   false},
        ReplayCase{"Move", "start intro\nmove Form1 Picture2\n", 2, "line 2: " + kOnlyReplayCommands + "move\n", false},
        ReplayCase{"UnknownWord", "start battle\njump\n", 2, "line 2: " + kOnlyReplayCommands + "jump\n", false},
        ReplayCase{"TheHeaderMakesAFileAReplay", "# brennok replay: this run\nstart battle\nset Bombs 99\n", 2,
                   "line 3: " + kOnlyReplayCommands + "set\n", false},
        // Whatever fails the check fails before the first line runs.
        ReplayCase{"ALateBadNumber", "start battle\nexpect Bombs 3\nwait 100\nmouse move 1e9 0\n", 2,
                   "line 4: X must be from -1000000 to 1000000: 1e9\n", false},
        ReplayCase{"ALateUnknownField", "start battle\nwait 100\nexpect PlayerX 420 Nothing 1\n", 2,
                   "line 3: unknown field Nothing\n", false},
        ReplayCase{"ALateUnknownForm", "start battle\nwait 100\nclose Form99\n", 2, "line 3: unknown form Form99\n",
                   false},
        ReplayCase{"ASecondStart", "start battle\nwait 100\nstart intro\n", 2, "line 3: the game has already started\n",
                   false},
        ReplayCase{"CutOff", "start battle\nwait 100\nwait 1", 2,
                   "line 3: the script breaks off in this line (it has no line end)\n", false},
        ReplayCase{"Empty", "", 2, "line 1: the script ends before 'start battle' or 'start intro'\n", false},
        // Game time without an expect line: at most 2 s, from the start or
        // from the last expect.
        ReplayCase{"StandstillWaitsFromTheStart", "start battle\nwait 1000\nwait 1000\nwait 0.001\n", 2,
                   "line 4: " + kNoExpect, false},
        ReplayCase{"OneLongWait", "start battle\nexpect Bombs 3\nwait 3600000\n", 2, "line 3: " + kNoExpect, false},
        ReplayCase{"StandstillWaitsAfterAnExpect",
                   "start battle\nwait 2000\nexpect Bombs 3\nwait 1999.999\nwait 0.001\nexpect Bombs 3\n"
                   "wait 2000\nwait 1\nexpect Bombs 3\n",
                   2, "line 8: " + kNoExpect, false},
        ReplayCase{"EachExpectAllowsTwoSeconds",
                   "start battle\nwait 2000\nexpect Bombs 3\nwait 2000\nexpect Bombs 3\nwait 2000\n", 0, "", true},
        // A ticks line whose timer does not come: it waits no further than
        // the bound, then stops the run.
        ReplayCase{"TicksOfAStoppedTimer", "start battle\nwait 1500\nticks Form5.Timer4 1\n", 2, "line 3: " + kNoExpect,
                   true},
        ReplayCase{"TicksWithinTheBound", "start battle\nwait 1500\nticks Form5.Timer7 1\nexpect BattleClock -2\n", 0,
                   "", true},
        // Messages write what came from the file as \xHH where it is not
        // printable: C1 controls raw or in UTF-8, bidirectional controls.
        ReplayCase{"ATitleInTheBuildLine", "# build \x9d" "2;TITLE\x9c\nstart battle\n", 0,
                   "brennok-sim: this replay was recorded by build \\x9d2;TITLE\\x9c, this is build " +
                       std::string(BuildVersion()) + ": it may drift\n",
                   true},
        ReplayCase{"ATitleInUtf8", "# build \xc2\x9d" "2;T\xc2\x9c\nstart battle\n", 0,
                   "brennok-sim: this replay was recorded by build \\xc2\\x9d2;T\\xc2\\x9c, this is build " +
                       std::string(BuildVersion()) + ": it may drift\n",
                   true},
        ReplayCase{"ADriftValueTurnedAround", "start battle\nexpect PlayerX \xe2\x80\xae" "024\n", 3,
                   "line 2: drift: PlayerX is 420, the recording says \\xe2\\x80\\xae024\n", true},
        ReplayCase{"AnUnknownWordInAnotherScript", "start battle\nexpect Игрок\xe2\x81\xa6 1\n", 2,
                   "line 2: unknown field Игрок\\xe2\\x81\\xa6\n", false}),
    [](const testing::TestParamInfo<ReplayCase>& param) { return std::string(param.param.name); });

// A replay read from a file is checked up to its end before it runs; a file
// that does not end (it grows as it is read) is refused at the bound.
TEST(ReplayFiles, AFileThatNeverEndsIsRefusedAtTheBound) {
  const std::string comment = "#" + std::string(ScriptReader::kMaxLineLength - 1, 'x') + "\n";
  const std::string start = "start battle\n";
  ScriptReader endless(
      "endless",
      [&](char* buffer, std::size_t size, std::uint64_t offset, std::string&) -> long {
        const std::string& text = offset < start.size() ? start : comment;
        const std::size_t at = offset < start.size() ? offset : (offset - start.size()) % comment.size();
        const std::size_t n = std::min(size, text.size() - at);
        std::copy_n(text.data() + at, n, buffer);
        return static_cast<long>(n);
      },
      true);
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  EXPECT_EQ(simulator.RunReplay(endless, errors), 2);
  const std::uint64_t lines = 1 + (ScriptRunner::kMaxReplayBytes - start.size()) / comment.size() + 1;
  EXPECT_EQ(errors.str(), "line " + std::to_string(lines) + ": the replay goes on past 256 MiB, longer than any recording\n");
  EXPECT_FALSE(simulator.game().Form5.Loaded());
}

// A replay's lines are read twice, checked then run: a file that cannot be
// read again (a pipe) is refused at once.
TEST(ReplayFiles, APipeCannotHoldAReplay) {
  const std::string text = std::string(ScriptRunner::kReplayHeader) + "\nstart battle\n";
  ScriptReader piped(
      "standard input",
      [&](char* buffer, std::size_t size, std::uint64_t offset, std::string&) -> long {
        const std::size_t n = std::min<std::size_t>(size, text.size() - std::min<std::size_t>(offset, text.size()));
        std::copy_n(text.data() + offset, n, buffer);
        return static_cast<long>(n);
      },
      false);
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  EXPECT_EQ(simulator.RunScript(piped, errors), 1);
  EXPECT_EQ(errors.str(),
            "brennok-sim: cannot read standard input: a replay is checked whole before it runs, so it must be a "
            "file, not a pipe\n");
  EXPECT_FALSE(simulator.game().Form5.Loaded());
}

}  // namespace
