// The bash completion of tessera-cli offers the commands, the printer's subcommands and the
// values of options that take a fixed set.

#include <gtest/gtest.h>

#include <string>

#include "support/Shell.h"

namespace tessera {
namespace {

const std::string kCompletion = TESSERA_SOURCE_DIR "/data/completion/tessera-cli";

// The words offered for the command line `words`, the last being the one completed.
std::string Offered(const std::string& words) {
  const std::string script = "source '" + kCompletion + "'; COMP_WORDS=(" + words +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tessera_cli; "
                             "echo \"${COMPREPLY[*]}\"";
  return testing::Shell("bash -c " + testing::Quote(script) + " 2>&1").output;
}

TEST(CompletionTest, OffersWhatTheToolTakes) {
  struct Case {
    const char* words;
    const char* offered;
  };
  const Case cases[] = {
      {"tessera-cli render-", "render-text render-barcode render-pcx render-page\n"},
      {"tessera-cli printer p", "probe ports\n"},
      {"tessera-cli -v printer l", "list\n"},
      {"tessera-cli render-text --encoding w", "windows-1251\n"},
      {"tessera-cli print --speed 9", "9600\n"},
      {"tessera-cli print --sk", "--skip-bad-rows\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Offered(c.words), c.offered) << c.words;
  }
}

}  // namespace
}  // namespace tessera
