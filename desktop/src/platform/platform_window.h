// The window on this platform: GLFW with Dear ImGui drawn by one of the renderers. One attempt per
// call; the window start chooses the renderers and the order in which they are tried.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "platform/renderer.h"
#include "base/result.h"

namespace telvar::desktop {

struct WindowSpec {
  std::string title;
  std::string app_id;
  float width = 1320;  // inner size in points
  float height = 860;
  float min_width = 640;
  float min_height = 480;
};

struct WindowHooks {
  std::function<void()> created;    // once, when the window and the GUI context exist
  std::function<void()> raw_input;  // before each frame, with the frame's input in ImGui's IO
  std::function<void()> frame;      // builds one frame of the GUI, between NewFrame and Render
  std::function<void()> closing;    // once, before the window and the renderer are torn down
};

// Asks the running window for a new frame after `seconds` (0: at once). Any thread; a window that is
// not running ignores it.
void platform_window_wake(double seconds);

// Opens the window with `renderer` and runs its event loop on the calling (main) thread until the
// window is closed. An error when the renderer or the window cannot start; its text goes to the log.
Result<std::monostate, std::string> platform_window_run(Renderer renderer, const WindowSpec& spec,
                                                        const WindowHooks& hooks);

}  // namespace telvar::desktop
