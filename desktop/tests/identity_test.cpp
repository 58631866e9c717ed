/*
 * Checks the app's name and id as linked in, then runs the built telvar binary through a shell
 * pipe to compare what its version flags print.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diagnostics/identity.h"
#include "test_paths.h"

namespace {

std::string run_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // A pipe that cannot be opened gives an empty text, so the version comparison fails.
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

TEST(Identity, VersionLine) {
  EXPECT_EQ(telvar::desktop::app_name(), "TELVAR Orvalis");
  EXPECT_EQ(telvar::desktop::app_id_text(), "telvar-orvalis");
  const std::string bin = std::string(telvar::test::k_bin_dir) + "/telvar";
  EXPECT_EQ(run_output(bin + " --version"), "TELVAR Orvalis 1.5.0 (model orvalis)\n");
  EXPECT_EQ(run_output(bin + " -V"), "TELVAR Orvalis 1.5.0 (model orvalis)\n");
}

}  // namespace
