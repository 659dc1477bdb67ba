#pragma once
// Golden pictures: committed expected outputs under tests/data/golden. A test compares what
// it made with the golden file; with TESSERA_UPDATE_GOLDEN=1 in the environment it writes
// its output there instead, so an intended change is one run and a reviewed diff away.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessera::testing {

inline std::string GoldenPath(const std::string& name) {
  return std::string(TESSERA_SOURCE_DIR "/tests/data/golden/") + name;
}

inline bool UpdatingGoldens() {
  const char* update = std::getenv("TESSERA_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

// Compares the file `made` with the golden picture `name` by `load` (pixels, not bytes:
// PNG encoders may differ); in update mode copies `made` over the golden file.
template <class Load>
void ExpectGolden(const std::string& made, const std::string& name, Load load) {
  if (UpdatingGoldens()) {
    std::filesystem::copy_file(made, GoldenPath(name),
                               std::filesystem::copy_options::overwrite_existing);
    std::printf("updated golden picture %s\n", name.c_str());
    return;
  }
  EXPECT_EQ(load(made), load(GoldenPath(name)))
      << "differs from the golden picture " << name << "; TESSERA_UPDATE_GOLDEN=1 rewrites it";
}

}  // namespace tessera::testing
