// The files that tie the programs into a desktop: the template MIME type, the desktop entry
// that offers the designer for it, and the software-centre description.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Shell.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// TESSERA_SOURCE_DIR is joined to "/data" by adjacent-literal concatenation, so it must expand to
// a string literal at build time.
const std::string kData = TESSERA_SOURCE_DIR "/data";
const std::string kType = "application/vnd.norvik-tessera-template";

// command -v succeeds only when the program is found on PATH; all output is discarded, so only the
// exit status 0 counts as present.
bool Have(const std::string& program) {
  return testing::Shell("command -v " + program + " >/dev/null 2>&1").status == 0;
}

TEST(DesktopFilesTest, TemplatesAreRecognisedByTheirFirstLineNotByTxt) {
  // A missing tool skips the test rather than failing it, because the check needs the real
  // compiler of the MIME database.
  if (!Have("update-mime-database")) GTEST_SKIP() << "shared-mime-info is not installed";
  const fs::path root = testing::TestFolderPath("tessera-mime");
  // Any folder left by an earlier, interrupted run is cleared first, so the compiled files seen
  // below come only from this run.
  fs::remove_all(root);
  fs::create_directories(root / "packages");
  // update-mime-database reads source definitions from the packages subfolder of the database it
  // builds, so the XML is placed there under a package name.
  fs::copy_file(kData + "/norvik-tessera-mime.xml", root / "packages/norvik-tessera.xml");
  const testing::TRun run =
      testing::Shell("update-mime-database " + testing::Quote(root.string()) + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  // A zero status alone is not enough: problems in the definition can be printed while the tool
  // still succeeds, so the output must also be free of "Error".
  EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
  // The compiled magic holds the form line, with and without a byte order mark.
  const std::string magic = testing::ReadFile((root / "magic").string());
  // The header line is "[60:" + kType + "]\n", with priority 60 ahead of the type name.
  const size_t entry = magic.find("[60:" + kType + "]\n");
  ASSERT_NE(entry, std::string::npos) << magic;
  // The rule without the mark must begin directly after that header: 4 bytes for "[60:" plus 2 for
  // "]\n" give the offset entry + kType.size() + 6.
  EXPECT_EQ(magic.find(std::string(">0=\0\3FS\"", 8), entry), entry + kType.size() + 6);
  EXPECT_NE(magic.find(std::string(">0=\0\6\xEF\xBB\xBF"
                                   "FS\"",
                                   11),
                       entry),
            std::string::npos);
  // No glob: *.txt belongs to every text file.
  EXPECT_EQ(testing::ReadFile((root / "globs2").string()).find(kType), std::string::npos);
  fs::remove_all(root);
}

TEST(DesktopFilesTest, TheDesktopEntryOffersTheDesignerForTemplatesOnly) {
  const std::string entry = testing::ReadFile(kData + "/tessera.desktop");
  // The leading newline and the trailing ";\n" pin the whole MimeType line, so the template type
  // must be its only entry.
  EXPECT_NE(entry.find("\nMimeType=" + kType + ";\n"), std::string::npos) << entry;
  // text/plain must not appear anywhere, or the designer would be offered for every plain text
  // file.
  EXPECT_EQ(entry.find("text/plain"), std::string::npos) << entry;
  // Validation runs only when the tool is present, but without skipping, so the text checks above
  // still count on machines without it.
  if (Have("desktop-file-validate")) {
    const testing::TRun run = testing::Shell("desktop-file-validate " +
                                             testing::Quote(kData + "/tessera.desktop") + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

TEST(DesktopFilesTest, TheMetainfoIsValidAndLaunchesTheDesktopEntry) {
  const std::string metainfo = testing::ReadFile(kData + "/norvik-tessera.metainfo.xml");
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">norvik-tessera.desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(metainfo.find("<mediatype>" + kType + "</mediatype>"), std::string::npos);
  // The skip comes after the text checks, so those are still reported when appstream is missing.
  if (!Have("appstreamcli")) GTEST_SKIP() << "appstream is not installed";
  const testing::TRun run =
      testing::Shell("appstreamcli validate --no-net " +
                     testing::Quote(kData + "/norvik-tessera.metainfo.xml") + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace tessera
