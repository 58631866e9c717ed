// Where the tests find the built programs and the source tree. The paths are defined in one small source
// made in the build folder, not on the tests' compile lines, so that a compiler cache serves the tests of
// any checkout of the tree.
#pragma once

#include <cstddef>
#include <filesystem>

namespace telvar::test {

extern const char* const k_bin_dir;     // the build's folder of programs
extern const char* const k_source_dir;  // the top of the source tree

// How many capabilities the model's data folder holds, one file each: a new capability changes no test.
inline std::size_t test_capability_count() {
  const std::filesystem::path folder = std::filesystem::path(k_source_dir) / "model/data/capabilities";
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().extension() == ".json";
  return n;
}

}  // namespace telvar::test
