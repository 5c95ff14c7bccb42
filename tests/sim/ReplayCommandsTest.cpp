// What a replay needs of the script language: `expect` (drift checks), `skip`
// (ticks a late loop merged) and the `# build` header.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/BuildVersion.h"
#include "app/ScriptReader.h"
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

}  // namespace
