#include "window/png_file.h"

#include <png.h>

#include <cstring>
#include <string_view>

#include "platform/platform_fs.h"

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
  // Made in memory and handed to the file writer: the library's own file writer deletes the path when a
  // write fails, whatever it names (a device, an older picture).
  std::vector<unsigned char> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  if (png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return message;
  }
  auto written = platform::write_file_replacing(
      path, std::string_view(reinterpret_cast<const char*>(png.data()), static_cast<std::size_t>(size)));
  if (!written) return written.error().message;
  return std::monostate{};
}

Result<PngPixels, std::string> png_decode(std::span<const unsigned char> bytes, std::uint64_t most_pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const auto failed = [&] {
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
  image.format = PNG_FORMAT_RGBA;
  PngPixels picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) return failed();
  return picture;
}

}  // namespace telvar::desktop
