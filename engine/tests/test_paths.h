// Where the tests find the built programs and the source tree. The paths are defined in one small source
// made in the build folder, not on the tests' compile lines, so that a compiler cache serves the tests of
// any checkout of the tree.
#pragma once

namespace telvar::test {

extern const char* const k_bin_dir;     // the build's folder of programs
extern const char* const k_source_dir;  // the top of the source tree

}  // namespace telvar::test
