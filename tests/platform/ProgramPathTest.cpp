// Where the programs find their data folder, installed and in the build tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ProgramPath.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

class DataDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::TestFolderPath("tessera-program-path");
    fs::remove_all(root_);
    fs::create_directories(root_);
    root_ = fs::canonical(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Make(const std::string& relative) {
    fs::create_directories(root_ / relative);
    return (root_ / relative).string();
  }
  fs::path root_;
};

TEST_F(DataDirectory, FoundFromEveryPlaceAProgramIsInstalledOrBuilt) {
  struct Case {
    const char* program;
    const char* data;
  };
  const Case cases[] = {
      {"usr/bin", "usr/share/norvik-tessera"},              // installed programs
      {"usr/lib/cups/filter", "usr/share/norvik-tessera"},  // the spooler filter
      {"opt/x/bin", "opt/x/share/norvik-tessera"},          // another prefix
      {"build/bin", "build/share/norvik-tessera"},          // the build tree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string data = Make(c.data);
    const std::string program = Make(c.program);
    EXPECT_EQ(fs::path(DataDirectoryFor(program)).lexically_normal(),
              fs::path(data).lexically_normal());
  }
}

TEST_F(DataDirectory, NearestDataFolderWins) {
  Make("usr/share/norvik-tessera");
  const std::string near = Make("usr/lib/cups/share/norvik-tessera");
  EXPECT_EQ(DataDirectoryFor(Make("usr/lib/cups/filter")), near);
}

TEST_F(DataDirectory, MissingFolderNamesWhereItIsExpected) {
  // Nothing within reach: the place an installed program would use, for the error message.
  const std::string program = Make("a/b/c/d/e/bin");
  Make("share/norvik-tessera");  // too far up to count
  EXPECT_EQ(DataDirectoryFor(program), (root_ / "a/b/c/d/e/share/norvik-tessera").string());
  EXPECT_EQ(DataDirectoryFor("/"), "/share/norvik-tessera");
}

TEST(ProgramDataDirectoryTest, TheBuildTreeHoldsTheGlyphFile) {
  EXPECT_TRUE(fs::exists(ProgramDataDirectory() + "/08x12.fnt")) << ProgramDataDirectory();
}

}  // namespace
}  // namespace tessera
