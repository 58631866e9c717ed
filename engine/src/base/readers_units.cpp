#include "base/readers_units.h"

#include "base/unicode.h"

namespace telvar::unicode {

std::string readers_units(std::string_view text) {
  std::string out = raise_powers(text);
  const auto before_ok = [](char c) { return c == ' ' || c == '(' || c == '/' || (c >= '0' && c <= '9'); };
  const auto after_ok = [](char c) { return c == ')' || c == ' ' || c == ',' || c == ';' || c == '.' || c == '<'; };
  // A raised power after the unit ("um⁻¹") ends it too: its UTF-8 starts with 0xE2 (⁰, ⁴ … ⁹, ⁻) or 0xC2 (¹ ² ³).
  const auto raised_at = [&](std::size_t i) {
    return i < out.size() && (static_cast<unsigned char>(out[i]) == 0xE2 || static_cast<unsigned char>(out[i]) == 0xC2);
  };
  for (std::size_t at = out.find("um"); at != std::string::npos; at = out.find("um", at + 2))
    if (at > 0 && before_ok(out[at - 1]) && (at + 2 == out.size() || after_ok(out[at + 2]) || raised_at(at + 2)))
      out.replace(at, 2, "\u00b5m");
  return out;
}

}  // namespace telvar::unicode
