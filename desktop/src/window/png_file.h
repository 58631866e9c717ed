// Pictures written as PNG files and read back from memory: 8 bits a channel, red, green, blue and alpha.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace telvar::desktop {

// Writes `rgba` (rows from the top, four bytes a pixel) as `path`; the error is the image writer's own
// message, or says that `rgba` does not hold width x height pixels.
Result<std::monostate, std::string> action_write_png(const std::filesystem::path& path, std::uint32_t width,
                                                     std::uint32_t height, const std::vector<std::uint8_t>& rgba);

// A decoded picture: rows from the top, four bytes a pixel, alpha not premultiplied.
struct PngPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes the PNG held in `bytes` to RGBA, whatever its own pixel format. A picture with more than
// `most_pixels` pixels is refused before anything is allocated for it; the error is otherwise the
// image reader's own message.
Result<PngPixels, std::string> png_decode(std::span<const unsigned char> bytes, std::uint64_t most_pixels);

}  // namespace telvar::desktop
