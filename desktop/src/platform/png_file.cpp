/*
 * Writes RGBA pixels to a PNG file and decodes PNG bytes back to RGBA, both through libpng's
 * simplified API. Failures come back as text, and the decoder checks the size in the header
 * against the caller's limit before it allocates the pixels.
 */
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
  // The second 0 is the row stride: rows lie close together.
  if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return message;
  }
  return std::monostate{};
}

Result<PngPixels, std::string> png_decode(std::span<const unsigned char> bytes, std::uint64_t most_pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const auto failed = [&] {
    // Empty input never reaches libpng and leaves no message, hence the fallback text.
    std::string message = image.message[0] != '\0' ? image.message : "not a PNG picture";
    png_image_free(&image);
    return message;
  };
  if (bytes.empty() || png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return failed();
  // The header's size is the file's word: a few bytes may claim gigapixels.
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0 || pixels > most_pixels) {
    png_image_free(&image);
    return std::string("the picture is larger than allowed");
  }
  // Set before the read is finished, so libpng converts grey or palette pictures to four channels.
  image.format = PNG_FORMAT_RGBA;
  PngPixels picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) return failed();
  return picture;
}

}  // namespace telvar::desktop
