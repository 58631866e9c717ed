/*
 * Decodes the embedded icon on first use and accepts it only at the exact size.
 */
#include "window/window_icon.h"

#include <cstddef>

// Defined by the source that the build generates from the icon's picture.
namespace telvar::embedded {
extern const unsigned char telvar_icon_png[];
extern const std::size_t telvar_icon_png_size;
}  // namespace telvar::embedded

namespace telvar::desktop {

std::optional<PngPixels> window_icon_from(std::span<const unsigned char> png) {
  // The pixel limit alone is not enough: 128 x 512 has the same 65536 pixels, so both sides are
  // compared too.
  constexpr std::uint64_t k_pixels = std::uint64_t{k_window_icon_side} * k_window_icon_side;
  auto decoded = png_decode(png, k_pixels);
  if (!decoded || decoded->width != k_window_icon_side || decoded->height != k_window_icon_side) return std::nullopt;
  return std::move(*decoded);
}

const std::optional<PngPixels>& window_icon() {
  // A failed decode is kept as well and not retried.
  static const std::optional<PngPixels> icon =
      window_icon_from({telvar::embedded::telvar_icon_png, telvar::embedded::telvar_icon_png_size});
  return icon;
}

}  // namespace telvar::desktop
