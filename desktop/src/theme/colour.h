// Colours as the GUI toolkit packs them (straight alpha, red in the low byte), without its header.
#pragma once

#include <cmath>
#include <cstdint>

namespace telvar::desktop {

using Colour = std::uint32_t;

constexpr Colour rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return static_cast<Colour>(r) | static_cast<Colour>(g) << 8 | static_cast<Colour>(b) << 16 |
         static_cast<Colour>(a) << 24;
}
constexpr Colour rgb_hex(std::uint32_t hex) {
  return rgba(static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
              static_cast<std::uint8_t>(hex));
}
constexpr std::uint8_t colour_alpha(Colour c) { return static_cast<std::uint8_t>(c >> 24); }

// The colour at `opacity` of its own: what scaling all four premultiplied channels by `opacity`
// gives, in straight alpha (the colour channels stay, the alpha is scaled and rounded).
inline Colour colour_faded(Colour c, float opacity) {
  const long alpha = std::lround(colour_alpha(c) * opacity);
  return (c & 0x00FFFFFFu) | static_cast<Colour>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24;
}

}  // namespace telvar::desktop
