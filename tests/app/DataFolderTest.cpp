// Where the game finds its media: the installed data folder relative to the
// program, else the program's own folder (a build folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/DataFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(DataFolderTest, TheInstalledFolderBesideTheProgramElseTheProgramFolder) {
  char pattern[] = "/tmp/brennok-data.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "usr" / "share" / "brennok");
  fs::create_directories(root / "build");
  fs::create_directories(root / "usr" / "games");
  const std::string usr = (root / "usr").string();

  EXPECT_EQ(DataFolder(usr + "/bin", "../share/brennok"), usr + "/share/brennok");
  EXPECT_EQ(DataFolder(usr + "/games", "../share/brennok"), usr + "/share/brennok");
  EXPECT_EQ(DataFolder(usr + "/bin", "../share/games/brennok"), usr + "/bin");  // not installed there
  EXPECT_EQ(DataFolder((root / "build").string(), "../share/brennok"), (root / "build").string());
  EXPECT_EQ(DataFolder(usr + "/bin", ""), usr + "/bin");
  EXPECT_EQ(DataFolder("", "../share/brennok"), "");  // the program's folder is not known
  fs::remove_all(root);
}

}  // namespace
