// The units parser on any text: a Unit or a UnitError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solve/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)telvar::units_parse(text);
  return 0;
}
