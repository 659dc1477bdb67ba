#pragma once
// Every dialog test gets a private settings folder and a host that records what the
// dialogs show instead of opening message boxes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/RecordingHost.h"

namespace tessera::testing {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessera-dialogs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* old = std::getenv("TESSERA_CONFIG_DIR");
    had_old_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("TESSERA_CONFIG_DIR", (dir_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (had_old_)
      ::setenv("TESSERA_CONFIG_DIR", old_.c_str(), 1);
    else
      ::unsetenv("TESSERA_CONFIG_DIR");
    std::filesystem::remove_all(dir_);
  }
  const std::string& Dir() const { return dir_; }

  TRecordingHost host_;

 private:
  std::string dir_, old_;
  bool had_old_ = false;
};

}  // namespace tessera::testing
