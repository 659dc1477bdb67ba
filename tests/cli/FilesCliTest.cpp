// End-to-end: what tessera-cli does with the files it is given and the files it writes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadFile;

// Adjacent-literal concatenation: TESSERA_BINARY_DIR must be a string literal naming the build
// folder.
const std::string kCli = TESSERA_BINARY_DIR "/bin/tessera-cli";
// The template uses CRLF line ends; SetUp writes it as label.txt for every test.
const std::string kTemplate = "FS\"LABEL\"\r\nQ400,24\r\nLO10,10,100,0\r\nFE\r\n";

// Each test gets a fresh folder holding a private config folder and label.txt, removed again in
// TearDown.
class FilesCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TestFolderPath("tessera-files-cli");
    // Clearing first keeps files from an earlier, aborted run out of this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    Write("label.txt", kTemplate);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs tessera-cli with its own settings folder; returns the exit status.
  int Run(const std::vector<std::string>& args) {
    // Every argument is quoted, so paths with spaces or shell characters reach the program
    // unchanged.
    std::string cmd = "TESSERA_CONFIG_DIR=" + Quote(Path("config")) + " " + Quote(kCli);
    for (const auto& a : args) cmd += " " + Quote(a);
    // Standard input comes from /dev/null, so a subcommand that reads input gets end of file at
    // once instead of waiting on the terminal.
    cmd += " >" + Quote(Path("stdout")) + " 2>" + Quote(Path("stderr")) + " </dev/null";
    const int status = std::system(cmd.c_str());
    out_ = ReadFile(Path("stdout"));
    err_ = ReadFile(Path("stderr"));
    // A run ended by a signal gives -1, which matches none of the expected statuses 0, 1 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the CRLF bytes as written; the temporary stream is closed at the end of
    // the statement, so the file is complete before the next call.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  fs::path dir_;
  // Output of the most recent Run only; each call overwrites both.
  std::string out_, err_;
};

// Every subcommand that writes a file, with that file's path last-but-one or as -o.
std::vector<std::vector<std::string>> Writers(const std::string& label, const std::string& out) {
  // The output option sits in a different place for each subcommand, and render-barcode uses the
  // long form --output, so both spellings are exercised.
  return {{"template", label, "-o", out},
          {"render-page", label, "-o", out},
          {"render-text", "-o", out, "Hi"},
          {"render-barcode", "3", "AB12", "--output", out}};
}

TEST_F(FilesCli, OutputOntoADeviceWritesThroughItAndKeepsTheDevice) {
  // The node numbers are Linux's null and full devices; if the first mknod fails the second is not
  // attempted.
  if (::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "device nodes cannot be made here (needs root)";
  }
  for (const auto& args : Writers(Path("label.txt"), Path("null"))) {
    // A write to the null device must succeed, and the node must still be a character device
    // afterwards, not replaced by a regular file.
    EXPECT_EQ(Run(args), 0) << args[0] << ": " << err_;
    EXPECT_TRUE(fs::is_character_file(dir_ / "null")) << args[0];
  }
  for (const auto& args : Writers(Path("label.txt"), Path("full"))) {
    // Writes to the full device fail, so each writer must exit with 1 and name the path instead of
    // claiming success.
    EXPECT_EQ(Run(args), 1) << args[0] << " reported success writing to a full device";
    EXPECT_NE(err_.find(Path("full")), std::string::npos) << err_;
    EXPECT_TRUE(fs::is_character_file(dir_ / "full")) << args[0];
  }
}

TEST_F(FilesCli, OutputThroughALinkReplacesItsTargetAndKeepsPermissions) {
  Write("real.out", "old");
  ASSERT_EQ(::chmod(Path("real.out").c_str(), 0600), 0);
  // The link target is relative, so it resolves against the test folder where the link itself
  // lives.
  fs::create_symlink("real.out", dir_ / "link.out");
  for (const auto& args : Writers(Path("label.txt"), Path("link.out"))) {
    ASSERT_EQ(Run(args), 0) << args[0] << ": " << err_;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.out")) << args[0];
    // The new content must land in the link's target while the link itself stays a link.
    EXPECT_NE(ReadFile(Path("real.out")), "old") << args[0];
    struct stat info {};
    ASSERT_EQ(::stat(Path("real.out").c_str(), &info), 0);
    // The 0600 mode set above must survive every rewrite of the target.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << args[0];
  }
  // A PNG begins with one signature byte followed by "PNG"; the last entry of Writers is
  // render-barcode, so its picture is what remains.
  EXPECT_EQ(ReadFile(Path("real.out")).substr(1, 3), "PNG");  // the last writer's
}

TEST_F(FilesCli, BadInputIsOneClearLineNamingTheFile) {
  fs::create_directories(dir_ / "folder");
  // An escape byte sits inside a number field, to check that the error shows it escaped rather
  // than sending it raw to the terminal.
  Write("escape.txt", "FS\"A\"\r\nQ400,24\r\nLO1,\033[2J,3,4\r\nFE\r\n");
  // The length field holds the most negative 32-bit integer.
  Write("gap.txt", "FS\"A\"\r\nQ100,-2147483648\r\nFE\r\n");
  Write("second.txt", "FS\"A\"\r\nQ400,24\r\nLO1,2,3,4\r\nX1,2,3,4,five\r\nFE\r\n");
  {
    // One byte over the bound, made of element lines so that only the size can stop it.
    std::ofstream big(dir_ / "big.txt", std::ios::binary);
    const std::string line = "LO0,0,1,1\r\n";
    // n counts the bytes already written, and the loop keeps adding 11-byte lines while n is at
    // most 16777216, so the file ends just past 16 MiB in whole lines.
    for (int64_t n = 0; n <= 16 * 1024 * 1024; n += static_cast<int64_t>(line.size())) big << line;
  }
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // in the error line
  };
  const std::string png = Path("out.png");
  // render-pcx reports failures in its own form, with a result code and a reason, while the
  // template readers quote the path.
  const Case cases[] = {
      {{"template", Path("folder")}, "\"" + Path("folder") + "\". It is a folder"},
      {{"render-page", Path("folder"), "-o", png}, "\"" + Path("folder") + "\". It is a folder"},
      {{"render-pcx", Path("folder"), "-o", png},
       Path("folder") + ": result code 2: the file cannot be opened (It is a folder, not a file.)"},
      {{"render-pcx", Path("missing.pcx"), "-o", png},
       Path("missing.pcx") + ": result code 2: the file cannot be opened (No such file"},
      {{"template", Path("escape.txt")}, "'\\x1B[2J' is not a valid integer value"},
      {{"render-page", Path("escape.txt"), "-o", png},
       "Line 3 of " + Path("escape.txt") + " does not read: '\\x1B[2J' is not"},
      {{"render-page", Path("second.txt"), "-o", png},
       "Line 4 of " + Path("second.txt") + " does not read: 'five' is not"},
      {{"template", Path("gap.txt")}, "'-2147483648' is not a valid integer value"},
      {{"template", Path("big.txt")}, "\"" + Path("big.txt") + "\". It is larger than 16777216"},
      {{"render-page", Path("big.txt"), "-o", png}, "\"" + Path("big.txt") + "\". It is larger"},
  };
  for (const Case& c : cases) {
    // The argument list is printed with any failure, so a broken case can be told from the others
    // in the table.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), 1);
    EXPECT_NE(err_.find(c.expected), std::string::npos) << err_;
    // Checked for every case: an escape byte may appear only as the text '\x1B', never as a raw
    // byte.
    EXPECT_EQ(err_.find('\033'), std::string::npos) << "a raw escape byte reached the terminal";
    // No case may leave a picture behind, even a partial one.
    EXPECT_FALSE(fs::exists(png));
  }
}

TEST_F(FilesCli, RenderTextRefusesAPictureItWouldHaveToClip) {
  struct Case {
    std::vector<std::string> options;
    std::string text;
    int status;
  };
  const Case cases[] = {
      {{"--xmul", "1000", "--ymul", "1000"}, "Hi", 1},  // 16,001 x 12,000: too many dots
      {{"--xmul", "500"}, "Hello", 1},                  // 20,004 dots wide
      {{"--xmul", "400"}, "Hello", 0},                  // 16,004 dots: drawn whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = {"render-text", "-o", Path("t.png")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.text);
    EXPECT_EQ(Run(args), c.status) << err_;
    // The file must exist exactly when the run succeeded; a refusal writes nothing.
    EXPECT_EQ(fs::exists(dir_ / "t.png"), c.status == 0);
    if (c.status != 0) {
      EXPECT_NE(err_.find("use smaller multipliers"), std::string::npos) << err_;
    }
    // Removing the picture lets the next case's existence check start clean.
    fs::remove(dir_ / "t.png");
  }
}

TEST_F(FilesCli, APrintJobFromDataOnStandardInputToStandardOutput) {
  Write("form.txt",
        "FS\"ITEM\"\r\nV00,10,N,\"Article\"\r\nQ120,24\r\nA10,10,0,2,1,1,N,V00\r\nFE\r\n");
  Write("rows.csv", "Article\nBOLT\nNUT\n");
  // --emit writes the print job to a file instead of sending it to a printer; that file is the
  // reference for the piped run.
  ASSERT_EQ(Run({"print", Path("form.txt"), "--data", Path("rows.csv"), "--emit", Path("job.bin")}),
            0)
      << err_;
  const testing::TRun piped = testing::Shell(Quote(kCli) + " print " + Quote(Path("form.txt")) +
                                             " --data - --emit - < " + Quote(Path("rows.csv")));
  ASSERT_EQ(piped.status, 0);
  // The piped job must match the file job byte for byte.
  EXPECT_EQ(piped.output, ReadFile(Path("job.bin")));
  EXPECT_NE(piped.output.find("NUT"), std::string::npos);
  // A bad data file on standard input is named as such.
  const testing::TRun bad =
      testing::Shell("printf 'Article\\n\"open' | " + Quote(kCli) + " print " +
                     Quote(Path("form.txt")) + " --data - --emit - 2>&1");
  EXPECT_EQ(bad.status, 1);
  // Standard input has no file name, so the error must name it as "standard input".
  EXPECT_NE(bad.output.find("standard input, "), std::string::npos) << bad.output;
}

TEST_F(FilesCli, PortNumbersRunFromOneTo255Everywhere) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"printer", "ports", "--set", "2147483647", "/dev/x"}, 1},
      {{"printer", "ports", "--set", "256", "/dev/x"}, 1},
      {{"printer", "ports", "--set", "0", "/dev/x"}, 1},
      {{"printer", "ports", "--clear", "256"}, 2},  // refused while parsing: a usage error
      {{"printer", "send", "--port", "256", "X"}, 2},
      {{"printer", "ports", "--set", "255", "/dev/x"}, 0},
      {{"printer", "ports", "--clear", "255"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), c.status) << err_;
    if (c.status != 0) {
      // Every refusal, whether status 1 or 2, must state the upper bound 255.
      EXPECT_NE(err_.find("255"), std::string::npos) << err_;
    }
  }
  // The oversized number must never have reached the settings file as a port name.
  EXPECT_EQ(ReadFile(Path("config/machine.ini")).find("COM2147483647"), std::string::npos);
}

TEST_F(FilesCli, ASettingsFileThatCannotBeReadIsLeftAlone) {
  const std::string ini = Path("config/machine.ini");
  Write("config/machine.ini",
        "[Software\\NORVIK\\Serial Ports]\n\"COM1\"=\"/dev/one\"\n\"COM3\"=\"/dev/three\"\n");
  const std::string before = ReadFile(ini);
  // As root no permission stops a read: a folder in the file's place stands in for it.
  fs::rename(ini, Path("saved.ini"));
  fs::create_directories(ini);
  EXPECT_EQ(Run({"printer", "ports", "--set", "2", "/dev/two"}), 1);
  EXPECT_NE(err_.find(ini), std::string::npos) << err_;
  EXPECT_NE(err_.find("kept unchanged"), std::string::npos) << err_;
  // The program must not delete or overwrite the folder standing in the file's place.
  EXPECT_TRUE(fs::is_directory(ini));
  fs::remove(ini);
  fs::rename(Path("saved.ini"), ini);
  // The original settings are put back and must be byte for byte what was written at the start.
  EXPECT_EQ(ReadFile(ini), before);
}

}  // namespace
}  // namespace tessera
