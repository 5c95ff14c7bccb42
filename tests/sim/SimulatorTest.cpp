// The simulator's script language: errors, dropped events, dump and trace.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "media/RecordingMedia.h"

#include "replay/ScriptReader.h"
#include "tools/sim/Simulator.h"

namespace {

using namespace std::string_literals;

struct ScriptRun {
  // Exit status and the two output streams of one run; the tests expect status 0 for a script that
  // ran, 1 when the script could not be read and 2 for a script error.
  int status = 0;
  std::string out;
  std::string errors;
};

// Runs `script` as brennok-sim runs a file.
ScriptRun RunScript(const std::string& script, bool trace = false) {
  // Output and errors go to separate streams so that a test can check that error text never lands
  // among the JSON output lines.
  std::ostringstream out, errors;
  sim::Simulator simulator(out, trace);
  ScriptReader reader = ScriptReader::FromText(script);
  ScriptRun run;
  run.status = simulator.RunScript(reader, errors);
  run.out = out.str();
  run.errors = errors.str();
  return run;
}

// Parses each output line as its own JSON document; a line that is not valid JSON makes
// nlohmann::json::parse throw, so any stray text in the output fails the test. Empty output gives
// an empty vector.
std::vector<nlohmann::json> Lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// `name` becomes the test's name suffix, so it must be a valid test-name identifier; `error` is
// the exact expected message without its line end, which the test adds.
struct BadScript {
  const char* name;
  std::string script;
  const char* error;
};

class BadScripts : public testing::TestWithParam<BadScript> {};

// Every bad script must end with status 2 and exactly one error line, however far the script got.
TEST_P(BadScripts, StopWithTheLineAndTheReason) {
  const ScriptRun run = RunScript(GetParam().script);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, std::string(GetParam().error) + "\n");
}

// One character over the limit. The expected messages quote 16384, so they assume that is
// kMaxLineLength.
const std::string kTooLong(ScriptReader::kMaxLineLength + 1, '#');

// Line numbers count comments and blank lines, and an end of script is reported one line past the
// last one. Cut-off lines are refused before their command is parsed, so a cut number is never
// taken as complete. Bytes that are not printable are escaped (\x89) or reported as control
// characters. Wait is 0 to 3600000 ms with inf and nan rejected as non-numbers; ticks are whole
// numbers from 0 to 1000000; fields are within ±1e9, except Bombs, which keeps the 32-bit int
// range.
INSTANTIATE_TEST_SUITE_P(
    Simulator, BadScripts,
    testing::Values(
        BadScript{"NothingBeforeStart", "wait 10\n", "line 1: the script must begin with 'start battle' or 'start intro'"},
        BadScript{"SecondStart", "start battle\nstart battle\n", "line 2: the game has already started"},
        BadScript{"UnknownCommand", "# a comment\n\nstart battle\njump\n", "line 4: unknown command jump"},
        BadScript{"UnknownForm", "start battle\nmouse move Form99 1 2\n", "line 2: unknown form Form99"},
        BadScript{"UnknownControl", "start battle\nclick Form5 Label99\n", "line 2: unknown control Form5.Label99"},
        BadScript{"UnknownField", "start battle\nset Nothing 1\n", "line 2: unknown field Nothing"},
        BadScript{"BombsTakeWholeNumbers", "start battle\nset Bombs 1.5\n", "line 2: Bombs takes a whole number"},
        BadScript{"BadNumber", "start battle\nwait soon\n", "line 2: MS is not a number: soon"},
        BadScript{"UnknownTimer", "start battle\nticks Form5.Timer99 1\n", "line 2: unknown timer Form5.Timer99"},
        BadScript{"TimerOfUnloadedForm", "start battle\nticks Form9.Timer1 1\n", "line 2: Form9 is not loaded"},
        BadScript{"UnknownKey", "start battle\nkey down Z\n", "line 2: unknown key Z (A, D, Q or E)"},
        BadScript{"CloseOfUnknownForm", "start battle\nclose Form99\n", "line 2: unknown form Form99"},
        BadScript{"CloseWithoutForm", "start battle\nclose\n", "line 2: usage: close FORM"},
        // Files that are empty, cut short or not a script at all.
        BadScript{"Empty", "", "line 1: the script ends before 'start battle' or 'start intro'"},
        BadScript{"OnlyComments", "# recorded by brennok\n\n", "line 3: the script ends before 'start battle' or 'start intro'"},
        BadScript{"CutInTheMiddleOfALine", "start battle\nwait 12", "line 2: the script breaks off in this line (it has no line end)"},
        BadScript{"CutInTheFirstLine", "start bat", "line 1: the script breaks off in this line (it has no line end)"},
        BadScript{"CutInAnExpect", "start battle\nexpect PlayerX 42",  // not a drift: the number is cut short
                  "line 2: the script breaks off in this line (it has no line end)"},
        BadScript{"CutInASkip", "start battle\nskip Form5.Timer2 1", "line 2: the script breaks off in this line (it has no line end)"},
        BadScript{"BinaryWithNoLineEnd", "\x7f" "ELF\x02\x01\x01", "line 1: the script breaks off in this line (it has no line end)"},
        BadScript{"WideCharacters", "\xff\xfes\0t\0a\0r\0t\0\n\0"s, "line 1: the line holds the control character 0x00"},
        BadScript{"MangledNumber", "start battle\nwait 15.6.25\n", "line 2: MS is not a number: 15.6.25"},
        BadScript{"Garbage", "start battle\n\x89PNG\r\n\x1a\n", "line 2: unknown command \\x89PNG"},
        BadScript{"ControlCharacter", "start battle\n\x1a\n", "line 2: the line holds the control character 0x1a"},
        BadScript{"NulByte", "start battle\nwait \0 1\n"s, "line 2: the line holds the control character 0x00"},
        BadScript{"Delete", "start battle\ndump\x7f\n", "line 2: the line holds the control character 0x7f"},
        BadScript{"TooLongLine", "start battle\n" + kTooLong + "\n", "line 2: the line is longer than 16384 characters"},
        BadScript{"TooLongLastLine", "start battle\n" + kTooLong, "line 2: the line is longer than 16384 characters"},
        // Numbers outside their ranges.
        BadScript{"NegativeWait", "start battle\nwait -1\n", "line 2: MS must be from 0 to 3600000: -1"},
        BadScript{"WaitBeyondAnHour", "start battle\nwait 3600000.5\n", "line 2: MS must be from 0 to 3600000: 3600000.5"},
        BadScript{"EndlessWait", "start intro\nwait 1e12\n", "line 2: MS must be from 0 to 3600000: 1e12"},
        BadScript{"HugeWait", "start battle\nwait 4e15\n", "line 2: MS must be from 0 to 3600000: 4e15"},
        BadScript{"InfiniteWait", "start battle\nwait inf\n", "line 2: MS is not a number: inf"},
        BadScript{"NotANumberWait", "start battle\nwait nan\n", "line 2: MS is not a number: nan"},
        BadScript{"TooManyTicks", "start battle\nticks Form5.Timer2 1000001\n", "line 2: N must be from 0 to 1000000: 1000001"},
        BadScript{"TicksBeyondLongLong", "start battle\nticks Form5.Timer2 99999999999999999999\n",
                  "line 2: N must be from 0 to 1000000: 99999999999999999999"},
        BadScript{"NegativeTicks", "start battle\nticks Form5.Timer2 -1\n", "line 2: N must be from 0 to 1000000: -1"},
        BadScript{"FractionalTicks", "start battle\nticks Form5.Timer2 1.5\n", "line 2: N is not a whole number: 1.5"},
        BadScript{"FieldTooLarge", "start battle\nset PlayerX 1000000001\n",
                  "line 2: PlayerX must be from -1000000000 to 1000000000: 1000000001"},
        BadScript{"FieldTooSmall", "start battle\nset Money -1e300\n",
                  "line 2: Money must be from -1000000000 to 1000000000: -1e300"},
        BadScript{"BombsBeyondTheirCount", "start battle\nset Bombs 2147483648\n",
                  "line 2: Bombs must be from -2147483648 to 2147483647: 2147483648"},
        BadScript{"BombsBelowTheirCount", "start battle\nset Bombs -2147483649\n",
                  "line 2: Bombs must be from -2147483648 to 2147483647: -2147483649"},
        BadScript{"ClipTooWide", "start battle\nset clip 2147483600\n",
                  "line 2: W must be from -1000000000 to 1000000000: 2147483600"},
        BadScript{"PointFarOff", "start battle\nmouse move 1e7 10\n", "line 2: X must be from -1000000 to 1000000: 1e7"}),
    [](const testing::TestParamInfo<BadScript>& param) { return std::string(param.param.name); });

// Lines before the bad one have run and written their output.
TEST(Simulator, AnErrorComesAfterTheOutputOfTheLinesBeforeIt) {
  const ScriptRun run = RunScript("start battle\ndump\nwait 12");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Lines(run.out).size(), 1u);
}

TEST(Simulator, AScriptHeldInMemoryNeedsNoLastLineEnd) {
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  // The string overload runs a final line that has no line end, unlike a reader over the same
  // text, which refuses it.
  EXPECT_EQ(simulator.RunScript("start battle\nset Money 7\ndump", errors), 0) << errors.str();
  EXPECT_EQ(Lines(out.str()).at(0)["state"]["Money"], 7);
  // A fresh simulator; the empty script still fails with 2 because it never starts a game.
  sim::Simulator empty(out, false);
  EXPECT_EQ(empty.RunScript("", errors), 2);
}

TEST(Simulator, TakesLinesUpToTheLimitAndCarriageReturns) {
  const std::string longest(ScriptReader::kMaxLineLength, '#');
  // The comment line is exactly at the limit. The CRLF line ends must be accepted, and Bombs and
  // clip are set to the ends of their allowed ranges.
  const ScriptRun run = RunScript(longest + "\nstart battle\r\nset Bombs 2147483647\r\nset clip -1e9\r\ndump\r\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto dump = Lines(run.out).at(0);
  EXPECT_EQ(dump["state"]["Bombs"], 2147483647);
  EXPECT_EQ(dump["Form5"]["clip"], -1e9);
}

TEST(Simulator, DumpsTheBattleAsItStarts) {
  const ScriptRun run = RunScript("start battle\ndump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  const auto& dump = lines[0];
  // The script has not advanced time, so the dump is taken at t 0.
  EXPECT_EQ(dump["t"], 0);
  EXPECT_EQ(dump["state"]["PlayerX"], 420);
  EXPECT_EQ(dump["state"]["ClipBarStep"], 0.9);
  EXPECT_EQ(dump["state"]["Bombs"], 3);
  EXPECT_EQ(dump["state"]["FacingRight"], 0);
  EXPECT_EQ(dump["forms"]["Form5"], "visible");
  // Unloaded forms still appear in "forms", but only loaded ones get their own object (compare
  // Form9 below).
  EXPECT_EQ(dump["forms"]["Form1"], "unloaded");
  EXPECT_EQ(dump["Form5"]["clip"], 509);
  EXPECT_EQ(dump["Form5"]["Label1"], "");
  EXPECT_EQ(dump["Form5"]["Label3"], "151");
  EXPECT_EQ(dump["Form5"]["visible"]["Label3"], false);
  EXPECT_TRUE(dump["Form5"]["Picture3"].is_null());
  // Each timer is dumped as [enabled, interval].
  EXPECT_EQ(dump["Form5"]["timers"]["Timer2"], nlohmann::json::parse("[true, 3]"));
  EXPECT_EQ(dump["Form5"]["timers"]["Timer4"], nlohmann::json::parse("[false, 2000]"));
  EXPECT_EQ(dump["media"], nlohmann::json::parse(R"(["play music.mp3"])"));
  EXPECT_FALSE(dump.contains("Form9"));
}

TEST(Simulator, TicksStopRightAfterTheNamedTimer) {
  // At 1000 ms the input tick (64th), the damage tick (10th) and the battle
  // clock (1st) fall due together; the input tick was created first.
  const ScriptRun run = RunScript("start battle\nticks Form5.Timer2 64\ndump\nwait 0\ndump\n");
  // Timer2 ticks every 15.625 ms, so its 64th tick lands at 1000 ms. The first dump sees the clock
  // before its own tick at that instant, and "wait 0" runs the handlers still due then, moving it
  // from -4 to -3.
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["t"], 1000);
  EXPECT_EQ(lines[0]["state"]["BattleClock"], -4);
  EXPECT_EQ(lines[1]["t"], 1000);
  EXPECT_EQ(lines[1]["state"]["BattleClock"], -3);
}

TEST(Simulator, DropsEventsForScreensThatAreNotThere) {
  // Events aimed at the unloaded Form9 and Form2 are dropped without an error, and the later set
  // still applies.
  const ScriptRun run = RunScript("start battle\nmouse move Form9 10 10\nclick Form9 Label10\nmove Form2 Picture3\n"
                            "set clip 100\ndump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Lines(run.out)[0]["Form5"]["clip"], 100);
}

TEST(Simulator, TracesEveryHandler) {
  // With trace on, the output also holds non-handler lines, so the loop keeps only those with a
  // "handler" key. The second handler time, 15.625, is one Timer2 interval.
  const ScriptRun run = RunScript("start battle\nwait 16\n", /*trace=*/true);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::pair<double, std::string>> handlers;
  for (const auto& line : Lines(run.out))
    if (line.contains("handler")) handlers.emplace_back(line["t"].get<double>(), line["handler"].get<std::string>());
  ASSERT_GE(handlers.size(), 2u);
  EXPECT_EQ(handlers[0], std::make_pair(0.0, std::string("Form5.Form_Load")));
  EXPECT_EQ(handlers[1], std::make_pair(15.625, std::string("Form5.Timer2_Timer")));
}

// The program ends: one "ended" line with the instant it ended, and nothing
// after it runs, not even a line that could not.
struct Ending {
  // `ended_at` is the virtual time in ms expected on the "ended" line.
  const char* name;
  const char* script;
  double ended_at;
};

class Endings : public testing::TestWithParam<Ending> {};

TEST_P(Endings, WriteOneLineAndReadNoFurther) {
  // The dump, wait and unknown command "jump" added after each ending must neither run nor raise
  // an error; this shows reading stops at the end.
  const ScriptRun run = RunScript(std::string(GetParam().script) + "dump\nwait 100\njump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const auto lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  // The last line must be exactly {"t", "ended"}, with no other keys.
  EXPECT_EQ(lines.back(), (nlohmann::json{{"t", GetParam().ended_at}, {"ended", true}}));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].contains("ended")) << lines[i];
}

// The ending times are the sums of the script's waits: 500 + 500 for the menu, 20 for the battle
// frame and 0 for the intro. In the loss case, ThugX 420 puts the Thug on the player's starting
// PlayerX.
INSTANTIATE_TEST_SUITE_P(
    Simulator, Endings,
    testing::Values(
        Ending{"MenuExit", "start intro\nwait 500\nclick Form1 Picture2\nwait 500\nclick Form2 Picture4\n", 1000},
        Ending{"BattleFrameClosed", "start battle\nwait 20\nclose Form5\n", 20},
        Ending{"IntroFrameClosed", "start intro\nclose Form1\n", 0},
        // The end screen's click, after a loss.
        Ending{"EndScreenClick", "start battle\nset ThugX 420\nwait 1000\nclick Form10 Picture1\n", 1000}),
    [](const testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

TEST(Simulator, ClosingTheShopsFrameHidesItAndTheBattleGoesOn) {
  // E held across one input tick opens the shop, Form9. A second close of the hidden Form9 and a
  // close of the unloaded Form10 must be accepted without error.
  const ScriptRun run = RunScript("start battle\nset Money 1000\nkey down E\nticks Form5.Timer2 1\nkey up E\n"
                                  "dump\nclose Form9\ndump\nclose Form9\nclose Form10\nwait 100\ndump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["forms"]["Form9"], "visible");
  EXPECT_EQ(lines[1]["forms"]["Form9"], "hidden");
  EXPECT_EQ(lines[2]["forms"]["Form5"], "visible");
  // 15.625 ms from the single tick plus the 100 ms wait.
  EXPECT_EQ(lines[2]["t"], 115.625);
}

// The button went down on the battle screen, then the pointer moves over the
// shop: the battle screen sees the point in its own coordinates. The shop's
// client area lies 76 pixels right of and 19 below the battle screen's.
TEST(Simulator, AMouseCapturedByTheBattleScreenMovesOverTheShop) {
  const ScriptRun run = RunScript(
      "start battle\nset Wave 1\nset ThugX 600\nset ThugY 150\nmouse down 5 300\nkey down E\n"
      "ticks Form5.Timer2 1\nkey up E\ndump\n"
      "mouse move Form9 560 160\ndump\n"    // (636, 179) on the battle screen: over the Thug
      "mouse move Form9 10 160\ndump\n");   // (86, 179): far left of the player
  // Facing follows the pointer's battle-screen x relative to PlayerX 420: 636 is right of it and
  // 86 is left.
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["forms"]["Form9"], "visible");
  EXPECT_EQ(lines[0]["state"]["MouseHeld"], 1);
  EXPECT_EQ(lines[1]["state"]["ThugHovered"], 1);
  EXPECT_EQ(lines[1]["state"]["FacingRight"], 1);
  EXPECT_EQ(lines[2]["state"]["ThugHovered"], 0);
  EXPECT_EQ(lines[2]["state"]["FacingRight"], 0);
}

TEST(Simulator, BuyingBombsStopsAtTheLargestCount) {
  // Bombs starts one below the 32-bit maximum, and Money is ample for more than one, so the
  // purchase has to stop at 2147483647 and not wrap.
  const ScriptRun run = RunScript("start battle\nset Money 100000\nset Bombs 2147483646\nwait 200\nkey down E\n"
                                  "ticks Form5.Timer2 1\nkey up E\nclick Form9 Label13\ndump\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto dump = Lines(run.out).at(0);
  EXPECT_EQ(dump["state"]["Bombs"], 2147483647);
  // Money still drops, so the purchase went through up to the cap.
  EXPECT_LT(dump["state"]["Money"].get<double>(), 100000);
  EXPECT_EQ(dump["Form9"]["Label13"], false);
}

// The menu's backdrop video starts again every 19 s, for as long as nobody
// chooses: what a dump holds stays bounded, and says what it left out.
TEST(Simulator, MediaBetweenTwoDumpsAreBounded) {
  // Clicking Picture2 on Form1 leaves the menu's video repeating; 24 waits of an hour each pile up
  // far more media calls than are kept.
  std::string script = "start intro\nclick Form1 Picture2\n";
  for (int hour = 0; hour < 24; ++hour) script += "wait 3600000\n";
  script += "dump\nwait 19000\ndump\n";
  const ScriptRun run = RunScript(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  // The first dump holds exactly kMaxKeptCalls entries and counts the rest in "media_dropped".
  EXPECT_EQ(lines[0]["media"].size(), media::RecordingMedia::kMaxKeptCalls);
  EXPECT_GT(lines[0]["media_dropped"].get<std::uint64_t>(), 0u);
  // The count starts over after each dump: 19000 ms later there are new calls but none dropped.
  EXPECT_FALSE(lines[1].contains("media_dropped"));
  EXPECT_FALSE(lines[1]["media"].empty());
}

// A script read from a file descriptor: what cannot be read is exit status 1,
// and one that never ends a line stops at the line limit.
TEST(ScriptFiles, AFolderCannotBeRead) {
  // Opening a directory read-only succeeds; only the read fails, with EISDIR.
  const int fd = ::open("/", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ScriptReader reader = ScriptReader::FromDescriptor("/", fd);
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  // A read failure is status 1, reported with the program name and the source name, and writes no
  // output.
  EXPECT_EQ(simulator.RunScript(reader, errors), 1);
  ::close(fd);
  EXPECT_EQ(errors.str(), "brennok-sim: cannot read /: " + std::string(std::strerror(EISDIR)) + "\n");
  EXPECT_EQ(out.str(), "");
}

TEST(ScriptFiles, AnEndlessLineStopsAtTheLimit) {
  // /dev/zero yields NUL bytes endlessly and never a line end. The reader must give up at the
  // length limit; the expected error is the length message, not the control-character one.
  const int fd = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ScriptReader reader = ScriptReader::FromDescriptor("/dev/zero", fd);
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  EXPECT_EQ(simulator.RunScript(reader, errors), 2);
  ::close(fd);
  EXPECT_EQ(errors.str(), "line 1: the line is longer than 16384 characters\n");
}

// A regular file is read again from its start, no further than the first
// reading went, however it grew since.
TEST(ScriptFiles, AFileIsReadAgainAsFarAsItWasRead) {
  // mkdtemp replaces the XXXXXX in place, so `folder` holds the real path afterwards.
  char folder[] = "/tmp/brennok-script.XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/script";
  const auto append = [&path](const char* text) {
    // O_APPEND so that the second call grows the file after the reader has opened it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_EQ(::write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
    ::close(fd);
  };
  append("start battle\nwait 16\n");
  std::string error;
  std::optional<ScriptReader> reader = ScriptReader::OpenFile(path, error);
  ASSERT_TRUE(reader) << error;
  EXPECT_TRUE(reader->Rewindable());
  // Peek must not consume: the lines read next still begin with "start battle".
  EXPECT_EQ(reader->Peek(5), "start");
  const auto all_lines = [&reader] {
    std::vector<std::string> lines;
    std::string line;
    while (reader->Next(line) == ScriptReader::Result::kLine) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> first = {"start battle", "wait 16"};
  EXPECT_EQ(all_lines(), first);
  const std::uint64_t read = reader->Offset();
  // 21 = 13 bytes of "start battle\n" plus 8 of "wait 16\n".
  EXPECT_EQ(read, 21u);
  append("dump\n");
  // Rewinding to the earlier offset rereads only those 21 bytes, so the appended "dump" stays
  // unseen.
  reader->Rewind(read);
  EXPECT_EQ(all_lines(), first);
  // kWhole rereads up to the file's current end, which now includes "dump".
  reader->Rewind(ScriptReader::kWhole);
  EXPECT_EQ(all_lines(), (std::vector<std::string>{"start battle", "wait 16", "dump"}));
  // Destroying the reader before unlink and rmdir so that it no longer holds the file.
  reader.reset();
  ::unlink(path.c_str());
  ::rmdir(folder);
}

// A script file must be a regular file; anything else is refused at once,
// without waiting on it (a named pipe with no writer).
TEST(ScriptFiles, OnlyARegularFileOpens) {
  char folder[] = "/tmp/brennok-script.XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each path is paired with the exact error text OpenFile must report. A missing file gives the
  // system's ENOENT text; the other paths exist and are refused by their kind.
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "a named pipe, not a regular file"},
      {"/dev/zero", "a character device, not a regular file"},
      {folder, "a folder, not a regular file"},
      {std::string(folder) + "/missing", std::strerror(ENOENT)},
  };
  for (const auto& [path, reason] : cases) {
    std::string error;
    // OpenFile signals failure with an empty optional and puts the reason in `error`.
    EXPECT_FALSE(ScriptReader::OpenFile(path, error)) << path;
    EXPECT_EQ(error, reason) << path;
  }
  ::unlink(fifo.c_str());
  ::rmdir(folder);
}

// Lines are whole however the reads cut the script.
TEST(ScriptFiles, ReadsLinesAcrossEveryCut) {
  const std::string script = "start battle\n# " + std::string(100, 'x') + "\nwait 16\ndump\n";
  // Piece sizes 1 to 7 split the script at every offset, and the 102-character comment line spans
  // many reads.
  for (std::size_t piece = 1; piece <= 7; ++piece) {
    auto rest = std::make_shared<std::string_view>(script);
    ScriptReader reader(
        "pieces",
        [rest, piece](char* buffer, std::size_t size, std::uint64_t, std::string&) -> long {
          // Each read returns at most `piece` bytes and 0 once the text is used up; the offset
          // argument is ignored, and `rest` is shared so the state survives between calls.
          const std::size_t n = std::min({size, piece, rest->size()});
          std::copy_n(rest->data(), n, buffer);
          rest->remove_prefix(n);
          return static_cast<long>(n);
        },
        false);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line) == ScriptReader::Result::kLine) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"start battle", "# " + std::string(100, 'x'), "wait 16", "dump"}))
        << "pieces of " << piece;
  }
}

TEST(ScriptFiles, AReadErrorAfterSomeLinesIsStatusOne) {
  int reads = 0;
  ScriptReader reader(
      "flaky",
      [&reads](char* buffer, std::size_t size, std::uint64_t, std::string& error) -> long {
        // The first read delivers the whole text; every later one fails with -1 and the message in
        // `error`.
        if (++reads > 1) {
          error = "Input/output error";
          return -1;
        }
        const std::string_view text = "start battle\ndump\n";
        const std::size_t n = std::min(size, text.size());
        std::copy_n(text.data(), n, buffer);
        return static_cast<long>(n);
      },
      false);
  std::ostringstream out, errors;
  sim::Simulator simulator(out, false);
  // A failed read after some lines is still status 1, not 2.
  EXPECT_EQ(simulator.RunScript(reader, errors), 1);
  EXPECT_EQ(errors.str(), "brennok-sim: cannot read flaky: Input/output error\n");
  // The dump read before the failure has already written its line.
  EXPECT_EQ(Lines(out.str()).size(), 1u);
}

}  // namespace
