// tessera-cli's printer commands, run as a user runs them, against the virtual printer.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <sys/wait.h>

#include "emulator/VirtualPrinter.h"
#include "link/LinkFixture.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

// The exit code and both output streams of one tessera-cli run; status stays -1 when the command
// could not be started or did not exit normally.
struct TRun {
  int status = -1;
  std::string out, err;
};

using testing::ReadFile;

// A two-colour PCX picture of 8 x 2 dots.
std::string TinyPcx() {
  // The body follows a 128-byte header, and the saved copy must later match these bytes exactly.
  std::string header(128, '\0');
  header[0] = 10;  // manufacturer
  header[1] = 5;   // version
  header[2] = 1;   // run-length encoded
  header[3] = 1;   // bits per plane
  header[8] = 7;   // last column
  header[10] = 1;  // last row
  header[65] = 1;  // planes
  header[66] = 2;  // bytes per line
  header[68] = 1;  // palette kind
  // Bytes 19 to 21 lie in the header's 16-colour palette, which starts at offset 16; they set the
  // second entry's three colour bytes to 0xFF.
  header[16 + 3] = header[16 + 4] = header[16 + 5] = static_cast<char>(0xFF);
  return header + std::string("\xAA\x01\x55\x02", 4);
}

class CliPrinterTest : public testing::LinkTest {
 protected:
  // Runs the built binary through the shell, with stderr redirected to a file in the test
  // directory; stdout is read from the pipe in 4096-byte chunks until end of file.
  TRun Cli(const std::string& args) {
    const std::string err_file = Dir() + "/stderr.txt";
    const std::string command =
        std::string(TESSERA_BINARY_DIR) + "/bin/tessera-cli " + args + " 2>" + err_file;
    TRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    // A child killed by a signal reports -1, so it cannot pass for any real exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(err_file);
    return run;
  }
};

TEST_F(CliPrinterTest, UploadListAndSaveAGraphic) {
  TVirtualPrinterOptions options;
  options.link_path = Dir() + "/printer";
  TVirtualPrinter printer(options);
  printer.Start();
  const std::string device = " --device " + options.link_path;
  // The file's stem, LOGO, is the name the upload is expected to report.
  std::ofstream(Dir() + "/LOGO.PCX", std::ios::binary) << TinyPcx();

  TRun run = Cli("printer upload-graphic " + Dir() + "/LOGO.PCX" + device);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Picture LOGO uploaded\n");

  run = Cli("printer list" + device);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Graphics\n  LOGO            1 block(s)\nTemplates\nFree space : 4095 blocks\n");

  run = Cli("printer save-graphic LOGO " + Dir() + "/copy.pcx" + device);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(Dir() + "/copy.pcx"), TinyPcx());

  // The printer refuses to delete the unknown form; the command still prints the answer, which
  // contains "ERROR", and exits with 1.
  run = Cli("printer send 'FK\"NOPE\"'" + device);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("ERROR"), std::string::npos) << run.out;
}

TEST_F(CliPrinterTest, FailuresSayWhatWentWrongAndExitNonZero) {
  TRun run = Cli("printer send FI --device " + Dir() + "/absent");
  EXPECT_EQ(run.status, 1);
  // rfind from position 0 checks only for a prefix, because the reason text after the path depends
  // on the system.
  EXPECT_EQ(run.err.rfind("tessera-cli: Error opening (" + Dir() + "/absent: ", 0), 0u) << run.err;

  std::ofstream(Dir() + "/junk.pcx") << "not a picture";
  run = Cli("printer upload-graphic " + Dir() + "/junk.pcx --device " + Dir() + "/absent");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("junk.pcx is invalid pcx file."), std::string::npos) << run.err;

  // The COM3 mapping set here must outlive this process, since the next run finds the device
  // through --port 3 alone.
  run = Cli("printer ports --set 3 " + Dir() + "/absent");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("COM3 " + Dir() + "/absent\n"), std::string::npos) << run.out;
  run = Cli("printer send FI --port 3");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Error opening"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tessera
