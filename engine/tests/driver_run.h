// Runs one verb of the telvar-engine driver on a request given on its standard input.
#pragma once

#include <string>

#include "base/result.h"
#include "platform/platform_process.h"
#include "test_paths.h"

namespace telvar::test {

inline platform::ChildOutput run_engine_driver(const std::string& verb, const std::string& request) {
  auto child = platform::process_spawn(std::string(k_bin_dir) + "/telvar-engine", {verb});
  if (!child) throw Defect("cannot start telvar-engine: " + child.error().message);
  auto out = child->communicate(request);
  if (!out) throw Defect("telvar-engine: " + out.error().message);
  return *out;
}

}  // namespace telvar::test
