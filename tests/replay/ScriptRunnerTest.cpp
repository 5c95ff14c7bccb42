// The script runner on the headless backend: what it asks of the backend
// (the pointer, the time); the state report its drift checks read, and how
// text that may reach a terminal is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "battle/Form5.h"
#include "game/HeadlessGame.h"
#include "platform/Form.h"
#include "platform/HeadlessBackend.h"
#include "platform/WindowSystem.h"
#include "replay/ScriptRunner.h"
#include "replay/StateReport.h"

namespace {

using Point = std::tuple<std::string, double, double>;

// The headless backend, keeping every place the script put the pointer and
// every instant it was asked to move to; with `late_micros`, it arrives that
// late, as a real loop on a busy machine does.
class WatchedBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void PointerAt(const Form& form, double x, double y) override { points.emplace_back(form.Name(), x, y); }
  void AdvanceTo(WindowSystem& windows, std::int64_t end_micros) override {
    ends.push_back(end_micros);
    HeadlessBackend::AdvanceTo(windows, end_micros + late_micros);
  }
  std::vector<Point> points;
  std::vector<std::int64_t> ends;
  std::int64_t late_micros = 0;
};

struct Runner : BasicHeadlessGame<WatchedBackend> {
  ScriptRunner runner{game, backend, "brennok-test"};
  std::string errors;

  int Run(const std::string& script) {
    std::ostringstream out;
    const int status = runner.RunScript(script, out);
    errors = out.str();
    return status;
  }
};

TEST(ScriptRunner, TellsTheBackendWhereEachMouseEventPutsThePointer) {
  Runner run;
  ASSERT_EQ(run.Run("start battle\nmouse move 10 20\nmouse down Form5 30.5 -40\nmouse up 31 -40\n"
                    "mouse move Form9 1 2\nclick Form10 Picture1\n"),  // neither is loaded: no pointer
            0)
      << run.errors;
  EXPECT_EQ(run.backend.points,
            (std::vector<Point>{{"Form5", 10, 20}, {"Form5", 30.5, -40}, {"Form5", 31, -40}}));

  // A click moves to the middle of the control, then presses and lets go there.
  run.backend.points.clear();
  ASSERT_EQ(run.Run("set Money 1000\nkey down E\nticks Form5.Timer2 1\nkey up E\nclick Form9 Label10\n"), 0)
      << run.errors;
  ASSERT_EQ(run.backend.points.size(), 3u);
  EXPECT_EQ(std::get<0>(run.backend.points[0]), "Form9");
  EXPECT_EQ(run.backend.points[1], run.backend.points[0]);
  EXPECT_EQ(run.backend.points[2], run.backend.points[0]);
}

// A wait counts from where the script's time stands (the end of the last
// wait, the due instant of the last tick), however late the backend arrived.
TEST(ScriptRunner, CountsWaitsFromTheScriptsOwnTime) {
  Runner run;
  run.backend.late_micros = 7000;
  ASSERT_EQ(run.Run("start battle\nwait 10\nwait 0.001\nticks Form5.Timer2 1\nwait 1.5\n"), 0) << run.errors;
  EXPECT_EQ(run.backend.ends, (std::vector<std::int64_t>{10000, 10001, 31250 + 1500}));
  EXPECT_EQ(run.runner.NowMs(), 32.75);
}

std::vector<std::string> Names(const std::vector<StateItem>& items) {
  std::vector<std::string> names;
  for (const StateItem& item : items) names.push_back(item.name);
  return names;
}

TEST(StateReport, NamesEverythingOnceInAFixedOrderAsWords) {
  Runner run;
  const std::vector<StateItem> before = ReportState(run.game);
  ASSERT_EQ(run.Run("start battle\nset Money 1000\nkey down E\nticks Form5.Timer2 1\n"), 0) << run.errors;
  const std::vector<StateItem> shopping = ReportState(run.game);
  EXPECT_EQ(Names(before), Names(shopping));
  const std::vector<std::string> names = Names(shopping);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (std::size_t i = 0; i < GameStateFields().size(); ++i) EXPECT_EQ(names[i], GameStateFields()[i].name);
  for (const auto& items : {before, shopping})
    for (const StateItem& item : items) {
      EXPECT_FALSE(item.value.empty()) << item.name;
      EXPECT_EQ(item.value.find_first_of(" \t\r\n"), std::string::npos) << item.name << " " << item.value;
    }
}

TEST(StateReport, WritesTheBattleAsItStarts) {
  Runner run;
  ASSERT_EQ(run.Run("start battle\n"), 0) << run.errors;
  run.game.Form5->Label1.SetCaption("1 2\"\\");
  std::map<std::string, std::string> report;
  for (const StateItem& item : ReportState(run.game)) report[item.name] = item.value;
  const std::map<std::string, std::string> expected = {
      {"PlayerX", "420"}, {"ClipBarStep", "0.9"}, {"Bombs", "3"}, {"FacingRight", "0"},
      {"clip", "509"}, {"Form5", "visible"}, {"Form1", "unloaded"}, {"Form5.Label3", "hidden"},
      {"Form5.Label3.Caption", "\"151\""}, {"Form5.Label1.Caption", "\"1\\x202\\x22\\x5c\""},
      {"Form5.Picture3.Picture", "none"}, {"Form5.Timer2.Enabled", "true"}, {"Form5.Timer2.Interval", "3"},
      {"Form5.Timer4.Enabled", "false"}, {"Form5.Timer4.Interval", "2000"}, {"Form9.Label10", "none"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(report[name], value) << name;
}

TEST(StateReport, WritesNumbersInTheirShortestPlainDigits) {
  const std::pair<double, const char*> cases[] = {
      {420, "420"}, {-540.5, "-540.5"}, {0.9, "0.9"}, {1e9, "1000000000"}, {0.1 + 0.2, "0.30000000000000004"}, {1e300, "1e+300"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(ShortestNumber(number), text) << text;
}

TEST(Printable, WritesEveryByteOfWhatIsNotPrintableAsHex) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ASCII, from space to ~", "plain ASCII, from space to ~"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},  // C0
      {"a\x7f", "a\\x7f"},                         // DEL
      {"\x9d" "2;T\x9c", "\\x9d2;T\\x9c"},          // C1 bytes alone
      {"\xc2\x85\xc2\x9b", "\\xc2\\x85\\xc2\\x9b"},   // C1 written in UTF-8
      {"\xc2\xa0Деньги 😀", "\xc2\xa0Деньги 😀"},    // from U+00A0 on: printable
      {"a\xe2\x80\xae" "b", "a\\xe2\\x80\\xaeb"},       // U+202E, right-to-left override
      {"\xe2\x80\xaa\xe2\x80\xac", "\\xe2\\x80\\xaa\\xe2\\x80\\xac"},
      {"\xe2\x80\x8e\xe2\x80\x8f", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f"},  // U+200E, U+200F
      {"\xe2\x81\xa6\xe2\x81\xa9", "\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},  // U+2066, U+2069
      {"\xd8\x9c", "\\xd8\\x9c"},                  // U+061C, Arabic letter mark
      {"\xe2\x80\xad\xe2\x81\xa5", "\\xe2\\x80\\xad\xe2\x81\xa5"},  // U+202D is one, U+2065 is not
      // Bytes that are not well-formed UTF-8, each on its own.
      {"\x80x", "\\x80x"},
      {"\xc0\x80", "\\xc0\\x80"},                  // overlong
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x82", "\\xe2\\x82"},                  // cut short at the end
      {"\xe2\x82" "A", "\\xe2\\x82" "A"},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(Printable(text), written) << written;
  EXPECT_EQ(Printable("a \"b\\", " \"\\"), "a\\x20\\x22b\\x5c");
}

TEST(StateReport, WritesCaptionsAsPrintableWords) {
  Runner run;
  ASSERT_EQ(run.Run("start battle\n"), 0) << run.errors;
  run.game.Form5->Label1.SetCaption("1\xc2\x85 \xe2\x80\xae" "2");
  const std::vector<StateItem> report = ReportState(run.game);
  const auto caption =
      std::find_if(report.begin(), report.end(), [](const StateItem& item) { return item.name == "Form5.Label1.Caption"; });
  ASSERT_NE(caption, report.end());
  EXPECT_EQ(caption->value, "\"1\\xc2\\x85\\x20\\xe2\\x80\\xae2\"");
}

}  // namespace
