#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "emulator/EmulatorSupport.h"
#include "emulator/PrinterInterpreter.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "print/LabelFields.h"
#include "print/PrinterClock.h"
#include "print/PrinterStore.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

TEST(LabelFieldsTest, ExpandsReferencesOutsideQuotesOnly) {
  TLabelFields fields;
  fields.variables = {{0, "ABC"}, {12, "xyz"}};
  fields.counters = {{1, "007"}};
  fields.date = "07-12-26";
  fields.time = "00:15";
  struct Case {
    const char* data;
    const char* printed;
  } cases[] = {
      {"\"Text\"", "Text"},
      {"\"abc \"V00\" \"", "abc ABC "},  // as the property dialog writes a reference
      {"\"V00 inside quotes\"", "V00 inside quotes"},
      {"\"n=\"C01\"/\"V12", "n=007/xyz"},
      {"\"on \"TD\" at \"TT", "on 07-12-26 at 00:15"},
      {"V99C42", ""},            // unknown numbers print nothing
      {"V0 and C", "V0 and C"},  // not references: printed as they stand
      {"Hello", "Hello"},        // unquoted text prints as it stands
      {"\"unterminated", "unterminated"},
      {"\"a,b\",\"c\"", "a,b,c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandData(c.data, fields), c.printed) << c.data;
}

TEST(LabelFieldsTest, JustifiesToTheFieldLength) {
  struct Case {
    const char* value;
    int32_t length;
    char align, pad;
    const char* out;
  } cases[] = {
      {"42", 5, 'R', '0', "00042"}, {"42", 5, 'L', '*', "42***"},   {"42", 5, 'N', ' ', "42"},
      {"42", 5, 'r', ' ', "   42"}, {"abcdef", 3, 'R', ' ', "abc"}, {"abc", 0, 'L', ' ', ""},
      {"abc", -4, 'L', ' ', ""},    {"", 2, 'L', '-', "--"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JustifyValue(c.value, c.length, c.align, c.pad), c.out) << c.value << c.align;
  }
}

TEST(LabelFieldsTest, FormatsDateAndTimeLines) {
  TPrinterClock clock([] { return testing::FixedMoment(); });
  ASSERT_TRUE(clock.Set(2026, 3, 4, 5, 6, 7));
  const std::tm moment = clock.Now();
  struct Case {
    const char* line;
    const char* out;
  } cases[] = {
      {"TDDD-ME-Y2", "04-03-26"},
      {"TDY4.MN.DD", "2026.MAR.04"},
      {"TDDD-ME-", "04-03-"},
      {"TTH-M-S", "05-06-07"},
      {"TTH:M", "05:06"},
      {"TTHMS", "050607"},
      {"TD", ""},
      {"TDxx", "xx"},
      {"Q400", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.line, moment), c.out) << c.line;
}

TEST(LabelFieldsTest, ClockRefusesImpossibleMoments) {
  TPrinterClock clock([] { return testing::FixedMoment(); });
  EXPECT_TRUE(clock.Set(2024, 2, 29, 0, 0, 0));
  EXPECT_FALSE(clock.Set(2026, 2, 29, 0, 0, 0));
  EXPECT_FALSE(clock.Set(2026, 4, 31, 0, 0, 0));
  EXPECT_FALSE(clock.Set(2026, 1, 1, 0, 60, 0));
  EXPECT_FALSE(clock.Set(2026, 0, 1, 0, 0, 0));
  std::tm now = clock.Now();
  EXPECT_EQ(now.tm_year + 1900, 2024);  // the refused settings changed nothing
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TestFolderPath("tessera-store");
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(StoreTest, NamesTheListingCanShow) {
  for (const char* good : {"A", "LOGO", "Untitled", "My form", "\xC0\xC1"}) {
    EXPECT_TRUE(TPrinterStore::ValidName(good)) << good;
  }
  for (const char* bad : {"", "NINECHARS", " LEAD", "TRAIL ", "a\"b", "a\tb", "a\rb"}) {
    EXPECT_FALSE(TPrinterStore::ValidName(bad)) << bad;
  }
  EXPECT_EQ(TPrinterStore::BlocksFor(0), 1);
  EXPECT_EQ(TPrinterStore::BlocksFor(256), 1);
  EXPECT_EQ(TPrinterStore::BlocksFor(257), 2);
}

TEST_F(StoreTest, ObjectsSurviveARestartAndDeletesToo) {
  {
    TPrinterStore store(folder_.string(), 100);
    ASSERT_TRUE(store.Put(TStoreKind::Form, "../x", "FS\"../x\"\r\nFE\r\n"));
    ASSERT_TRUE(store.Put(TStoreKind::Graphic, "LOGO", std::string(1000, '\0')));
    ASSERT_TRUE(store.Put(TStoreKind::Graphic, "GONE", "abc"));
    ASSERT_TRUE(store.Remove(TStoreKind::Graphic, "GONE"));
  }
  // Nothing was written outside the folder, whatever the name.
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "x"));
  TPrinterStore again(folder_.string(), 100);
  ASSERT_NE(again.Find(TStoreKind::Form, "../x"), nullptr);
  EXPECT_EQ(*again.Find(TStoreKind::Form, "../x"), "FS\"../x\"\r\nFE\r\n");
  ASSERT_NE(again.Find(TStoreKind::Graphic, "LOGO"), nullptr);
  EXPECT_EQ(*again.Find(TStoreKind::Graphic, "LOGO"), std::string(1000, '\0'));
  EXPECT_EQ(again.Find(TStoreKind::Graphic, "GONE"), nullptr);
  EXPECT_EQ(again.FreeBlocks(), 100 - 1 - 4);
}

TEST_F(StoreTest, MemoryIsFixedAndReplacingCountsTheOldCopyAsFree) {
  TPrinterStore store("", 4);
  EXPECT_TRUE(store.Put(TStoreKind::Graphic, "A", std::string(3 * 256, 'x')));
  EXPECT_FALSE(store.Put(TStoreKind::Graphic, "B", std::string(2 * 256, 'x')));
  EXPECT_EQ(store.Find(TStoreKind::Graphic, "B"), nullptr);
  EXPECT_TRUE(store.Put(TStoreKind::Graphic, "A", std::string(4 * 256, 'y')));
  EXPECT_EQ(store.FreeBlocks(), 0);
  EXPECT_FALSE(store.Remove(TStoreKind::Form, "A"));  // forms and graphics are apart
  EXPECT_TRUE(store.Remove(TStoreKind::Graphic, "A"));
  EXPECT_EQ(store.FreeBlocks(), 4);
}

TEST_F(StoreTest, StrayAndOversizedFilesAreNotLoaded) {
  fs::create_directories(folder_);
  auto write = [&](const std::string& name, size_t size) {
    std::ofstream(folder_ / name, std::ios::binary) << std::string(size, 'x');
  };
  write("notes.txt", 10);
  write("form-ZZ.txt", 10);                      // not hex
  write("form-4E494E4543484152532121.txt", 10);  // a name longer than the listing shows
  write("graphic-424947.pcx", 3 * 256);          // BIG: more than the memory
  write("graphic-534D414C4C.pcx", 256);          // SMALL
  TPrinterStore store(folder_.string(), 2);
  EXPECT_TRUE(store.List(TStoreKind::Form).empty());
  ASSERT_EQ(store.List(TStoreKind::Graphic).size(), 1u);
  EXPECT_EQ(store.List(TStoreKind::Graphic)[0].first, "SMALL");
  EXPECT_TRUE(fs::exists(folder_ / "graphic-424947.pcx"));  // left alone, not deleted
}

TEST_F(StoreTest, UnwritableFolderIsAnErrorAndChangesNothing) {
  TPrinterStore store(folder_.string(), 10);
  fs::remove_all(folder_);
  std::ofstream(folder_) << "a file where the folder was";
  EXPECT_THROW(store.Put(TStoreKind::Graphic, "LOGO", "abc"), ETessera);
  EXPECT_EQ(store.Find(TStoreKind::Graphic, "LOGO"), nullptr);
  EXPECT_EQ(store.FreeBlocks(), 10);
  fs::remove(folder_);
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

TEST(StoreCleanupTest, StaleTemporaryFilesGoAndNothingElse) {
  const fs::path folder = testing::TestFolderPath("tessera-store-tmp");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {".form-41.txt.tmp-Ab12x9", true},     // the atomic writer's pattern
      {".graphic-41.pcx.tmp-000000", true},  //
      {"graphic-41.pcx.tmp-12345", true},    // the older writer's pattern
      {".notes.txt.tmp-Ab12x9", false},      // someone else's, though written alike
      {"x.tmp-7", false},                    //
      {".form-ZZ.txt.tmp-Ab12x9", false},    // not a name the store writes
      {".form-41.txt.tmp-abc12", false},     // five characters, not six
      {".form-41.txt.tmp-ab_123", false},    // not a letter or digit
      {"form-41.txt.tmp-12a", false},        //
      {".tmp-123456", false},                // no name in front
      {"form-41.txt", false},                // a stored form (name "A")
      {"keep.txt", false},
  };
  for (const auto& c : cases) std::ofstream(folder / c.name) << "x";
  fs::create_directory(folder / "dir.tmp-123");  // only files are cleaned up
  // A link under an own temporary name goes as a link; what it points at stays.
  const fs::path elsewhere = folder.string() + "-target";
  std::ofstream(elsewhere) << "not the store's";
  fs::create_symlink(elsewhere, folder / ".form-42.txt.tmp-Zz9999");
  TPrinterStore store(folder.string(), 16);
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(folder / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder / "dir.tmp-123"));
  EXPECT_TRUE(fs::exists(elsewhere));
  fs::remove(elsewhere);
  EXPECT_NE(store.Find(TStoreKind::Form, "A"), nullptr);
  fs::remove_all(folder);
}

// A planted link under a store name is replaced by the stored file; its target is never
// written, whether it exists, is missing or is a pipe.
TEST(StoreCleanupTest, PlantedLinksAreReplacedNeverWrittenThrough) {
  const fs::path folder = testing::TestFolderPath("tessera-store-links");
  const fs::path outside = folder.string() + "-outside";
  fs::remove_all(folder);
  fs::remove_all(outside);
  fs::create_directories(folder);
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "precious";
  ASSERT_EQ(mkfifo((outside / "pipe").c_str(), 0600), 0);
  const struct {
    const char* name;  // stored as a form of this name ("A", "B", "C")
    const char* file;
    fs::path target;
  } cases[] = {
      {"A", "form-41.txt", outside / "victim"},
      {"B", "form-42.txt", outside / "missing"},
      {"C", "form-43.txt", outside / "pipe"},
  };
  for (const auto& c : cases) fs::create_symlink(c.target, folder / c.file);
  {
    TPrinterStore store(folder.string(), 16);
    EXPECT_TRUE(store.List(TStoreKind::Form).empty());  // links are not loaded either
    for (const auto& c : cases) {
      ASSERT_TRUE(store.Put(TStoreKind::Form, c.name, "FS\r\nFE\r\n")) << c.name;
      EXPECT_FALSE(fs::is_symlink(folder / c.file)) << c.file;
      EXPECT_TRUE(fs::is_regular_file(folder / c.file)) << c.file;
    }
  }
  std::ifstream victim(outside / "victim");
  std::string text((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "precious");
  EXPECT_FALSE(fs::exists(outside / "missing"));
  EXPECT_TRUE(fs::is_fifo(outside / "pipe"));
  TPrinterStore again(folder.string(), 16);
  EXPECT_EQ(again.List(TStoreKind::Form).size(), 3u);
  fs::remove_all(folder);
  fs::remove_all(outside);
}

// A name near the file system's limit still leaves room for the writer's temporary name.
TEST(StoreCleanupTest, LongFileNamesSave) {
  const fs::path folder = testing::TestFolderPath("tessera-long-names");
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (size_t length : {240u, 243u, 244u, 250u, 255u}) {
    const fs::path path = folder / std::string(length, 'n');
    ASSERT_NO_THROW(WriteFileAtomically(path.string(), "first")) << length;
    ASSERT_NO_THROW(WriteFileAtomically(path.string(), "second")) << length;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "second") << length;
  }
  // Only the written files remain: no temporary is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);
  fs::remove_all(folder);
}

// A disk that fills up while a form is replaced keeps the old form, in the folder and in
// the memory, and the answer says what the printer holds. (A file size limit stands in
// for the full disk: the write fails part way, as it would.)
TEST(StoreCleanupTest, FailedReplaceKeepsTheOldFormAndSaysSo) {
  const fs::path folder = testing::TestFolderPath("tessera-store-full");
  fs::remove_all(folder);
  const std::string old_form = "FS\"SER\"\r\nQ240,24\r\nFE\r\n";
  {
    TPrinterStore store(folder.string(), 64);
    ASSERT_TRUE(store.Put(TStoreKind::Form, "SER", old_form));
  }
  TPrinterStore store(folder.string(), 64);
  TPrinterClock clock;
  testing::TRecordingOutput output;
  TPrinterInterpreter printer(store, clock, output);
  const std::string long_line = "A8,16,0,2,1,1,N,\"" + std::string(200, 'x') + "\"";
  rlimit kept{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = kept;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const struct {
    const char* name;
    const char* holds;
  } cases[] = {{"SER", "the printer still holds its old form SER"},
               {"NEW", "the printer holds no form NEW"}};
  std::vector<std::string> answers;
  for (const auto& c : cases) {
    std::string answer;
    for (const std::string& line :
         {"FS\"" + std::string(c.name) + "\"", long_line, std::string("FE")}) {
      answer = printer.Feed(line + "\r\n");
    }
    answers.push_back(answer);
  }
  setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, old_handler);
  for (size_t i = 0; i < answers.size(); ++i) {
    const std::string& answer = answers[i];
    EXPECT_EQ(answer.rfind(std::string("FE\r\nERROR: form ") + cases[i].name + " not stored: ", 0),
              0u)
        << answer;
    EXPECT_TRUE(answer.ends_with(std::string(cases[i].holds) + "\r\n>")) << answer;
  }
  ASSERT_NE(store.Find(TStoreKind::Form, "SER"), nullptr);
  EXPECT_EQ(*store.Find(TStoreKind::Form, "SER"), old_form);
  EXPECT_EQ(store.Find(TStoreKind::Form, "NEW"), nullptr);
  TPrinterStore again(folder.string(), 64);
  ASSERT_NE(again.Find(TStoreKind::Form, "SER"), nullptr);
  EXPECT_EQ(*again.Find(TStoreKind::Form, "SER"), old_form);
  EXPECT_EQ(again.List(TStoreKind::Form).size(), 1u);
  // No temporary was left behind either.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tessera
