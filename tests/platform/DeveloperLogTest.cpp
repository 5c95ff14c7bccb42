// The developer's log: silent unless BRENNOK_LOG=1 asks for it, and then one
// line naming what could not be used and why. A font that cannot be opened is
// the platform's own case; the media cases are with the media tests.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/DeveloperLog.h"
#include "platform/TextRenderer.h"

namespace {

// Sets BRENNOK_LOG for one test and removes it afterwards.
class LogSwitch {
 public:
  explicit LogSwitch(const char* value) {
    if (value) setenv("BRENNOK_LOG", value, 1);
    else unsetenv("BRENNOK_LOG");
  }
  ~LogSwitch() { unsetenv("BRENNOK_LOG"); }
};

// What rendering a caption with a font that is no font writes to stderr.
std::string StderrOfAnUnusableFont() {
  static constexpr std::array<unsigned char, 64> kNotAFont{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  TextRenderer text(kNotAFont);
  testing::internal::CaptureStderr();
  const TextMask& mask = text.Render("Купить", 12, Alignment::Left, false, 100);
  EXPECT_EQ(mask.width, 0) << "an unusable font draws nothing";
  return testing::internal::GetCapturedStderr();
}

TEST(DeveloperLogTest, OnlyTheValueOneSwitchesItOn) {
  struct Case {
    const char* value;
    bool enabled;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"0", false}, Case{"", false}, Case{"yes", false}, Case{"1", true}}) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    LogSwitch log(c.value);
    EXPECT_EQ(developer_log::Enabled(), c.enabled);
  }
}

TEST(DeveloperLogTest, AFontThatCannotOpenIsNamedWithTheLibrarysReason) {
  LogSwitch log("1");
  const std::string written = StderrOfAnUnusableFont();
  EXPECT_EQ(written.rfind("brennok: font at 16 pixels: ", 0), 0u) << written;
  EXPECT_GT(written.size(), std::string("brennok: font at 16 pixels: \n").size()) << "the reason is missing";
  EXPECT_EQ(written.back(), '\n');
}

TEST(DeveloperLogTest, WithoutTheSwitchTheGameStaysSilent) {
  LogSwitch log(nullptr);
  EXPECT_EQ(StderrOfAnUnusableFont(), "");
}

}  // namespace
