// The window's icon: a PNG picture of 256 x 256 pixels embedded in the program, decoded to RGBA.
#pragma once

#include <optional>
#include <span>

#include "window/png_file.h"

namespace telvar::desktop {

inline constexpr std::uint32_t k_window_icon_side = 256;

// The picture in `png` when it decodes to exactly 256 x 256 pixels; none otherwise, and the window then
// goes without an icon.
std::optional<PngPixels> window_icon_from(std::span<const unsigned char> png);

// The embedded icon, decoded once.
const std::optional<PngPixels>& window_icon();

}  // namespace telvar::desktop
