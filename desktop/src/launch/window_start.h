// The window start: the renderers to try, in which order, and one attempt after the other.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "launch/command_line.h"
#include "platform/renderer.h"
#include "base/result.h"

namespace telvar::desktop {

// The requested renderer (`--renderer`, else TELVAR_RENDERER) first, then the defaults as the renderer
// file allows; empties the renderer file when it avoids every default.
std::vector<Renderer> app_renderers_to_try(const std::optional<std::string>& requested_name);

// Opens the window and runs it until it closes: success when a window ran and closed normally, else
// the error of the last renderer tried ("no renderer could start" when none was).
Result<std::monostate, std::string> app_run_window(LaunchOptions options);

}  // namespace telvar::desktop
