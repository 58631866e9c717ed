#include "window/data_folder.h"

#include "platform/platform_fs.h"

namespace telvar::desktop {

const std::filesystem::path& data_folder() {
  // A function-local static is the one-time initialiser: later callers wait for the first.
  static const std::filesystem::path folder = [] {
    auto made = platform::data_folder();
    return made ? *made : std::filesystem::path();
  }();
  return folder;
}

}  // namespace telvar::desktop
