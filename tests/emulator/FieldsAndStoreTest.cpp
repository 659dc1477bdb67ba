#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "emulator/EmulatorSupport.h"
#include "platform/Errors.h"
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
      {"x.tmp-7", true},                     //
      {".x.tmp-abc12", false},               // five characters, not six
      {".x.tmp-abc1234", false},             // seven, and not all digits
      {".tmp-123456", false},                // no name in front
      {".x.tmp-ab_123", false},              // not a letter or digit
      {"notes.tmp-12a", false},              //
      {"form-41.txt", false},                // a stored form (name "A")
      {"keep.txt", false},
  };
  for (const auto& c : cases) std::ofstream(folder / c.name) << "x";
  fs::create_directory(folder / "dir.tmp-123");  // only files are cleaned up
  TPrinterStore store(folder.string(), 16);
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(folder / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder / "dir.tmp-123"));
  EXPECT_NE(store.Find(TStoreKind::Form, "A"), nullptr);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tessera
