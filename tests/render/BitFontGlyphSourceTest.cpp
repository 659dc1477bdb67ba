// The build tool that turns the readable glyph source into "08x12.fnt".

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// The compiler is run as a separate program from the build folder, so these tests check its exit
// status, its error text and the file it writes.
const std::string kCompiler = TESSERA_BINARY_DIR "/data/tessera_glyph_compiler";

// A complete source: every slot blank except slot 1, whose rows show the bit order.
std::string ValidSource() {
  // Builds all 228 slots of 12 rows of 8 dots each, so the compiled file should hold 228 × 12 =
  // 2736 bytes. Slot 1 marks its top-left and bottom-right dots, so the output bytes show which
  // end of a row becomes the high bit.
  std::ostringstream s;
  s << "; comment\n\n";
  for (int slot = 0; slot < 228; ++slot) {
    s << "slot " << slot << "  some character\n";
    for (int row = 0; row < 12; ++row) {
      if (slot == 1 && row == 0)
        s << "#.......\n";
      else if (slot == 1 && row == 11)
        s << ".......#\r\n";  // CR LF lines are fine
      else
        s << "........\n";
    }
  }
  return s.str();
}

// Each test gets its own scratch folder, and TearDown removes it.
class GlyphCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tessera::testing::TestFolderPath("tessera-glyphs");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the compiler through the shell with each path in single quotes and its error output sent
  // to a file. The result is the exit code, or -1 when the process did not end normally, for
  // example when a signal stopped it.
  int Compile(const std::string& source) {
    std::ofstream(dir_ / "src.txt", std::ios::binary) << source;
    const std::string cmd = kCompiler + " '" + (dir_ / "src.txt").string() + "' '" + Output() +
                            "' 2>'" + (dir_ / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() const { return (dir_ / "out.fnt").string(); }
  std::string Errors() const {
    std::ifstream in(dir_ / "err");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

// Slot 1 starts at byte 12. Its leftmost dot in row 0 must come out as 0x80, and its rightmost dot
// in row 11 (byte 23) as 0x01. Every byte from 24 on stays zero because all later slots are blank.
TEST_F(GlyphCompiler, WritesTwelveBytesPerSlotLeftmostDotHigh) {
  ASSERT_EQ(Compile(ValidSource()), 0) << Errors();
  std::ifstream in(Output(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 2736u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[12]), 0x80);
  EXPECT_EQ(static_cast<uint8_t>(bytes[23]), 0x01);
  EXPECT_EQ(bytes.find_first_not_of('\0', 24), std::string::npos);
}

// Each case spoils one thing in a valid source. "truncated" keeps 43 characters from "slot 100 ":
// the 25-character header line plus two 9-character rows. Slot 100 therefore ends after 2 of its
// 12 rows.
TEST_F(GlyphCompiler, RejectsAFaultySourceAndWritesNothing) {
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  const std::string good = ValidSource();
  struct Case {
    const char* what;
    std::string source;
    const char* message;
  };
  const Case cases[] = {
      {"missing slot", replace(good, "slot 227 ", "slot 226 "), "appears twice"},
      {"slot out of range", replace(good, "slot 227 ", "slot 228 "), "bad slot number"},
      {"short row", replace(good, "#.......\n", "#......\n"), "exactly 8 dots"},
      {"stray character", replace(good, "#.......\n", "#...x...\n"), "'#' or '.'"},
      {"thirteen rows", replace(good, "slot 5 ", "........\nslot 5 "), "more than 12 rows"},
      {"eleven rows", replace(good, "........\nslot 5 ", "slot 5 "), "too few rows"},
      {"inked slot 0", replace(good, "slot 0  some character\n........", "slot 0\n...#...."),
       "slot 0 must be blank"},
      {"truncated", good.substr(0, good.find("slot 100 ") + 43), "last slot has too few rows"},
      {"no slot 227", good.substr(0, good.find("slot 227 ")), "slot 227 is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old output is deleted first, so the existence check below shows that this source
    // produced no file at all.
    fs::remove(Output());
    EXPECT_NE(Compile(c.source), 0);
    EXPECT_NE(Errors().find(c.message), std::string::npos) << Errors();
    EXPECT_FALSE(fs::exists(Output()));
  }
}

}  // namespace
