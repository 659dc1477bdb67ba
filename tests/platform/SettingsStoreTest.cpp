/*
 * Tests the settings store, which keeps registry-like keys and typed values for two roots, Machine
 * and User, in text files under a folder chosen from environment variables. The fixture saves
 * TESSERA_CONFIG_DIR, XDG_CONFIG_HOME and HOME, points the store at a fresh temporary folder, and
 * restores all three afterwards. Each test works through TSettingsKey::Open, Exists and Delete and
 * a key's read, write and delete methods. It then checks the outcome by reopening the key or by
 * reading the file: persistence, case and backslash handling, any bytes, damaged lines, concurrent
 * writers, unreadable files and merging of repeated keys.
 */
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "support/TestFiles.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// Points the whole store (and, for the resolution test, its fallbacks) at a fresh folder.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessera-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"TESSERA_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // nullopt records an unset variable, so TearDown unsets it rather than setting it to an
      // empty string.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("TESSERA_CONFIG_DIR", (dir_ + "/store").c_str(), 1);
  }
  void TearDown() override {
    const char* names[] = {"TESSERA_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"};
    for (size_t i = 0; i < 3; ++i) {
      if (saved_[i]) {
        ::setenv(names[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(names[i]);
      }
    }
    fs::remove_all(dir_);
  }

  std::string dir_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(SettingsStoreTest, OpeningWithoutCreatingFindsNothingAndWritesNothing) {
  EXPECT_FALSE(TSettingsKey::Open(TSettingsRoot::Machine, "Software\\NORVIK\\X", false));
  EXPECT_FALSE(TSettingsKey::Exists(TSettingsRoot::Machine, "Software\\NORVIK\\X"));
  // Opening without create must not even create the settings file.
  EXPECT_FALSE(fs::exists(SettingsFile(TSettingsRoot::Machine)));
}

TEST_F(SettingsStoreTest, ValuesPersistAndMissingIsToldApartFromWrongType) {
  {
    // The inner scope ends this key before a new one is opened to read the values back.
    auto key = TSettingsKey::Open(TSettingsRoot::Machine, "Software\\NORVIK\\RUREREZERORO", true);
    ASSERT_TRUE(key);
    key->WriteInteger("COM", 3);
    // -2147483647 - 1 is INT32_MIN, written so that no literal overflows int.
    key->WriteInteger("Negative", -2147483647 - 1);
    key->WriteString("Name", "LOGO");
  }
  // The file lies directly in the folder that TESSERA_CONFIG_DIR names.
  EXPECT_EQ(fs::path(SettingsFile(TSettingsRoot::Machine)).parent_path(), dir_ + "/store");

  auto key = TSettingsKey::Open(TSettingsRoot::Machine, "Software\\NORVIK\\RUREREZERORO", false);
  ASSERT_TRUE(key);
  int32_t number = 0;
  std::string text;
  EXPECT_EQ(key->ReadInteger("COM", number), TValueStatus::Ok);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(key->ReadInteger("Negative", number), TValueStatus::Ok);
  EXPECT_EQ(number, -2147483647 - 1);
  EXPECT_EQ(key->ReadString("Name", text), TValueStatus::Ok);
  EXPECT_EQ(text, "LOGO");

  // number is set to 77 first, so a failed read that touched it would show.
  number = 77;
  EXPECT_EQ(key->ReadInteger("Speed", number), TValueStatus::Missing);
  EXPECT_EQ(key->ReadInteger("Name", number), TValueStatus::WrongType);
  EXPECT_EQ(number, 77) << "a failed read must leave the target alone";
  EXPECT_EQ(key->ReadString("COM", text), TValueStatus::WrongType);

  // Overwriting changes the type; the other root is a separate store.
  key->WriteString("COM", "three");
  EXPECT_EQ(key->ReadInteger("COM", number), TValueStatus::WrongType);
  // Writing under Machine created nothing under User.
  EXPECT_FALSE(TSettingsKey::Open(TSettingsRoot::User, "Software\\NORVIK\\RUREREZERORO", false));
}

TEST_F(SettingsStoreTest, PathsAndNamesIgnoreCaseAndStrayBackslashes) {
  // Leading and trailing backslashes; the second path adds a doubled backslash and other case, yet
  // must name the same key.
  auto key = TSettingsKey::Open(TSettingsRoot::User,
                                "\\SOFTWARE\\Norvik\\Label Printer\\Page Setup\\", true);
  key->WriteInteger("Width", 400);
  auto same = TSettingsKey::Open(TSettingsRoot::User,
                                 "software\\norvik\\\\label printer\\PAGE SETUP", false);
  ASSERT_TRUE(same);
  int32_t width = 0;
  EXPECT_EQ(same->ReadInteger("WIDTH", width), TValueStatus::Ok);
  EXPECT_EQ(width, 400);
  same->WriteInteger("width", 500);
  // Writing "width" replaced the value, and the name kept its first spelling, "Width".
  EXPECT_EQ(key->ValueNames(), std::vector<std::string>{"Width"});
  // A stored subkey implies its parents, as in the registry.
  EXPECT_TRUE(TSettingsKey::Exists(TSettingsRoot::User, "Software\\Norvik"));
  // "Norv" is only the start of a path segment, not a segment, so no key exists there.
  EXPECT_FALSE(TSettingsKey::Exists(TSettingsRoot::User, "Software\\Norv"));
  // A path of backslashes alone names no key and is refused.
  EXPECT_THROW(TSettingsKey::Open(TSettingsRoot::User, "\\\\", true), ETessera);
}

TEST_F(SettingsStoreTest, AnyBytesSurviveInNamesValuesAndKeys) {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  // The path holds brackets and quotes, which the file's own syntax uses, and high bytes.
  const std::string path = "Software\\Odd ] [ % \"keys\"\\\xC0\xFF";
  TSettingsKey::Open(TSettingsRoot::User, path, true)->WriteString("a \"b\" \\c\r\n=", bytes);

  auto key = TSettingsKey::Open(TSettingsRoot::User, path, false);
  ASSERT_TRUE(key);
  std::string text;
  EXPECT_EQ(key->ReadString("a \"b\" \\c\r\n=", text), TValueStatus::Ok);
  EXPECT_EQ(text, bytes);
}

TEST_F(SettingsStoreTest, DamagedLinesAreSkippedAndTheRestIsKept) {
  fs::create_directories(dir_ + "/store");
  // The file mixes CRLF and LF line ends and damages lines in several ways; only "Good" and "Text"
  // are well formed under the key.
  std::ofstream(SettingsFile(TSettingsRoot::Machine), std::ios::binary)
      << "garbage before any key\n"
         "[Software\\A]\r\n"
         "\"Good\"=int:5\r\n"
         "\"Bad number\"=int:5x\n"
         "\"Unclosed=\"text\n"
         "\"Bad escape\"=\"\\q\"\n"
         "\"Text\"=\"ok\"\n"
         "[Broken key\n"
         "\"Stray\"=int:1\n";
  auto key = TSettingsKey::Open(TSettingsRoot::Machine, "Software\\A", false);
  ASSERT_TRUE(key);
  // Values under a damaged key header belong to no key we know.
  EXPECT_EQ(key->ValueNames(), (std::vector<std::string>{"Good", "Text"}));
  // Writing keeps the good values.
  key->WriteInteger("New", 1);
  int32_t good = 0;
  EXPECT_EQ(key->ReadInteger("Good", good), TValueStatus::Ok);
  EXPECT_EQ(good, 5);
}

TEST_F(SettingsStoreTest, DeletingValuesAndKeys) {
  auto key = TSettingsKey::Open(TSettingsRoot::Machine, "Software\\A", true);
  key->WriteInteger("One", 1);
  key->WriteInteger("Two", 2);
  // Deleting ignores case, and returns false once the value is gone.
  EXPECT_TRUE(key->DeleteValue("one"));
  EXPECT_FALSE(key->DeleteValue("one"));
  EXPECT_EQ(key->ValueNames(), std::vector<std::string>{"Two"});
  // Deleting a key also ignores case; a second delete finds nothing and returns false.
  EXPECT_TRUE(TSettingsKey::Delete(TSettingsRoot::Machine, "software\\a"));
  EXPECT_FALSE(TSettingsKey::Exists(TSettingsRoot::Machine, "Software\\A"));
  EXPECT_FALSE(TSettingsKey::Delete(TSettingsRoot::Machine, "Software\\A"));
}

// The folder is the first non-empty of TESSERA_CONFIG_DIR, XDG_CONFIG_HOME plus the program's
// subfolder, and HOME plus .config and that subfolder; an empty variable counts as unset.
TEST_F(SettingsStoreTest, TheStoreFolderFollowsTheEnvironment) {
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/own", "/xdg", "/home/u", "/own"},
      {nullptr, "/xdg", "/home/u", "/xdg/norvik-tessera"},
      {"", "/xdg", "/home/u", "/xdg/norvik-tessera"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/norvik-tessera"},
      {nullptr, "", "/home/u", "/home/u/.config/norvik-tessera"},
  };
  for (const Case& c : cases) {
    const char* names[] = {"TESSERA_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"};
    const char* values[] = {c.own, c.xdg, c.home};
    // All three variables are set or unset in every case, so nothing carries over from the case
    // before.
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        ::setenv(names[i], values[i], 1);
      } else {
        ::unsetenv(names[i]);
      }
    }
    EXPECT_EQ(SettingsDirectory(), c.expected);
  }
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNothingAndLeaveNoTemporaryFiles) {
  // Each thread opens its own key: thread 1 writes v100 to v124 and thread 2 writes v200 to v224,
  // 50 distinct names, so any write made from a stale copy of the file would lose some.
  auto writer = [](int thread) {
    auto key = TSettingsKey::Open(TSettingsRoot::User, "Software\\Race", true);
    for (int i = 0; i < 25; ++i) key->WriteInteger("v" + std::to_string(thread * 100 + i), i);
  };
  std::thread a(writer, 1), b(writer, 2);
  a.join();
  b.join();
  EXPECT_EQ(TSettingsKey::Open(TSettingsRoot::User, "Software\\Race", false)->ValueNames().size(),
            50u);
  for (const auto& entry : fs::directory_iterator(dir_ + "/store")) {
    const std::string name = entry.path().filename().string();
    // Only user.ini and .lock may remain; any other name would be a leftover temporary file.
    EXPECT_TRUE(name == "user.ini" || name == ".lock") << name;
  }
}

TEST_F(SettingsStoreTest, AnUnwritableStoreRaisesAnInOutError) {
  // A file where the folder should be: no privilege gets past that.
  std::ofstream(dir_ + "/blocker") << "x";
  ::setenv("TESSERA_CONFIG_DIR", (dir_ + "/blocker/store").c_str(), 1);
  // With create the folder cannot be made, which throws; without create the key is simply not
  // found.
  EXPECT_THROW(TSettingsKey::Open(TSettingsRoot::Machine, "Software\\A", true), EInOutError);
  EXPECT_FALSE(TSettingsKey::Open(TSettingsRoot::Machine, "Software\\A", false));
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverOverwritten) {
  const std::string file = SettingsFile(TSettingsRoot::Machine);
  fs::create_directories(dir_ + "/store");
  std::ofstream(file, std::ios::binary) << "[Software\\NORVIK\\Serial Ports]\n"
                                           "\"COM1\"=\"/dev/one\"\n\"COM3\"=\"/dev/three\"\n";
  // The bytes are kept to show at the end that nothing rewrote the file.
  const std::string before = testing::ReadFile(file);
  // As root no permission bits stop a read, so a folder in the file's place stands in for
  // an unreadable file there.
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    fs::rename(file, dir_ + "/saved");
    fs::create_directories(file);
  } else {
    fs::permissions(file, fs::perms::none);
  }
  const std::string key = "Software\\NORVIK\\Serial Ports";
  // Each operation must throw an error naming the file rather than treat the unreadable file as
  // empty.
  const std::function<void()> operations[] = {
      [&] { TSettingsKey::Open(TSettingsRoot::Machine, key, false); },
      [&] { TSettingsKey::Open(TSettingsRoot::Machine, "Software\\New", true); },
      [&] { TSettingsKey::Exists(TSettingsRoot::Machine, key); },
      [&] { TSettingsKey::Delete(TSettingsRoot::Machine, key); },
  };
  for (const auto& operation : operations) {
    try {
      operation();
      ADD_FAILURE() << "an unreadable settings file was taken for an empty one";
    } catch (const EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
  if (as_root) {
    EXPECT_TRUE(fs::is_directory(file));
    fs::remove(file);
    fs::rename(dir_ + "/saved", file);
  } else {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  }
  // After all four operations and the restore, the file holds the same bytes as before.
  EXPECT_EQ(testing::ReadFile(file), before);
}

TEST_F(SettingsStoreTest, ManyKeysAndValuesMergeWhateverTheirCase) {
  // Every key twice (second time in upper case) and every value twice: the key keeps its
  // first spelling, the value is the later line's.
  constexpr int kKeys = 20000;
  std::string text;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kKeys; ++i) {
      // Pass 0 writes "k" and "v" with 2i, pass 1 writes "K" and "V" with 2i + 1; for i = 7 the
      // value 14 is followed by 15, and the read below must give 15.
      text += (pass == 0 ? "[Software\\k" : "[SOFTWARE\\K") + std::to_string(i) + "]\n";
      text += (pass == 0 ? "\"v\"=int:" : "\"V\"=int:") + std::to_string(i * 2 + pass) + "\n";
    }
  }
  fs::create_directories(dir_ + "/store");
  std::ofstream(SettingsFile(TSettingsRoot::User), std::ios::binary) << text;
  // The first, second, middle and last keys.
  for (const int i : {0, 1, kKeys / 2, kKeys - 1}) {
    auto key = TSettingsKey::Open(TSettingsRoot::User, "software\\K" + std::to_string(i), false);
    ASSERT_TRUE(key) << i;
    EXPECT_EQ(key->ValueNames(), std::vector<std::string>{"V"});
    int32_t value = -1;
    EXPECT_EQ(key->ReadInteger("V", value), TValueStatus::Ok);
    EXPECT_EQ(value, i * 2 + 1);
  }
  // A write keeps one section per key.
  TSettingsKey::Open(TSettingsRoot::User, "Software\\k7", false)->WriteInteger("w", 1);
  const std::string saved = testing::ReadFile(SettingsFile(TSettingsRoot::User));
  // Each section header holds one '[' and no key name contains one, so after the write 20000
  // brackets mean the upper-case duplicates were merged into their keys.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '['), kKeys);
}

}  // namespace
}  // namespace tessera
