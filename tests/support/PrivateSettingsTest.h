#pragma once
// A test with a private folder under /tmp and the settings store in its "config"
// subfolder, so that no test sees or changes the user's settings or another test's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace tessera::testing {

class PrivateSettingsTest : public ::testing::Test {
 protected:
  // `prefix` names the folder, so that one left behind tells which tests made it.
  explicit PrivateSettingsTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const char* old = std::getenv("TESSERA_CONFIG_DIR");
    had_old_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("TESSERA_CONFIG_DIR", (dir_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (had_old_) {
      ::setenv("TESSERA_CONFIG_DIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TESSERA_CONFIG_DIR");
    }
    std::filesystem::remove_all(dir_);
  }

  // A folder for files the test writes, removed afterwards.
  const std::string& Dir() const { return dir_; }

 private:
  std::string prefix_, dir_, old_;
  bool had_old_ = false;
};

}  // namespace tessera::testing
