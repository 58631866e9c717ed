// The JSON reader on any bytes: a text reads or fails with an error; a value that reads is written
// (compact and indented) and read back as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/json.h"
#include "solve/engine_start.h"

// The engine's start-up, once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  telvar::engine_start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telvar;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = json_parse(text);
  if (!value) return 0;
  for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Indented}) {
    const std::string written = json_write(*value, style);
    const auto again = json_parse(written);
    if (!again || !(*again == *value)) {
      std::fprintf(stderr, "JSON round trip changed the value; written as:\n%s\n", written.c_str());
      std::abort();
    }
  }
  return 0;
}
