// Short names (of methods, of functions) as one number: the bytes of a name of at most eight bytes as
// a little-endian word, so that finding a name is one integer switch rather than a run of string
// comparisons. Words of names of different lengths differ, except by trailing NUL bytes ("sin\0"):
// callers check the length too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace telvar {

// The word of the first eight bytes of `name` (all of them when it is shorter).
constexpr std::uint64_t name_word(std::string_view name) {
  const std::size_t n = name.size() < 8 ? name.size() : 8;
  if (std::is_constant_evaluated()) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return w;
  }
  // Two overlapping loads inside the name: a byte both hold lands on the same place, so the or of
  // them is exact.
  const char* p = name.data();
  if (n == 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  if (n >= 4) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return lo | (std::uint64_t{hi} << (8 * (n - 4)));
  }
  if (n == 0) return 0;
  const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

// The byte order of names (std::less's order of their strings), compared inline: names are short and
// mostly differ in their first bytes, where a call of memcmp per comparison would cost more than the
// comparison itself. Transparent, so that maps keyed by it are searched with a string_view.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
  }
};

}  // namespace telvar
