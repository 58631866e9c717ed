// The one folder in which the program keeps its own files: the log, crash reports, the renderer file.
#pragma once

#include <filesystem>

namespace telvar::desktop {

// Found and made on the first call, then fixed for the rest of the process (see platform_fs.h for
// where it is). Empty when no private per-user folder could be had: callers then write nothing rather
// than fall back to a shared or relative place.
const std::filesystem::path& data_folder();

}  // namespace telvar::desktop
