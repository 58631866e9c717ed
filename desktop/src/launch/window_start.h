// The window start: the renderers to try, in which order, and one attempt after the other, each with
// an App of its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "launch/command_line.h"
#include "window/renderer.h"

struct ImGuiContext;

namespace telvar::desktop {

struct App;
class RedrawHandle;

// The App of a window that has just been created, driven by the automation when `options` name one.
std::unique_ptr<App> app_new_launched(ImGuiContext& context, const LaunchOptions& options, Renderer renderer,
                                      RedrawHandle redraw);

// The requested renderer (`--renderer`, else TELVAR_RENDERER) first, then the defaults as the renderer
// file allows; empties the renderer file when it avoids every default.
std::vector<Renderer> app_renderers_to_try(const std::optional<std::string>& requested_name);

// Opens the window and runs it until it closes: when a window ran and closed normally, the status the
// program exits with (its driver's, or 1 when a frame's memory was refused); else the error of the last
// renderer tried ("no renderer could start" when none was).
Result<int, std::string> app_run_window(LaunchOptions options);

}  // namespace telvar::desktop
