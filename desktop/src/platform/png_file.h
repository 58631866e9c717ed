// Pictures written as PNG files: 8 bits a channel, red, green, blue and alpha.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace telvar::desktop {

// Writes `rgba` (rows from the top, four bytes a pixel) as `path`; the error is the image writer's own
// message, or says that `rgba` does not hold width x height pixels.
Result<std::monostate, std::string> action_write_png(const std::filesystem::path& path, std::uint32_t width,
                                                     std::uint32_t height, const std::vector<std::uint8_t>& rgba);

}  // namespace telvar::desktop
