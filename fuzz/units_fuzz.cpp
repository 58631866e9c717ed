// The units parser on any text: a Unit or a UnitError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solve/engine_start.h"
#include "solve/units.h"

// The engine's start-up, once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  telvar::engine_start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)telvar::units_parse(text);
  return 0;
}
