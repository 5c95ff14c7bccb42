// A dump line and an expect line write the same state report: every value a
// replay's expect line may name stands in the dump, in its JSON form.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "replay/StateReport.h"
#include "tools/sim/Simulator.h"

namespace {

// The expect word of a dump's value: numbers as the report writes them,
// true and false as `visible` and `hidden` (or as themselves for a timer's
// Enabled), null as `none`, a caption in double quotes with its spaces,
// quotes and backslashes escaped.
std::string WordOf(const nlohmann::json& value, const std::string& name) {
  if (value.is_null()) return "none";
  if (value.is_number()) return ShortestNumber(value.get<double>());
  if (value.is_boolean()) {
    if (name.ends_with(".Enabled")) return value.get<bool>() ? "true" : "false";
    return value.get<bool>() ? "visible" : "hidden";
  }
  if (name.ends_with(".Caption")) return "\"" + Printable(value.get<std::string>(), " \"\\") + "\"";
  return value.get<std::string>();
}

// Where the dump holds the value an expect line names.
nlohmann::json DumpValue(const nlohmann::json& dump, const std::string& name) {
  const std::string form = name.substr(0, name.find('.'));
  const std::string rest = name.find('.') == std::string::npos ? "" : name.substr(name.find('.') + 1);
  if (name == "clip") return dump["Form5"]["clip"];
  if (dump["forms"].contains(name)) return dump["forms"][name];
  if (form == "Form9") return dump["Form9"][rest];
  if (form != "Form5") return dump["state"].value(name, nlohmann::json("missing from the dump"));
  if (rest.ends_with(".Caption")) return dump["Form5"][rest.substr(0, rest.find('.'))];
  if (rest == "Picture3.Picture") return dump["Form5"]["Picture3"];
  if (rest.ends_with(".Enabled")) return dump["Form5"]["timers"][rest.substr(0, rest.find('.'))][0];
  if (rest.ends_with(".Interval")) return dump["Form5"]["timers"][rest.substr(0, rest.find('.'))][1];
  return dump["Form5"]["visible"][rest];
}

TEST(DumpAndExpect, WriteTheSameReport) {
  // The battle showing a hint banner, then the shop open over it.
  for (const char* script : {"start battle\nset Money 1000\nwait 4000\ndump\n",
                             "start battle\nset Money 1000\nkey down E\nticks Form5.Timer2 1\nkey up E\ndump\n"}) {
    std::ostringstream out, errors;
    sim::Simulator simulator(out, false);
    ASSERT_EQ(simulator.RunScript(script, errors), 0) << errors.str();
    const nlohmann::json dump = nlohmann::json::parse(out.str());
    for (const StateItem& item : ReportState(simulator.game())) {
      // The dump leaves out a screen that is not loaded.
      if (item.value == "none" && item.name.starts_with("Form9.") && !dump.contains("Form9")) continue;
      EXPECT_EQ(WordOf(DumpValue(dump, item.name), item.name), item.value) << script << item.name;
    }
  }
}

}  // namespace
