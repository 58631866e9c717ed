#include "platform/png_file.h"

#include <png.h>

#include <cstring>

namespace telvar::desktop {

Result<std::monostate, std::string> action_write_png(const std::filesystem::path& path, std::uint32_t width,
                                                     std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  // The writer reads width x height pixels from the buffer whatever its size.
  if (rgba.size() != std::size_t{width} * height * 4) return std::string("the pixels do not fill the picture");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return message;
  }
  return std::monostate{};
}

}  // namespace telvar::desktop
