// A printer that does not answer: tessera-cli's advice names its own options, not the
// designer's dialog.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "support/Shell.h"

namespace tessera {
namespace {

const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";

TEST(PrinterAdviceTest, ASilentPrinterIsAdvisedInTheToolsTerms) {
  // A line nobody answers on: the master side of a pseudo-terminal, held open and never read.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  char name[128];
  ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
  const testing::TRun run = testing::Shell("TESSERA_CONFIG_DIR=/nonexistent " + kCli +
                                           " printer send O --device " + name + " 2>&1");
  ::close(master);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("switched on and connected"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--device PATH --speed BAUD"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("tessera-cli printer ports"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Setup Communication"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tessera
